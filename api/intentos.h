#pragma once
// The bound on failed attempts of the booking site's account methods (log-in,
// password change, password recovery): failures are counted per e-mail
// (compared without letter case) and per client address in a window of 15
// minutes from the first failure of the key; once an e-mail has 5, or an
// address 50, the methods refuse that key without reading the database until
// the window ends. A success clears the e-mail's count. Nothing of this goes
// over the wire or into the database; a restart forgets it.
//
// Ownership and lifetime: LimiteAccesosWeb() is the one instance of the
// process, made on first use and kept until exit; the methods of every
// session share it. Other instances (tests) live as long as their owner.
// Memory: at most kMaxClaves keys per kind; when that is full, keys whose
// window has ended are dropped, and while it stays full a new key is not
// tracked (its failures still count on the address).
// Threads: any; one mutex guards the counts.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace booking {

class LimiteAccesos {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kFallosEmail = 5;
  static constexpr int kFallosDireccion = 50;
  static constexpr std::chrono::minutes kVentana{15};
  static constexpr std::size_t kMaxClaves = 100000;

  LimiteAccesos();

  // Whether a call for this e-mail from this address must be refused. When
  // it must, `aviso` receives the level-2 log line the first time in the
  // key's window (empty afterwards). An empty e-mail or address is no key.
  bool Bloqueado(std::string_view email, std::string_view direccion, std::string& aviso);
  // A failed attempt: counts on the e-mail and on the address.
  void Fallo(std::string_view email, std::string_view direccion);
  // An attempt that counts on the e-mail alone.
  void Intento(std::string_view email);
  // A successful attempt: the e-mail's count starts again.
  void Exito(std::string_view email);

  // The time source (a steady clock unless a test gives another; an empty
  // one restores it) and a clean slate, for tests.
  void SetReloj(Reloj reloj);
  void Vaciar();

 private:
  struct Cuenta {
    int fallos = 0;
    std::chrono::steady_clock::time_point inicio;
    bool avisado = false;
  };
  using Mapa = std::unordered_map<std::string, Cuenta>;

  void Contar(Mapa& mapa, const std::string& clave, std::chrono::steady_clock::time_point ahora);
  bool Excede(Mapa& mapa, const std::string& clave, int limite, std::chrono::steady_clock::time_point ahora,
              bool& avisar);

  std::mutex mu_;
  Reloj reloj_;
  Mapa emails_;
  Mapa direcciones_;
};

// The process's instance, shared by every REST session.
LimiteAccesos& LimiteAccesosWeb();

}  // namespace booking
