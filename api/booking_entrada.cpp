/*
 * Turns the texts of a booking into plain values and, in separate passes, judges those values. The
 * reading functions move a LectorCampos over the text from left to right, so the order of their
 * calls is the field order; the JSON lines are parsed whole and picked by member name instead. The
 * checking functions take the finished structs, or the raw texts, and pass names, limits and
 * values on to the checks of api/puerta.h. Reading settles form only: a well-formed stay that ends
 * before it starts gets through until ComprobarReserva or ComprobarCambio is called. Failures
 * leave as exceptions, so a caller never receives half a result.
 */
#include "api/booking_entrada.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "api/puerta.h"
#include "api/servicesettings.h"
#include "api/textlines.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"

namespace booking {

namespace {

// "El campo <nombre> ('<texto>') no es <que>"; without citar the text is
// left out (a shifted customer text may hold card data where a number was due).
[[noreturn]] void NoConvierte(std::string_view nombre, std::string_view texto, std::string_view que,
                              bool citar = true) {
  const std::string cita = citar ? " ('" + std::string(texto) + "')" : std::string();
  throw EConvertError("El campo " + std::string(nombre) + cita + " no es " + std::string(que));
}

// A decimal integer: an optional sign and digits, nothing else.
bool EnteroDecimal(std::string_view s, int& valor) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // An empty text or a lone sign stops here, which is what makes reading s[0] further down valid.
  // The limit of ten digits keeps the sum well inside a long long; leading zeros count towards it,
  // so "00000000001" is refused although its value is 1.
  if (i == s.size() || s.size() - i > 10) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  // Ten digits can still exceed an int: "3000000000" gets this far and is refused here. `valor` is
  // written only on success.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  valor = int(v);
  return true;
}

// The date of "yyyy-mm-dd" at the start of `texto` (characters 5 and 8 and
// those after the tenth not examined).
TDateTime FechaFija(std::string_view nombre, std::string_view texto, bool citar = true) {
  auto parte = [&](std::size_t desde, std::size_t largo) {
    int v = 0;
    // The start is tested first because substr throws its own exception for a start beyond the
    // end. The length needs no test, as substr shortens it: in "2024-05-7" the day part is "7" and
    // the date is accepted, while "2024-05" has no day part and fails.
    if (desde >= texto.size() || !EnteroDecimal(texto.substr(desde, largo), v))
      NoConvierte(nombre, texto.substr(0, 10), "una fecha aaaa-mm-dd", citar);
    return v;
  };
  const int anio = parte(0, 4), mes = parte(5, 2), dia = parte(8, 2);
  TDateTime fecha;
  // The parts are numbers by now but may name no real day: "2024-02-30" is refused here, with a
  // different message from a text that is not numeric.
  if (!TryEncodeDate(anio, mes, dia, fecha)) NoConvierte(nombre, texto.substr(0, 10), "una fecha válida", citar);
  return fecha;
}

// The thousands mark is set to the opposite sign so that the two never coincide: "," for decimals
// gives "." for thousands, and any other separator gives ",".
TFormatSettings FormatoDecimal(char separador) {
  TFormatSettings fs = SpanishFormat();
  fs.DecimalSeparator = separador;
  fs.ThousandSeparator = separador == ',' ? '.' : ',';
  return fs;
}

// The message quotes the text whatever the citar_ of the LectorCampos that supplied it.
// LeerCliente, the reader that turns quoting off, has no decimal field; one added there would have
// its text quoted.
double ConvertirDecimal(std::string_view nombre, std::string_view texto, char separador) {
  double valor = 0;
  if (!TryStrToFloat(texto, valor, FormatoDecimal(separador))) NoConvierte(nombre, texto, "un número decimal");
  return valor;
}

// Length in bytes of the UTF-8 character that starts with `c`.
std::size_t LargoCaracter(unsigned char c) {
  // The tests go from the highest lead byte down, since each lower bound also admits the bytes
  // above it. Continuation bytes fall through to 1, so a caller moves forward on malformed text
  // too.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- fields

std::string LectorCampos::Texto() {
  const std::size_t sep = resto_.find(kFieldSeparator);
  // A field counts only when its separator follows. With "ab--cd" the first call returns "ab" and
  // leaves "cd"; the second finds no "--", returns an empty text and leaves "d". A last field that
  // may come without "--" therefore has to be read with Resto.
  if (sep == std::string_view::npos) {
    // An exhausted remainder stays empty, so further calls keep returning empty fields;
    // remove_prefix on an empty view would be undefined.
    if (!resto_.empty()) resto_.remove_prefix(1);
    return {};
  }
  std::string campo(resto_.substr(0, sep));
  resto_.remove_prefix(sep + kFieldSeparator.size());
  return campo;
}

int LectorCampos::Entero(std::string_view nombre) {
  const std::string campo = Texto();
  if (campo.empty()) return 0;
  int valor = 0;
  if (!EnteroDecimal(campo, valor)) NoConvierte(nombre, campo, "un número entero", citar_);
  return valor;
}

TDateTime LectorCampos::Fecha(std::string_view nombre, ReglaFecha regla) {
  // This view has to be taken before Texto moves resto_ on. Because the date is cut from here and
  // not from the field, a short field runs into its own separator: for "2024-05--3" the day part
  // is "-3", which no date has, and the reading fails.
  const std::string_view enCampo = resto_;  // the fixed positions count from here
  const std::string campo = Texto();
  // Length alone decides whether there is a date: "2024-05-7" has nine characters and gives 0
  // without an error, although FechaFija would accept it.
  if (regla == ReglaFecha::DiezCaracteres) return campo.size() == 10 ? FechaFija(nombre, campo, citar_) : TDateTime(0);
  if (campo.empty()) {
    if (regla == ReglaFecha::Obligatoria) NoConvierte(nombre, campo, "una fecha (es obligatoria)", citar_);
    return TDateTime(0);
  }
  return FechaFija(nombre, enCampo, citar_);
}

double LectorCampos::Decimal(std::string_view nombre, char separador) {
  // A number without its closing "--" comes back from Texto as an empty text, so it fails here and
  // is not taken for 0.
  return ConvertirDecimal(nombre, Texto(), separador);
}

std::optional<double> LectorCampos::DecimalOpcional(std::string_view nombre, char separador) {
  const std::string campo = Texto();
  // An absent price stays distinct from a price of 0, and the checks later skip it.
  if (campo.empty()) return std::nullopt;
  return ConvertirDecimal(nombre, campo, separador);
}

std::string LectorCampos::Marca() {
  const std::string campo = Texto();
  if (campo.empty()) return "-";
  // A character cut short at the end of the field does no harm, because substr stops at the end.
  return campo.substr(0, LargoCaracter(static_cast<unsigned char>(campo[0])));
}

std::string LectorCampos::Resto() {
  std::string resto(resto_);
  resto_ = {};
  return resto;
}

// ---------------------------------------------------------------- header and customer

CabeceraWeb LeerCabecera(std::string_view texto, const LecturaEntrada& lectura) {
  // Example: "Ana--600--2024-05-01--50,00--3--" leaves nothing after the fifth field, so the
  // charge and the observations keep their initial values. With "10,00--Cuna -- baja" appended,
  // the charge is 10,00 and the observations are "Cuna -- baja", as Resto does not split at "--".
  LectorCampos l(texto);
  CabeceraWeb c;
  c.titular = l.Texto();
  c.telefono = l.Texto();
  c.fechaReserva = l.Fecha("fecha de la reserva", ReglaFecha::Obligatoria);
  c.deposito = l.Decimal("depósito", lectura.separadorDecimal);
  c.plazoAnulacion = l.Entero("plazo de anulación");
  // The charge is there only when something follows the fifth "--"; it must
  // then be closed by "--" of its own.
  if (!l.Pendiente().empty()) {
    c.importeAnulacion = l.Decimal("importe de anulación", lectura.separadorDecimal);
    c.observaciones = l.Resto();
  }
  return c;
}

CabeceraCambio LeerCabeceraCambio(std::string_view texto, const LecturaEntrada& lectura) {
  LectorCampos l(texto);
  CabeceraCambio c;
  c.titular = l.Texto();
  c.telefono = l.Texto();
  // The date is cut from the field alone, not from the remainder as LectorCampos::Fecha does, so a
  // short field ends the text and fails. An empty one fails too, which makes the date required.
  c.fecha = FechaFija("fecha", l.Texto());
  c.deposito = l.Decimal("depósito", lectura.separadorDecimal);
  c.entero = l.Entero("plazo");
  // The last field is taken with Resto because it has no "--" after it; Texto would return it
  // empty and the amount would go unnoticed.
  const std::string resto = l.Resto();
  if (!resto.empty()) c.importe = ConvertirDecimal("importe", resto, lectura.separadorDecimal);
  return c;
}

ClienteWeb LeerCliente(std::string_view texto, const LecturaEntrada& lectura) {
  // Its errors name the field only: the text at a field that does not
  // convert may be the card number when an earlier field held "--".
  LectorCampos l(texto, /*citar=*/false);
  const ReglaFecha fechas = lectura.fechasCliente;
  // The reads below follow the order of the text, and moving or dropping one shifts all the fields
  // after it. A text that ends early raises no error by itself: the missing fields read as empty
  // texts, 0 and no date.
  ClienteWeb c;
  c.tipoDocumento = l.Texto();
  c.documento = l.Texto();
  c.fechaExpedicion = l.Fecha("fecha de expedición", fechas);
  c.nombre = l.Texto();
  c.apellido1 = l.Texto();
  c.apellido2 = l.Texto();
  c.sexo = l.Texto();
  c.fechaNacimiento = l.Fecha("fecha de nacimiento", fechas);
  c.paisNacimiento = l.Entero("nacionalidad");
  c.direccion = l.Texto();
  c.poblacion = l.Texto();
  c.provincia = l.Entero("provincia");
  c.autonomia = l.Entero("autonomía");
  c.pais = l.Entero("país");
  c.telefonoFijo = l.Texto();
  c.telefonoMovil = l.Texto();
  c.codigoPostal = l.Texto();
  c.email = l.Texto();
  c.tipoTarjeta = l.Texto();
  c.numeroTarjeta = l.Texto();
  c.caducidadTarjeta = l.Fecha("caducidad de la tarjeta", fechas);
  return c;
}

// ---------------------------------------------------------------- line text

std::vector<std::string> ItemsLineas(std::string_view texto) {
  std::vector<std::string> items;
  while (!texto.empty()) {
    // The bracket is searched for without regard to field separators, so a "]" inside a field ends
    // the item there. "[a--b][c--d]" gives "a--b" and "c--d".
    const std::size_t cierre = texto.find(']');
    // A last item without its bracket is refused rather than guessed at.
    if (cierre == std::string_view::npos)
      throw EConvertError("Línea de reserva sin cerrar con \"]\" (" + std::to_string(texto.size()) +
                          " caracteres sin leer)");
    // When "]" comes first there is nothing before it, and cierre - 1 would wrap round to the
    // largest size and take in the whole remaining text; the item is empty instead.
    items.emplace_back(cierre > 0 ? texto.substr(1, cierre - 1) : std::string_view());
    texto.remove_prefix(cierre + 1);
  }
  return items;
}

LineaWeb LeerLinea(std::string_view item, const LecturaEntrada& lectura) {
  // Indexed like preciosSuplemento, so the order of the names has to follow the supplement
  // indices, with the child price last.
  static constexpr const char* kNombresPrecio[kSuplementosLinea] = {
      "precio de supletorio",  "precio de uso individual", "precio de cuna", "precio de mascota",
      "precio de 3er huésped", "precio de 4º huésped",     "precio de niño"};
  const char sep = lectura.separadorDecimal;
  LectorCampos l(item);
  LineaWeb d;
  d.tipoHabitacion = l.Texto();
  d.regimen = l.Texto();
  // The stay dates use this rule whatever lectura.fechasCliente says. A field of another length
  // gives date 0 and no error here, and is left to the checks of the values.
  d.fechaEntrada = l.Fecha("fecha de entrada", ReglaFecha::DiezCaracteres);
  d.fechaSalida = l.Fecha("fecha de salida", ReglaFecha::DiezCaracteres);
  // The flags have to be read before the prices, since Marcado(i) below decides from them which
  // prices are converted.
  for (std::string& marca : d.marcas) marca = l.Marca();
  d.unidadesNino = l.Entero("unidades de niño");
  d.comensales = l.Entero("comensales");
  d.ninos = l.Entero("niños");
  d.adultos = l.Entero("adultos");
  d.precioEstancia = l.DecimalOpcional("precio de estancia", sep);
  for (std::size_t i = 0; i < kSuplementoNino; ++i) {
    // A skipped price still has to be consumed; otherwise the next supplement would be given this
    // one's text.
    if (lectura.preciosSoloConMarca && !d.Marcado(i)) {
      l.Texto();  // ignored unread
      continue;
    }
    d.preciosSuplemento[i] = l.DecimalOpcional(kNombresPrecio[i], sep);
  }
  // The child price ends at the item's bracket and has no "--" of its own, so it is read with
  // Resto; a "--" after it would become part of the number and fail. It is converted whenever it
  // is there, even with preciosSoloConMarca set.
  const std::string resto = l.Resto();
  if (!resto.empty())
    d.preciosSuplemento[kSuplementoNino] = ConvertirDecimal(kNombresPrecio[kSuplementoNino], resto, sep);
  return d;
}

// ---------------------------------------------------------------- line array

namespace {

using Json = nlohmann::ordered_json;

// Every character outside 7-bit ASCII becomes one "?".
std::string SoloAscii(std::string_view texto) {
  std::string ascii;
  ascii.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c < 0x80) {
      ascii += char(c);
      ++i;
      continue;
    }
    // One "?" stands for the whole character, so "ñ" (two bytes) becomes a single "?".
    ascii += '?';
    std::size_t largo = LargoCaracter(c);
    if (c < 0xC0) largo = 1;  // a stray continuation byte
    // Stops at the first byte that does not continue the character, so a broken sequence swallows
    // nothing after it: the bytes E2 41 become "?A". Without this, a damaged letter could take the
    // closing quote of a JSON text with it.
    for (std::size_t k = 1; k < largo && i + k < texto.size(); ++k)
      if ((static_cast<unsigned char>(texto[i + k]) & 0xC0) != 0x80) largo = k;
    i += largo;
  }
  return ascii;
}

// Returns a reference into the parsed document, so the document has to outlive what callers take
// from here. An element that is no object and an object without the member get different messages.
const Json& Miembro(const Json& objeto, const char* nombre) {
  if (!objeto.is_object())
    throw EConvertError(std::string("Línea de reserva JSON: se esperaba un objeto con \"") + nombre + "\"");
  const auto it = objeto.find(nombre);
  if (it == objeto.end()) throw EConvertError(std::string("Línea de reserva JSON: falta \"") + nombre + "\"");
  return *it;
}

// A value as its text: a string's content or a number's literal.
std::string TextoMiembro(const Json& objeto, const char* nombre) {
  const Json& v = Miembro(objeto, nombre);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  throw EConvertError(std::string("Línea de reserva JSON: \"") + nombre + "\" no es un texto ni un número");
}

int EnteroMiembro(const Json& objeto, const char* nombre) {
  const Json& v = Miembro(objeto, nombre);
  // Only a missing member raises an error. A value of another type, or one that is no plain
  // integer, gives 1: "3" and 3 read as 3, while null, "abc" and 2.0 (whose literal is "2.0") read
  // as 1.
  int valor = 1;
  if (v.is_string() || v.is_number()) {
    const std::string texto = v.is_string() ? v.get<std::string>() : v.dump();
    if (!EnteroDecimal(texto, valor)) valor = 1;
  }
  return valor;
}

double DecimalMiembro(const Json& objeto, const char* nombre) {
  return ConvertirDecimal(nombre, TextoMiembro(objeto, nombre), ',');
}

TDateTime FechaMiembro(const Json& objeto, const char* nombre) {
  // Built on the first call and shared afterwards; the language makes that initialisation safe
  // between threads, and it is never changed later. The text is parsed with this format, not cut
  // at fixed positions as FechaFija does.
  static const TFormatSettings formato = [] {
    TFormatSettings fs = SpanishFormat();
    fs.DateSeparator = '-';
    fs.ShortDateFormat = "yyyy-mm-dd";
    return fs;
  }();
  const std::string texto = TextoMiembro(objeto, nombre);
  TDateTime fecha;
  if (!TryStrToDate(texto, fecha, formato)) NoConvierte(nombre, texto, "una fecha aaaa-mm-dd");
  return fecha;
}

// The list has to be present even when it has nothing in it: "[]" is accepted, a missing member is
// not.
const Json& ListaMiembro(const Json& objeto, const char* nombre) {
  const Json& v = Miembro(objeto, nombre);
  if (!v.is_array()) throw EConvertError(std::string("Línea de reserva JSON: \"") + nombre + "\" no es una lista");
  return v;
}

}  // namespace

std::vector<LineaWeb> LeerLineas(std::string_view texto, const LecturaEntrada& lectura) {
  std::vector<LineaWeb> lineas;
  // One item that does not convert discards the whole text, as the exception leaves before
  // anything is returned.
  for (const std::string& item : ItemsLineas(texto)) lineas.push_back(LeerLinea(item, lectura));
  return lineas;
}

void ComprobarTextosCliente(const ClienteWeb& c, bool older) {
  // Named as GetDatosCliente names them; lengths of the older CLIENTE, then the newer.
  const std::string nombreCompleto = c.nombre + " " + c.apellido1 + " " + c.apellido2;
  // The joined name is tested after its parts. On the older table 182 is 60 + 60 + 60 and two
  // blanks, so it cannot fail once the parts have passed. On the newer one it can: three names of
  // 40 characters pass singly, but joined they make 122, over the limit of 100. Both blanks count
  // even when a surname is empty.
  api::ComprobarTextos({{"TIPO_DOCUMENTO", c.tipoDocumento, older ? 10 : 20},
                        {"DNI", c.documento, 20},
                        {"NOMBRE", c.nombre, 60},
                        {"APELLIDO1", c.apellido1, 60},
                        {"APELLIDO2", c.apellido2, 60},
                        {"NOMBRE y apellidos", nombreCompleto, older ? 182 : 100},
                        {"SEXO", c.sexo, 10},
                        {"DIRECCION", c.direccion, older ? 200 : 150},
                        {"POBLACION", c.poblacion, 60},
                        {"TELEFONO_FIJO", c.telefonoFijo, 20},
                        {"TELEFONO_MOVIL", c.telefonoMovil, 20},
                        {"CODIGO_POSTAL", c.codigoPostal, 10},
                        {"EMAIL", c.email, 100},
                        {"TIPO_TARJETA", c.tipoTarjeta, older ? 20 : 30},
                        {"NUMERO_TARJETA", c.numeroTarjeta, 30}});
}

namespace {

using api::ComprobarCantidad;
using api::ComprobarFecha;
using api::ComprobarImporte;
using api::ComprobarLlegada;

// Shared by both forms of ComprobarReserva; ComprobarCambio has a header of another type and makes
// its own calls.
void ComprobarCabecera(const CabeceraWeb& cab) {
  ComprobarFecha("FECHARESERVA", cab.fechaReserva);
  ComprobarImporte("DEPOSITO", cab.deposito);
  ComprobarImporte("IMPORTE_ANULACION", cab.importeAnulacion);
}

// A text line's guests, child units and prices.
void ComprobarValoresLinea(const LineaWeb& l) {
  api::ComprobarHuespedes(l.adultos, l.ninos, l.comensales);
  api::ComprobarPersonas("CANT_SUP_NINO", l.unidadesNino);
  // A price that was not sent is skipped, not checked as 0.
  if (l.precioEstancia) ComprobarImporte("PRECIOESTANCIA", *l.precioEstancia);
  for (const std::optional<double>& p : l.preciosSuplemento)
    if (p) ComprobarImporte("PRECIO_SUPLEMENTO", *p);
}

// The header's own texts: holder, telephone and observations (a note: line
// breaks allowed), which the save writes after `delante` characters of its
// own.
void ComprobarTextosCabecera(const std::string& titular, const std::string& telefono, const std::string& observaciones,
                             bool older, int delante) {
  // The observations share their column with what is written before them: on the older table, 332
  // characters in front leave 2000 - 332 = 1668. If the text in front fills the column or exceeds
  // it, the limit is 0 rather than negative.
  api::ComprobarTextos({{"TITULAR", titular, 100},
                        {"TELEFONO", telefono, older ? 30 : 40},
                        {"OBSERVACIONES", observaciones, std::max(0, (older ? 2000 : 4000) - delante), true}});
}

// The codes of a text line: the room type (a room, on the older generation,
// when its lines name rooms), the board and the one-letter wishes.
void ComprobarTextosLinea(const LineaWeb& l, bool older) {
  api::ComprobarTextos({{"TIPOHAB_", l.tipoHabitacion, older ? 10 : 8}, {"REGIMEN_", l.regimen, 8}});
  // LectorCampos::Marca already returns a single character, so for lines read here this call
  // matters for which character it is, not for the length.
  for (const std::string& marca : l.marcas) api::ComprobarTextos({{"SUPLEMENTO", marca, 1}});
}

}  // namespace

void ComprobarTextosEnviados(const std::string& cabecera, const std::string& cliente, const std::string& lineas) {
  // The whole texts go into no column, so no length applies to them; lengths are checked field by
  // field once the texts have been cut.
  constexpr int kSinLimite = std::numeric_limits<int>::max();
  // Tab, CR and LF pass here (JSON lines may be laid out with them); each
  // field is checked for them on its own.
  api::ComprobarTextos({{"CabeceraReserva", cabecera, kSinLimite, true},
                        {"DatosCliente", cliente, kSinLimite, true},
                        {"DetallesReserva", lineas, kSinLimite, true}});
}

int DelanteDeObservaciones(const ClienteWeb& datos, bool generico) {
  // "Observaciones de la reserva: ", after the customer's block and "\r\n "
  // when the booking goes to the generic customer.
  constexpr int kRotulo = 29;
  // The size is taken after conversion to Windows-1252, where each character is one byte; in UTF-8
  // an "ñ" would count as two. A block of 200 characters gives 200 + 3 + 29 = 232. If the label or
  // the line break written by the save changes, these numbers have to follow.
  return generico ? int(Utf8ToCp1252(BloqueCliente(datos)).size()) + 3 + kRotulo : kRotulo;
}

void ComprobarTextosReserva(const CabeceraWeb& cab, const std::vector<LineaWeb>& lineas, bool older, int delante) {
  ComprobarTextosCabecera(cab.titular, cab.telefono, cab.observaciones, older, delante);
  for (const LineaWeb& l : lineas) ComprobarTextosLinea(l, older);
}

void ComprobarTextosReserva(const CabeceraWeb& cab, const std::vector<LineaJson>& lineas, int delante) {
  // Lines of this type are checked against the newer generation's widths only, hence the fixed
  // false.
  ComprobarTextosCabecera(cab.titular, cab.telefono, cab.observaciones, false, delante);
  for (const LineaJson& l : lineas) {
    api::ComprobarTextos({{"TIPOHAB_", l.tipoHabitacion, 8}, {"REGIMEN_", l.regimen, 8}});
    for (const SuplementoJson& s : l.suplementos) api::ComprobarTextos({{"SUPLEMENTOS.SUPLEMENTO_", s.codigo, 8}});
    for (const GastoJson& g : l.gastos) api::ComprobarTextos({{"GASTOS.ARTICULO_", g.articulo, 20}});
  }
}

void ComprobarNumeroLineas(std::size_t lineas, int maximo) {
  // A negative maximum is tested first because its conversion to size_t would give a huge number
  // and let any booking through. A maximum of 0 refuses the first line.
  if (maximo < 0 || lineas > std::size_t(maximo))
    throw EConvertError("La reserva tiene " + std::to_string(lineas) + " l\xC3\xADneas: el m\xC3\xA1ximo es " +
                        std::to_string(maximo) + " ([Reservas] MaxLineasReserva)");
}

void ComprobarElementosLineas(const std::vector<LineaJson>& lineas, int maximo) {
  std::vector<std::string_view> codigos;
  for (const LineaJson& l : lineas) {
    // The list is emptied between supplements and charges, and again for each line, so a repeated
    // code is looked for only within one kind in one line. The views point into `lineas`, which
    // outlives them.
    codigos.clear();
    for (const SuplementoJson& s : l.suplementos) codigos.push_back(s.codigo);
    api::ComprobarElementosLinea("SUPLEMENTOS", codigos, maximo);
    codigos.clear();
    for (const GastoJson& g : l.gastos) codigos.push_back(g.articulo);
    api::ComprobarElementosLinea("GASTOS", codigos, maximo);
  }
}

void ComprobarCambio(const CabeceraCambio& cab, const std::vector<LineaWeb>& lineas, bool older, TDateTime hoy) {
  // A change carries no observations, so an empty text is passed with nothing in front of it. The
  // texts of all the lines are checked before any value, so a text that does not fit is reported
  // ahead of a wrong date or amount.
  ComprobarTextosCabecera(cab.titular, cab.telefono, std::string(), older, 0);
  for (const LineaWeb& l : lineas) ComprobarTextosLinea(l, older);
  ComprobarFecha("fecha", cab.fecha);
  ComprobarImporte("DEPOSITO", cab.deposito);
  for (const LineaWeb& l : lineas) {
    // A stay under way keeps the arrival it began on.
    const bool enCurso = l.fechaSalida.DatePart().Val > hoy.DatePart().Val;
    // Date 0 as the lower bound lets an earlier arrival through. With today 10 May, a stay from 8
    // to 12 May is accepted; one from 8 to 10 May is not under way, is measured against today and
    // is refused for its arrival. DatePart keeps the time of day out of the comparison.
    ComprobarLlegada(l.fechaEntrada, l.fechaSalida, enCurso ? TDateTime(0) : hoy);
    ComprobarValoresLinea(l);
  }
}

void ComprobarReserva(const CabeceraWeb& cab, const std::vector<LineaWeb>& lineas, TDateTime hoy) {
  // Covers dates, amounts and guests only; the texts of the same booking are checked by
  // ComprobarTextosReserva, which has to be called separately.
  ComprobarCabecera(cab);
  for (const LineaWeb& l : lineas) {
    ComprobarLlegada(l.fechaEntrada, l.fechaSalida, hoy);
    ComprobarValoresLinea(l);
  }
}

void ComprobarReserva(const CabeceraWeb& cab, const std::vector<LineaJson>& lineas, TDateTime hoy) {
  ComprobarCabecera(cab);
  for (const LineaJson& l : lineas) {
    ComprobarLlegada(l.fechaEntrada, l.fechaSalida, hoy);
    api::ComprobarHuespedes(l.adultos, l.ninos, l.comensales);
    ComprobarImporte("PRECIOESTANCIA", l.precioEstancia);
    for (const SuplementoJson& s : l.suplementos) {
      // A quantity that could not be read has already become 1 in EnteroMiembro and passes; a
      // quantity sent as 0 is read as 0 and refused.
      ComprobarCantidad("SUPLEMENTOS.CANTIDAD", s.cantidad);
      ComprobarImporte("SUPLEMENTOS.PRECIO", s.precio);
    }
    for (const GastoJson& g : l.gastos) {
      ComprobarCantidad("GASTOS.CANTIDAD", g.cantidad);
      ComprobarImporte("GASTOS.PRECIO", g.precio);
    }
  }
}

LecturaEntrada LecturaV4() {
  // Starts from the defaults and changes only two rules, so the decimal separator stays ",".
  LecturaEntrada l;
  l.fechasCliente = ReglaFecha::DiezCaracteres;
  l.preciosSoloConMarca = false;
  return l;
}

std::vector<LineaJson> LeerLineasJson(std::string_view texto) {
  // Null when it is not JSON: refused below with the save's own words.
  const rest::Json leida = api::JsonEnviado(SoloAscii(texto));
  const Json& lista = leida.Value();
  if (!lista.is_array()) throw EConvertError("Las líneas de la reserva no son una lista JSON válida");
  std::vector<LineaJson> lineas;
  lineas.reserve(lista.size());
  for (const Json& e : lista) {
    LineaJson d;
    d.tipoHabitacion = TextoMiembro(e, "TIPOHAB_");
    d.regimen = TextoMiembro(e, "REGIMEN_");
    d.fechaEntrada = FechaMiembro(e, "FECHAIN");
    d.fechaSalida = FechaMiembro(e, "FECHAOUT");
    // {"SUPLEMENTO_":"CUNA","CANTIDAD":"2","PRECIO":"12,10"} gives the code CUNA, the quantity 2
    // and the price 12.10. The values in the braces are evaluated from left to right, so with
    // several bad members the error names the first in that order.
    for (const Json& s : ListaMiembro(e, "SUPLEMENTOS"))
      d.suplementos.push_back(
          {TextoMiembro(s, "SUPLEMENTO_"), EnteroMiembro(s, "CANTIDAD"), DecimalMiembro(s, "PRECIO")});
    for (const Json& g : ListaMiembro(e, "GASTOS"))
      d.gastos.push_back({TextoMiembro(g, "ARTICULO_"), EnteroMiembro(g, "CANTIDAD"), DecimalMiembro(g, "PRECIO")});
    d.comensales = EnteroMiembro(e, "COMENSALES");
    d.ninos = EnteroMiembro(e, "NUMNINOS");
    d.adultos = EnteroMiembro(e, "NUMADULTOS");
    d.precioEstancia = DecimalMiembro(e, "PRECIOESTANCIA");
    lineas.push_back(std::move(d));
  }
  return lineas;
}

}  // namespace booking
