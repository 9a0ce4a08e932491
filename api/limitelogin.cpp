#include "api/limitelogin.h"

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <utility>

#include "api/callcontext.h"
#include "api/fallosdireccion.h"
#include "foundation/svccontext.h"
#include "platform/addresslist.h"
#include "platform/db/ibx.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using Resultado = TIntentosAcceso::Resultado;
using Turno = TIntentosAcceso::Turno;

// RelojLimite::FinEnTurno answers on the steady clock: the turns' clock.
static_assert(std::is_same_v<Turn::Clock, std::chrono::steady_clock>);

// How long the database's clock, once read, stands for now: a few
// milliseconds, against waits of whole seconds.
constexpr std::chrono::milliseconds kRelojVigente{5};

// A name's turn: its database, kind and key (the key from everywhere).
std::string ClaveTurno(const std::string& base, const std::vector<Llave>& llaves) { return ClaveDe(base, llaves[1]); }

}  // namespace

// ---------------------------------------------------------------- attempts in flight

// An attempt is let through before its password is checked, and counted as
// a failure only once the password was found wrong: the attempts in flight
// are no failures, yet each key's are checked with its count (Decidir), so
// of attempts at once from an address no more get their password checked
// than its bound leaves. Counted in memory, each process its own.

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

// A name's attempts in one process take turns, each holding the name's turn
// from its check until its failure or success is counted, so that each is
// judged on the counts of those before it; a name has a turn of its own, and
// never waits behind another name's. At most kMaxClaves turns: when full,
// those nobody holds or waits for are dropped, and while it stays full a
// name gets none (nullptr) and is still bounded by its attempts in flight.
std::shared_ptr<Turn> LimiteLogin::TurnoDelNombre(const std::string& clave) {
  std::lock_guard<std::mutex> lock(mu_);
  TurnoNombre* t = turnos_.Entrada(clave, TurnoNombre{}, Suelto);
  if (!t) return nullptr;
  if (!t->turno) t->turno = std::make_shared<Turn>(kPlazasNombre);
  return t->turno;
}

// An entry goes only while nobody holds its turn or a copy of it (an
// attempt between TurnoDelNombre and its Take), and nobody waits for it.
bool LimiteLogin::Suelto(const TurnoNombre& v) {
  return !v.tomado && (!v.turno || (v.turno.use_count() == 1 && v.turno->Idle()));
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

// Known callers go first: a turn released for later (the name's wait) is
// theirs at once. Of the others, a caller goes with those that failed when
// it did, or a neighbour of its did (its /24, an IPv6 /48): a guesser's next
// address is most often a neighbour of his last, and a newcomer from
// elsewhere, such as the owner's new phone, goes before it. A guesser
// rotating across networks is told from the owner by nothing a call shows.
Turn::Asker LimiteLogin::QuienPide(const std::string& clave, const std::string& llamante, bool conocida) {
  Turn::Asker quien{.address = llamante, .goes_first = conocida};
  std::lock_guard<std::mutex> lock(mu_);
  if (const TurnoNombre* t = turnos_.Buscar(clave)) {
    quien.failed = t->fallaron.count(llamante) > 0 || t->redes.count(NetworkKey(llamante)) > 0;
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
    t->redes.erase(NetworkKey(llamante));
  } else {
    if (t->fallaron.size() < kFallaron) t->fallaron.insert(llamante);
    if (t->redes.size() < kFallaron) t->redes.insert(NetworkKey(llamante));
    t->espera = espera;
  }
  // A name that does not wait, with its turn free, keeps nothing its next
  // attempts need: its entry goes (strangers' made-up names would each keep
  // a turn until the map is full). Who failed on it matters only while the
  // name waits and attempts queue for its turn.
  if (t->espera == 0 && Suelto(*t)) turnos_.Borrar(clave);
}

bool LimiteLogin::Conocido(const std::string& llamante) {
  std::lock_guard<std::mutex> lock(mu_);
  const auto* cuando = conocidos_.Buscar(llamante);
  return cuando && std::chrono::steady_clock::now() - *cuando < kConocida;
}

// ---------------------------------------------------------------- the rules

// Slow a guesser down, never lock the owner out (OWASP ASVS): a name is its
// key (ClaveNombre), a caller its address's caller key (ClaveLlamante: an
// IPv6 address by its /64), and each key's window runs from its first
// failure. The waits, not a lock, keep a name's failures from the callers
// not known to it under 100 an hour (kPorNombre).
std::vector<Llave> LimiteLogin::Llaves(Cuenta cuenta, std::string_view nombre, std::string_view direccion) {
  const std::string clave = ClaveNombre(nombre);
  return {{cuenta, clave, ClaveLlamante(direccion), kPorDireccion}, {cuenta, clave, std::string(), kPorNombre}};
}

LimiteLogin::Veredicto LimiteLogin::Decidir(AlmacenIntentos& almacen, const std::string& base,
                                            const std::vector<Llave>& llaves, bool conocida, Aviso& aviso) {
  // From a known caller (where the name logged in within kConocida) only
  // its own failures count: the name's count from everywhere does not hold
  // it up, so a guesser elsewhere never keeps the owner out.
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
  // A REST call that finds the turn taken is parked (TurnParked): it holds
  // no worker and no waiting place of the pool until the turn is kept for
  // it, and then runs again from its start. Outside a REST call the turn is
  // waited for on the thread, at most until the call's deadline (FinDeEspera).
  Turn::Clock::duration falta{};
  const Turn::Outcome o =
      turno.Take(QuienPide(clave, llaves[0].direccion, conocida), Turn::kMayPark, FinDeEspera(), &falta);
  const std::string frenado = std::string(AccesoDe(cuenta)) + " frenado: espere ";
  const int espera = int(std::chrono::ceil<std::chrono::seconds>(falta).count());
  if (o == Turn::Outcome::Refused) {
    // The name's parked calls have kPlazasNombre: past them (or while the
    // transport is crowded) the attempt is refused, told about how long
    // until it would have the turn (a second at least).
    aviso = {
        kLogWarning,
        frenado + std::to_string(espera) + " s; demasiados intentos a la vez" + QueCuenta(cuenta) + llaves[0].clave,
        std::string(AccesoDe(cuenta)) + " frenado: demasiados intentos a la vez"};
    return Veredicto{.espera = espera, .conocida = conocida};
  }
  if (o == Turn::Outcome::TimedOut) {
    // Answered at once, with the time left: the name's wait, or the attempts
    // before it, outlast what the call may wait.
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
  // The counts live in the database the log-in reads (the call's hotel
  // database for web accounts, the company database for staff log-ins), in
  // INTENTOS_ACCESO and ACCESOS_CORRECTOS, so that every service process on
  // that database shares them and a restart keeps them; their windows run on
  // the database server's clock. A database without those tables, or with
  // INTENTOS_ACCESO from before addresses were counted, is counted in this
  // process's memory instead, per database name (EnCuenta).
  const RelojLimite reloj = memoria_.Reloj();
  std::optional<TIntentosAcceso> tabla(std::in_place, db, reloj.Hora());
  auto leida = std::chrono::steady_clock::now();
  const bool enTabla = tabla->Disponible();
  // Read before the turn, which the known go first for.
  const bool conocida = enTabla && tabla->Conocida(llaves[0]);
  const std::string clave = ClaveTurno(db.DatabaseName, llaves);
  const std::shared_ptr<Turn> turno = TurnoDelNombre(clave);
  for (;;) {
    aviso = {};
    if (turno)
      if (std::optional<Veredicto> no = TomarTurno(*turno, clave, cuenta, llaves, conocida, aviso)) return *no;
    // The table reads the database's clock once, when first asked: the
    // moment read before the turn is still now when the turn came at once
    // (one statement less for nearly every attempt); after a wait it is read
    // anew.
    if (std::chrono::steady_clock::now() - leida > kRelojVigente) {
      leida = std::chrono::steady_clock::now();
      tabla.emplace(db, reloj.Hora());
    }
    Veredicto v;
    try {
      EnCuenta(db, *tabla, memoria_, [&](AlmacenIntentos& a) {
        v = Decidir(a, db.DatabaseName, llaves, enTabla ? conocida : a.Conocida(llaves[0]), aviso);
      });
    } catch (...) {
      if (turno) SoltarTurno(clave);
      throw;
    }
    // A permitted attempt holds the turn until it ends.
    if (!turno || v.permitido) return v;
    // An attempt within the name's wait is not refused for it: it waits for
    // the name's turn, which the failure that made the name wait released
    // for later (Fallido), so the attempts meanwhile are judged in the order
    // they came once the wait ends. This one found the name waiting with the
    // turn free (its failures counted by another process, or its turn
    // dropped): it releases the turn so itself and asks again as they do
    // (parked, or on its thread). The waits per address stay refusals, and
    // so do the waits on a test's clock, which end at once for the turn
    // (RelojLimite::FinEnTurno).
    const Turn::Clock::time_point hasta = reloj.FinEnTurno(v.porNombre ? v.espera : 0);
    SoltarTurno(clave, hasta);
    if (hasta == Turn::Clock::time_point{}) return v;
  }
}

Turn::Clock::time_point LimiteLogin::Terminando(TIBDatabase& db, const RelojLimite& reloj,
                                                const std::vector<Llave>& llaves,
                                                const std::function<Turn::Clock::time_point(AlmacenIntentos&)>& f) {
  // The counts themselves take no turn: the table's writers never overwrite
  // each other (foundation/intentosacceso.h).
  Turn::Clock::time_point hasta{};
  try {
    TIntentosAcceso tabla(db, reloj.Hora());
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
  Terminando(db, memoria_.Reloj(), llaves, [&](AlmacenIntentos& a) {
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
  // the wait ends (Turn::ReleaseAt): the attempts that come meanwhile wait
  // for it, in order, unless their call may not wait that long (TomarTurno).
  const RelojLimite reloj = memoria_.Reloj();
  Resultado r;
  int espera = 0;
  const Turn::Clock::time_point hasta = Terminando(db, reloj, llaves, [&](AlmacenIntentos& a) {
    r = a.Contar(llaves);
    espera = r.esperaTras;  // the name's key is the last
    return reloj.FinEnTurno(espera);
  });
  if (r.avisar) aviso = AvisoDe(llaves[r.llave], r);
  Recordar(ClaveTurno(db.DatabaseName, llaves), llaves[0].direccion, true,
           hasta == Turn::Clock::time_point{} ? 0 : espera);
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

// Made before anything writes: HacerLogin and CambioPass
// (api/booking_clientes.cpp) and the staff log-in (api/mobile_login.cpp)
// make theirs first, as a call parked for the name's turn runs again from
// its start. A refusal says it is one and for how long where the method has
// a text to say it in (Rechazo), and its line says whose failures make it
// wait (AvisoDe).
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
