#include "api/intentos.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <utility>

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/deadline.h"
#include "platform/errors.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using Llave = TIntentosAcceso::Llave;
using Resultado = TIntentosAcceso::Resultado;
using Turno = TIntentosAcceso::Turno;

bool Vencida(std::chrono::nanoseconds inicio, std::chrono::nanoseconds ahora) {
  return ahora - inicio >= LimiteIntentos::kVentana;
}

// A moment of the system clock as the local date and time, to the millisecond.
TDateTime HoraLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto segundos = floor<seconds>(t);
  const std::time_t s = system_clock::to_time_t(segundos);
  std::tm tm{};
  localtime_r(&s, &tm);
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        int(duration_cast<milliseconds>(t - segundos).count()));
}

// How the lines name a key of each kind.
struct TextosCuenta {
  LimiteIntentos::Cuenta cuenta;
  const char* acceso;     // "Acceso web"
  const char* rechazado;  // "rechazado", in its gender
  const char* frenado;
  const char* que;  // what was counted, before the key
};
constexpr TextosCuenta kTextos[] = {
    {LimiteIntentos::Cuenta::Web, "Acceso web", "rechazado", "frenado", " intentos fallidos con el email "},
    {LimiteIntentos::Cuenta::Personal, "Acceso", "rechazado", "frenado", " intentos fallidos del usuario "},
    {LimiteIntentos::Cuenta::Recuperacion,
     "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
     "a web",
     "rechazada", "frenada", " peticiones con el email "},
    {LimiteIntentos::Cuenta::Credenciales, "Acceso", "rechazado", "frenado", " credenciales fallidas de "},
};

const TextosCuenta& TextosDe(LimiteIntentos::Cuenta cuenta) {
  for (const TextosCuenta& t : kTextos)
    if (t.cuenta == cuenta) return t;
  return kTextos[0];
}

// The line of a turn that asks for one: a key refused at its bound (level
// 2), or a name that has begun to slow down (level 1).
LimiteIntentos::Aviso AvisoDe(const Llave& llave, Turno turno) {
  const TextosCuenta& t = TextosDe(llave.cuenta);
  const std::string desde = llave.direccion.empty() ? std::string() : " desde la direcci\xC3\xB3n " + llave.direccion;
  if (turno == Turno::Bloqueado)
    return {kLogError, std::string(t.acceso) + " " + t.rechazado +
                           " durante 15 minutos: " + std::to_string(llave.limite.maximo) + t.que + llave.clave + desde};
  const LimiteIntentos::Limite& l = llave.limite;
  std::string texto = std::string(t.acceso) + " " + t.frenado + ": " + std::to_string(l.Desde()) + t.que + llave.clave +
                      desde + " en 15 minutos; ";
  texto += l.pausaSegundos == 1 ? std::string("uno por segundo")
                                : "uno cada " + std::to_string(l.pausaSegundos) + " segundos";
  if (l.maximo < std::numeric_limits<int>::max()) texto += " hasta " + std::to_string(l.maximo);
  return {kLogWarning, texto};
}

// How long a bound outside a call waits for its database's turn.
constexpr std::chrono::seconds kEsperaSinLlamada{10};
constexpr const char* kSinTurno =
    "Demasiados accesos a la vez: el l\xC3\xADmite de intentos no ha respondido a tiempo; int\xC3\xA9ntelo de nuevo";

// A call made by hand has no address; its attempts count under this one.
std::string Direccion(std::string_view direccion) { return direccion.empty() ? "-" : std::string(direccion); }

}  // namespace

// Where the turns are taken: a database's table, or this object's memory.
class LimiteIntentos::Almacen {
 public:
  virtual ~Almacen() = default;
  virtual Resultado Tomar(const std::vector<Llave>& llaves) = 0;
  virtual void Exito(const Llave& borrar, const Llave& devolver) = 0;
};

class LimiteIntentos::EnTabla : public Almacen {
 public:
  explicit EnTabla(TIntentosAcceso& tabla) : tabla_(tabla) {}
  Resultado Tomar(const std::vector<Llave>& llaves) override { return tabla_.Tomar(llaves); }
  void Exito(const Llave& borrar, const Llave& devolver) override { tabla_.Exito(borrar, devolver); }

 private:
  TIntentosAcceso& tabla_;
};

// The table's turns kept in the limiter's memory under a database name (""
// for none); its mutex is held as long as this object lives.
class LimiteIntentos::EnMemoria : public Almacen {
 public:
  EnMemoria(LimiteIntentos& limite, std::string_view base) : limite_(limite), base_(base), lock_(limite.mu_) {}

  Resultado Tomar(const std::vector<Llave>& llaves) override {
    const Instante ahora = limite_.Ahora();
    std::vector<Contador*> contadores;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      Contador* c = limite_.Buscar(limite_.claves_, Nombre(llaves[i]), ahora);
      contadores.push_back(c);
      if (!c || Vencida(c->inicio, ahora)) continue;
      const Limite& l = llaves[i].limite;
      if (c->fallos >= l.maximo) {
        const bool avisar = !c->avisado;
        c->avisado = true;
        return {Turno::Bloqueado, i, avisar};
      }
      if (c->fallos >= l.Desde() && ahora - c->ultimo < std::chrono::seconds(l.pausaSegundos))
        return {Turno::Frenado, i, false};
    }
    Resultado r;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      Contador* c = contadores[i];
      if (!c) continue;
      if (Vencida(c->inicio, ahora)) *c = Contador{0, ahora, ahora, false};
      ++c->fallos;
      c->ultimo = ahora;
      const Limite& l = llaves[i].limite;
      if (!r.avisar && l.Desde() < l.maximo && c->fallos == l.Desde()) r = {Turno::Concedido, i, true};
    }
    return r;
  }

  void Exito(const Llave& borrar, const Llave& devolver) override {
    limite_.claves_.erase(Nombre(borrar));
    auto it = limite_.claves_.find(Nombre(devolver));
    if (it != limite_.claves_.end() && !Vencida(it->second.inicio, limite_.Ahora()) && it->second.fallos > 0)
      --it->second.fallos;
  }

 private:
  std::string Nombre(const Llave& llave) const {
    std::string k = base_;
    k += '\n';
    k += char(llave.cuenta);
    k += llave.clave;
    k += '\n';
    k += llave.direccion;
    return k;
  }

  LimiteIntentos& limite_;
  std::string base_;
  std::lock_guard<std::mutex> lock_;
};

std::string LimiteIntentos::Clave(std::string_view nombre) {
  auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!nombre.empty() && blanco(nombre.front())) nombre.remove_prefix(1);
  while (!nombre.empty() && blanco(nombre.back())) nombre.remove_suffix(1);
  std::string clave(nombre);
  for (char& c : clave)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return clave;
}

LimiteIntentos::LimiteIntentos() = default;

void LimiteIntentos::SetReloj(Reloj reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_ = std::move(reloj);
}

void LimiteIntentos::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  claves_.clear();
  direcciones_.clear();
  pares_.clear();
  secciones_.clear();
}

LimiteIntentos::Instante LimiteIntentos::Ahora() const {
  return reloj_ ? reloj_().time_since_epoch() : std::chrono::steady_clock::now().time_since_epoch();
}

std::optional<TDateTime> LimiteIntentos::HoraFija() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!reloj_) return std::nullopt;
  return HoraLocal(reloj_());
}

LimiteIntentos::Contador* LimiteIntentos::Buscar(Mapa& mapa, const std::string& clave, Instante ahora) {
  auto it = mapa.find(clave);
  if (it != mapa.end()) return &it->second;
  if (mapa.size() >= kMaxClaves) {
    for (auto i = mapa.begin(); i != mapa.end();) i = Vencida(i->second.inicio, ahora) ? mapa.erase(i) : ++i;
    if (mapa.size() >= kMaxClaves) return nullptr;
  }
  return &mapa.emplace(clave, Contador{0, ahora, ahora, false}).first->second;
}

// ---------------------------------------------------------------- the rule

bool LimiteIntentos::Intentar(Almacen& almacen, Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                              Aviso& aviso) {
  aviso = {};
  const std::string clave = Clave(nombre);
  // The address's own count first: one address at its bound never reaches the name's.
  const std::vector<Llave> llaves{{cuenta, clave, Direccion(direccion), kPorDireccion},
                                  {cuenta, clave, std::string(), kPorNombre}};
  const Resultado r = almacen.Tomar(llaves);
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r.turno);
  return r.turno == Turno::Concedido;
}

void LimiteIntentos::Exito(Almacen& almacen, Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::string clave = Clave(nombre);
  almacen.Exito({cuenta, clave, Direccion(direccion), kPorDireccion}, {cuenta, clave, std::string(), kPorNombre});
}

bool LimiteIntentos::TurnoBase::Tomar(std::chrono::steady_clock::time_point fin) {
  std::unique_lock<std::mutex> lock(mu_);
  const uint64_t numero = siguiente_++;
  while (atendido_ != numero)
    if (cv_.wait_until(lock, fin) == std::cv_status::timeout && atendido_ != numero) {
      abandonados_.insert(numero);  // its turn passes on when it comes
      return false;
    }
  return true;
}

void LimiteIntentos::TurnoBase::Soltar() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++atendido_;
    while (abandonados_.erase(atendido_) > 0) ++atendido_;
  }
  cv_.notify_all();
}

LimiteIntentos::TurnoBase& LimiteIntentos::TurnoDe(const std::string& base) {
  std::lock_guard<std::mutex> lock(mu_);
  std::unique_ptr<TurnoBase>& turno = turnos_[base];
  if (!turno) turno = std::make_unique<TurnoBase>();
  return *turno;
}

template <class F>
auto LimiteIntentos::EnBase(TIBDatabase& db, F&& f) {
  const auto fin = CallDeadline::Current().value_or(std::chrono::steady_clock::now() + kEsperaSinLlamada);
  TurnoBase& turno = TurnoDe(db.DatabaseName);
  if (!turno.Tomar(fin)) throw Exception(kSinTurno);
  struct EnTurno {
    TurnoBase& turno;
    bool tenido = true;
    void Soltar() {
      if (tenido) turno.Soltar();
      tenido = false;
    }
    ~EnTurno() { Soltar(); }
  } enTurno{turno};
  TIntentosAcceso tabla(db, HoraFija());
  try {
    if (tabla.Disponible()) {
      EnTabla almacen(tabla);
      return f(almacen);
    }
  } catch (const EIBError& e) {
    // Still meeting another process's writes at the deadline.
    if (e.IsKeyOrLockConflict()) throw Exception(kSinTurno);
    throw;
  }
  enTurno.Soltar();
  EnMemoria almacen(*this, db.DatabaseName);
  return f(almacen);
}

bool LimiteIntentos::Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                              Aviso& aviso) {
  return EnBase(db, [&](Almacen& a) { return Intentar(a, cuenta, nombre, direccion, aviso); });
}

void LimiteIntentos::Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  EnBase(db, [&](Almacen& a) { Exito(a, cuenta, nombre, direccion); });
}

bool LimiteIntentos::Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion, Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves{{Cuenta::Recuperacion, Clave(email), Direccion(direccion), kRecuperaciones}};
  const Resultado r = EnBase(db, [&](Almacen& a) { return a.Tomar(llaves); });
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r.turno);
  return r.turno == Turno::Concedido;
}

bool LimiteIntentos::Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso) {
  EnMemoria almacen(*this, {});
  return Intentar(almacen, cuenta, nombre, direccion, aviso);
}

void LimiteIntentos::Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  EnMemoria almacen(*this, {});
  Exito(almacen, cuenta, nombre, direccion);
}

LimiteIntentos::Par* LimiteIntentos::BuscarPar(const std::string& clave, Instante ahora) {
  auto it = pares_.find(clave);
  if (it != pares_.end()) return &it->second;
  if (pares_.size() >= kMaxClaves) {
    for (auto i = pares_.begin(); i != pares_.end();) {
      const Par& p = i->second;
      i = !p.conocida && (p.cuenta.fallos == 0 || Vencida(p.cuenta.inicio, ahora)) ? pares_.erase(i) : ++i;
    }
    if (pares_.size() >= kMaxClaves) return nullptr;
  }
  return &pares_.emplace(clave, Par{Contador{0, ahora, ahora, false}, false}).first->second;
}

LimiteIntentos::Credenciales LimiteIntentos::ComprobarCredenciales(std::string_view seccion, std::string_view direccion,
                                                                   bool compartida,
                                                                   const std::function<bool()>& correcta,
                                                                   Aviso& aviso) {
  aviso = {};
  const std::string clave = Clave(seccion);
  const Llave deDireccion{Cuenta::Credenciales, clave, Direccion(direccion), kCredencialesPorDireccion};
  const Llave deSeccion{Cuenta::Credenciales, clave, std::string(), kCredencialesSeccion};
  const std::string nombre = clave + '\n' + deDireccion.direccion;
  std::lock_guard<std::mutex> lock(mu_);
  const Instante ahora = Ahora();
  // A count of wrong pairs runs its window from its first, 15 minutes.
  auto enVentana = [ahora](const Contador& c) { return c.fallos > 0 && !Vencida(c.inicio, ahora); };
  auto contar = [&](Contador& c) {
    if (!enVentana(c)) c = {0, ahora, c.ultimo, false};
    ++c.fallos;
  };
  Contador& seccionEntera = secciones_[clave];
  // An address is only looked up until a pair from it is checked: refusals
  // make no entry, so a flood of new addresses fills nothing.
  const auto it = pares_.find(nombre);
  if (!compartida && (it == pares_.end() || !it->second.conocida)) {
    if (it != pares_.end() && enVentana(it->second.cuenta) &&
        it->second.cuenta.fallos >= kCredencialesPorDireccion.maximo) {
      if (!std::exchange(it->second.cuenta.avisado, true)) aviso = AvisoDe(deDireccion, Turno::Bloqueado);
      return Credenciales::Bloqueadas;
    }
    if (enVentana(seccionEntera) && seccionEntera.fallos >= kCredencialesSeccion.Desde() &&
        ahora - seccionEntera.ultimo < std::chrono::seconds(kCredencialesSeccion.pausaSegundos))
      return Credenciales::Frenadas;
    seccionEntera.ultimo = ahora;  // the section's last check of an address it does not know
  }
  const bool bien = correcta();
  Par* par = BuscarPar(nombre, ahora);
  if (bien) {
    if (par) par->conocida = true;
    return Credenciales::Correctas;
  }
  if (par) contar(par->cuenta);
  contar(seccionEntera);
  if (seccionEntera.fallos == kCredencialesSeccion.Desde()) aviso = AvisoDe(deSeccion, Turno::Concedido);
  Aviso deDireccionEntera;
  FalloDeDireccion(direccion, deDireccionEntera);
  if (!deDireccionEntera.texto.empty()) aviso = deDireccionEntera;
  return Credenciales::Incorrectas;
}

void LimiteIntentos::Fallo(std::string_view direccion, Aviso& aviso) {
  std::lock_guard<std::mutex> lock(mu_);
  FalloDeDireccion(direccion, aviso);
}

void LimiteIntentos::FalloDeDireccion(std::string_view direccion, Aviso& aviso) {
  aviso = {};
  if (direccion.empty()) return;
  const Instante ahora = Ahora();
  Contador* d = Buscar(direcciones_, std::string(direccion), ahora);
  if (!d) return;
  if (Vencida(d->inicio, ahora)) *d = Contador{0, ahora, ahora, false};
  if (++d->fallos > kFallosDireccion && !d->avisado) {
    d->avisado = true;
    aviso = {kLogWarning, "M\xC3\xA1s de " + std::to_string(kFallosDireccion) +
                              " intentos fallidos de acceso desde la direcci\xC3\xB3n " + std::string(direccion) +
                              " en 15 minutos"};
  }
}

LimiteIntentos& LimiteIntentosLogin() {
  static LimiteIntentos limite;
  return limite;
}

// ---------------------------------------------------------------- as the methods use it

namespace {

void Registrar(CallContext& llamada, const LimiteIntentos::Aviso& aviso) {
  if (!aviso.texto.empty()) llamada.Svc().EscribirLog(uint8_t(aviso.nivel), aviso.texto);
}

}  // namespace

bool IntentoPermitido(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  LimiteIntentos::Aviso aviso;
  const bool permitido = LimiteIntentosLogin().Intentar(db, cuenta, nombre, llamada.DireccionCliente(), aviso);
  Registrar(llamada, aviso);
  return permitido;
}

void IntentoCorrecto(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre) {
  LimiteIntentosLogin().Exito(db, cuenta, nombre, llamada.DireccionCliente());
}

void IntentoFallido(CallContext& llamada) {
  LimiteIntentos::Aviso aviso;
  LimiteIntentosLogin().Fallo(llamada.DireccionCliente(), aviso);
  Registrar(llamada, aviso);
}

bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email) {
  LimiteIntentos::Aviso aviso;
  const bool permitida = LimiteIntentosLogin().Recuperar(db, email, llamada.DireccionCliente(), aviso);
  Registrar(llamada, aviso);
  return permitida;
}

}  // namespace api
