#pragma once
// The bound on log-in attempts: the booking site's accounts (log-in and
// password change, by e-mail) and the staff log-in of the mobile app (by
// user name). It slows a guesser down and never locks the owner out: per
// name and caller 5 failures free in 15 minutes (kPorDireccion), per name
// from every caller not known to it 10 in an hour (kPorNombre), then waits
// that grow per failure up to a minute; a caller where the name logged in
// within 30 days is known to it. The policy as administrators see it is in
// docs/OPERATIONS.md ("What it does not do"); each rule's reason is where
// limitelogin.cpp applies it.
//
//   IntentoAcceso intento(llamada, t.BD(), Cuenta::Web, email);  // may park the call: nothing written before it
//   if (!intento.Permitido()) return intento.Rechazo();
//   ... the password checked ...
//   bien ? intento.Correcto() : intento.Fallido();
//
// A name's attempts take turns (platform/turn.h): each holds the name's turn
// from its check until its failure or success is counted. A REST call that
// finds it taken is parked (TurnParked) and runs again from its start, so
// nothing before an IntentoAcceso may write. The counts live in the database
// the log-in reads (foundation/intentosacceso.h), shared by every process on
// it, or in this process's memory for a database without the tables.
//
// Ownership and lifetime: LimiteLoginProceso() is the process's one
// instance, made on first use and kept until exit; others (tests) live as
// long as their owner. The database given to a call is used during the call
// only. Memory: the counts of CuentasEnMemoria, at most kMaxClaves names'
// turns (a name that does not wait keeps its turn only while an attempt
// holds or waits for it), one entry per key with attempts in flight.
// Threads: any; one mutex guards the turns' list, another the attempts in
// flight (neither held while a database is read or written).
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "api/cuentaintentos.h"
#include "platform/turn.h"

class TIBDatabase;

namespace api {

class CallContext;

class LimiteLogin {
 public:
  // Per name and caller: 5 failures free, then a wait from the last one of
  // 1 s, doubled per failure up to 60 s, in a window of 15 minutes.
  static constexpr Limite kPorDireccion{std::numeric_limits<int>::max(), 5, 1, 60};
  // Per name from every caller not known to it, in a window of an hour: 10
  // failures free, then waits of 1 s doubled up to 60 s (at most 10 + 6 +
  // 58 failures checked in its hour, fewer than 100 in any hour).
  static constexpr Limite kPorNombre{std::numeric_limits<int>::max(), 10, 1, 60, 60};
  // The parked attempts a name's turn holds.
  static constexpr Turn::Places kPlazasNombre{.others = 64, .per_address = 32, .going_first = 256};

  // What the bound made of one attempt.
  struct Veredicto {
    bool permitido = false;
    int espera = 0;          // refused: seconds until the bound lets the caller try again
    bool conocida = false;   // the name logged in from that caller within kConocida
    bool porNombre = false;  // refused by the name's wait (kPorNombre)
  };

  // Counted on `db`: in its table, or in memory when it has none.
  // One attempt on the account from `direccion` (the caller's address; ""
  // for a call made by hand): permitted when its password may be checked. It
  // is then in flight until Exito, Fallido or Abandonado ends it, once.
  // `aviso`: the refusal's line, once per window of each key (of every
  // process sharing the table).
  Veredicto Intentar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  // The attempt's password was right: the account's count from that caller
  // starts again, and the caller is known to the name.
  void Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // It was wrong: one failure on the name from the caller and from
  // everywhere. `aviso`: the line that the name slows down, when it begins to.
  void Fallido(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  // Neither was known (the call failed before): the attempt counts nothing.
  void Abandonado(const TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion);

  // Tests only: the same counted in this object's memory alone, under no
  // database (what a database without the tables gets, under its name),
  // and taking no turn.
  Veredicto Intentar(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);
  void Exito(Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  void Fallido(Cuenta cuenta, std::string_view nombre, std::string_view direccion, Aviso& aviso);

  // Tests only: a clock that the memory counts, the database's table and
  // the names' turns take instead of their own (RelojLimite: a test's waits
  // keep no turn back); an empty one restores them. And a clean slate of
  // the memory counts (a database's table is the database's).
  void SetReloj(RelojLimite::Fuente reloj);
  void Vaciar();

  // Whether a name logged in from `llamante` (a caller key, ClaveLlamante)
  // in this process within kConocida: the transport's known callers
  // (rest::ServerConfig::KnownCaller). Any thread; it does not wait.
  bool Conocido(const std::string& llamante);

 private:
  // The account's keys: from the caller, and from everywhere.
  static std::vector<Llave> Llaves(Cuenta cuenta, std::string_view nombre, std::string_view direccion);
  // The rules on `almacen`, under the database name `base` (its attempts in flight).
  Veredicto Decidir(AlmacenIntentos& almacen, const std::string& base, const std::vector<Llave>& llaves, bool conocida,
                    Aviso& aviso);
  // A name's turn (its database, kind and key), made when absent; nullptr
  // when the map is full of turns in use. And the attempt's that holds it
  // passed on, to those that do not go first no earlier than `hasta`
  // (Turn::ReleaseAt; the clock's epoch: at once).
  std::shared_ptr<Turn> TurnoDelNombre(const std::string& clave);
  void SoltarTurno(const std::string& clave, Turn::Clock::time_point hasta = {});
  // Takes the turn of the name (`clave`) for an attempt: none when it has
  // it; else the refusal, with its true wait.
  std::optional<Veredicto> TomarTurno(Turn& turno, const std::string& clave, Cuenta cuenta,
                                      const std::vector<Llave>& llaves, bool conocida, Aviso& aviso);
  // Who asks for the turn `clave`: the caller, whether it goes first, and
  // whether it failed on the name; each attempt before it the name's wait.
  Turn::Asker QuienPide(const std::string& clave, const std::string& llamante, bool conocida);
  // What the name's turn remembers of an attempt that ended: its caller
  // failed (the name's wait now `espera` seconds) or got in.
  void Recordar(const std::string& clave, const std::string& llamante, bool fallo, int espera);
  // Runs `f` on the counts of `db` at `reloj`'s time, and then, whatever `f`
  // did, ends the attempt in flight: counted before it leaves them, so that
  // no other attempt finds it in neither; its turn passed on as SoltarTurno
  // does with the moment `f` returns (the clock's epoch: at once), which it
  // returns.
  Turn::Clock::time_point Terminando(TIBDatabase& db, const RelojLimite& reloj, const std::vector<Llave>& llaves,
                                     const std::function<Turn::Clock::time_point(AlmacenIntentos&)>& f);
  // The attempts in flight of each key, under its database's name.
  int EnCurso(const std::string& base, const Llave& llave);
  void Empezar(const std::string& base, const std::vector<Llave>& llaves);
  void Terminar(const std::string& base, const std::vector<Llave>& llaves);

  CuentasEnMemoria memoria_;
  std::mutex mu_;
  struct TurnoNombre {
    std::shared_ptr<Turn> turno;
    bool tomado = false;  // held by an attempt
    // The callers that failed on the name while its turn was kept, and
    // their networks (NetworkKey; kFallaron at most each: past it, those
    // that came last count as fresh), and the name's wait after its last
    // failure, in seconds.
    std::unordered_set<std::string> fallaron, redes;
    int espera = 0;
  };
  static constexpr std::size_t kFallaron = 1024;
  // Whether the entry may be dropped (mu_ held).
  static bool Suelto(const TurnoNombre& v);
  MapaAcotado<TurnoNombre> turnos_{kMaxClaves};
  // When a name last logged in from each caller key (Conocido).
  MapaAcotado<std::chrono::steady_clock::time_point> conocidos_{kMaxClaves};
  std::mutex enCursoMu_;
  std::unordered_map<std::string, int> enCurso_;
};

// The process's instance, shared by every REST session.
LimiteLogin& LimiteLoginProceso();

// One log-in attempt of a method on the process's bound, with the call's
// address and log, on the database the log-in reads (which must outlive it):
// made before the password is read (Permitido: it may be; else Rechazo says
// why), then Correcto or Fallido once the password is known. One that ends
// with neither (the call failed before) counts nothing. Making it may raise
// TurnParked (the call runs again from its start when its name's turn
// comes): nothing before it may write. A failure also counts towards the
// caller's warning of many failures (api/fallosdireccion.h).
class IntentoAcceso {
 public:
  IntentoAcceso(CallContext& llamada, TIBDatabase& db, Cuenta cuenta, std::string_view nombre);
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
  Cuenta cuenta_;
  std::string nombre_;
  LimiteLogin::Veredicto veredicto_;
  bool enCurso_ = false;
};

}  // namespace api
