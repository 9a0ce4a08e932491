#pragma once
// The check every text a caller sends passes at the door, before any SQL:
// it must fit the column it is meant for. The hotel database keeps its texts
// in Windows-1252 columns of a stated length, so a text fits when it is
// well-formed UTF-8, holds only characters Windows-1252 has, holds no control
// character (tab, CR and LF only where a note allows line breaks) and has no
// more characters than the column.
//
//   api::ComprobarTextos({{"email", email, 100}, {"pass", pass, 60}});
//
// A method calls it at the start of its framed work: the refusal raises
// ETextoNoValido, whose message names the field and what is wrong (never the
// text itself, which may be a password), and the request frame answers it as
// the method's failure value or as an error reply with that message
// (api/frame.h). Free functions: nothing is kept; any thread.
//
// The values of a booking pass the door as well (quantities, amounts and
// dates the hotel's columns and rules hold): each check below raises
// EConvertError naming the field and what is wrong, and the save answers it
// with its own failure text, before anything is stored. A JSON text the
// caller sends is read here too, as a value or as null.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

struct TDateTime;
namespace rest {
class Json;
}

namespace api {

// A text the caller sent that its column cannot hold.
class ETextoNoValido : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

struct CampoTexto {
  std::string_view nombre;  // the parameter or field, as the refusal names it
  std::string_view valor;
  int caracteres;       // the column's length in characters
  bool saltos = false;  // tab, CR and LF allowed (a note)
};

// What is wrong with the text ("" when it fits its column).
std::string FaltaDeTexto(const CampoTexto& campo);

// Raises ETextoNoValido for the first field that does not fit:
// "Texto no válido en <nombre>: <what is wrong>".
void ComprobarTextos(std::initializer_list<CampoTexto> campos);
// The same refusal as a text ("" when every field fits), for a method whose
// failure log must name the field but never carry another error's message.
std::string RechazoDeTextos(std::initializer_list<CampoTexto> campos);

// ---- values

// A date within the years 1900 to 2199.
void ComprobarFecha(std::string_view nombre, TDateTime fecha);
// The largest amount the hotel's amount columns (DOUBLE PRECISION) hold
// exactly to the cent: 2^53 - 1 cents.
inline constexpr double kImporteMaximo = 9007199254740991.0 / 100;
// An amount that is finite, not negative and at most kImporteMaximo.
void ComprobarImporte(std::string_view nombre, double importe);
// The same for an amount that may be negative (a payment given back, a
// discount): finite and at most kImporteMaximo either way.
void ComprobarImporteConSigno(std::string_view nombre, double importe);
// A quantity from 1 to 32767 (the SMALLINT the hotel stores it in).
void ComprobarCantidad(std::string_view nombre, int cantidad);
// A count of guests from `minimo` to 99.
void ComprobarPersonas(std::string_view nombre, int personas, int minimo = 0);
// The guests of a booking line: adults 1 to 99, children and diners 0 to 99.
void ComprobarHuespedes(int adultos, int ninos, int comensales);
// At most `maximo` items of one kind in a booking line.
void ComprobarNumeroElementos(std::string_view nombre, std::size_t elementos, int maximo);
// The items of one kind of a booking line (its supplements, its charges), by
// their codes: at most `maximo` ([Reservas] MaxElementosLinea), and no code
// twice (blanks at its end do not count, as in the database).
void ComprobarElementosLinea(std::string_view nombre, const std::vector<std::string_view>& codigos, int maximo);
// The days a staff list asks for: both dates within 1900 to 2199, at most
// kMaxDiasConsulta days apart.
inline constexpr int kMaxDiasConsulta = 3 * 366;
void ComprobarIntervalo(TDateTime desde, TDateTime hasta);
// A stay: both dates within 1900 to 2199, at most 365 nights.
void ComprobarEstancia(TDateTime entrada, TDateTime salida);
// A stay to store, on top of that: the departure not before the arrival (a
// stay of no nights is the save's own refusal) and the arrival not before
// `desde` (today, the server's date, for a new stay).
void ComprobarLlegada(TDateTime entrada, TDateTime salida, TDateTime desde);

// ---- JSON texts

// The JSON value of a text the caller sent, parsed as all client JSON is
// (rest::Json::Parse: nesting and size bounded); null when the text is not
// JSON or is beyond those bounds, for the method to refuse in its own words.
rest::Json JsonEnviado(std::string_view texto);

}  // namespace api
