#pragma once
// The one bound on log-in attempts: the booking site's accounts (log-in and
// password change, by e-mail), the staff log-in of the mobile app (by user
// name), and apart from them the web password recoveries and the Basic
// credentials of the access sections of CorvanaSvc.ini. A name is its key,
// trimmed of blanks and with its letters in lower case, so that "Ana@X.com " and
// "ana@x.com" share one count; windows run from a key's first failure.
//
// The log-ins' rules (OWASP ASVS: slow a guesser down, never lock the owner
// out), per name:
// - an address where the name logged in within 30 days is known to it: the
//   name's failures from elsewhere never slow or refuse an attempt from there;
// - per name and caller's address, in 15 minutes: 5 failures free, then an
//   attempt waits from the last failure 1 s, doubled per failure up to 60 s;
// - per name from every address but the known ones, in an hour: 10 failures
//   free, then waits of 1 s doubled up to 60 s (fewer than 100 failures an
//   hour); never a lock. An attempt within this wait is not refused for it:
//   it waits for the name's turn, which the failure that made the name wait
//   releases for later (Turn::ReleaseAt, at the wait's end), so the attempts
//   meanwhile are judged in the order they came once it ends; one that
//   finds the name waiting with the turn free (the failures counted by
//   another process) releases it so itself and waits as they do. Only an
//   attempt whose call may not wait that long (its deadline) is refused,
//   with the time left. With a clock of a test's (SetReloj) the turn is
//   never released for later: its waits are refused as the address's are;
// - an attempt is let through before its password is checked and counted as
//   a failure only once the password was found wrong: attempts in flight are
//   no failures. A name's attempts in one process take turns (its own turn,
//   never behind another name's): each holds it from its check until its
//   failure or success is counted, so of attempts at once from an address no
//   more get their password checked than its bound leaves;
// - a refusal says it is one and for how long ("Demasiados intentos; espere
//   N s"), where the method has a text to say it in, and its line says whose
//   failures make it wait;
// - a password recovery never counts as a failed password: 3 per e-mail and
//   address in the window, counted before it runs;
// - a section's credentials are one pair that the booking site or the
//   gateway sends on every call: an address once served the right pair is
//   known and always has its pair checked. From any other address, 5 wrong
//   pairs per section in the window (from its first) refuse every pair from
//   there, the right one too, unchecked until the window ends; and past 50
//   wrong pairs from every address in the section's window, one pair a
//   second from addresses not known is checked and the others are refused
//   unchecked. A proxy passes every caller on from its own address unless
//   the service takes its word for the caller's: one on this machine is
//   trusted while [Server] ProxiesDeConfianza is empty, and one on this
//   machine that a written list leaves out (rest::CurrentRequestForwardedUntrusted)
//   is not, so the site and a guesser behind it cannot be told apart: its
//   calls are checked as a known address's, never slowed, and the section's
//   slowing line is written only by a pair that the slowing holds.
//
// Where the counts live: in the database the log-in reads (the call's hotel
// database for web accounts and recoveries, the company database for staff
// log-ins), tables INTENTOS_ACCESO and ACCESOS_CORRECTOS
// (foundation/intentosacceso.h), so that every service process on that
// database shares them, whichever instance an attempt reaches, and a restart
// keeps them; the windows run on the database server's clock. A database
// without those tables, or with INTENTOS_ACCESO from before addresses were
// counted, is counted in this process's memory instead, per database name:
// there each instance counts on its own and a restart forgets. The service's
// own credentials are counted in memory, and so are the attempts in flight,
// each process its own.
//
// Past 50 failures from one address in its window, one warning line says so
// (counted in each process's memory). Nothing of this goes over the wire.
//
// A name's turn (platform/turn.h) is taken before the password is checked,
// and kept until the attempt's failure or success is counted. A REST call
// that finds it taken is parked: it holds no worker and no waiting place of
// the pool until the turn is kept for it, and then runs again from its start
// (nothing before the turn writes). The parked calls of one name have
// kPlazasNombre; past them the attempt is refused as a wait of a second,
// saying so. Known addresses go first: a turn released for later is theirs
// at once. Outside a REST call the turn is waited for on the thread, at
// most until the call's deadline (platform/deadline.h; 10 seconds outside a
// call). The counts themselves take no turn: the table's writers never
// overwrite each other (foundation/intentosacceso.h). Password recoveries
// count on their database's table one call at a time (kPlazas: 8 for
// callers, 2 of them per address; past them "Demasiados accesos a la vez").
//
// Ownership and lifetime: LimiteIntentosLogin() is the one instance of the
// process, made on first use and kept until exit; the methods of every
// session share it. Other instances (tests) live as long as their owner. The
// database given to a call is used during the call only.
// Memory: at most kMaxClaves keys, and as many known addresses (per
// database in memory counts) and names' turns; when that is full, keys whose
// window has ended (addresses no longer known, turns nobody holds or waits
// for) are dropped, and while it stays full a new one is not tracked (a name
// without a turn is still bounded by its attempts in flight). One entry per
// key with attempts in flight. One recoveries' turn per database name, kept
// until exit.
// The credentials' addresses are kept apart in as many, a known one until
// exit.
// Threads: any; one mutex guards the memory counts and the turns' lists
// (never held while the database is read or written), another the attempts
// in flight.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/intentosacceso.h"
#include "platform/turn.h"

class TIBDatabase;

namespace api {

class CallContext;

class LimiteIntentos {
 public:
  using Reloj = std::function<std::chrono::system_clock::time_point()>;
  using Cuenta = TIntentosAcceso::Cuenta;
  using Limite = TIntentosAcceso::Limite;
  // Per name and address: 5 failures free, then a wait from the last one of
  // 1 s, doubled per failure up to 60 s, in a window of 15 minutes.
  static constexpr Limite kPorDireccion{std::numeric_limits<int>::max(), 5, 1, 60};
  // Per name from every address not known to it, in a window of an hour: 10
  // failures free, then waits of 1 s doubled up to 60 s (at most 10 + 6 +
  // 58 failures checked in its hour, fewer than 100 in any hour).
  static constexpr Limite kPorNombre{std::numeric_limits<int>::max(), 10, 1, 60, 60};
  static constexpr Limite kRecuperaciones{3, 0, 0};
  // Wrong pairs of a section's credentials: per address, and from every
  // address (never locked: slowed to one pair checked a second).
  static constexpr Limite kCredencialesPorDireccion{5, 0, 0};
  static constexpr Limite kCredencialesSeccion{std::numeric_limits<int>::max(), 50, 1};
  static constexpr int kFallosDireccion = 50;
  static constexpr std::chrono::minutes kVentana{TIntentosAcceso::kMinutos};
  static constexpr std::chrono::hours kConocida{24 * TIntentosAcceso::kDiasConocida};
  static constexpr std::size_t kMaxClaves = 100000;
  // The parked calls a database's turn holds (see above).
  static constexpr Turn::Places kPlazas{.others = 8, .per_address = 2, .going_first = 256};
  // The parked attempts a name's turn holds (see above).
  static constexpr Turn::Places kPlazasNombre{.others = 64, .per_address = 32, .going_first = 256};

  // A line the caller logs: level and text (empty: none).
  struct Aviso {
    int nivel = 0;
    std::string texto;
  };

  LimiteIntentos();

  // The name's key: blanks (spaces, tabs) trimmed at both ends, ASCII
  // letters in lower case, other bytes as they are.
  static std::string Clave(std::string_view nombre);

  // What the bound made of one attempt.
  struct Veredicto {
    bool permitido = false;
    int espera = 0;          // refused: seconds until the bound lets the address try again
    bool conocida = false;   // the name logged in from that address within kConocida
    bool porNombre = false;  // refused by the name's wait (kPorNombre)
  };

  // Counted on `db`: in its table, or in memory when it has none.
  // One attempt on the account from `direccion` (the caller's address; ""
  // for a call made by hand): permitted when its password may be checked. It
  // is then in flight until Exito, Fallido or Abandonado ends it, once.
  // `aviso`: the refusal's line, once per window of each key (of every
  // process sharing the table).
  Veredicto Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  // The attempt's password was right: the account's count from that address
  // starts again, and the address is known to the name.
  void Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // It was wrong: one failure on the name from the address and from
  // everywhere. `aviso`: the line that the name slows down, when it begins to.
  void Fallido(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  // Neither was known (the call failed before): the attempt counts nothing.
  void Abandonado(const TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // One password recovery of the e-mail from `direccion`: false when its
  // bound refuses it (`aviso` as for Intentar).
  bool Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion, Aviso& aviso);

  // The same counted in this object's memory alone, under no database (what
  // a database without the tables gets, under its name).
  Veredicto Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  void Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  void Fallido(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);

  // What a section's credentials got.
  enum class Credenciales : unsigned char {
    Correctas,    // checked, right
    Incorrectas,  // checked, wrong: counted
    Bloqueadas,   // from an address at its bound: not checked
    Frenadas,     // within the section's pause: not checked
  };
  // The pair a call sent for the access section `seccion` (its key) from
  // `direccion`, checked by `correcta` (whether it is the section's) only
  // when the bounds let it be; `compartida` when `direccion` is a proxy's
  // that every caller shares (checked as a known address). In one step under
  // the mutex: of pairs at the same moment no more than the bounds let are
  // checked.
  Credenciales ComprobarCredenciales(std::string_view seccion, std::string_view direccion, bool compartida,
                                     const std::function<bool()>& correcta, Aviso& aviso);

  // A failed password from `direccion`: `aviso` receives the level-1 line
  // the first time the address passes kFallosDireccion in its window.
  void Fallo(std::string_view direccion, Aviso& aviso);

  // The time source, for tests: a clock that both the memory counts and the
  // database's table take instead of their own (a steady clock in memory,
  // the database server's clock); an empty one restores them. And a clean
  // slate of the memory counts (a database's table is the database's).
  void SetReloj(Reloj reloj);
  void Vaciar();

 private:
  class Almacen;
  class EnMemoria;
  class EnTabla;
  using Llave = TIntentosAcceso::Llave;
  using Instante = std::chrono::nanoseconds;  // since the clock's epoch
  struct Contador {
    int fallos = 0;
    Instante inicio{};
    Instante ultimo{};
    bool avisado = false;
  };
  using Mapa = std::unordered_map<std::string, Contador>;

  Instante Ahora() const;  // with mu_ held
  std::optional<TDateTime> HoraFija();
  // The account's keys: from the address, and from everywhere.
  static std::vector<Llave> Llaves(Cuenta cuenta, const std::string& clave, std::string_view direccion);
  // The rules on `almacen`, under the database name `base` (its attempts in flight).
  Veredicto Intentar(Almacen& almacen, const std::string& base, const std::vector<Llave>& llaves, bool conocida,
                     Aviso& aviso);
  // Runs `f` on the table of `db` in the database's turn, taken as `quien`
  // (parked when `aparcar`), or on this object's memory under its name when
  // it has none.
  template <class F>
  auto EnBase(TIBDatabase& db, TIntentosAcceso& tabla, const Turn::Asker& quien, bool aparcar, F&& f);
  // Runs `f` as EnBase does, the turn waited for on the thread (the
  // password was read), and then, whatever `f` did, ends the attempt in
  // flight: counted before it leaves them, so that no other attempt finds it
  // in neither.
  // Runs `f` on the table of `db`, or on this object's memory under its name
  // when it has none; no turn.
  template <class F>
  auto EnCuenta(TIBDatabase& db, TIntentosAcceso& tabla, F&& f);
  // A name's turn (its database, kind and key), made when absent; nullptr
  // when the map is full of turns in use. And the attempt's that holds it
  // passed on.
  Turn* TurnoDelNombre(const std::string& clave);
  void SoltarTurno(const std::string& clave, Turn::Clock::time_point hasta = {});
  template <class F>
  auto Terminando(TIBDatabase& db, const std::vector<Llave>& llaves, F&& f, const Turn::Clock::time_point& hasta = {});
  // The attempts in flight of each key, under its database's name.
  int EnCurso(const std::string& base, const Llave& llave);
  void Empezar(const std::string& base, const std::vector<Llave>& llaves);
  void Terminar(const std::string& base, const std::vector<Llave>& llaves);
  Turn& TurnoDe(const std::string& base);
  void FalloDeDireccion(std::string_view direccion, Aviso& aviso);  // with mu_ held
  // The counter of `clave`, made when absent; nullptr when the map is full.
  Contador* Buscar(Mapa& mapa, const std::string& clave, Instante ahora);
  // A section's credentials from one address: the wrong pairs of its window,
  // and whether the right pair was served there.
  struct Par {
    Contador cuenta;
    bool conocida = false;
  };
  // The entry of `clave` (section '\n' address), made when absent; nullptr
  // when the map is full of known addresses and windows still running.
  Par* BuscarPar(const std::string& clave, Instante ahora);

  std::mutex mu_;
  Reloj reloj_;
  Mapa claves_;
  Mapa direcciones_;
  std::unordered_map<std::string, Instante> conocidas_;  // the last success of a key
  std::map<std::string, std::unique_ptr<Turn>> turnos_;
  std::unordered_map<std::string, std::unique_ptr<Turn>> turnosNombre_;
  std::unordered_set<std::string> tomados_;  // the names' turns held by an attempt
  std::mutex enCursoMu_;
  std::unordered_map<std::string, int> enCurso_;
  std::unordered_map<std::string, Par> pares_;
  Mapa secciones_;  // a section's wrong pairs from every address, by its key
};

// The process's instance, shared by every REST session.
LimiteIntentos& LimiteIntentosLogin();

// One log-in attempt of a method on the process's bound, with the call's
// address and log, on the database the log-in reads (which must outlive it):
// made before the password is read (Permitido: it may be; else Rechazo says
// why), then Correcto or Fallido once the password is known. One that ends
// with neither (the call failed before) counts nothing. Making it may raise
// TurnParked (the call runs again when its name's turn comes): nothing
// before it may write.
class IntentoAcceso {
 public:
  IntentoAcceso(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre);
  ~IntentoAcceso();
  IntentoAcceso(const IntentoAcceso&) = delete;
  IntentoAcceso& operator=(const IntentoAcceso&) = delete;

  bool Permitido() const { return veredicto_.permitido; }
  // "Demasiados intentos; espere N s".
  std::string Rechazo() const;
  void Correcto();
  void Fallido();

 private:
  CallContext& llamada_;
  TIBDatabase& db_;
  LimiteIntentos::Cuenta cuenta_;
  std::string nombre_;
  LimiteIntentos::Veredicto veredicto_;
  bool enCurso_ = false;
};

// A password recovery on the process's bound (its refusal's line logged once per window).
bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email);

}  // namespace api
