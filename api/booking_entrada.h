#pragma once
// The texts in which the booking site hands over a booking: the header, the
// customer text and the lines (a text of bracketed items, or a JSON array),
// read into plain values. One reader for every method that takes them (the
// booking saves of both schema generations, the change of a booking, the
// customer sign-up); where those methods read a field differently, the caller
// says so through LecturaEntrada instead of keeping a reader of its own.
//
// Free functions and value types: nothing is kept between calls, nothing is
// shared, any thread may call them. Texts are UTF-8 and are never changed
// (no trimming). A field that does not convert raises EConvertError naming
// the field and its text; the caller's error handling decides what that
// means for the booking.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "customers/clienteweb.h"
#include "hotel/reservaweb.h"
#include "platform/datetime.h"

namespace booking {

// How a date field of the customer text is read. Dates are "yyyy-mm-dd": the
// year in characters 1 to 4, the month in 6 and 7, the day in 9 and 10; 5 and
// 8 are not examined. No date is TDateTime 0.
enum class ReglaFecha : unsigned char {
  // Empty: no date. Otherwise the ten characters are taken from the text at
  // that field (so a shorter field fails, and what follows the tenth is not
  // examined); a part that is no integer or a day that does not exist fails.
  Opcional,
  // As Opcional, but an empty field fails too.
  Obligatoria,
  // Read only when the field is exactly ten characters long; any other
  // length, the empty field included, is no date. Ten characters that are no
  // date still fail.
  DiezCaracteres,
};

// What differs between the callers of the reader.
struct LecturaEntrada {
  // Customer text fields 3, 8 and 21. The newer booking save reads every
  // non-empty date (Opcional); the older save and the sign-up read only
  // ten-character fields (DiezCaracteres).
  ReglaFecha fechasCliente = ReglaFecha::Opcional;
  // Line fields 17 to 22 (supplement prices): true reads a price only when its
  // supplement's flag is "S" and leaves it unread (not converted) otherwise,
  // as the newer line builder does; false converts every non-empty one.
  bool preciosSoloConMarca = true;
  // Decimal separator of every decimal field; no digit grouping.
  char separadorDecimal = ',';
};

// Cuts a "--" text field by field from the left. A field is the text before
// the next "--" of the remainder, which then starts right after it; when the
// remainder holds no "--" the field is empty and the remainder loses its first
// character. Conversions raise EConvertError naming `nombre` and, with
// citar, quoting the text that did not convert.
class LectorCampos {
 public:
  explicit LectorCampos(std::string_view texto, bool citar = true) : resto_(texto), citar_(citar) {}

  std::string Texto();
  // Empty: 0; otherwise the whole field as a decimal integer.
  int Entero(std::string_view nombre);
  TDateTime Fecha(std::string_view nombre, ReglaFecha regla);
  // The field as a decimal number with `separador`; empty fails.
  double Decimal(std::string_view nombre, char separador);
  // Empty: none; otherwise as Decimal.
  std::optional<double> DecimalOpcional(std::string_view nombre, char separador);
  // The first character of the field (a whole UTF-8 character), or "-" when
  // the field is empty: the flag as the older tables store it.
  std::string Marca();
  // Everything not read yet, with any "--" it holds; the remainder is then empty.
  std::string Resto();
  // What has not been read yet.
  std::string_view Pendiente() const { return resto_; }

 private:
  std::string_view resto_;
  bool citar_;
};

// Booking header: seven fields (hotel/reservaweb.h).
CabeceraWeb LeerCabecera(std::string_view texto, const LecturaEntrada& lectura);

// The header of a change of a booking: six fields. Fields 3, 5 and 6 are
// only converted (a field that does not convert fails the reading).
struct CabeceraCambio {
  std::string titular;   // 1
  std::string telefono;  // 2
  TDateTime fecha;       // 3: "yyyy-mm-dd" by position within the field, required
  double deposito = 0;   // 4, required
  int entero = 0;        // 5: converted when not empty
  double importe = 0;    // 6: the rest, converted when not empty
};
CabeceraCambio LeerCabeceraCambio(std::string_view texto, const LecturaEntrada& lectura);

// Customer text: 21 fields, each followed by "--"; what follows the 21st is
// not read. Dates follow lectura.fechasCliente.
ClienteWeb LeerCliente(std::string_view texto, const LecturaEntrada& lectura);

// The items of a line text: each is the text after the item's first
// character (its opening bracket, whatever it is) up to the next "]", and the
// next item starts right after that "]". An empty text has none. A remainder
// without "]" raises EConvertError: the last item was never closed.
std::vector<std::string> ItemsLineas(std::string_view texto);

// One item of a line text: 23 fields (hotel/reservaweb.h).
LineaWeb LeerLinea(std::string_view item, const LecturaEntrada& lectura);
// Every item of a line text, read.
std::vector<LineaWeb> LeerLineas(std::string_view texto, const LecturaEntrada& lectura);

// Raises api::ETextoNoValido (api/puerta.h) for the first text of the
// customer that its CLIENTE column cannot hold, on the older generation's
// table or the newer one's (where the name, first name and surnames joined
// by blanks fill NOMBRE as well).
void ComprobarTextosCliente(const ClienteWeb& c, bool older);

// The three texts of a booking save as they came, before they are cut into
// fields: well-formed UTF-8 of Windows-1252 characters, without control
// characters but tab, CR and LF (which the fields' own checks refuse where
// their column takes no line break). Raises api::ETextoNoValido naming the
// parameter.
void ComprobarTextosEnviados(const std::string& cabecera, const std::string& cliente, const std::string& lineas);
// The characters a booking save writes before the header's observations in
// their column: its label, and the customer's block before it when the
// booking goes to the generic customer.
int DelanteDeObservaciones(const ClienteWeb& datos, bool generico);
// Raises api::ETextoNoValido for the first text of the booking that its
// column cannot hold: holder, telephone, observations (after `delante`
// characters), and each line's codes.
void ComprobarTextosReserva(const CabeceraWeb& cab, const std::vector<LineaWeb>& lineas, bool older, int delante);
void ComprobarTextosReserva(const CabeceraWeb& cab, const std::vector<LineaJson>& lineas, int delante);

// ---- Values at the door (api/puerta.h): each raises EConvertError naming
// the field and what is wrong, before anything is stored.

// A booking to save: no departure before the arrival (a stay of no nights is
// refused by the save itself), no arrival before `hoy` (the server's date),
// no amount that is negative, not finite or more than an amount column holds
// to the cent (deposit, cancellation charge, stay and supplement prices,
// charges), quantities of supplements and charges within 1 to 32767, guests
// of a line within 0 to 99 with at least one adult (and the text's child
// units within 0 to 99), every date within 1900 to 2199, at most 365 nights
// a line.
void ComprobarReserva(const CabeceraWeb& cab, const std::vector<LineaWeb>& lineas, TDateTime hoy);
void ComprobarReserva(const CabeceraWeb& cab, const std::vector<LineaJson>& lineas, TDateTime hoy);
// At most `maximo` lines in one booking save or change
// ([Reservas] MaxLineasReserva).
void ComprobarNumeroLineas(std::size_t lineas, int maximo);
// At most `maximo` supplements and `maximo` charges in each line of the array
// ([Reservas] MaxElementosLinea), none of them twice in a line.
void ComprobarElementosLineas(const std::vector<LineaJson>& lineas, int maximo);
// A change of a booking: its texts as ComprobarTextosReserva (no
// observations), then the values as ComprobarReserva, but a line whose
// departure is after `hoy` may keep an arrival before it (a stay under way
// is changed with the day it began). Raises api::ETextoNoValido or
// EConvertError.
void ComprobarCambio(const CabeceraCambio& cab, const std::vector<LineaWeb>& lineas, bool older, TDateTime hoy);

// How the older generation's writers read the texts: a customer date only
// when it has ten characters, and every supplement price that is there,
// flag or not. The newer generation's save and change read with the
// defaults.
LecturaEntrada LecturaV4();

// The line array (JSON): the text is cut to 7-bit ASCII first (every other
// character becomes "?") and must parse as one array of objects, each with
// every member of LineaJson (hotel/reservaweb.h; a missing member, a value that does not convert, or a
// text that is no such array raises EConvertError). Decimal values are texts
// or number literals with "," decimals ("12,10", 180); integers that do not
// convert read as 1; dates are "yyyy-mm-dd".
std::vector<LineaJson> LeerLineasJson(std::string_view texto);

}  // namespace booking
