/*
 * Limits repeated log-ins, password recoveries and credential checks, and composes the log lines
 * about them. An attempt on a database waits for its name's turn, is judged by the failures of its
 * address and, for an unknown address, of its name, and then stays in flight until Exito, Fallido
 * or Abandonado ends it and passes the turn on. Counts live in the database's table or, when that
 * is unavailable, in maps guarded by mu_; attempts in flight have their own mutex, locked after
 * mu_ when both are held. IntentoAcceso wraps one attempt and abandons it if no outcome was
 * reported.
 */
#include "api/intentos.h"

#include <algorithm>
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
using Turn = ::Turn;

// Whether a window of `minutos` that began at `inicio` has ended.
bool Vencida(std::chrono::nanoseconds inicio, std::chrono::nanoseconds ahora, int minutos = TIntentosAcceso::kMinutos) {
  // The end is exclusive: a window of 15 minutes begun at 10:00:00 still runs at 10:14:59 and has
  // ended at 10:15:00.
  return ahora - inicio >= std::chrono::minutes(minutos);
}

// A moment of the system clock as the local date and time, to the millisecond.
TDateTime HoraLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // floor rounds down before 1970 too, so the rest taken below stays between 0 and 999 ms; 12.345
  // s gives second 12 and 345 ms.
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
// The first row doubles as the fallback of TextosDe. The recovery text is cut after \xB1 because a
// hex escape takes in all the hex digits that follow, and the next letter, "a", is one.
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

// What a wait's line says of its length: a fixed pause, or one that grows.
std::string Ritmo(const LimiteIntentos::Limite& l, int pausa) {
  // A ceiling above the base pause means the pause grows, so both ends are told. Otherwise `pausa`
  // is quoted: 1 as "uno por segundo", 5 as "uno cada 5 segundos".
  if (l.tope > l.pausaSegundos)
    return "espera de " + std::to_string(l.pausaSegundos) + " a " + std::to_string(l.tope) +
           " s tras cada fallo, mayor cuantos m\xC3\xA1s fallos";
  return pausa == 1 ? std::string("uno por segundo") : "uno cada " + std::to_string(pausa) + " segundos";
}

// Whose failures a key counts, for its lines.
std::string Desde(const Llave& llave) {
  // An empty address marks the key that counts a name from everywhere; a caller without an address
  // has "-" instead, so the two stay apart.
  if (!llave.direccion.empty()) return " desde la direcci\xC3\xB3n " + llave.direccion;
  return llave.cuenta != LimiteIntentos::Cuenta::Recuperacion ? " desde direcciones no conocidas" : std::string();
}

// The line of a step that asks for one: a key refused at its bound (level
// 2), an attempt refused within a key's wait (level 1), or a key that has
// begun to slow down (level 1).
LimiteIntentos::Aviso AvisoDe(const Llave& llave, const Resultado& r) {
  const TextosCuenta& t = TextosDe(llave.cuenta);
  const LimiteIntentos::Limite& l = llave.limite;
  const std::string ventana = " en " + std::to_string(l.minutos) + " minutos";
  // Prints the bound, not r.fallos: ComprobarCredenciales passes a result with just the turn set,
  // which carries no count.
  if (r.turno == Turno::Bloqueado)
    return {kLogError, std::string(t.acceso) + " " + t.rechazado + " durante " + std::to_string(l.minutos) +
                           " minutos: " + std::to_string(llave.limite.maximo) + t.que + llave.clave + Desde(llave)};
  if (r.turno == Turno::Frenado)
    return {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": espere " + std::to_string(r.espera) + " s; " +
                             std::to_string(r.fallos) + t.que + llave.clave + Desde(llave) + ventana};
  return {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": " + std::to_string(r.fallos) + t.que + llave.clave +
                           Desde(llave) + ventana + "; " + Ritmo(l, l.Pausa(r.fallos))};
}

// How long a bound outside a call waits for its database's turn.
constexpr std::chrono::seconds kEsperaSinLlamada{10};
constexpr const char* kSinTurno =
    "Demasiados accesos a la vez: el l\xC3\xADmite de intentos no ha respondido a tiempo; int\xC3\xA9ntelo de nuevo";
// Another process's writes of the same count outlasted the call's deadline.
constexpr const char* kCuentaSinRespuesta =
    "La cuenta de intentos de acceso no ha respondido a tiempo; int\xC3\xA9ntelo de nuevo";

// A call made by hand has no address; its attempts count under this one.
std::string Direccion(std::string_view direccion) { return direccion.empty() ? "-" : std::string(direccion); }

}  // namespace

// Where the steps are taken: a database's table, or this object's memory.
class LimiteIntentos::Almacen {
 public:
  virtual ~Almacen() = default;
  virtual bool Conocida(const Llave& llave) = 0;
  virtual Resultado Comprobar(const std::vector<Llave>& llaves) = 0;
  virtual Resultado Contar(const std::vector<Llave>& llaves) = 0;
  virtual Resultado Tomar(const std::vector<Llave>& llaves) = 0;
  virtual void Exito(const Llave& llave) = 0;
};

class LimiteIntentos::EnTabla : public Almacen {
 public:
  explicit EnTabla(TIntentosAcceso& tabla) : tabla_(tabla) {}
  bool Conocida(const Llave& llave) override { return tabla_.Conocida(llave); }
  Resultado Comprobar(const std::vector<Llave>& llaves) override { return tabla_.Comprobar(llaves); }
  Resultado Contar(const std::vector<Llave>& llaves) override { return tabla_.Contar(llaves); }
  Resultado Tomar(const std::vector<Llave>& llaves) override { return tabla_.Tomar(llaves); }
  void Exito(const Llave& llave) override { tabla_.Exito(llave); }

 private:
  TIntentosAcceso& tabla_;
};

// The table's steps kept in the limiter's memory under a database name (""
// for none); its mutex is held as long as this object lives.
class LimiteIntentos::EnMemoria : public Almacen {
 public:
  // While this object lives, its thread must not call what locks mu_ again, such as HoraFija or
  // SoltarTurno: std::mutex is not recursive.
  EnMemoria(LimiteIntentos& limite, std::string_view base) : limite_(limite), base_(base), lock_(limite.mu_) {}

  bool Conocida(const Llave& llave) override {
    const auto it = limite_.conocidas_.find(Nombre(llave));
    // An entry stops counting once its age reaches kConocida, though it stays in the map until
    // Exito renews it or sweeps a full map.
    return it != limite_.conocidas_.end() && limite_.Ahora() - it->second < kConocida;
  }
  Resultado Comprobar(const std::vector<Llave>& llaves) override { return Paso(llaves, true, false); }
  Resultado Contar(const std::vector<Llave>& llaves) override { return Paso(llaves, false, true); }
  Resultado Tomar(const std::vector<Llave>& llaves) override { return Paso(llaves, true, true); }

  void Exito(const Llave& llave) override {
    const std::string nombre = Nombre(llave);
    // Forgets the failures of this one key. Callers pass the address key, so the name's count from
    // everywhere stays as it was.
    limite_.claves_.erase(nombre);
    const Instante ahora = limite_.Ahora();
    auto& conocidas = limite_.conocidas_;
    // Sweeps only for a new key in a full map. If nothing has expired, the address is not
    // remembered and its next attempts are judged as unknown; a key already present is renewed
    // even in a full map.
    if (conocidas.size() >= kMaxClaves && !conocidas.count(nombre))
      for (auto i = conocidas.begin(); i != conocidas.end();)
        i = ahora - i->second >= kConocida ? conocidas.erase(i) : ++i;
    if (conocidas.size() < kMaxClaves || conocidas.count(nombre)) conocidas[nombre] = ahora;
  }

 private:
  static double Segundos(Instante d) { return std::chrono::duration<double>(d).count(); }

  // As TIntentosAcceso's step: the keys checked, then counted.
  Resultado Paso(const std::vector<Llave>& llaves, bool comprobar, bool contar) {
    // One instant serves the whole step. A refusal returns from the checking loop, before the
    // counting loop, so a refused Tomar adds to no key.
    const Instante ahora = limite_.Ahora();
    std::vector<Contador*> contadores;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      const Limite& l = llaves[i].limite;
      Contador* c = limite_.Buscar(limite_.claves_, Nombre(llaves[i]), ahora);
      contadores.push_back(c);
      // A null counter means the map had no room; such a key is neither checked here nor counted
      // below.
      if (!c || !comprobar) continue;
      // An ended window is judged as zero failures, the last one 1e9 seconds (over 31 years) ago.
      // The counter itself is reset only when a failure is counted.
      const bool vigente = !Vencida(c->inicio, ahora, l.minutos);
      const int fallos = vigente ? c->fallos : 0;
      const TIntentosAcceso::Juicio j =
          TIntentosAcceso::Juzgar(l, fallos, llaves[i].enCurso, vigente ? Segundos(ahora - c->ultimo) : 1e9,
                                  Segundos(c->inicio + std::chrono::minutes(l.minutos) - ahora));
      if (j.turno == Turno::Bloqueado) {
        // Asks for the line once per window, as avisado is cleared when the counter starts anew. A
        // block with fewer failures than maximo asks for none and leaves the mark alone.
        const bool avisar = fallos >= l.maximo && !c->avisado;
        if (fallos >= l.maximo) c->avisado = true;
        return {Turno::Bloqueado, i, avisar, fallos, j.espera};
      }
      if (j.turno == Turno::Frenado) return {Turno::Frenado, i, false, fallos, j.espera};
    }
    Resultado r;
    for (std::size_t i = 0; i < llaves.size() && contar; ++i) {
      Contador* c = contadores[i];
      if (!c) continue;
      // The new window begins with this failure: the counter goes back to 0 and is then raised to
      // 1.
      if (Vencida(c->inicio, ahora, llaves[i].limite.minutos)) *c = Contador{0, ahora, ahora, false};
      ++c->fallos;
      c->ultimo = ahora;
      // If several keys begin to slow down in one step, the first gives the line. The turn stays
      // Concedido because counting refuses nothing.
      if (!r.avisar && llaves[i].limite.EmpiezaFreno(c->fallos)) r = {Turno::Concedido, i, true, c->fallos, 0};
    }
    return r;
  }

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

// Spellings that differ in outer blanks or ASCII case share a count: " USER@Mail " becomes
// "user@mail". Other bytes, accented UTF-8 letters among them, stay as they are.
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

// A set clock counts from the system clock's epoch and the default from the steady clock's, so
// instants kept under one cannot be compared with the other's.
void LimiteIntentos::SetReloj(Reloj reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_ = std::move(reloj);
}

// The two mutexes are taken one after the other, not nested. The turns and tomados_ are kept,
// since calls in progress may still hold them or wait for them.
void LimiteIntentos::Vaciar() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    claves_.clear();
    direcciones_.clear();
    conocidas_.clear();
    pares_.clear();
    secciones_.clear();
  }
  std::lock_guard<std::mutex> lock(enCursoMu_);
  enCurso_.clear();
}

// The caller holds mu_, which guards reloj_; locking here would lock twice under EnMemoria.
LimiteIntentos::Instante LimiteIntentos::Ahora() const {
  return reloj_ ? reloj_().time_since_epoch() : std::chrono::steady_clock::now().time_since_epoch();
}

// No value means the real clock runs, which callers also read as the sign that a name's wait may
// be timed on its turn.
std::optional<TDateTime> LimiteIntentos::HoraFija() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!reloj_) return std::nullopt;
  return HoraLocal(reloj_());
}

LimiteIntentos::Contador* LimiteIntentos::Buscar(Mapa& mapa, const std::string& clave, Instante ahora) {
  auto it = mapa.find(clave);
  if (it != mapa.end()) return &it->second;
  if (mapa.size() >= kMaxClaves) {
    // A counter does not record its window's length, so the sweep goes by kMinutosMaximo. If that
    // frees no place the new key gets null, and callers go on without counting it.
    for (auto i = mapa.begin(); i != mapa.end();)
      i = Vencida(i->second.inicio, ahora, TIntentosAcceso::kMinutosMaximo) ? mapa.erase(i) : ++i;
    if (mapa.size() >= kMaxClaves) return nullptr;
  }
  return &mapa.emplace(clave, Contador{0, ahora, ahora, false}).first->second;
}

// ---------------------------------------------------------------- attempts in flight

namespace {

std::string ClaveEnCurso(const std::string& base, const Llave& llave) {
  return base + '\n' + char(llave.cuenta) + llave.clave + '\n' + llave.direccion;
}

}  // namespace

int LimiteIntentos::EnCurso(const std::string& base, const Llave& llave) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  const auto it = enCurso_.find(ClaveEnCurso(base, llave));
  return it == enCurso_.end() ? 0 : it->second;
}

void LimiteIntentos::Empezar(const std::string& base, const std::vector<Llave>& llaves) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  // Raises both keys even when a known address had just its own one checked, because Terminar
  // lowers both.
  for (const Llave& l : llaves) ++enCurso_[ClaveEnCurso(base, l)];
}

void LimiteIntentos::Terminar(const std::string& base, const std::vector<Llave>& llaves) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  for (const Llave& l : llaves) {
    const auto it = enCurso_.find(ClaveEnCurso(base, l));
    // An entry goes with its last attempt. A missing one, for example after Vaciar, is passed
    // over.
    if (it != enCurso_.end() && --it->second <= 0) enCurso_.erase(it);
  }
}

// ---------------------------------------------------------------- the rules

std::vector<Llave> LimiteIntentos::Llaves(Cuenta cuenta, const std::string& clave, std::string_view direccion) {
  // The order is a rule: index 0 is the name from this address, index 1 the name from everywhere.
  // Intentar cuts the list after the first for a known address and reads index 1 as the name's own
  // wait.
  return {{cuenta, clave, Direccion(direccion), kPorDireccion}, {cuenta, clave, std::string(), kPorNombre}};
}

LimiteIntentos::Veredicto LimiteIntentos::Intentar(Almacen& almacen, const std::string& base,
                                                   const std::vector<Llave>& llaves, bool conocida, Aviso& aviso) {
  // From a known address only its own failures count: the name's count from
  // everywhere does not hold it up.
  std::vector<Llave> comprobadas(llaves.begin(), llaves.begin() + (conocida ? 1 : 2));
  // Attempts whose outcome is still open are handed to the check beside the failures already
  // counted.
  for (Llave& l : comprobadas) l.enCurso = EnCurso(base, l);
  const Resultado r = almacen.Comprobar(comprobadas);
  if (r.avisar || r.turno == Turno::Frenado) aviso = AvisoDe(comprobadas[r.llave], r);
  // A refusal is not marked in flight, so there is nothing to end. The last field is true when the
  // name's own key imposed a pause, not a block; the caller can then wait for the name's turn.
  if (r.turno != Turno::Concedido) return {false, r.espera, conocida, r.turno == Turno::Frenado && r.llave == 1};
  Empezar(base, llaves);
  return {true, 0, conocida};
}

Turn& LimiteIntentos::TurnoDe(const std::string& base) {
  std::lock_guard<std::mutex> lock(mu_);
  std::unique_ptr<Turn>& turno = turnos_[base];
  if (!turno) turno = std::make_unique<Turn>(kPlazas);
  return *turno;
}

template <class F>
auto LimiteIntentos::EnBase(TIBDatabase& db, TIntentosAcceso& tabla, const Turn::Asker& quien, bool aparcar, F&& f) {
  // Without the table the step runs in memory, where mu_ already lets one call in at a time, so no
  // database turn is taken.
  if (!tabla.Disponible()) return EnCuenta(db, tabla, std::forward<F>(f));
  const auto fin = CallDeadline::Current().value_or(std::chrono::steady_clock::now() + kEsperaSinLlamada);
  Turn& turno = TurnoDe(db.DatabaseName);
  // Refused (no place among the parked calls) or not had in time.
  if (turno.Take(quien, aparcar, fin) != Turn::Outcome::Taken) throw Exception(kSinTurno);
  // Releases the turn when the step throws too; otherwise its place would stay taken.
  struct EnTurno {
    Turn& turno;
    ~EnTurno() { turno.Release(); }
  } enTurno{turno};
  return EnCuenta(db, tabla, std::forward<F>(f));
}

template <class F>
auto LimiteIntentos::EnCuenta(TIBDatabase& db, TIntentosAcceso& tabla, F&& f) {
  // f runs with mu_ held when the store is in memory and without it on the table, so it must work
  // under both.
  if (!tabla.Disponible()) {
    EnMemoria almacen(*this, db.DatabaseName);
    return f(almacen);
  }
  try {
    EnTabla almacen(tabla);
    return f(almacen);
  } catch (const EIBError& e) {
    // Still meeting another process's writes at the deadline.
    if (e.IsKeyOrLockConflict()) throw Exception(kCuentaSinRespuesta);
    throw;
  }
}

namespace {

// A name's turn: its database, kind and key.
std::string ClaveTurno(const std::string& base, const Llave& llave) {
  // Leaves the address out, so attempts on one name from different addresses queue for the same
  // turn.
  return base + '\n' + char(llave.cuenta) + llave.clave;
}

}  // namespace

Turn* LimiteIntentos::TurnoDelNombre(const std::string& clave) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = turnosNombre_.find(clave);
  if (it != turnosNombre_.end()) return it->second.get();
  if (turnosNombre_.size() >= kMaxClaves) {
    // A turn listed in tomados_ stays even if idle, because SoltarTurno finds it again with at(),
    // which throws on a missing key. With no place freed the result is null and the attempt runs
    // without a turn.
    for (auto i = turnosNombre_.begin(); i != turnosNombre_.end();)
      i = i->second->Idle() && !tomados_.count(i->first) ? turnosNombre_.erase(i) : ++i;
    if (turnosNombre_.size() >= kMaxClaves) return nullptr;
  }
  return turnosNombre_.emplace(clave, std::make_unique<Turn>(kPlazasNombre)).first->second.get();
}

void LimiteIntentos::SoltarTurno(const std::string& clave, Turn::Clock::time_point hasta) {
  Turn* turno = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A key not listed means that no turn was taken or that it was already given back, so there is
    // nothing to release.
    if (!tomados_.erase(clave)) return;
    turno = turnosNombre_.at(clave).get();
  }
  turno->ReleaseAt(hasta);
}

namespace {

// The end of a wait of `segundos` that the bound's own clock runs (none with
// a clock of a test's: the turn's time is the steady clock's).
Turn::Clock::time_point FinDeEspera(int segundos, bool relojPropio) {
  if (!relojPropio || segundos <= 0) return {};
  return Turn::Clock::now() + std::chrono::seconds(segundos);
}

}  // namespace

// Nothing is written before the name's turn is had: a call parked for it
// runs again from its start (Exito, Fallido and Abandonado end the attempt
// and pass the turn on).
LimiteIntentos::Veredicto LimiteIntentos::Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre,
                                                   std::string_view direccion, Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  TIntentosAcceso tabla(db, HoraFija());
  const bool enTabla = tabla.Disponible();
  // Read before the turn, which the known go first for.
  const bool conocida = enTabla && tabla.Conocida(llaves[0]);
  const std::string clave = ClaveTurno(db.DatabaseName, llaves[1]);
  Turn* turno = TurnoDelNombre(clave);
  if (turno) {
    const auto fin = CallDeadline::Current().value_or(std::chrono::steady_clock::now() + kEsperaSinLlamada);
    const Turn::Outcome o = turno->Take({Direccion(direccion), conocida}, Turn::kMayPark, fin);
    const TextosCuenta& t = TextosDe(cuenta);
    if (o == Turn::Outcome::Refused) {
      aviso = {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": espere 1 s; demasiados intentos a la vez" +
                                t.que + llaves[0].clave};
      // No turn is held here or after a timeout, so both return before tomados_ and the guard come
      // into play.
      return {false, 1, conocida};
    }
    if (o == Turn::Outcome::TimedOut) {
      // The name's wait outlasts what the call may wait.
      const auto falta = std::chrono::ceil<std::chrono::seconds>(turno->Later() - std::chrono::steady_clock::now());
      // The rest is rounded up and held to at least 1: 2.1 s is told as 3, and a wait that has
      // ended meanwhile as 1.
      const int espera = std::max(1, int(falta.count()));
      aviso = {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": espere " + std::to_string(espera) +
                                " s; la espera por" + t.que + llaves[0].clave + Desde(llaves[1]) +
                                " pasa del plazo de la llamada"};
      return {false, espera, conocida, true};
    }
    std::lock_guard<std::mutex> lock(mu_);
    tomados_.insert(clave);
  }
  // Gives the turn back if the check throws or refuses. A permitted attempt keeps it beyond this
  // method, until its outcome is reported.
  struct Soltar {
    LimiteIntentos& limite;
    const std::string& clave;
    bool soltar = true;
    ~Soltar() {
      if (soltar) limite.SoltarTurno(clave);
    }
  } soltar{*this, clave};
  // In memory the known addresses are read from the store, under its lock; with the table, the
  // answer read before the turn is used.
  const Veredicto v = EnCuenta(db, tabla, [&](Almacen& a) {
    return Intentar(a, db.DatabaseName, llaves, enTabla ? conocida : a.Conocida(llaves[0]), aviso);
  });
  soltar.soltar = !v.permitido;
  // Within the name's wait (its failures counted elsewhere, or its turn
  // dropped): the turn is kept from the others until the wait ends, and the
  // attempt waits for it as they do (parked, or on its thread).
  const Turn::Clock::time_point hasta = FinDeEspera(v.porNombre ? v.espera : 0, !HoraFija());
  if (!turno || hasta == Turn::Clock::time_point{}) return v;
  // The guard is disarmed first: the attempt repeated below may list the same key in tomados_
  // again, and on return the guard would release that new attempt's turn.
  soltar.soltar = false;
  SoltarTurno(clave, hasta);
  return Intentar(db, cuenta, nombre, direccion, aviso);
}

template <class F>
auto LimiteIntentos::Terminando(TIBDatabase& db, const std::vector<Llave>& llaves, F&& f,
                                const Turn::Clock::time_point& hasta) {
  // Built before the table is opened, so the in-flight counts and the turn are given back even
  // when a step throws. `hasta` is a reference because f may set it while it runs and the
  // destructor reads it afterwards, when the store is gone and mu_ is free.
  struct Fin {
    LimiteIntentos& limite;
    const std::string& base;
    const std::vector<Llave>& llaves;
    const Turn::Clock::time_point& hasta;
    ~Fin() {
      limite.Terminar(base, llaves);
      limite.SoltarTurno(ClaveTurno(base, llaves[1]), hasta);
    }
  } fin{*this, db.DatabaseName, llaves, hasta};
  TIntentosAcceso tabla(db, HoraFija());
  return EnCuenta(db, tabla, std::forward<F>(f));
}

void LimiteIntentos::Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  Terminando(db, llaves, [&](Almacen& a) { a.Exito(llaves[0]); });
}

void LimiteIntentos::Fallido(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                             Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  // A failure that makes the name wait keeps its turn from the others until
  // the wait ends: the attempts that come meanwhile wait for it, in order.
  const bool relojPropio = !HoraFija();
  Turn::Clock::time_point hasta{};
  // relojPropio is settled before this step because HoraFija inside the lambda would lock mu_ a
  // second time when the store is in memory.
  const Resultado r = Terminando(
      db, llaves,
      [&](Almacen& a) {
        const Resultado contado = a.Contar(llaves);
        // The name's key is checked again with the new failure in it; a wait of 4 s then keeps the
        // turn for 4 s from now.
        if (relojPropio) hasta = FinDeEspera(a.Comprobar({llaves[1]}).espera, true);
        return contado;
      },
      hasta);
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
}

void LimiteIntentos::Abandonado(const TIBDatabase& db, Cuenta cuenta, std::string_view nombre,
                                std::string_view direccion) {
  // Neither a success nor a failure: the stored counts stay as they are, and just the in-flight
  // marks and the turn are given back.
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  Terminar(db.DatabaseName, llaves);
  SoltarTurno(ClaveTurno(db.DatabaseName, llaves[1]));
}

bool LimiteIntentos::Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion, Aviso& aviso) {
  aviso = {};
  // The single key joins email and address, so requests for the same email from elsewhere have
  // their own count. Tomar checks and counts in one step, so granted requests count too.
  const std::vector<Llave> llaves{{Cuenta::Recuperacion, Clave(email), Direccion(direccion), kRecuperaciones}};
  TIntentosAcceso tabla(db, HoraFija());
  const Resultado r =
      EnBase(db, tabla, {Direccion(direccion), false}, true, [&](Almacen& a) { return a.Tomar(llaves); });
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
  return r.turno == Turno::Concedido;
}

LimiteIntentos::Veredicto LimiteIntentos::Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                                                   Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  // Counts under the empty database name. No name's turn is taken, so a pause goes straight back
  // to the caller. mu_ is held here while the inner Intentar locks enCursoMu_; taking them in the
  // opposite order elsewhere could deadlock.
  EnMemoria almacen(*this, {});
  return Intentar(almacen, {}, llaves, almacen.Conocida(llaves[0]), aviso);
}

void LimiteIntentos::Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  {
    EnMemoria almacen(*this, {});
    almacen.Exito(llaves[0]);
  }
  Terminar({}, llaves);
}

void LimiteIntentos::Fallido(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, Clave(nombre), direccion);
  Resultado r;
  {
    EnMemoria almacen(*this, {});
    r = almacen.Contar(llaves);
  }
  // Comes after the counting, so at no moment is the attempt missing from both the failures and
  // those in flight.
  Terminar({}, llaves);
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
}

LimiteIntentos::Par* LimiteIntentos::BuscarPar(const std::string& clave, Instante ahora) {
  auto it = pares_.find(clave);
  if (it != pares_.end()) return &it->second;
  if (pares_.size() >= kMaxClaves) {
    for (auto i = pares_.begin(); i != pares_.end();) {
      const Par& p = i->second;
      // Known pairs are kept whatever their count, as losing one would put its address under the
      // slowing again. Unknown ones go when they have no failure or their window has ended.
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
  // Held to the end, across correcta() too, so that function must not call back into what locks
  // mu_.
  std::lock_guard<std::mutex> lock(mu_);
  const Instante ahora = Ahora();
  // A count of wrong pairs runs its window from its first, 15 minutes.
  auto enVentana = [ahora](const Contador& c) { return c.fallos > 0 && !Vencida(c.inicio, ahora); };
  // A new window keeps c.ultimo: for the section it may be the time of the check just made, from
  // which the next pause is measured.
  auto contar = [&](Contador& c) {
    if (!enVentana(c)) c = {0, ahora, c.ultimo, false};
    ++c.fallos;
  };
  Contador& seccionEntera = secciones_[clave];
  // An address is only looked up until a pair from it is checked: refusals
  // make no entry, so a flood of new addresses fills nothing.
  const auto it = pares_.find(nombre);
  // A known address, or a proxy's that every caller shares, is never slowed.
  const bool exenta = compartida || (it != pares_.end() && it->second.conocida);
  if (!exenta) {
    if (it != pares_.end() && enVentana(it->second.cuenta) &&
        it->second.cuenta.fallos >= kCredencialesPorDireccion.maximo) {
      // exchange sets the mark and returns the old one, so a blocked address gets one line per
      // window. The pair is refused without calling correcta.
      if (!std::exchange(it->second.cuenta.avisado, true)) aviso = AvisoDe(deDireccion, Resultado{Turno::Bloqueado});
      return Credenciales::Bloqueadas;
    }
    // From Desde() failures on, the addresses not exempt share one check per pausaSegundos. A
    // refusal here leaves ultimo alone, so asking again does not lengthen the wait.
    if (enVentana(seccionEntera) && seccionEntera.fallos >= kCredencialesSeccion.Desde() &&
        ahora - seccionEntera.ultimo < std::chrono::seconds(kCredencialesSeccion.pausaSegundos))
      return Credenciales::Frenadas;
    seccionEntera.ultimo = ahora;  // the section's last check of an address it does not know
  }
  const bool bien = correcta();
  // This may sweep pares_, so `it` must not be used from here on. With a null result the verdict
  // still stands, but the pair is not remembered.
  Par* par = BuscarPar(nombre, ahora);
  if (bien) {
    if (par) par->conocida = true;
    return Credenciales::Correctas;
  }
  if (par) contar(par->cuenta);
  contar(seccionEntera);
  // The line that the section slows down, once per window, by the first pair
  // that the slowing holds.
  if (!exenta && seccionEntera.fallos >= kCredencialesSeccion.Desde() && !std::exchange(seccionEntera.avisado, true))
    aviso = AvisoDe(deSeccion, Resultado{Turno::Concedido, 0, true, seccionEntera.fallos});
  Aviso deDireccionEntera;
  // Raises the address's total over all sections; Fallo would lock mu_ again. The caller gets one
  // line, and this one takes the place of the section's.
  FalloDeDireccion(direccion, deDireccionEntera);
  if (!deDireccionEntera.texto.empty()) aviso = deDireccionEntera;
  return Credenciales::Incorrectas;
}

void LimiteIntentos::Fallo(std::string_view direccion, Aviso& aviso) {
  std::lock_guard<std::mutex> lock(mu_);
  FalloDeDireccion(direccion, aviso);
}

// The caller holds mu_. This total leads to a log line and refuses nothing by itself.
void LimiteIntentos::FalloDeDireccion(std::string_view direccion, Aviso& aviso) {
  aviso = {};
  if (direccion.empty()) return;
  const Instante ahora = Ahora();
  Contador* d = Buscar(direcciones_, std::string(direccion), ahora);
  if (!d) return;
  if (Vencida(d->inicio, ahora)) *d = Contador{0, ahora, ahora, false};
  // The line comes with the first failure past the limit: with a limit of 3, the fourth would give
  // it and the fifth would not.
  if (++d->fallos > kFallosDireccion && !d->avisado) {
    d->avisado = true;
    aviso = {kLogWarning, "M\xC3\xA1s de " + std::to_string(kFallosDireccion) +
                              " intentos fallidos de acceso desde la direcci\xC3\xB3n " + std::string(direccion) +
                              " en 15 minutos"};
  }
}

LimiteIntentos& LimiteIntentosLogin() {
  // Built at first use; the language has this happen once even when several threads arrive
  // together.
  static LimiteIntentos limite;
  return limite;
}

// ---------------------------------------------------------------- as the methods use it

namespace {

void Registrar(CallContext& llamada, const LimiteIntentos::Aviso& aviso) {
  if (!aviso.texto.empty()) llamada.Svc().EscribirLog(uint8_t(aviso.nivel), aviso.texto);
}

}  // namespace

// May wait for the name's turn before it returns. A refused attempt is not in flight, so Correcto,
// Fallido and the destructor then do nothing.
IntentoAcceso::IntentoAcceso(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta,
                             std::string_view nombre)
    : llamada_(llamada), db_(db), cuenta_(cuenta), nombre_(nombre) {
  LimiteIntentos::Aviso aviso;
  veredicto_ = LimiteIntentosLogin().Intentar(db, cuenta, nombre, llamada.DireccionCliente(), aviso);
  enCurso_ = veredicto_.permitido;
  Registrar(llamada, aviso);
}

IntentoAcceso::~IntentoAcceso() {
  if (enCurso_) LimiteIntentosLogin().Abandonado(db_, cuenta_, nombre_, llamada_.DireccionCliente());
}

std::string IntentoAcceso::Rechazo() const {
  return "Demasiados intentos; espere " + std::to_string(std::max(1, veredicto_.espera)) + " s";
}

void IntentoAcceso::Correcto() {
  if (!enCurso_) return;
  // Cleared before the call: Exito gives back the turn and the in-flight marks even when it
  // throws, and the destructor would otherwise do so a second time.
  enCurso_ = false;
  LimiteIntentosLogin().Exito(db_, cuenta_, nombre_, llamada_.DireccionCliente());
}

void IntentoAcceso::Fallido() {
  if (!enCurso_) return;
  enCurso_ = false;
  LimiteIntentos::Aviso aviso;
  LimiteIntentosLogin().Fallido(db_, cuenta_, nombre_, llamada_.DireccionCliente(), aviso);
  Registrar(llamada_, aviso);
  // The address's total may add a second line. Fallo empties aviso first, so the line above is not
  // written twice.
  LimiteIntentosLogin().Fallo(llamada_.DireccionCliente(), aviso);
  Registrar(llamada_, aviso);
}

bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email) {
  LimiteIntentos::Aviso aviso;
  // A granted call uses up one request, so ask once for each. It throws when the database's turn
  // is not had in time.
  const bool permitida = LimiteIntentosLogin().Recuperar(db, email, llamada.DireccionCliente(), aviso);
  Registrar(llamada, aviso);
  return permitida;
}

}  // namespace api
