#pragma once
// The bound on the Basic credentials of the access sections of
// CorvanaSvc.ini ([Web], [Pasarela]; api/acceso.h): a section's pair is the
// one the booking site or the gateway sends on every call.
//
//   Aviso aviso;
//   const auto r = LimiteCredencialesProceso().Comprobar("[Web]", direccion, origen, compara, aviso);
//   if (r == LimiteCredenciales::Veredicto::Correctas) ... served ...
//
// An address once served the right pair is known and always has its pair
// compared. From any other address, 5 wrong pairs per section in the window
// (15 minutes from its first) refuse every pair from there, the right one
// too, uncompared until the window ends; and past 50 wrong pairs from every
// address in the section's window, one pair a second from addresses not
// known is compared and the others are refused uncompared. An address is
// its caller key (api/cuentaintentos.h). A proxy passes every caller on from
// its own address unless the service takes its word for the caller's: one on
// this machine that the service does not trust
// (rest::CurrentRequestForwardedUntrusted) cannot have the site and a
// guesser behind it told apart, so its calls are compared as a known
// address's, never slowed, and the section's slowing line is written only by
// a pair that the slowing holds. Counted in this process's memory alone.
//
// Ownership and lifetime: LimiteCredencialesProceso() is the process's one
// instance, made on first use and kept until exit; others (tests) live as
// long as their owner. Memory: at most kMaxClaves pairs of section and
// address (a known one kept until exit); when that is full, those not known
// whose window has ended are dropped, and while it stays full a new one is
// not tracked; one count per section. Threads: any; one mutex guards the
// counts, held while a pair is compared, so that of pairs at the same moment
// no more than the bounds let are compared.
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "api/cuentaintentos.h"

namespace api {

class LimiteCredenciales {
 public:
  // Wrong pairs of a section's credentials: per address, and from every
  // address (never locked: slowed to one pair compared a second).
  static constexpr Limite kPorDireccion{5, 0, 0};
  static constexpr Limite kSeccion{std::numeric_limits<int>::max(), 50, 1};

  // What a section's credentials got.
  enum class Veredicto : unsigned char {
    Correctas,    // compared, right
    Incorrectas,  // compared, wrong: counted
    Bloqueadas,   // from an address at its bound: not compared
    Frenadas,     // within the section's pause: not compared
  };
  // Whose address a call comes from: its caller's own, or a proxy's that
  // every caller it passes on shares (compared as a known address).
  enum class Origen : unsigned char { Llamante, ProxyCompartido };
  // The pair a call sent for the section `seccion` (its key) from
  // `direccion`, compared by `correcta` (whether it is the section's) only
  // when the bounds let it be. `aviso`: the line of the step, if any.
  Veredicto Comprobar(std::string_view seccion, std::string_view direccion, Origen origen,
                      const std::function<bool()>& correcta, Aviso& aviso);

  // The time source, for tests (an empty one restores the steady clock),
  // and a clean slate.
  void SetReloj(RelojLimite::Fuente reloj);
  void Vaciar();

 private:
  // A section's pairs from one address: the wrong ones of its window, and
  // whether the right one was served there.
  struct Par {
    Contador cuenta;
    bool conocida = false;
  };

  std::mutex mu_;
  RelojLimite reloj_;
  MapaAcotado<Par> pares_{kMaxClaves};                   // by section '\n' address
  std::unordered_map<std::string, Contador> secciones_;  // a section's wrong pairs from every address
};

LimiteCredenciales& LimiteCredencialesProceso();

}  // namespace api
