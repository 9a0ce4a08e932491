#pragma once
// What the payment-gateway and billing methods of TCorvanaSvc share: the
// access setting [Pasarela] of CorvanaSvc.ini checked on every call with the
// call's log lines, the booking locator as the gateway sends it, and the text
// forms of amounts, invoice numbers and card numbers.
//
// Nothing here keeps state: the settings file is read on every call, so a
// change applies from the next call. Every function may run on any thread.
#include <cstdint>
#include <string>
#include <string_view>

class TSvcContext;

namespace payment {

// ---- Access --------------------------------------------------------------

// [Pasarela] of CorvanaSvc.ini. IPsPermitidas: addresses or a.b.c.d/n blocks,
// comma-separated; Usuario and Password (scrambled like the file's other
// passwords): the Basic credentials a call must carry. Each one left empty
// (or absent) lets every caller through on that count.
inline constexpr const char* kIniSectionPasarela = "Pasarela";
inline constexpr const char* kIniIpsPermitidas = "IPsPermitidas";
inline constexpr const char* kIniUsuario = "Usuario";
inline constexpr const char* kIniPassword = "Password";

// Writes the call's information line (method, client address and `referencia`,
// the locator or booking the call names; never a card or a password), then
// checks the current request (rest::CurrentPeerAddress, CurrentBasicCredentials)
// against [Pasarela]. A refused call gets an error line naming the method and
// the address, and false: the method answers its failure value and touches
// nothing. A password that does not unscramble refuses every call.
bool AccesoPermitido(TSvcContext& contexto, std::string_view metodo, std::string_view referencia);

// For the service's start: a warning line when [Pasarela] names neither
// addresses nor a user, so that every client may call these methods.
void AvisarSiAccesoAbierto(TSvcContext& contexto);

// Whether `direccion` (IPv4 dotted, an IPv4-mapped IPv6 address, or any other
// address text compared as it is) is in the comma list: exact addresses and
// a.b.c.d/n blocks (n from 0 to 32). An entry that reads as neither matches
// nothing. Exposed for tests.
bool DireccionEnLista(std::string_view lista, std::string_view direccion);

// Equal texts, compared in a time that depends only on their lengths.
bool IgualesTiempoConstante(std::string_view a, std::string_view b);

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
// The amount without VAT of an amount with VAT at `porcentaje` percent.
double SinIva(double conIva, double porcentaje);

}  // namespace payment
