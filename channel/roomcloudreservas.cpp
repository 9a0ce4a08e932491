/*
 * Reads a reservations reply with pugixml and hands out lightweight typed views over it. Cargar
 * parses the text into a shared document and returns the root view; each list or child method then
 * builds new views that hold the same shared pointer plus one node, so nothing is copied from the
 * tree until an attribute is read. Attribute readers go through Valor and fall back to a default,
 * while Cargar throws on text it cannot parse. The two date functions are separate from the tree
 * and report bad text through their return value.
 */
#include "channel/roomcloudreservas.h"

#include <charconv>
#include <cstring>

#include <pugixml.hpp>

#include "platform/errors.h"
#include "platform/formats.h"

namespace roomcloud_detail {
// Wrapping the pugixml document lets the header get by with a forward declaration. The node
// pointers held by the views point into this object, so it must live as long as any view does.
struct Documento {
  pugi::xml_document doc;
};
}  // namespace roomcloud_detail

namespace {

// The value of an attribute, or nothing when the element or the attribute is missing.
const char* Valor(pugi::xml_node_struct* node, const char* attribute) {
  if (!node) return nullptr;
  pugi::xml_attribute a = pugi::xml_node(node).attribute(attribute);
  return a ? a.value() : nullptr;
}

// Blanks around a number are allowed, nothing else is.
std::string_view SinBlancos(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The whole trimmed text must be one int: "12.0", an empty text and a value beyond the int range
// all return false and leave out untouched.
bool LeerEntero(std::string_view s, int& out) {
  s = SinBlancos(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // std::from_chars takes no leading plus, so it is stripped by hand. Requiring a digit next
    // keeps "+-5" from being read as -5.
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
  }
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

// Digits of text[from, from + count) as a number; false when any is not a digit.
bool Campo(std::string_view text, size_t from, size_t count, int& out) {
  if (from + count > text.size()) return false;
  int v = 0;
  for (size_t i = from; i < from + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

// ---- nodes ----

std::string TRoomCloudNodo::Texto(const char* attribute) const {
  const char* v = Valor(node_, attribute);
  return v ? v : "";
}

int TRoomCloudNodo::Entero(const char* attribute) const {
  const char* v = Valor(node_, attribute);
  int out = 0;
  return v && LeerEntero(v, out) ? out : 0;
}

double TRoomCloudNodo::Decimal(const char* attribute) const {
  const char* v = Valor(node_, attribute);
  double out = 0;
  return v && TryStrToFloat(v, out, InvariantFormat()) ? out : 0.0;
}

// True for the word "true" or for an integer other than 0, so "1" and "-1" are true while "0",
// "yes" and a missing attribute are false.
bool TRoomCloudNodo::Logico(const char* attribute) const {
  const char* v = Valor(node_, attribute);
  if (!v) return false;
  std::string_view s = SinBlancos(v);
  if (SameText(s, "true")) return true;
  int n = 0;
  return LeerEntero(s, n) && n != 0;
}

pugi::xml_node_struct* TRoomCloudNodo::PrimerHijo(const char* element) const {
  return node_ ? pugi::xml_node(node_).child(element).internal_object() : nullptr;
}

pugi::xml_node_struct* TRoomCloudNodo::Siguiente(pugi::xml_node_struct* node, const char* element) const {
  return pugi::xml_node(node).next_sibling(element).internal_object();
}

// A view without a node gets a null first child, so the list comes back empty. Passing doc_ to
// each element is what keeps the document alive for it.
template <class T>
std::vector<T> TRoomCloudNodo::Hijos(const char* element) const {
  std::vector<T> out;
  for (pugi::xml_node_struct* n = PrimerHijo(element); n; n = Siguiente(n, element)) out.push_back(T(doc_, n));
  return out;
}

template <class T>
T TRoomCloudNodo::Hijo(const char* element) const {
  return T(doc_, PrimerHijo(element));
}

std::vector<TRoomCloudPrecioDia> TRoomCloudHabitacion::PreciosDia() const {
  return Hijos<TRoomCloudPrecioDia>("dayPrice");
}
std::vector<TRoomCloudEdadNino> TRoomCloudHabitacion::EdadesNinos() const {
  return Hijos<TRoomCloudEdadNino>("childAge");
}
std::vector<TRoomCloudSuplemento> TRoomCloudHabitacion::Suplementos() const {
  return Hijos<TRoomCloudSuplemento>("supplement");
}
std::vector<TRoomCloudOferta> TRoomCloudHabitacion::Ofertas() const { return Hijos<TRoomCloudOferta>("offer"); }
std::vector<TRoomCloudHuesped> TRoomCloudHabitacion::Huespedes() const { return Hijos<TRoomCloudHuesped>("guest"); }

std::vector<TRoomCloudHabitacion> TRoomCloudReserva::Habitaciones() const {
  return Hijos<TRoomCloudHabitacion>("room");
}
TRoomCloudTarjeta TRoomCloudReserva::Tarjeta() const { return Hijo<TRoomCloudTarjeta>("ccData"); }
std::vector<TRoomCloudImpuesto> TRoomCloudReserva::Impuestos() const { return Hijos<TRoomCloudImpuesto>("tax"); }
TRoomCloudEmpresa TRoomCloudReserva::Empresa() const { return Hijo<TRoomCloudEmpresa>("Company"); }

std::vector<TRoomCloudReserva> TRoomCloudRespuesta::Reservas() const { return Hijos<TRoomCloudReserva>("reservation"); }

TRoomCloudRespuesta TRoomCloudRespuesta::Cargar(std::string_view text) {
  auto doc = std::make_shared<roomcloud_detail::Documento>();
  // Default options: entities and character references are decoded; no
  // document type is read, so nothing outside the text is ever loaded.
  pugi::xml_parse_result r = doc->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r)
    throw EConvertError(std::string("RoomCloud reply is not well-formed XML: ") + r.description() + " at offset " +
                        std::to_string(r.offset));
  pugi::xml_node root = doc->doc.document_element();
  if (!root) throw EConvertError("RoomCloud reply has no root element");
  // A different root is not an error: the view is built with a null node, and the lists read from
  // it are empty.
  pugi::xml_node_struct* response = std::strcmp(root.name(), "Response") == 0 ? root.internal_object() : nullptr;
  return TRoomCloudRespuesta(std::move(doc), response);
}

// ---- dates ----

bool LeerFechaRoomCloud(std::string_view text, TDateTime& out) {
  std::string_view s = SinBlancos(text);
  if (s.empty()) {
    out = TDateTime(0);
    return true;
  }
  int y, m, d;
  TDateTime v;
  // Year, month and day are taken at offsets 0, 5 and 8, and nothing past the tenth character is
  // looked at. The date is built in v first so that a failure leaves out alone.
  if (!Campo(s, 0, 4, y) || !Campo(s, 5, 2, m) || !Campo(s, 8, 2, d) || !TryEncodeDate(y, m, d, v)) return false;
  out = v;
  return true;
}

bool LeerFechaHoraRoomCloud(std::string_view text, TDateTime& out) {
  std::string_view s = SinBlancos(text);
  if (s.empty()) {
    out = TDateTime(0);
    return true;
  }
  TDateTime day;
  int h, n, sec;
  // The full text can go to LeerFechaRoomCloud because that function reads only its date part; the
  // time fields follow at offsets 11, 14 and 17.
  if (!LeerFechaRoomCloud(s, day) || !Campo(s, 11, 2, h) || !Campo(s, 14, 2, n) || !Campo(s, 17, 2, sec) || h > 23 ||
      n > 59 || sec > 59)
    return false;
  // The day is the whole part of the value and the time its fraction, so 18:00:00 adds 0.75.
  out = TDateTime(day.Val + EncodeTime(h, n, sec).Val);
  return true;
}
