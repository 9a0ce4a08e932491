/*
 * Counts attempts per key (kind of count, name and address) and decides whether the next one is
 * granted, slowed down or blocked for the rest of a time window. EnCuenta runs the caller's steps
 * on an AlmacenIntentos: the database table when it is available, otherwise counters in memory
 * guarded by a mutex. Both judge by the same limits and return a Resultado, which AvisoDe turns
 * into a log line and RegistrarRechazo writes. A success clears the key's failures and remembers
 * it as known for a while.
 */
#include "api/cuentaintentos.h"

#include <ctime>
#include <utility>

#include "api/callcontext.h"
#include "foundation/svccontext.h"
#include "platform/addresslist.h"
#include "platform/db/ibx.h"
#include "platform/deadline.h"
#include "platform/errors.h"
#include "platform/servicelog.h"

namespace api {

namespace {

using Resultado = TIntentosAcceso::Resultado;
using Turno = TIntentosAcceso::Turno;
using Instante = RelojLimite::Instante;

// A moment of the system clock as the local date and time, to the millisecond.
TDateTime HoraLocal(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  // Rounds down rather than towards zero, so the milliseconds left over are never negative: -0.25
  // s gives second -1 and 750 ms.
  const auto segundos = floor<seconds>(t);
  const std::time_t s = system_clock::to_time_t(segundos);
  std::tm tm{};
  localtime_r(&s, &tm);
  // tm counts years from 1900 and months from 0, so 2024 arrives as 124 and January as 0.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                        int(duration_cast<milliseconds>(t - segundos).count()));
}

// How the lines name a key of each kind.
struct TextosCuenta {
  Cuenta cuenta;
  const char* acceso;     // "Acceso web"
  const char* rechazado;  // "rechazado", in its gender
  const char* frenado;
  const char* que;  // what was counted, before the key
};
// Each que starts and ends with a space because it is glued between the number and the key. The
// literal is split after \xB1 because the following "a" is a hex digit and would be read as part
// of the escape.
constexpr TextosCuenta kTextos[] = {
    {Cuenta::Web, "Acceso web", "rechazado", "frenado", " intentos fallidos con el email "},
    {Cuenta::Personal, "Acceso", "rechazado", "frenado", " intentos fallidos del usuario "},
    {Cuenta::Recuperacion,
     "Recuperaci\xC3\xB3n de contrase\xC3\xB1"
     "a web",
     "rechazada", "frenada", " peticiones con el email "},
    {Cuenta::Credenciales, "Acceso", "rechazado", "frenado", " credenciales fallidas de "},
};

const TextosCuenta& TextosDe(Cuenta cuenta) {
  for (const TextosCuenta& t : kTextos)
    if (t.cuenta == cuenta) return t;
  // A kind without a row is worded as the first one, web access, so a new Cuenta needs its row in
  // kTextos.
  return kTextos[0];
}

// What a wait's line says of its length: a fixed pause, or one that grows.
std::string Ritmo(const Limite& l, int pausa) {
  // A tope above pausaSegundos means a growing wait: 2 and 30 give "espera de 2 a 30 s". Otherwise
  // pausa is used, and 5 gives "uno cada 5 segundos".
  if (l.tope > l.pausaSegundos)
    return "espera de " + std::to_string(l.pausaSegundos) + " a " + std::to_string(l.tope) +
           " s tras cada fallo, mayor cuantos m\xC3\xA1s fallos";
  return pausa == 1 ? std::string("uno por segundo") : "uno cada " + std::to_string(pausa) + " segundos";
}

// What a web key's wait line adds: the log-in's answer within the wait, and
// that the line is the window's one.
constexpr const char* kRespuestaWeb = "; mientras espera, HacerLogin responde 0 como a una contrase\xC3\xB1"
                                      "a incorrecta sin comprobarla (una l\xC3\xADnea por ventana)";

// Another process's writes of the same count outlasted the call's deadline.
constexpr const char* kCuentaSinRespuesta =
    "La cuenta de intentos de acceso no ha respondido a tiempo; int\xC3\xA9ntelo de nuevo";

// The table's steps with the bound's lote: counted in it, written within a second.
class EnTabla : public AlmacenIntentos {
 public:
  // Only borrows both references; EnCuenta makes one for the length of a single call.
  EnTabla(TIntentosAcceso& tabla, TLoteIntentos& lote) : tabla_(tabla), lote_(lote) {}
  bool Conocida(const Llave& llave) override { return tabla_.Conocida(llave); }
  Resultado Comprobar(const std::vector<Llave>& llaves) override { return tabla_.Comprobar(llaves, lote_); }
  Resultado Contar(const std::vector<Llave>& llaves) override { return tabla_.Contar(llaves, lote_); }
  Resultado Tomar(const std::vector<Llave>& llaves) override { return tabla_.Tomar(llaves, lote_); }
  void Exito(const Llave& llave) override { tabla_.Exito(llave, lote_); }

 private:
  TIntentosAcceso& tabla_;
  TLoteIntentos& lote_;
};

}  // namespace

std::string ClaveNombre(std::string_view nombre) {
  auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!nombre.empty() && blanco(nombre.front())) nombre.remove_prefix(1);
  while (!nombre.empty() && blanco(nombre.back())) nombre.remove_suffix(1);
  std::string clave(nombre);
  for (char& c : clave)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return clave;
}

// An unknown address becomes "-", because an empty direccion in a Llave means something else: the
// count for addresses not known.
std::string ClaveLlamante(std::string_view direccion) { return direccion.empty() ? "-" : CallerKey(direccion); }

// The line breaks keep the parts apart; without them clave "ab" with address "c" and clave "a"
// with address "bc" would give one key.
std::string ClaveDe(std::string_view base, const Llave& llave) {
  std::string k(base);
  k += '\n';
  k += char(llave.cuenta);
  k += llave.clave;
  k += '\n';
  k += llave.direccion;
  return k;
}

// An empty Aviso means nothing to log. Here avisar is consulted only for web waits on an address;
// in the other cases the text is built whatever it says.
Aviso AvisoDe(const Llave& llave, const Resultado& r) {
  const TextosCuenta& t = TextosDe(llave.cuenta);
  const Limite& l = llave.limite;
  const std::string ventana = " en " + std::to_string(l.minutos) + " minutos";
  // Quotes the limit, not r.fallos: maximo 20 and minutos 15 read "rechazado durante 15 minutos:
  // 20 intentos fallidos...".
  if (r.turno == Turno::Bloqueado)
    return {kLogError, std::string(t.acceso) + " " + t.rechazado + " durante " + std::to_string(l.minutos) +
                           " minutos: " + std::to_string(llave.limite.maximo) + t.que + llave.clave +
                           DesdeDonde(llave)};
  if (r.turno == Turno::Frenado) {
    // A web log-in within an address's wait answers what a wrong password
    // does: the line says so, once in the key's window.
    const bool respuestaWeb = llave.cuenta == Cuenta::Web && !llave.direccion.empty();
    if (respuestaWeb && !r.avisar) return {};
    return {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": espere " + std::to_string(r.espera) + " s; " +
                             std::to_string(r.fallos) + t.que + llave.clave + DesdeDonde(llave) + ventana +
                             (respuestaWeb ? kRespuestaWeb : "")};
  }
  // What remains is a granted attempt whose count has started the slowdown, so the line tells the
  // pace from now on.
  return {kLogWarning, std::string(t.acceso) + " " + t.frenado + ": " + std::to_string(r.fallos) + t.que + llave.clave +
                           DesdeDonde(llave) + ventana + "; " + Ritmo(l, l.Pausa(r.fallos))};
}

void RegistrarRechazo(CallContext& llamada, const Aviso& aviso) {
  if (aviso.texto.empty()) return;
  // Without a motivo, the text before the first ": " serves, such as "Acceso web frenado", which
  // leaves out the changing seconds and counts. A text with no ": " is used whole.
  llamada.Svc().EscribirRechazo(uint8_t(aviso.nivel),
                                aviso.motivo.empty() ? aviso.texto.substr(0, aviso.texto.find(": ")) : aviso.motivo,
                                llamada.DireccionCliente(), aviso.texto);
}

void RegistrarLlamada(CallContext& llamada, const std::string& texto) {
  llamada.Svc().EscribirRechazo(kLogInfo, texto, llamada.DireccionCliente(), texto);
}

std::string DesdeDonde(const Llave& llave) {
  if (!llave.direccion.empty()) return " desde la direcci\xC3\xB3n " + llave.direccion;
  return " desde direcciones no conocidas";
}

const char* AccesoDe(Cuenta cuenta) { return TextosDe(cuenta).acceso; }
const char* QueCuenta(Cuenta cuenta) { return TextosDe(cuenta).que; }

// Stops kTrasLaEspera before the call's deadline to leave time for the work after the wait. A
// thread without a deadline counts from 10 seconds ahead. The result may already be past when
// little time is left.
std::chrono::steady_clock::time_point FinDeEspera() {
  return CallDeadline::Current().value_or(std::chrono::steady_clock::now() + std::chrono::seconds(10)) - kTrasLaEspera;
}

// Normally the steady clock, which changes to the system time do not move. A fixed source gives
// system time instead, so instants from the two cannot be compared.
Instante RelojLimite::Ahora() const {
  return fuente_ ? fuente_().time_since_epoch() : std::chrono::steady_clock::now().time_since_epoch();
}

std::optional<TDateTime> RelojLimite::Hora() const {
  if (!fuente_) return std::nullopt;
  return HoraLocal(fuente_());
}

// The empty time point means there is no real wait to make: nothing to wait for, or a clock set by
// hand that sleeping would not advance.
std::chrono::steady_clock::time_point RelojLimite::FinEnTurno(int segundos) const {
  if (fuente_ || segundos <= 0) return {};
  return std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
}

// The limit itself counts as over: a 15 minute window begun at 10:00 holds at 10:14:59 and has
// ended at 10:15:00.
bool Vencida(Instante inicio, Instante ahora, int minutos) { return ahora - inicio >= std::chrono::minutes(minutos); }

// ---------------------------------------------------------------- in memory

// The table's steps on the memory counts of one database name; the mutex is
// held as long as this object lives.
class CuentasEnMemoria::Vista : public AlmacenIntentos {
 public:
  // Takes no lock itself; En holds mu_ around its whole life.
  Vista(CuentasEnMemoria& cuentas, std::string_view base) : cuentas_(cuentas), base_(base) {}

  bool Conocida(const Llave& llave) override {
    const Instante* ultima = cuentas_.conocidas_.Buscar(Nombre(llave));
    return ultima && cuentas_.reloj_.Ahora() - *ultima < kConocida;
  }
  Resultado Comprobar(const std::vector<Llave>& llaves) override {
    return DarPaso(llaves, TIntentosAcceso::Paso::Comprobar);
  }
  Resultado Contar(const std::vector<Llave>& llaves) override { return DarPaso(llaves, TIntentosAcceso::Paso::Contar); }
  Resultado Tomar(const std::vector<Llave>& llaves) override { return DarPaso(llaves, TIntentosAcceso::Paso::Tomar); }

  void Exito(const Llave& llave) override {
    const std::string nombre = Nombre(llave);
    cuentas_.claves_.Borrar(nombre);
    const Instante ahora = cuentas_.reloj_.Ahora();
    Instante* ultima =
        cuentas_.conocidas_.Entrada(nombre, ahora, [ahora](Instante antes) { return ahora - antes >= kConocida; });
    // Renews the instant also when the key was already known, so the kConocida period runs from
    // the latest success.
    if (ultima) *ultima = ahora;
  }

 private:
  static double Segundos(Instante d) { return std::chrono::duration<double>(d).count(); }

  // As TIntentosAcceso's step: the keys checked, then counted.
  Resultado DarPaso(const std::vector<Llave>& llaves, TIntentosAcceso::Paso paso) {
    // One reading of the clock serves both passes, so all keys are judged and counted at the same
    // moment.
    const Instante ahora = cuentas_.reloj_.Ahora();
    // A refusal returns from this pass, before anything is counted, so a refused Tomar adds no
    // failure to any key.
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      const Limite& l = llaves[i].limite;
      // The test for stale counters uses the longest window, not this key's, since it may be
      // applied to counters of other keys whose windows are longer.
      Contador* c = cuentas_.claves_.Entrada(Nombre(llaves[i]), Contador::Nuevo(ahora), [ahora](const Contador& v) {
        return Vencida(v.inicio, ahora, TIntentosAcceso::kMinutosMaximo);
      });
      if (!c || paso == TIntentosAcceso::Paso::Contar) continue;
      const bool vigente = !Vencida(c->inicio, ahora, l.minutos);
      // A lapsed window is judged as having no failures and, through the 1e9 seconds, a last
      // failure long ago. The counter itself is only restarted in the counting pass.
      const int fallos = vigente ? c->fallos : 0;
      const TIntentosAcceso::Juicio j =
          TIntentosAcceso::Juzgar(l, fallos, llaves[i].enCurso, vigente ? Segundos(ahora - c->ultimo) : 1e9,
                                  Segundos(c->inicio + std::chrono::minutes(l.minutos) - ahora));
      if (j.turno == Turno::Bloqueado) {
        // Juzgar is also given enCurso, so a block can come with fewer real failures than maximo;
        // such a block is not reported and does not use up avisado.
        const bool avisar = fallos >= l.maximo && !c->avisado;
        if (fallos >= l.maximo) c->avisado = true;
        return {.turno = Turno::Bloqueado, .llave = i, .avisar = avisar, .fallos = fallos, .espera = j.espera};
      }
      if (j.turno == Turno::Frenado) {
        // As the table: a wait of one address's key is reported once in its window.
        const bool avisar = !llaves[i].direccion.empty() && !c->avisado;
        if (avisar) c->avisado = true;
        return {.turno = Turno::Frenado, .llave = i, .avisar = avisar, .fallos = fallos, .espera = j.espera};
      }
    }
    Resultado r;
    if (paso == TIntentosAcceso::Paso::Comprobar) return r;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      // Looked up again: making a later key's counter may have dropped it.
      Contador* c = cuentas_.claves_.Buscar(Nombre(llaves[i]));
      if (!c) continue;
      // The window runs from inicio and later failures do not extend it. With 15 minutes from
      // 10:00, a failure at 10:14 adds to the count, and one at 10:15 opens a new window as its
      // first.
      if (Vencida(c->inicio, ahora, llaves[i].limite.minutos)) *c = Contador::Nuevo(ahora);
      ++c->fallos;
      c->ultimo = ahora;
      // Reports the first key whose slowdown starts now. This replaces r whole, so esperaTras has
      // to be set after it.
      if (!r.avisar && llaves[i].limite.EmpiezaFreno(c->fallos)) r = {.llave = i, .avisar = true, .fallos = c->fallos};
      if (i + 1 == llaves.size()) {
        const Limite& l = llaves[i].limite;
        // Judges an imaginary next attempt made at once, with zero seconds since the last failure,
        // to tell how long the caller must now wait. Only the last key decides this, so the order
        // of llaves matters.
        const TIntentosAcceso::Juicio j =
            TIntentosAcceso::Juzgar(l, c->fallos, 0, 0, Segundos(c->inicio + std::chrono::minutes(l.minutos) - ahora));
        r.esperaTras = j.turno == Turno::Concedido ? 0 : j.espera;
      }
    }
    return r;
  }

  std::string Nombre(const Llave& llave) const { return ClaveDe(base_, llave); }

  CuentasEnMemoria& cuentas_;
  std::string base_;
};

CuentasEnMemoria::CuentasEnMemoria() = default;
CuentasEnMemoria::~CuentasEnMemoria() = default;

void CuentasEnMemoria::En(std::string_view base, const std::function<void(AlmacenIntentos&)>& f) {
  std::lock_guard<std::mutex> lock(mu_);
  // f runs with mu_ held, and std::mutex is not recursive: f must not call En, Reloj, SetReloj or
  // Vaciar on this object, nor keep the reference it is given.
  Vista vista(*this, base);
  f(vista);
}

void CuentasEnMemoria::SetReloj(RelojLimite::Fuente reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_.Fijar(std::move(reloj));
}

RelojLimite CuentasEnMemoria::Reloj() {
  std::lock_guard<std::mutex> lock(mu_);
  return reloj_;
}

void CuentasEnMemoria::Vaciar() {
  // lote_ serves the table's steps and is emptied before mu_ is taken, so the two clearings are
  // not one atomic step.
  lote_.Vaciar();
  std::lock_guard<std::mutex> lock(mu_);
  claves_.Vaciar();
  conocidas_.Vaciar();
}

void EnCuenta(TIBDatabase& db, TIntentosAcceso& tabla, CuentasEnMemoria& memoria,
              const std::function<void(AlmacenIntentos&)>& f) {
  // The memory counts are kept under the database name, so equal names in two hotels do not share
  // a count.
  if (!tabla.Disponible()) return memoria.En(db.DatabaseName, f);
  try {
    EnTabla almacen(tabla, memoria.Lote());
    f(almacen);
  } catch (const EIBError& e) {
    // Still meeting another process's writes at the deadline.
    if (e.IsKeyOrLockConflict()) throw Exception(kCuentaSinRespuesta);
    // Other database errors reach the caller unchanged; a table that fails midway is not replaced
    // by the memory counts, as f may already have run some of its steps.
    throw;
  }
}

}  // namespace api
