#pragma once
// What the payment-gateway and billing methods share: the booking locator as
// the gateway sends it, and the text forms of amounts, invoice numbers and
// card numbers.
// Who may call them is the request frame's check (api/frame.h, Acceso::Pasarela).
//
// Nothing here keeps state. Every function may run on any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace payment {

// ---- Locator -------------------------------------------------------------

// The locator as the gateway sends it: character 1 the booking's kind letter,
// characters 2 to 8 its number, and on the business-object schema a longer
// locator's characters 2 to 12 as the tail matched against the stored one.
struct Localizador {
  std::string letra;    // character 1
  std::string numero;   // characters 2 to 8
  int32_t reserva = 0;  // numero as an integer: the methods' result
  std::string cola;     // characters 2 to 8 (exactly 8 characters) or 2 to 12 (longer)
};

// EConvertError "Localizador no válido: <locator>" for a locator shorter than
// 8 characters or whose characters 2 to 8 are not all digits.
Localizador LeerLocalizador(const std::string& localizador);

// Characters 2 to 8, as the log lines name the booking (whatever they hold).
std::string NumeroDeLocalizador(const std::string& localizador);

// ---- Texts ----------------------------------------------------------------

// "#0.00" with the decimal comma of the service's regional settings: "30,00".
std::string Importe(double v);
// A number for a JSON member: decimal point, shortest form ("12.5", "300").
std::string NumeroJson(double v);
// The invoice as the booking site receives it: "1/" + seven digits.
std::string NumeroFactura(int32_t numero);
// Every character but the last four as "*".
std::string EnmascararTarjeta(std::string_view numero);

}  // namespace payment
