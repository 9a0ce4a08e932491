#pragma once
// What the bounds on log-in attempts share: the log-ins
// (api/limitelogin.h), the password recoveries (api/limiterecuperaciones.h)
// and the access sections' credentials (api/limitecredenciales.h). A name's
// key (ClaveNombre) and a caller's (ClaveLlamante), the lines a step logs
// (AvisoDe), and a bound's counts (CuentasEnMemoria): of a database without
// the tables of foundation/intentosacceso.h, kept in memory instead; of one
// with them, what the bound counted there and has yet to write, written in
// batches within a second (its TLoteIntentos, foundation/loteintentos.h):
//
//   TIntentosAcceso tabla(db, memoria.Reloj().Hora());
//   EnCuenta(db, tabla, memoria, [&](AlmacenIntentos& a) { r = a.Contar(llaves); });
//
// Ownership and lifetime: CuentasEnMemoria is owned by its bound and lives
// as long as it. Threads: any; a CuentasEnMemoria's mutex guards its counts
// while a step runs on them (never while a database is read or written).
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/mapaacotado.h"
#include "foundation/intentosacceso.h"
#include "foundation/loteintentos.h"

class TIBDatabase;

namespace api {

class CallContext;

using Cuenta = TIntentosAcceso::Cuenta;
using Llave = TIntentosAcceso::Llave;
using Limite = TIntentosAcceso::Limite;

inline constexpr std::chrono::minutes kVentana{TIntentosAcceso::kMinutos};
inline constexpr std::chrono::hours kConocida{24 * TIntentosAcceso::kDiasConocida};
// The keys a bound keeps in memory, of each kind.
inline constexpr std::size_t kMaxClaves = 100000;

// A line the caller logs: level, text (empty: none) and the kind of refusal
// it is, never naming the caller (empty: the text before its first ": ").
struct Aviso {
  int nivel = 0;
  std::string texto;
  std::string motivo = {};
};

// Logs `aviso`, a refusal of the call's caller, as such
// (TSvcContext::EscribirRechazo): at most once a minute per caller and kind,
// and one line a minute for the kind when many callers are refused for it.
// Every line an api/ method writes about a caller refused, or about the
// failures of one, goes through here.
//
//   RegistrarRechazo(llamada, {kLogError, "Acceso denegado a " + metodo + " desde " + direccion,
//                              "Acceso denegado a " + metodo});
void RegistrarRechazo(CallContext& llamada, const Aviso& aviso);

// Logs `texto`, an information line of a call its caller can repeat at will
// (a list read, a log-in let in), as such: at most once a minute per caller
// and text, then a count (TSvcContext::EscribirRechazo at the information
// level, of the kind `texto`, which must never name the caller). The lines
// of a change (a booking added, a customer signed up) are written as they come.
//
//   RegistrarLlamada(llamada, "Login correcto. Usuario: " + login);
void RegistrarLlamada(CallContext& llamada, const std::string& texto);

// The name's key: blanks (spaces, tabs) trimmed at both ends, ASCII letters
// in lower case, other bytes as they are, so that "Ana@X.com " and
// "ana@x.com" share one count.
std::string ClaveNombre(std::string_view nombre);
// Who a caller's address is for every bound counted per address (log-in
// failures, known addresses, recoveries, a section's wrong pairs, the
// warning of many failures): its caller key (platform/addresslist.h: an
// IPv6 address by its /64, an IPv4-mapped one as IPv4); "-" for a call made
// by hand, which has none.
std::string ClaveLlamante(std::string_view direccion);

// A key's one name in memory, under the database name `base` ("" for
// none): its kind, name and address.
std::string ClaveDe(std::string_view base, const Llave& llave);

// The line of a step that asks for one: a key refused at its bound (level
// 2), an attempt refused within a key's wait (level 1; for a web key of one
// address only the first in its window, r.avisar, saying what the log-in
// answers meanwhile), or a key that has begun to slow down (level 1).
Aviso AvisoDe(const Llave& llave, const TIntentosAcceso::Resultado& r);
// How a key's lines name its kind: "Acceso web", and what was counted
// (" intentos fallidos con el email ").
const char* AccesoDe(Cuenta cuenta);
const char* QueCuenta(Cuenta cuenta);
// Whose failures a key counts, for its lines: " desde la dirección X", or
// " desde direcciones no conocidas".
std::string DesdeDonde(const Llave& llave);

// Until when a wait of a bound may last: the call's deadline
// (platform/deadline.h), 10 seconds outside a call, less kTrasLaEspera.
std::chrono::steady_clock::time_point FinDeEspera();
// What an attempt keeps of its call for after its wait: its password checked
// and counted, and the answer sent. A wait that ends within it of the
// deadline is told at once; held to its end, the call would find its turn
// a moment too late and be told to wait a second.
inline constexpr std::chrono::seconds kTrasLaEspera{2};

// The one time source of a bound: its counts' time, and when a wait it
// tells ends on a turn's clock (platform/turn.h). Its own: the steady clock
// in memory, the database server's clock in a table, the steady clock for
// the turns. A test's (Fijar, tests only): its moment for the counts and
// the table alike. Guarded by its owner's mutex; a copy reads the same.
class RelojLimite {
 public:
  using Fuente = std::function<std::chrono::system_clock::time_point()>;
  using Instante = std::chrono::nanoseconds;  // since the clock's epoch
  void Fijar(Fuente fuente) { fuente_ = std::move(fuente); }
  Instante Ahora() const;
  // The test's moment as the database's local time; nullopt without one (the
  // database server's clock).
  std::optional<TDateTime> Hora() const;
  // When a wait of `segundos` from now ends on the turns' clock (the steady
  // clock); the clock's epoch (at once) for no wait. On a test's clock at
  // once too: a turn's timer and its callers' deadlines run on the steady
  // clock, which a test's moment does not move, so a turn kept back until
  // a test's wait ended would keep the test's next attempt back in real time.
  std::chrono::steady_clock::time_point FinEnTurno(int segundos) const;

 private:
  Fuente fuente_;
};

// One key's count in memory: failures in the window that began at `inicio`,
// the last one, and whether its refusal was reported in the window.
struct Contador {
  int fallos = 0;
  RelojLimite::Instante inicio{};
  RelojLimite::Instante ultimo{};
  bool avisado = false;
  // A window that begins now, with nothing counted.
  static Contador Nuevo(RelojLimite::Instante ahora) { return {.inicio = ahora, .ultimo = ahora}; }
};
// Whether a window of `minutos` that began at `inicio` has ended.
bool Vencida(RelojLimite::Instante inicio, RelojLimite::Instante ahora, int minutos = TIntentosAcceso::kMinutos);

// Where a bound's steps are taken: a database's table (TIntentosAcceso), or
// the memory of a CuentasEnMemoria. The steps are the table's.
class AlmacenIntentos {
 public:
  virtual ~AlmacenIntentos() = default;
  virtual bool Conocida(const Llave& llave) = 0;
  virtual TIntentosAcceso::Resultado Comprobar(const std::vector<Llave>& llaves) = 0;
  virtual TIntentosAcceso::Resultado Contar(const std::vector<Llave>& llaves) = 0;
  virtual TIntentosAcceso::Resultado Tomar(const std::vector<Llave>& llaves) = 0;
  virtual void Exito(const Llave& llave) = 0;
};

// The table's steps in this process's memory, per database name ("" for
// none): at most kMaxClaves keys and as many known addresses; when that is
// full, keys whose window has ended (addresses no longer known) are dropped,
// and while it stays full a new one is not tracked. And the bound's lote of
// the databases with the table (Lote).
class CuentasEnMemoria {
 public:
  CuentasEnMemoria();
  ~CuentasEnMemoria();
  CuentasEnMemoria(const CuentasEnMemoria&) = delete;
  CuentasEnMemoria& operator=(const CuentasEnMemoria&) = delete;

  // Runs `f` on the counts of database `base`, the mutex held.
  void En(std::string_view base, const std::function<void(AlmacenIntentos&)>& f);
  // Tests only: the clock the counts take, and the one a database's table
  // takes (Reloj().Hora()); an empty one restores their own.
  void SetReloj(RelojLimite::Fuente reloj);
  // The clock, for a bound's table and turns to read as the counts do.
  RelojLimite Reloj();
  // A clean slate of the memory counts and of the lote, whose counts are
  // written first (the table's counts are the database's).
  void Vaciar();
  TLoteIntentos& Lote() { return lote_; }

 private:
  class Vista;
  TLoteIntentos lote_;
  std::mutex mu_;
  RelojLimite reloj_;
  MapaAcotado<Contador> claves_{kMaxClaves};
  MapaAcotado<RelojLimite::Instante> conocidas_{kMaxClaves};  // the last success of a key
};

// Runs `f` on the table of `db` with the lote of `memoria`, or on `memoria`
// under the database's name when it has none. A key or lock conflict with another process's writes
// still met at the call's deadline is the bound's refusal (an Exception
// saying so).
void EnCuenta(TIBDatabase& db, TIntentosAcceso& tabla, CuentasEnMemoria& memoria,
              const std::function<void(AlmacenIntentos&)>& f);

}  // namespace api
