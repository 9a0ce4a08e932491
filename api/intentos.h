#pragma once
// The bound on failed log-in attempts, one for the booking site's accounts
// (log-in, password change and recovery, by e-mail) and the staff log-in of
// the mobile app (by user name). Failures count per account name, trimmed of
// blanks and with its letters in lower case, so that "Ana@X.com " and
// "ana@x.com" share one count, in a window of 15 minutes from the account's
// first failure; once it has 5, every attempt on that account is refused
// without reading its password until the window ends. A success clears the
// account's count.
//
// Where the counts live: in the database the log-in reads (the call's hotel
// database for web accounts, the company database for staff log-ins), table
// INTENTOS_ACCESO (foundation/intentosacceso.h), so that every service
// process on that database shares them, whichever instance an attempt
// reaches, and a restart keeps them; the window runs on the database
// server's clock. A database without that table (an older hotel's, not
// upgraded) is counted in this process's memory instead, per database name,
// as before: there each instance counts on its own and a restart forgets.
//
// The caller's address refuses nothing (a booking site sends every
// customer's calls from one address): past 50 failures from one address in
// its window, one warning line says so. That count stays in each process's
// memory. Nothing of this goes over the wire.
//
// Ownership and lifetime: LimiteIntentosLogin() is the one instance of the
// process, made on first use and kept until exit; the methods of every
// session share it. Other instances (tests) live as long as their owner. The
// database given to a call is used during the call only.
// Memory: at most kMaxClaves keys per kind; when that is full, keys whose
// window has ended are dropped, and while it stays full a new key is not
// tracked.
// Threads: any; one mutex guards the memory counts (never held while the
// database is read or written).
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/intentosacceso.h"

class TIBDatabase;

namespace api {

class CallContext;

class LimiteIntentos {
 public:
  using Reloj = std::function<std::chrono::system_clock::time_point()>;
  static constexpr int kFallosCuenta = TIntentosAcceso::kFallos;
  static constexpr int kFallosDireccion = 50;
  static constexpr std::chrono::minutes kVentana{TIntentosAcceso::kMinutos};
  static constexpr std::size_t kMaxClaves = 100000;

  // Whose accounts: the web customers' (by e-mail) or the staff's (by log-in).
  using Cuenta = TIntentosAcceso::Cuenta;

  LimiteIntentos();

  // The account's key: blanks (spaces, tabs) trimmed at both ends, ASCII
  // letters in lower case, other bytes as they are.
  static std::string Clave(std::string_view nombre);

  // Counted on `db`: in its table, or in memory when it has none.
  // Whether an attempt on this account must be refused. When it must,
  // `aviso` receives the level-2 log line the first time in the account's
  // window (of every process sharing the table; empty afterwards).
  bool Bloqueado(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string& aviso);
  // A failed attempt from `direccion`: counts on the account and, in memory,
  // on the address. `aviso` receives the level-1 line the first time the
  // address passes kFallosDireccion in its window (empty otherwise).
  void Fallo(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, std::string_view direccion, std::string& aviso);
  // An attempt that counts on the account alone (a password recovery).
  void Intento(TIBDatabase& db, Cuenta cuenta, std::string_view nombre);
  // A successful attempt: the account's count starts again.
  void Exito(TIBDatabase& db, Cuenta cuenta, std::string_view nombre);

  // The same counted in this object's memory alone (what a database without
  // the table gets, under its name; here under none).
  bool Bloqueado(Cuenta cuenta, std::string_view nombre, std::string& aviso);
  void Fallo(Cuenta cuenta, std::string_view nombre, std::string_view direccion, std::string& aviso);

  // The time source, for tests: a clock that both the memory counts and the
  // database's table take instead of their own (a steady clock in memory,
  // the database server's clock); an empty one restores them. And a clean
  // slate of the memory counts (a database's table is the database's).
  void SetReloj(Reloj reloj);
  void Vaciar();

 private:
  using Instante = std::chrono::nanoseconds;  // since the clock's epoch
  struct Contador {
    int fallos = 0;
    Instante inicio{};
    bool avisado = false;
  };
  using Mapa = std::unordered_map<std::string, Contador>;

  Mapa& Cuentas(Cuenta cuenta) { return cuenta == Cuenta::Web ? web_ : personal_; }
  Instante Ahora() const;  // with mu_ held
  std::optional<TDateTime> HoraFija();
  // The memory count of `clave` under the database name `base`.
  bool BloqueadoEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave, std::string& aviso);
  void FalloEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave);
  void ExitoEnMemoria(std::string_view base, Cuenta cuenta, const std::string& clave);
  // A failure or a success of the account on `db`: in its table, or in memory when it has none.
  using EnTabla = void (TIntentosAcceso::*)(Cuenta, const std::string&);
  using EnMemoria = void (LimiteIntentos::*)(std::string_view, Cuenta, const std::string&);
  void Anotar(TIBDatabase& db, Cuenta cuenta, std::string_view nombre, EnTabla enTabla, EnMemoria enMemoria);
  // One failure from the address; `aviso` as Fallo says.
  void FalloDeDireccion(std::string_view direccion, std::string& aviso);
  // Counts one failure on the key; its counter, or nullptr when the key is not tracked.
  Contador* Contar(Mapa& mapa, const std::string& clave, Instante ahora);

  std::mutex mu_;
  Reloj reloj_;
  Mapa web_;
  Mapa personal_;
  Mapa direcciones_;
};

// The process's instance, shared by every REST session.
LimiteIntentos& LimiteIntentosLogin();

// The process's bound as the methods use it on the database the log-in
// reads, with the call's log: whether the attempt must be refused (its line
// logged at level 2 once per window), and a failure from the call's address
// (its address line at level 1).
bool IntentoRechazado(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre);
void IntentoFallido(CallContext& llamada, TIBDatabase& db, LimiteIntentos::Cuenta cuenta, std::string_view nombre);

}  // namespace api
