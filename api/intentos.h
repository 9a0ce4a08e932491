#pragma once
// The bound on failed log-in attempts, one for the booking site's accounts
// (log-in, password change and recovery, by e-mail) and the staff log-in of
// the mobile app (by user name). Failures count per account name, trimmed of
// blanks and with its letters in lower case, so that "Ana@X.com " and
// "ana@x.com" share one count, in a window of 15 minutes from the account's
// first failure; once it has 5, every attempt on that account is refused
// without reading the database until the window ends. A success clears the
// account's count. The caller's address refuses nothing (a booking site
// sends every customer's calls from one address): past 50 failures from one
// address in its window, one warning line says so. Nothing of this goes over
// the wire or into the database; a restart forgets it.
//
// Ownership and lifetime: LimiteIntentosLogin() is the one instance of the
// process, made on first use and kept until exit; the methods of every
// session share it. Other instances (tests) live as long as their owner.
// Memory: at most kMaxClaves keys per kind; when that is full, keys whose
// window has ended are dropped, and while it stays full a new key is not
// tracked.
// Threads: any; one mutex guards the counts.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace api {

class CallContext;

class LimiteIntentos {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kFallosCuenta = 5;
  static constexpr int kFallosDireccion = 50;
  static constexpr std::chrono::minutes kVentana{15};
  static constexpr std::size_t kMaxClaves = 100000;

  // Whose accounts: the web customers' (by e-mail) or the staff's (by log-in).
  enum class Cuenta : unsigned char { Web, Personal };

  LimiteIntentos();

  // The account's key: blanks (spaces, tabs) trimmed at both ends, ASCII
  // letters in lower case, other bytes as they are.
  static std::string Clave(std::string_view nombre);

  // Whether an attempt on this account must be refused. When it must,
  // `aviso` receives the level-2 log line the first time in the account's
  // window (empty afterwards).
  bool Bloqueado(Cuenta cuenta, std::string_view nombre, std::string& aviso);
  // A failed attempt from `direccion`: counts on the account and on the
  // address. `aviso` receives the level-1 line the first time the address
  // passes kFallosDireccion in its window (empty otherwise).
  void Fallo(Cuenta cuenta, std::string_view nombre, std::string_view direccion, std::string& aviso);
  // An attempt that counts on the account alone (a password recovery).
  void Intento(Cuenta cuenta, std::string_view nombre);
  // A successful attempt: the account's count starts again.
  void Exito(Cuenta cuenta, std::string_view nombre);

  // The time source (a steady clock unless a test gives another; an empty
  // one restores it) and a clean slate, for tests.
  void SetReloj(Reloj reloj);
  void Vaciar();

 private:
  struct Contador {
    int fallos = 0;
    std::chrono::steady_clock::time_point inicio;
    bool avisado = false;
  };
  using Mapa = std::unordered_map<std::string, Contador>;

  Mapa& Cuentas(Cuenta cuenta) { return cuenta == Cuenta::Web ? web_ : personal_; }
  // Counts one failure on the key; its counter, or nullptr when the key is not tracked.
  Contador* Contar(Mapa& mapa, const std::string& clave, std::chrono::steady_clock::time_point ahora);

  std::mutex mu_;
  Reloj reloj_;
  Mapa web_;
  Mapa personal_;
  Mapa direcciones_;
};

// The process's instance, shared by every REST session.
LimiteIntentos& LimiteIntentosLogin();

// The process's bound as the methods use it, with the call's log: whether
// the attempt must be refused (its line logged at level 2 once per window),
// and a failure from the call's address (its address line at level 1).
bool IntentoRechazado(CallContext& llamada, LimiteIntentos::Cuenta cuenta, std::string_view nombre);
void IntentoFallido(CallContext& llamada, LimiteIntentos::Cuenta cuenta, std::string_view nombre);

}  // namespace api
