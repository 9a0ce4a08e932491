#include "api/limitelogin.h"

#include <algorithm>
#include <utility>

#include "api/callcontext.h"
#include "api/fallosdireccion.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using Resultado = TIntentosAcceso::Resultado;
using Turno = TIntentosAcceso::Turno;

// A name's turn: its database, kind and key (the key from everywhere).
std::string ClaveTurno(const std::string& base, const std::vector<Llave>& llaves) { return ClaveDe(base, llaves[1]); }

}  // namespace

// ---------------------------------------------------------------- attempts in flight

int LimiteLogin::EnCurso(const std::string& base, const Llave& llave) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  const auto it = enCurso_.find(ClaveDe(base, llave));
  return it == enCurso_.end() ? 0 : it->second;
}

void LimiteLogin::Empezar(const std::string& base, const std::vector<Llave>& llaves) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  for (const Llave& l : llaves) ++enCurso_[ClaveDe(base, l)];
}

void LimiteLogin::Terminar(const std::string& base, const std::vector<Llave>& llaves) {
  std::lock_guard<std::mutex> lock(enCursoMu_);
  for (const Llave& l : llaves) {
    const auto it = enCurso_.find(ClaveDe(base, l));
    if (it != enCurso_.end() && --it->second <= 0) enCurso_.erase(it);
  }
}

// ---------------------------------------------------------------- the names' turns

std::shared_ptr<Turn> LimiteLogin::TurnoDelNombre(const std::string& clave) {
  std::lock_guard<std::mutex> lock(mu_);
  // An entry goes only while nobody holds its turn or a copy of it (an
  // attempt between this and its Take), and nobody waits for it.
  TurnoNombre* t = turnos_.Entrada(clave, TurnoNombre{}, [](const TurnoNombre& v) {
    return !v.tomado && (!v.turno || (v.turno.use_count() == 1 && v.turno->Idle()));
  });
  if (!t) return nullptr;
  if (!t->turno) t->turno = std::make_shared<Turn>(kPlazasNombre);
  return t->turno;
}

void LimiteLogin::SoltarTurno(const std::string& clave, Turn::Clock::time_point hasta) {
  std::shared_ptr<Turn> turno;
  {
    std::lock_guard<std::mutex> lock(mu_);
    TurnoNombre* t = turnos_.Buscar(clave);
    if (!t || !std::exchange(t->tomado, false)) return;
    turno = t->turno;
  }
  turno->ReleaseAt(hasta);
}

Turn::Asker LimiteLogin::QuienPide(const std::string& clave, const std::string& llamante, bool conocida) {
  Turn::Asker quien{.address = llamante, .goes_first = conocida};
  std::lock_guard<std::mutex> lock(mu_);
  if (const TurnoNombre* t = turnos_.Buscar(clave)) {
    quien.failed = t->fallaron.count(llamante) > 0;
    quien.each = std::chrono::seconds(t->espera);
  }
  return quien;
}

void LimiteLogin::Recordar(const std::string& clave, const std::string& llamante, bool fallo, int espera) {
  const auto ahora = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mu_);
  if (!fallo) {
    auto* cuando = conocidos_.Entrada(llamante, ahora, [&](const auto& t) { return ahora - t >= kConocida; });
    if (cuando) *cuando = ahora;
  }
  TurnoNombre* t = turnos_.Buscar(clave);
  if (!t) return;
  if (!fallo) {
    t->fallaron.erase(llamante);
    return;
  }
  if (t->fallaron.size() < kFallaron) t->fallaron.insert(llamante);
  t->espera = espera;
}

bool LimiteLogin::Conocido(const std::string& llamante) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto* cuando = conocidos_.Buscar(llamante);
  return cuando && std::chrono::steady_clock::now() - *cuando < kConocida;
}

namespace {

// The end of a wait of `segundos` that the bound's own clock runs (none with
// a clock of a test's: the turn's time is the steady clock's).
Turn::Clock::time_point FinDeLaPausa(int segundos, bool relojPropio) {
  if (!relojPropio || segundos <= 0) return {};
  return Turn::Clock::now() + std::chrono::seconds(segundos);
}

}  // namespace

// ---------------------------------------------------------------- the rules

std::vector<Llave> LimiteLogin::Llaves(Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::string clave = ClaveNombre(nombre);
  return {{cuenta, clave, ClaveLlamante(direccion), kPorDireccion}, {cuenta, clave, std::string(), kPorNombre}};
}

LimiteLogin::Veredicto LimiteLogin::Decidir(AlmacenIntentos& almacen, const std::string& base,
                                            const std::vector<Llave>& llaves, bool conocida, Aviso& aviso) {
  // From a known caller only its own failures count: the name's count from
  // everywhere does not hold it up.
  std::vector<Llave> comprobadas(llaves.begin(), llaves.begin() + (conocida ? 1 : 2));
  for (Llave& l : comprobadas) l.enCurso = EnCurso(base, l);
  const Resultado r = almacen.Comprobar(comprobadas);
  if (r.avisar || r.turno == Turno::Frenado) aviso = AvisoDe(comprobadas[r.llave], r);
  if (r.turno != Turno::Concedido)
    return {.espera = r.espera, .conocida = conocida, .porNombre = r.turno == Turno::Frenado && r.llave == 1};
  Empezar(base, llaves);
  return {.permitido = true, .conocida = conocida};
}

std::optional<LimiteLogin::Veredicto> LimiteLogin::TomarTurno(Turn& turno, const std::string& clave, Cuenta cuenta,
                                                              const std::vector<Llave>& llaves, bool conocida,
                                                              Aviso& aviso) {
  Turn::Clock::duration falta{};
  const Turn::Outcome o =
      turno.Take(QuienPide(clave, llaves[0].direccion, conocida), Turn::kMayPark, FinDeEspera(), &falta);
  const std::string frenado = std::string(AccesoDe(cuenta)) + " frenado: espere ";
  const int espera = int(std::chrono::ceil<std::chrono::seconds>(falta).count());
  if (o == Turn::Outcome::Refused) {
    aviso = {
        kLogWarning,
        frenado + std::to_string(espera) + " s; demasiados intentos a la vez" + QueCuenta(cuenta) + llaves[0].clave,
        std::string(AccesoDe(cuenta)) + " frenado: demasiados intentos a la vez"};
    return Veredicto{.espera = espera, .conocida = conocida};
  }
  if (o == Turn::Outcome::TimedOut) {
    // Answered at once: the attempts before it outlast what the call may wait.
    aviso = {kLogWarning,
             frenado + std::to_string(espera) + " s; la espera por" + QueCuenta(cuenta) + llaves[0].clave +
                 DesdeDonde(llaves[1]) + " pasa del plazo de la llamada",
             std::string(AccesoDe(cuenta)) + " frenado: la espera pasa del plazo de la llamada"};
    return Veredicto{.espera = espera, .conocida = conocida, .porNombre = true};
  }
  std::lock_guard<std::mutex> lock(mu_);
  turnos_.Buscar(clave)->tomado = true;
  return std::nullopt;
}

// Nothing is written before the name's turn is had: a call parked for it
// runs again from its start (Exito, Fallido and Abandonado end the attempt
// and pass the turn on).
LimiteLogin::Veredicto LimiteLogin::Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre,
                                             std::string_view direccion, Aviso& aviso) {
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  TIntentosAcceso tabla(db, memoria_.HoraFija());
  const bool enTabla = tabla.Disponible();
  // Read before the turn, which the known go first for.
  const bool conocida = enTabla && tabla.Conocida(llaves[0]);
  const std::string clave = ClaveTurno(db.DatabaseName, llaves);
  const std::shared_ptr<Turn> turno = TurnoDelNombre(clave);
  for (;;) {
    aviso = {};
    if (turno)
      if (std::optional<Veredicto> no = TomarTurno(*turno, clave, cuenta, llaves, conocida, aviso)) return *no;
    Veredicto v;
    try {
      // Each time anew: the table reads the database's clock when it is made.
      TIntentosAcceso ahora(db, memoria_.HoraFija());
      EnCuenta(db, ahora, memoria_, [&](AlmacenIntentos& a) {
        v = Decidir(a, db.DatabaseName, llaves, enTabla ? conocida : a.Conocida(llaves[0]), aviso);
      });
    } catch (...) {
      if (turno) SoltarTurno(clave);
      throw;
    }
    // A permitted attempt holds the turn until it ends.
    if (!turno || v.permitido) return v;
    // Within the name's wait (its failures counted elsewhere, or its turn
    // dropped): the turn is kept from the others until the wait ends, and
    // the attempt asks for it again as they do (parked, or on its thread).
    const Turn::Clock::time_point hasta = FinDeLaPausa(v.porNombre ? v.espera : 0, !memoria_.HoraFija());
    SoltarTurno(clave, hasta);
    if (hasta == Turn::Clock::time_point{}) return v;
  }
}

Turn::Clock::time_point LimiteLogin::Terminando(TIBDatabase& db, const std::vector<Llave>& llaves,
                                                const std::function<Turn::Clock::time_point(AlmacenIntentos&)>& f) {
  Turn::Clock::time_point hasta{};
  try {
    TIntentosAcceso tabla(db, memoria_.HoraFija());
    EnCuenta(db, tabla, memoria_, [&](AlmacenIntentos& a) { hasta = f(a); });
  } catch (...) {
    Terminar(db.DatabaseName, llaves);
    SoltarTurno(ClaveTurno(db.DatabaseName, llaves), hasta);
    throw;
  }
  Terminar(db.DatabaseName, llaves);
  SoltarTurno(ClaveTurno(db.DatabaseName, llaves), hasta);
  return hasta;
}

void LimiteLogin::Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  Terminando(db, llaves, [&](AlmacenIntentos& a) {
    a.Exito(llaves[0]);
    return Turn::Clock::time_point{};
  });
  Recordar(ClaveTurno(db.DatabaseName, llaves), llaves[0].direccion, false, 0);
}

void LimiteLogin::Fallido(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                          Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  // A failure that makes the name wait keeps its turn from the others until
  // the wait ends: the attempts that come meanwhile wait for it, in order.
  const bool relojPropio = !memoria_.HoraFija();
  Resultado r;
  const Turn::Clock::time_point hasta = Terminando(db, llaves, [&](AlmacenIntentos& a) {
    r = a.Contar(llaves);
    return relojPropio ? FinDeLaPausa(a.Comprobar({llaves[1]}).espera, true) : Turn::Clock::time_point{};
  });
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
  const auto espera = std::chrono::ceil<std::chrono::seconds>(hasta - Turn::Clock::now());
  Recordar(ClaveTurno(db.DatabaseName, llaves), llaves[0].direccion, true,
           hasta == Turn::Clock::time_point{} ? 0 : std::max(0, int(espera.count())));
}

void LimiteLogin::Abandonado(const TIBDatabase& db, Cuenta cuenta, std::string_view nombre,
                             std::string_view direccion) {
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  Terminar(db.DatabaseName, llaves);
  SoltarTurno(ClaveTurno(db.DatabaseName, llaves));
}

LimiteLogin::Veredicto LimiteLogin::Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion,
                                             Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  Veredicto v;
  memoria_.En({}, [&](AlmacenIntentos& a) { v = Decidir(a, {}, llaves, a.Conocida(llaves[0]), aviso); });
  return v;
}

void LimiteLogin::Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  memoria_.En({}, [&](AlmacenIntentos& a) { a.Exito(llaves[0]); });
  Terminar({}, llaves);
  Recordar(ClaveTurno({}, llaves), llaves[0].direccion, false, 0);
}

void LimiteLogin::Fallido(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso) {
  aviso = {};
  const std::vector<Llave> llaves = Llaves(cuenta, nombre, direccion);
  Resultado r;
  memoria_.En({}, [&](AlmacenIntentos& a) { r = a.Contar(llaves); });
  Terminar({}, llaves);
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
}

void LimiteLogin::SetReloj(RelojLimite::Fuente reloj) { memoria_.SetReloj(std::move(reloj)); }

void LimiteLogin::Vaciar() {
  memoria_.Vaciar();
  std::lock_guard<std::mutex> lock(enCursoMu_);
  enCurso_.clear();
}

LimiteLogin& LimiteLoginProceso() {
  static LimiteLogin limite;
  return limite;
}

// ---------------------------------------------------------------- as the methods use it

IntentoAcceso::IntentoAcceso(CallContext& llamada, TIBDatabase& db, Cuenta cuenta, std::string_view nombre)
    : llamada_(llamada), db_(db), cuenta_(cuenta), nombre_(nombre) {
  Aviso aviso;
  veredicto_ = LimiteLoginProceso().Intentar(db, cuenta, nombre, llamada.DireccionCliente(), aviso);
  enCurso_ = veredicto_.permitido;
  RegistrarRechazo(llamada, aviso);
}

IntentoAcceso::~IntentoAcceso() {
  if (enCurso_) LimiteLoginProceso().Abandonado(db_, cuenta_, nombre_, llamada_.DireccionCliente());
}

std::string IntentoAcceso::Rechazo() const {
  return "Demasiados intentos; espere " + std::to_string(std::max(1, veredicto_.espera)) + " s";
}

void IntentoAcceso::Correcto() {
  if (!enCurso_) return;
  enCurso_ = false;
  LimiteLoginProceso().Exito(db_, cuenta_, nombre_, llamada_.DireccionCliente());
}

void IntentoAcceso::Fallido() {
  if (!enCurso_) return;
  enCurso_ = false;
  Aviso aviso;
  LimiteLoginProceso().Fallido(db_, cuenta_, nombre_, llamada_.DireccionCliente(), aviso);
  RegistrarRechazo(llamada_, aviso);
  FallosDireccionProceso().Fallo(llamada_.DireccionCliente(), aviso);
  RegistrarRechazo(llamada_, aviso);
}

}  // namespace api
