/*
 * Checks and splits booking locators and writes amounts, invoice numbers and card numbers as text;
 * the functions do not depend on each other and need no order of calls.
 */
#include "api/payment_frame.h"

#include <cctype>

#include "platform/errors.h"
#include "platform/formats.h"

namespace payment {

Localizador LeerLocalizador(const std::string& localizador) {
  Localizador l;
  bool valido = localizador.size() >= 8;
  for (size_t i = 1; valido && i < 8; ++i) valido = std::isdigit(static_cast<unsigned char>(localizador[i])) != 0;
  if (!valido) throw EConvertError("Localizador no válido: " + localizador);
  l.letra = localizador.substr(0, 1);
  l.numero = localizador.substr(1, 7);
  l.reserva = StrToInt(l.numero);
  // substr stops at the end of the text, so a 9-character locator gives an 8-character tail;
  // "R0000042" gives "0000042" and reserva 42.
  l.cola = localizador.size() == 8 ? l.numero : localizador.substr(1, 11);
  return l;
}

std::string NumeroDeLocalizador(const std::string& localizador) { return Copy(localizador, 2, 7); }

std::string Importe(double v) { return FormatFloat("#0.00", v); }

std::string NumeroJson(double v) { return FloatToStr(v, InvariantFormat()); }

std::string NumeroFactura(int32_t numero) { return "1/" + FormatFloat("0000000", numero); }

std::string EnmascararTarjeta(std::string_view numero) {
  std::string enmascarado(numero);
  // The 4 is added to i because size() - 4 would wrap around for a shorter text.
  for (size_t i = 0; i + 4 < enmascarado.size(); ++i) enmascarado[i] = '*';
  return enmascarado;
}

}  // namespace payment
