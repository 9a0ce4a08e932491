#pragma once
// The one bound on log-in attempts: the booking site's accounts (log-in and
// password change, by e-mail), the staff log-in of the mobile app (by user
// name), and apart from them the web password recoveries and the Basic
// credentials of the access sections of CorvanaSvc.ini. A name is its key,
// trimmed of blanks and with its letters in lower case, so that "Ana@X.com " and
// "ana@x.com" share one count; windows run 15 minutes from a key's first
// attempt.
//
// Whose attempts lock what, so that knowing a name is not enough to lock its
// owner out:
// - per name and caller's address: 5 attempts in the window, then that
//   address is refused on that name until the window ends;
// - per name from every address: from 10 attempts one every 10 seconds at
//   most, and 50 lock the name until the window ends;
// - a password recovery never counts as a failed password: 3 per e-mail and
//   address in the window;
// - a section's credentials are one pair that the booking site or the
//   gateway sends on every call: an address once served the right pair is
//   known and always has its pair checked. From any other address, 5 wrong
//   pairs per section in the window (from its first) refuse every pair from
//   there, the right one too, unchecked until the window ends; and past 50
//   wrong pairs from every address in the section's window, one pair a
//   second is checked and the others are refused unchecked. A proxy on this
//   machine that the service does not trust passes every caller on from one
//   address, where the site and a guesser cannot be told apart: its calls
//   are checked as a known address's.
// An attempt is counted before its password is checked, with its check, in
// one step (a success takes it back): of attempts at the same moment no more
// than a bound get their password checked. A refusal answers like a wrong
// password, so it never tells whether the name exists.
//
// Where the counts live: in the database the log-in reads (the call's hotel
// database for web accounts and recoveries, the company database for staff
// log-ins), table INTENTOS_ACCESO (foundation/intentosacceso.h), so that
// every service process on that database shares them, whichever instance an
// attempt reaches, and a restart keeps them; the windows run on the database
// server's clock. A database without that table, or with its table from
// before addresses were counted, is counted in this process's memory
// instead, per database name: there each instance counts on its own and a
// restart forgets. The service's own credentials are counted in memory.
//
// Past 50 failures from one address in its window, one warning line says so
// (counted in each process's memory). Nothing of this goes over the wire.
//
// One database's table is counted on by one call of the process at a time
// (each on the call's own attachment, for a few statements in one short
// no-wait transaction): with the embedded engine every attachment keeps its
// own page cache, and attachments writing the same pages at once hand them to
// each other through the disk, so that a crowd of log-ins of one user at once
// would slow them all to a standstill. A call waits for its turn at most until its deadline
// (platform/deadline.h; 10 seconds outside a call), then the log-in fails
// with an error of its own, never the engine's text; so does a conflict with
// another process that outlasts the deadline.
//
// Ownership and lifetime: LimiteIntentosLogin() is the one instance of the
// process, made on first use and kept until exit; the methods of every
// session share it. Other instances (tests) live as long as their owner. The
// database given to a call is used during the call only.
// Memory: at most kMaxClaves keys; when that is full, keys whose window has
// ended are dropped, and while it stays full a new key is not tracked. One
// turn per database name, kept until exit. The credentials' addresses are
// kept apart in as many, a known one until exit.
// Threads: any; one mutex guards the memory counts and the turns' list
// (never held while the database is read or written), and each database's
// turn is held while its table is read and written (its own mutex guards
// only its numbers).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/intentosacceso.h"

class TIBDatabase;

namespace api {

class CallContext;

class LimiteIntentos {
 public:
  using Reloj = std::function<std::chrono::system_clock::time_point()>;
  using Cuenta = TIntentosAcceso::Cuenta;
  using Limite = TIntentosAcceso::Limite;
  static constexpr Limite kPorDireccion{5, 0, 0};
  static constexpr Limite kPorNombre{50, 10, 10};
  static constexpr Limite kRecuperaciones{3, 0, 0};
  // Wrong pairs of a section's credentials: per address, and from every
  // address (never locked: slowed to one pair checked a second).
  static constexpr Limite kCredencialesPorDireccion{5, 0, 0};
  static constexpr Limite kCredencialesSeccion{std::numeric_limits<int>::max(), 50, 1};
  static constexpr int kFallosDireccion = 50;
  static constexpr std::chrono::minutes kVentana{TIntentosAcceso::kMinutos};
  static constexpr std::size_t kMaxClaves = 100000;

  // A line the caller logs: level and text (empty: none).
  struct Aviso {
    int nivel = 0;
    std::string texto;
  };

  LimiteIntentos();

  // The name's key: blanks (spaces, tabs) trimmed at both ends, ASCII
  // letters in lower case, other bytes as they are.
  static std::string Clave(std::string_view nombre);

  // Counted on `db`: in its table, or in memory when it has none.
  // One attempt on the account from `direccion` (the caller's address; ""
  // for a call made by hand): true when its password may be checked, the
  // attempt then counting as failed unless Exito follows. False when a bound
  // refuses it. `aviso`: the refusal's line, once per window of each key (of
  // every process sharing the table), or the line that the name slows down.
  bool Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  // The attempt's password was right: the account's count from that address
  // starts again, and the name's gives the attempt back.
  void Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // One password recovery of the e-mail from `direccion`: false when its
  // bound refuses it (`aviso` as for Intentar).
  bool Recuperar(TIBDatabase& db, std::string_view email, std::string_view direccion, Aviso& aviso);

  // The same counted in this object's memory alone, under no database (the
  // service's credentials; what a database without the table gets, under
  // its name).
  bool Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  void Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion);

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
  // The rule: the account's keys from the address and from everywhere, on `almacen`.
  bool Intentar(Almacen& almacen, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  void Exito(Almacen& almacen, Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // Runs `f` on the table of `db` in the database's turn, or on this
  // object's memory under its name when it has none.
  template <class F>
  auto EnBase(TIBDatabase& db, F&& f);
  // One database's turn: calls get it in the order they asked for it, each
  // waiting at most until its deadline (false: it gave up).
  class TurnoBase {
   public:
    bool Tomar(std::chrono::steady_clock::time_point fin);
    void Soltar();

   private:
    std::mutex mu_;
    std::condition_variable cv_;
    uint64_t siguiente_ = 0;  // the next caller's number
    uint64_t atendido_ = 0;   // the number whose turn it is
    std::set<uint64_t> abandonados_;
  };
  TurnoBase& TurnoDe(const std::string& base);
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
  std::map<std::string, std::unique_ptr<TurnoBase>> turnos_;
  std::unordered_map<std::string, Par> pares_;
  Mapa secciones_;  // a section's wrong pairs from every address, by its key
};

// The process's instance, shared by every REST session.
LimiteIntentos& LimiteIntentosLogin();

// The process's bound as the methods use it, with the call's address and
// log, on the database the log-in reads: whether the attempt's password may
// be checked (a refusal's line logged once per window), its success, and a
// wrong password (the address's warning line); a recovery.
bool IntentoPermitido(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre);
void IntentoCorrecto(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre);
void IntentoFallido(CallContext& llamada);
bool RecuperacionPermitida(CallContext& llamada, TIBDatabase& db, std::string_view email);

}  // namespace api
