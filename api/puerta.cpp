/*
 * Checks values a caller sent before they are used, turning the first one that breaks its rule
 * into an exception whose message names the field. Texts go through one routine that describes the
 * fault as a string, where empty means it fits, and thin wrappers pass that string on or throw it.
 * Checks of numbers, dates and line items throw directly, and the wider ones are built from the
 * narrower, so the order of calls decides which fault is reported. JSON is the exception: text
 * that fails to parse becomes a null value.
 */
#include "api/puerta.h"

#include <cmath>
#include <set>

#include "platform/codepage.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/json.h"

namespace api {
namespace {

// A byte of Windows-1252 that is a control character: C0, DEL, and the five
// bytes the code page leaves undefined (they stand for C1 controls).
bool EsControl(unsigned char c, bool saltos) {
  // Decided before the range test below, which would otherwise refuse these three even where line
  // breaks are allowed.
  if (c == '\t' || c == '\r' || c == '\n') return !saltos;
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

// The order matters: the conversion needs well-formed UTF-8, and the length is counted on the
// converted text, where each character is one byte. "año" is 4 bytes in UTF-8 but counts as 3.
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
constexpr int kMaxPersonas = 99;

[[noreturn]] void ImporteNoValido(std::string_view nombre) {
  throw EConvertError(std::string(nombre) + ": importe no v\xC3\xA1lido");
}

}  // namespace

void ComprobarFecha(std::string_view nombre, TDateTime f) {
  static const TDateTime kDesde = EncodeDate(1900, 1, 1), kHasta = EncodeDate(2199, 12, 31);
  // The upper bound is the start of the day after, so 31 December 2199 at 18:00 still passes. The
  // negated form also refuses NaN, which fails every comparison.
  if (!(f.Val >= kDesde.Val && f.Val < kHasta.Val + 1))
    throw EConvertError(std::string(nombre) + ": fecha fuera de los a\xC3\xB1os 1900 a 2199");
}

void ComprobarImporte(std::string_view nombre, double importe) {
  if (!(importe >= 0 && importe <= kImporteMaximo)) ImporteNoValido(nombre);  // NaN fails both
}

void ComprobarImporteConSigno(std::string_view nombre, double importe) {
  // Negated for the same reason: NaN compares false and is refused, as is either infinity.
  if (!(std::fabs(importe) <= kImporteMaximo)) ImporteNoValido(nombre);
}

void ComprobarCantidad(std::string_view nombre, int cantidad) {
  if (cantidad < 1 || cantidad > kMaxCantidad)
    throw EConvertError(std::string(nombre) + ": " + std::to_string(cantidad) + " unidades, fuera de 1 a " +
                        std::to_string(kMaxCantidad));
}

void ComprobarPersonas(std::string_view nombre, int personas, int minimo) {
  if (personas < minimo || personas > kMaxPersonas)
    throw EConvertError(std::string(nombre) + ": " + std::to_string(personas) + " personas, fuera de " +
                        std::to_string(minimo) + " a " + std::to_string(kMaxPersonas));
}

void ComprobarHuespedes(int adultos, int ninos, int comensales) {
  ComprobarPersonas("NUMADULTOS", adultos, 1);
  ComprobarPersonas("NUMNINOS", ninos);
  ComprobarPersonas("COMENSALES", comensales);
}

void ComprobarNumeroElementos(std::string_view nombre, std::size_t elementos, int maximo) {
  // A negative maximum is tested first because converting it to size_t would give a huge limit
  // that lets everything through.
  if (maximo < 0 || elementos > std::size_t(maximo))
    throw EConvertError(std::string(nombre) + ": " + std::to_string(elementos) +
                        " en una l\xC3\xADnea, el m\xC3\xA1ximo es " + std::to_string(maximo));
}

void ComprobarElementosLinea(std::string_view nombre, const std::vector<std::string_view>& codigos, int maximo) {
  ComprobarNumeroElementos(nombre, codigos.size(), maximo);
  // The set holds views into the caller's strings, and the trimming shortens only the local view.
  // "A1" and "A1  " therefore collide, and so do two blank codes.
  std::set<std::string_view> vistos;
  for (std::string_view codigo : codigos) {
    while (!codigo.empty() && codigo.back() == ' ') codigo.remove_suffix(1);
    if (!vistos.insert(codigo).second)
      throw EConvertError(std::string(nombre) + ": c\xC3\xB3"
                                                "digo repetido en una l\xC3\xADnea");
  }
}

void ComprobarIntervalo(TDateTime desde, TDateTime hasta) {
  ComprobarFecha("Fecha inicial", desde);
  ComprobarFecha("Fecha final", hasta);
  // Whole days are compared and the sign is dropped, so dates in reverse order pass. The message
  // literal is split because the "a" after \xAD would be read as another hex digit.
  if (std::fabs(hasta.DatePart().Val - desde.DatePart().Val) > kMaxDiasConsulta)
    throw EConvertError("Fechas: m\xC3\xA1s de " + std::to_string(kMaxDiasConsulta) +
                        " d\xC3\xAD"
                        "as entre una y otra");
}

void ComprobarEstancia(TDateTime entrada, TDateTime salida) {
  ComprobarFecha("FECHAIN", entrada);
  ComprobarFecha("FECHAOUT", salida);
  // The sign is dropped here too: a departure before the arrival passes this check and is refused
  // only by ComprobarLlegada.
  if (std::fabs(salida.DatePart().Val - entrada.DatePart().Val) > kMaxNoches)
    throw EConvertError("FECHAOUT: m\xC3\xA1s de " + std::to_string(kMaxNoches) + " noches");
}

void ComprobarLlegada(TDateTime entrada, TDateTime salida, TDateTime desde) {
  ComprobarEstancia(entrada, salida);
  if (salida.DatePart().Val < entrada.DatePart().Val)
    throw EConvertError("FECHAOUT: la salida es anterior a la llegada");
  // Times of day are cut from both sides, so an arrival today at 00:00 passes even when `desde` is
  // today at 15:00.
  if (entrada.DatePart().Val < desde.DatePart().Val) throw EConvertError("FECHAIN: llegada anterior a hoy");
}

// A text that is literally "null" gives the same result as one that fails to parse, so the caller
// cannot tell them apart. Exceptions other than EConvertError pass through.
rest::Json JsonEnviado(std::string_view texto) {
  try {
    return rest::Json::Parse(texto);
  } catch (const EConvertError&) {
    return rest::Json();
  }
}

}  // namespace api
