#include "api/puerta.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/datetime.h"

namespace api {
namespace {

// A byte of Windows-1252 that is a control character: C0, DEL, and the five
// bytes the code page leaves undefined (they stand for C1 controls).
bool EsControl(unsigned char c, bool saltos) {
  if (c == '\t' || c == '\r' || c == '\n') return !saltos;
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

std::string FaltaDeTexto(const CampoTexto& campo) {
  if (!IsValidUtf8(campo.valor)) return "no es UTF-8 v\xC3\xA1lido";
  const std::string ansi = Utf8ToCp1252(campo.valor);
  // Every character Windows-1252 lacks became "?": the way back differs.
  if (Cp1252ToUtf8(ansi) != campo.valor) return "tiene caracteres que la base de datos no admite";
  for (unsigned char c : ansi)
    if (EsControl(c, campo.saltos)) return "tiene caracteres de control";
  if (ansi.size() > std::size_t(campo.caracteres))
    return "tiene m\xC3\xA1s de " + std::to_string(campo.caracteres) + " caracteres";
  return {};
}

std::string RechazoDeTextos(std::initializer_list<CampoTexto> campos) {
  for (const CampoTexto& campo : campos) {
    const std::string falta = FaltaDeTexto(campo);
    if (!falta.empty()) return "Texto no v\xC3\xA1lido en " + std::string(campo.nombre) + ": " + falta;
  }
  return {};
}

void ComprobarTextos(std::initializer_list<CampoTexto> campos) {
  const std::string rechazo = RechazoDeTextos(campos);
  if (!rechazo.empty()) throw ETextoNoValido(rechazo);
}

// ---------------------------------------------------------------- values

namespace {

constexpr int kMaxNoches = 365;
constexpr int kMaxCantidad = 32767;

}  // namespace

void ComprobarFecha(std::string_view nombre, TDateTime f) {
  static const TDateTime kDesde = EncodeDate(1900, 1, 1), kHasta = EncodeDate(2199, 12, 31);
  if (!(f.Val >= kDesde.Val && f.Val < kHasta.Val + 1))
    throw EConvertError(std::string(nombre) + ": fecha fuera de los a\xC3\xB1os 1900 a 2199");
}

void ComprobarImporte(std::string_view nombre, double importe) {
  if (!std::isfinite(importe) || importe < 0) throw EConvertError(std::string(nombre) + ": importe no v\xC3\xA1lido");
}

void ComprobarCantidad(std::string_view nombre, int cantidad) {
  if (cantidad < 1 || cantidad > kMaxCantidad)
    throw EConvertError(std::string(nombre) + ": " + std::to_string(cantidad) + " unidades, fuera de 1 a " +
                        std::to_string(kMaxCantidad));
}

void ComprobarEstancia(TDateTime entrada, TDateTime salida) {
  ComprobarFecha("FECHAIN", entrada);
  ComprobarFecha("FECHAOUT", salida);
  if (std::fabs(salida.DatePart().Val - entrada.DatePart().Val) > kMaxNoches)
    throw EConvertError("FECHAOUT: m\xC3\xA1s de " + std::to_string(kMaxNoches) + " noches");
}

void ComprobarLlegada(TDateTime entrada, TDateTime salida, TDateTime desde) {
  ComprobarEstancia(entrada, salida);
  if (salida.DatePart().Val < entrada.DatePart().Val)
    throw EConvertError("FECHAOUT: la salida es anterior a la llegada");
  if (entrada.DatePart().Val < desde.DatePart().Val) throw EConvertError("FECHAIN: llegada anterior a hoy");
}

}  // namespace api
