#pragma once
// What every booking-site method shares: the choice between the two
// generations of the hotel schema, the frame a reading method runs in, the
// "--" lines of the text lists and how they are cut again, the compact JSON
// text of the JSON methods, the code lists that the service's ini file keeps
// in key names, and the helpers that methods of several topics use. Nothing
// here keeps state; every function may run on any thread with its own
// arguments.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/frame.h"

class TIniFile;
class TStringList;
class TSvcContext;
struct HabitacionesLibresWebV4;
struct THabitacionesWebV4;

namespace booking {

// Hotel databases below major version 5 keep the older tables, read with plain
// SQL; from 5 on the business objects own the schema. A database without a
// version row reads as 0, the older generation.
enum class SchemaGeneration { Older, BusinessObjects };
SchemaGeneration GenerationOf(int majorVersion);
// The generation of the service's hotel database, read on every call.
SchemaGeneration CurrentGeneration(const TSvcContext& context);

// ---- Frame ------------------------------------------------------------------

// Runs `trabajo` (api::Trabajo& -> R) in the request frame and returns its
// value, moved out (R may be move-only, a std::unique_ptr<TStringList>).
// Meant for Fallo::Respuesta, where a failure raises the reply's error: the
// value is never the default one a failed work would leave.
template <class F>
auto Leer(api::CallContext& llamada, const api::Marco& marco, F&& trabajo, std::string_view detalle = {}) {
  std::invoke_result_t<F&, api::Trabajo&> resultado{};
  api::EjecutarMarco(
      llamada, marco, [&](api::Trabajo& t) { resultado = trabajo(t); }, detalle);
  return resultado;
}

// A reading method's frame: open access unless `acceso` limits it, the
// call's own connection, and an error reply "Error leyendo <que>" on failure.
constexpr api::Marco MarcoLectura(const char* metodo, const char* textoError, api::Acceso acceso = api::Acceso::Libre) {
  return api::Marco{.metodo = metodo,
                    .acceso = acceso,
                    .conexion = api::Conexion::Llamada,
                    .fallo = api::Fallo::Respuesta,
                    .textoError = textoError};
}

// ---- Text lists -----------------------------------------------------------

// Joins the fields of one text-list line.
inline constexpr std::string_view kFieldSeparator = "--";

// The line as the booking site has always received it: built in the ANSI code
// page (Windows-1252), so a character that page cannot hold arrives as "?".
// Input and output are UTF-8.
std::string AnsiLine(std::string_view utf8);

// The fields joined with "--" (no quoting of any kind), then AnsiLine.
std::string JoinLine(std::initializer_list<std::string_view> fields);

// Cuts a line into fieldCount fields from the left: each field but the last
// is the text before the next "--", and the last is whatever remains. A field
// that itself holds "--" therefore shifts every later one. A field that finds
// no further "--" is empty and leaves the rest of the line to the next ones.
// fieldCount 0 gives no fields.
std::vector<std::string> SplitLine(std::string_view line, std::size_t fieldCount);

// The text before the first "--"; empty for a line without one.
std::string FirstField(std::string_view line);

// ---- Code lists of CorvanaSvc.ini ------------------------------------------

// [NumerosHabitaciones] and [TiposHabitaciones] carry their data in the key
// names ("<code>  ( <room type or description> )"); the values are not read.
inline constexpr const char* kIniSectionRooms = "NumerosHabitaciones";
inline constexpr const char* kIniSectionRoomTypes = "TiposHabitaciones";

// The code of one such key name: the text before the first "  (" (two blanks
// and an opening parenthesis); empty when the key has none, so that it matches
// no room or room type.
std::string IniListCode(std::string_view keyName);

// The codes of every key of the section, in file order (an absent section
// gives none).
std::vector<std::string> IniListCodes(const TIniFile& ini, const std::string& section);

// The same for the service's settings file: none when the service has none.
std::vector<std::string> ServiceIniListCodes(TSvcContext& context, const char* section);

// Older generation: [Reservas] AsignarHabitacion, on when the web gives the
// rooms (bookings with rooms) and off for provisional bookings; off when the
// service has no settings file.
bool AssignsRoomsOlder(TSvcContext& context);

// [Reservas] MaxLineasReserva: the most lines one booking save or change may
// carry (its default without a settings file).
int MaxLineasReserva(TSvcContext& context);
// [Reservas] MaxElementosLinea: the most supplements, and the most charges,
// one booking line may carry (the booking site's and the staff app's saves).
int MaxElementosLinea(TSvcContext& context);

// ---- JSON text ---------------------------------------------------------------

// Writes the compact JSON text that the booking site parses: no blank or line
// break anywhere, members in the order they are written. In strings only the
// quotation mark, the backslash and the slash are escaped with a backslash, and
// backspace, tab, line feed, form feed and carriage return become \b \t \n \f
// \r; the other control characters (below 32) become \u00 and two upper-case
// hex digits; every other character, non-ASCII letters included, is written
// as it is. Strings are UTF-8.
//
//   JsonText j;
//   j.BeginObject().Key("PAISES").BeginArray();
//   j.BeginObject().Member("CODIGO_PAIS", "724").EndObject();
//   j.EndArray().EndObject();
//   j.Text()  ->  {"PAISES":[{"CODIGO_PAIS":"724"}]}
//
// Nesting that does not match (closing what is not open, a value where a key
// is due) throws std::logic_error.
//
// The escaped form (JsonText(JsonText::Form::Escaped)), which the rate-data
// method answers in, writes every character below 32 and above 127 as \u
// and four upper-case hex digits of its UTF-16 units ("\u00F1" for an n with
// tilde, a surrogate pair beyond the BMP, "\u0009" for a tab), the quotation
// mark and the backslash with a backslash, and the slash plain.
class JsonText {
 public:
  enum class Form : unsigned char { Compact, Escaped };
  explicit JsonText(Form form = Form::Compact) : form_(form) {}

  JsonText& BeginObject();
  JsonText& EndObject();
  JsonText& BeginArray();
  JsonText& EndArray();
  JsonText& Key(std::string_view name);
  JsonText& String(std::string_view value);
  JsonText& Integer(int64_t value);
  // A number already written in the form its method states (e.g. "12.50").
  JsonText& Number(std::string_view literal);
  JsonText& Member(std::string_view name, std::string_view value) { return Key(name).String(value); }

  const std::string& Text() const { return out_; }

 private:
  enum class Scope : unsigned char { Object, Array };
  void BeforeValue();
  void Open(Scope scope, char bracket);
  void Close(Scope scope, char bracket);

  Form form_;
  std::string out_;
  std::vector<Scope> scopes_;
  bool needComma_ = false;  // an element or member precedes in the open scope
  bool afterKey_ = false;   // a key was written and waits for its value
};

// Appends value as a JSON string (with its quotation marks) under the rules of
// JsonText in the given form.
void AppendJsonString(std::string& out, std::string_view value, JsonText::Form form = JsonText::Form::Compact);

// {"<listKey>":[{"<name 1>":"<field 1>",...},...]}: one object per line, its
// fields cut from the left with SplitLine into as many fields as names.
std::string JsonListOfLines(std::string_view listKey, const TStringList& lines,
                            std::initializer_list<std::string_view> fieldNames);

// ---- Shared by the topics ----------------------------------------------------

// Helpers that methods of more than one topic use, declared here so that no
// topic's file includes another topic's header; each is defined in the topic
// file named above it.

// Defined in api/booking_habitaciones.cpp:
// Older generation: the rooms the service's settings let the web give
// ([NumerosHabitaciones], [Reservas] AsignarHabitacion), for
// ContarHabitacionesLibresWebV4 and BuscarHabitacionLibreWebV4
// (hotel/habitacioneslibresv4.h).
THabitacionesWebV4 HabitacionesWebV4(TSvcContext& svc);

// Defined in api/booking_precios.cpp:
// The VAT percentage of a stay: the company's VAT code in the older
// generation, Corvana\IVAEstancia in the newer one; 0 when no VAT row
// matches. Reads on con (QueryGeneral, Query); errors reach the caller. Also
// used by the saves and the billing.
double PorcentajeIvaEstancia(TSvcContext& svc, TConexionLlamada& con);

// Defined in api/booking_channel.cpp:
// The same download as a step of the room-type list: a caller [Web] does not
// let in gets no download, no line and no error (the types follow for all).
void DescargarAntesDeLosTipos(api::CallContext& llamada);

// Defined in api/booking_tarifas.cpp:
// Business-object generation only. Writes into j (where a value is due) the
// array of the web extras: the articles that are hotel charges sold on the
// web and not withdrawn before tomorrow, in code order, each
// {"ARTICULO_","IVA","NOMBRE","TARIFA1"} with the price rounded to cents and
// VAT added unless sale prices include it. Uses con.Query. A failure is
// logged ("Error en GetGastosJSON_V5: ...") and the array closed with the
// extras written before it.
void GetGastosJSON_V5(TSvcContext& svc, TConexionLlamada& con, JsonText& j);
// Business-object generation only. The sale price of one unit of the
// article `codigo` (TARIFA1; 0 when no article has that code), with VAT
// added and rounded to cents unless sale prices include it. Uses con.Query.
// A failure is logged ("Error en GetPrecioArticulo del artículo ...") and
// 0 returned.
double GetPrecioArticulo(TSvcContext& svc, TConexionLlamada& con, const std::string& codigo);

// Defined in api/booking_guardar.cpp:
// The older generation's free-room count as the web writers ask it, on the
// work's own connection (Conexion::Llamada), for as long as the work runs.
HabitacionesLibresWebV4 LibresWebV4(api::Trabajo& t);
// The VAT percentage of a stay, on the work's own connection.
double PorcentajeIvaEstancia(api::Trabajo& t);

}  // namespace booking
