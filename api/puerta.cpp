#include "api/puerta.h"

#include "platform/codepage.h"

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

void ComprobarTextos(std::initializer_list<CampoTexto> campos) {
  for (const CampoTexto& campo : campos) {
    const std::string falta = FaltaDeTexto(campo);
    if (!falta.empty())
      throw ETextoNoValido("Texto no v\xC3\xA1lido en " + std::string(campo.nombre) + ": " + falta);
  }
}

}  // namespace api
