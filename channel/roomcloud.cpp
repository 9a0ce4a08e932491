/*
 * Talks to RoomCloud by posting one XML Request per operation and reading the Response that comes
 * back. Each operation builds its inner element, Enviar wraps it with the credentials and sends
 * it, and LeerResponse finds the top element of the answer; bookings are the exception, as their
 * body is returned unparsed. CargarParametros has to run before the first request, since it reads
 * the key, the time limit and the CA file. Transport failures raise, whereas other refusals come
 * back as -1, an empty optional or an exception depending on the operation. Availability downloads
 * fill the rows of the mapped room types, and uploads are built from rows or rates without
 * changing them.
 */
#include "channel/roomcloud.h"
#include "foundation/ajustesservicio.h"

#include <algorithm>
#include <pugixml.hpp>

#include "channel/importacionchannel.h"
#include "channel/roomcloudreservas.h"
#include "foundation/iva.h"
#include "foundation/svccontext.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"

namespace {

// RoomCloud never takes more than this many days ahead.
constexpr int kDiasMaximos = 730;

// Appends ` name="value"` with the value's markup characters as entities, so
// a value holding "&", "<" or a quote cannot change the document; a value
// that needs none is written byte for byte. A control character that XML
// cannot carry raises (the message does not quote the value: it may be the
// password).
void Atributo(std::string& out, const char* nombre, std::string_view valor) {
  out += ' ';
  out += nombre;
  out += "=\"";
  // Each source character is looked at once, so an ampersand added by an entity is not escaped
  // again: A&B becomes A&amp;B.
  for (char ch : valor) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: {
        // UTF-8 letters outside ASCII use bytes from 0x80 up, which are negative where char is
        // signed. Without this cast they would fall under 0x20 and be refused as control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          throw Exception(std::string("RoomCloud: el valor de ") + nombre +
                          " tiene un carácter de control que XML no admite");
        out += ch;
      }
    }
  }
  out += '"';
}

// The invariant format keeps regional settings out of the dates sent.
std::string Dia(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d, InvariantFormat()); }

void Log(uint8_t nivel, const std::string& texto) { TChannelManager::EscribirLogChannel(nivel, texto); }

// The Response element of a reply; an empty node, with a level-2 line, when
// the body is not XML or holds no such top element.
pugi::xml_node LeerResponse(pugi::xml_document& doc, const std::string& cuerpo, const std::string& contexto) {
  // The nodes handed back point into doc, so the caller has to keep the document alive as long as
  // it uses the result.
  const pugi::xml_parse_result r =
      doc.load_buffer(cuerpo.data(), cuerpo.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    Log(kLogChannelError,
        contexto + ". Respuesta que no es XML (" + r.description() + ", posición " + IntToStr(r.offset) + ")");
    return {};
  }
  pugi::xml_node response = doc.document_element();
  // A document without a root gives an empty node whose name is an empty text, so this one test
  // covers that case as well.
  if (std::string_view(response.name()) != "Response") {
    Log(kLogChannelError, contexto + ". Respuesta sin elemento Response");
    return {};
  }
  return response;
}

// The name arrives as a C string; going through string_view compares the characters rather than
// the pointers.
bool Es(const pugi::xml_node& n, const char* nombre) { return std::string_view(n.name()) == nombre; }

// pugixml gives an empty text when the attribute is missing, so no check is needed before using it
// in a log line.
std::string Mensaje(const pugi::xml_node& n) { return n.attribute("message").as_string(); }

}  // namespace

// What one request brought back. The body is filled in for other statuses too, so contestada has
// to be checked before the body is read as a valid answer.
struct TRoomCloud::Respuesta {
  bool contestada = false;  // status 200
  std::string cuerpo;
};

TRoomCloud::TRoomCloud() {
  Nombre = "RoomCloud";
  // Gives the client a time limit from construction on; CargarParametros replaces it when there is
  // a service file.
  Http.timeoutMs = LimiteChannelMs(nullptr);
}

TRoomCloud::~TRoomCloud() = default;

int TRoomCloud::CargarParametros(TIBQuery&) {
  LeerParametrosConexion();
  TSvcContext* ctx = GetSvcContext();
  // Without a service context or its settings file, the key, time limit and CA file keep the
  // values they had, and no error is raised.
  if (TIniFile* ini = ctx ? ctx->GetIniServicio() : nullptr) {
    try {
      APIKey = LeerAjusteSecreto(*ini, "ChannelManager", "APIKeyRoomCloud");
    } catch (const EConvertError& e) {
      // The error is raised again with the section and key in front, so that whoever reads it
      // knows which setting to correct.
      throw EConvertError(std::string("CorvanaSvc.ini [ChannelManager] APIKeyRoomCloud: ") + e.what());
    }
    Http.timeoutMs = LimiteChannelMs(ini);
    const std::string ca = LeerAjusteTexto(*ini, "Server", "FicheroCA");
    // An empty setting leaves the client's own CA file in place instead of clearing it.
    if (!ca.empty()) Http.caFile = ca;
  }
  return 1;
}

// Gives an empty text whatever the arguments are.
std::string TRoomCloud::AsignarRegimen(const std::string&, int32_t) { return {}; }

// Sends one operation and sorts the outcome in two: no HTTP answer at all is logged and raised,
// while any answer is returned, with contestada true for status 200 alone. Callers must therefore
// handle both an exception and a false flag.
TRoomCloud::Respuesta TRoomCloud::Enviar(const std::string& operacion, const std::string& contexto) {
  HttpRequest peticion;
  // Copies just the options part of the request, so the manager's time limit and certificate
  // settings apply to every call made here.
  static_cast<HttpClientOptions&>(peticion) = Http;
  peticion.method = "POST";
  peticion.url = URL;
  peticion.headers = {{"Content-Type", "text/xml; charset=UTF-8"}};
  // The hotel id is the account name; the user setting is not sent.
  peticion.body = "<Request";
  Atributo(peticion.body, "userName", IntToStr(IdHotel));
  Atributo(peticion.body, "password", Password);
  Atributo(peticion.body, "apikey", APIKey);
  // The operation is inserted as it stands, so its attribute values must have been escaped by
  // Atributo beforehand.
  peticion.body += ">" + operacion + "</Request>";
  const HttpResponse r = HttpFetch(peticion);
  if (r.status == 0) {
    Log(kLogChannelError, contexto + ". Sin respuesta de " + URL + ": " + r.error);
    throw Exception("RoomCloud: no se pudo enviar la petición a " + URL + ": " + r.error);
  }
  Respuesta respuesta;
  respuesta.contestada = r.status == 200;
  if (!respuesta.contestada) Log(kLogChannelError, contexto + ". Respuesta " + r.statusLine);
  respuesta.cuerpo = r.body;
  return respuesta;
}

// ---- lists ----

std::optional<TListaCodigosChannel> TRoomCloud::DescargarLista(const char* operacion, const char* elemento,
                                                               const char* clave, const char* que) {
  // Shared by the room, rate and portal lists, which differ in the element to look for and the
  // attribute that holds its code. Every failure raises, so a returned list is a complete answer,
  // though it may be empty.
  const std::string contexto = std::string("RoomCloud ") + operacion;
  std::string peticion = std::string("<") + operacion;
  Atributo(peticion, "hotelId", IntToStr(IdHotel));
  peticion += "/>";
  const Respuesta r = Enviar(peticion, contexto);
  if (!r.contestada) throw Exception(std::string("Se ha producido un error de conexión en la descarga de ") + que);
  const std::string prefijoError = std::string("Se ha producido un error en la descarga de ") + que + ": ";
  pugi::xml_document doc;
  const pugi::xml_node response = LeerResponse(doc, r.cuerpo, contexto);
  if (!response) throw Exception(prefijoError + "la respuesta de RoomCloud no se puede leer");
  TListaCodigosChannel lista;
  for (pugi::xml_node hijo = response.first_child(); hijo; hijo = hijo.next_sibling()) {
    if (hijo.type() != pugi::node_element) continue;
    // An error element anywhere among the children discards the codes gathered so far, as the
    // exception leaves before the list is returned.
    if (Es(hijo, "error")) {
      Log(kLogChannelError, "RoomCloud. " + Mensaje(hijo));
      throw Exception(prefijoError + Mensaje(hijo));
    }
    if (!Es(hijo, elemento)) continue;
    std::string codigo = hijo.attribute(clave).as_string();
    // Codes are compared without regard to case and the first one wins: after "A1", an "a1" is
    // dropped together with its description.
    const bool repetido =
        std::any_of(lista.begin(), lista.end(), [&](const auto& p) { return SameText(p.first, codigo); });
    if (!repetido) lista.emplace_back(std::move(codigo), hijo.attribute("description").as_string());
  }
  return lista;
}

std::optional<TListaCodigosChannel> TRoomCloud::DescargarHabitaciones() {
  Log(kLogChannelInicio, "RoomCloud getRooms. Descargando habitaciones");
  return DescargarLista("getRooms", "room", "id", "habitaciones");
}

std::optional<TListaCodigosChannel> TRoomCloud::DescargarTarifas() {
  Log(kLogChannelInicio, "RoomCloud getRates. Descargando tarifas");
  // Rates carry their code in rateId, unlike rooms and portals, which use id.
  return DescargarLista("getRates", "rate", "rateId", "tarifas");
}

// No request is made. The empty optional tells the caller there is no such list, which differs
// from a list with no entries.
std::optional<TListaCodigosChannel> TRoomCloud::DescargarRestricciones() { return std::nullopt; }

std::optional<TListaCodigosChannel> TRoomCloud::DescargarOtas() {
  Log(kLogChannelInicio, "RoomCloud getPortals. Descargando otas");
  return DescargarLista("getPortals", "portal", "id", "canales");
}

// ---- availability ----

int TRoomCloud::DescargarDisponibilidad(TIBQuery& query, TDateTime desde, TDateTime hasta, TTipoHabitacion* tipo) {
  const TDateTime hoy = Date();
  const TDateTime ultimo = hoy.Val + kDiasMaximos;
  // Past days move up to today and the end is cut at 730 days from now. With today the 10th, a
  // request from the 1st to the 5th asks for the 10th alone.
  if (desde.Val < hoy.Val) desde = hoy;
  if (hasta.Val < hoy.Val) hasta = hoy;
  if (hasta.Val > ultimo.Val) hasta = ultimo;
  const std::string contexto = "RoomCloud view";
  std::string linea = contexto + ". Descargando disponibilidad desde " + FormatDateTime("dd/mm/yyyy", desde) +
                      " hasta " + FormatDateTime("dd/mm/yyyy", hasta);
  if (tipo) linea += " para el tipo de habitación " + tipo->TIPOHABITACION_;
  Log(kLogChannelInicio, linea);

  // A room type that is not mapped is the caller's mistake: raise before
  // anything is asked or cleared.
  TTipoHabitacion* mapeado = nullptr;
  if (tipo) {
    // The search goes by channel id, and the manager's own room type is used from here on for
    // clearing, since it may be a different object from the one passed in.
    const int i = BuscarTipoHabitacionChannel(tipo->ID_CHANNELMANAGER);
    if (i < 0)
      throw Exception("RoomCloud: el tipo de habitación " + tipo->TIPOHABITACION_ + " no está enlazado con el channel");
    mapeado = TiposHabitacion[i].get();
  }

  std::string peticion = "<view";
  Atributo(peticion, "hotelId", IntToStr(IdHotel));
  Atributo(peticion, "startDate", Dia(desde));
  Atributo(peticion, "endDate", Dia(hasta));
  peticion += "/>";
  const Respuesta r = Enviar(peticion, contexto);
  if (!r.contestada) return -1;
  pugi::xml_document doc;
  const pugi::xml_node response = LeerResponse(doc, r.cuerpo, contexto);
  if (!response) return -1;

  // Clearing waits until a readable answer is at hand, so a failed call leaves the earlier rows
  // loaded. With one room type asked for, the others keep theirs.
  if (mapeado) mapeado->LimpiarDisponibilidad();
  else
    for (auto& t : TiposHabitacion) t->LimpiarDisponibilidad();

  // Stays at failure until a readable availability element is found, so an answer with no rows is
  // not taken for success.
  int resultado = -1;
  for (pugi::xml_node hijo = response.first_child(); hijo; hijo = hijo.next_sibling()) {
    if (hijo.type() != pugi::node_element) continue;
    if (Es(hijo, "error")) {
      // An error after good rows cancels the success they had set, and the save further down is
      // not reached.
      resultado = -1;
      Log(kLogChannelError, "RoomCloud. " + Mensaje(hijo));
      break;
    }
    if (!Es(hijo, "availability")) continue;
    TDateTime dia = 0;
    int cantidad = 0;
    const std::string roomId = hijo.attribute("roomId").as_string();
    const std::string textoDia = hijo.attribute("day").as_string();
    const std::string textoCantidad = hijo.attribute("quantity").as_string();
    if (!LeerFechaRoomCloud(textoDia, dia) || dia.Val == 0 || !TryStrToInt(textoCantidad, cantidad)) {
      // A day that does not read would store wrong units: nothing is stored.
      Log(kLogChannelError, contexto + ". Disponibilidad que no se puede leer: día '" + textoDia + "', cantidad '" +
                                textoCantidad + "' de la habitación " + roomId);
      resultado = -1;
      break;
    }
    // Set before the filters below, so an answer holding just zero quantities, or just other
    // rooms, still counts as a successful download.
    resultado = 0;
    // Days without units get no row, so a missing day in the list can mean that the channel offers
    // nothing.
    if (cantidad <= 0 || (tipo && roomId != tipo->ID_CHANNELMANAGER)) continue;
    const int i = BuscarTipoHabitacionChannel(roomId);
    if (i < 0) {
      // A room that is not mapped is reported and skipped; it does not make the download fail.
      Log(kLogChannelAviso, "RoomCloud. La habitación " + roomId + " no se usa en Corvana");
      continue;
    }
    auto fila = std::make_unique<TDisponibilidadDia>();
    fila->DIA = dia;
    fila->UDSVENTA_CHANNEL = cantidad;
    // A plain pointer back to the room type that will own the row, so it stays valid as long as
    // the row is in that list.
    fila->TipoHabitacion = TiposHabitacion[i].get();
    TiposHabitacion[i]->Disponibilidad.push_back(std::move(fila));
  }
  if (resultado != 0) {
    // Errors and unreadable rows have already been logged inside the loop; this line covers the
    // answer that holds neither availability nor an error.
    if (!response.child("availability") && !response.child("error"))
      Log(kLogChannelError, contexto + ". La respuesta no trae disponibilidad");
    return -1;
  }

  Log(kLogChannelResultado, "RoomCloud. Descarga ok");
  std::string cierre = "Disponibilidad guardada en Corvana";
  try {
    // Database errors alone are turned into a -1 with their text in the log; any other exception
    // goes on to the caller.
    GuardarDisponibilidadDescargada(query, tipo);
  } catch (const EDatabaseError& e) {
    // Rolled back by the store; the rows of the room types stay loaded.
    cierre = e.what();
    resultado = -1;
  }
  Log(kLogChannelResultado, cierre);
  return resultado;
}

int TRoomCloud::ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) {
  // With nothing to send the result is success and no request is made. This also protects front
  // and back below, which need at least one row.
  if (dias.empty()) return 0;
  // The rows stay the caller's: the day order is that of a copy.
  std::vector<const TDisponibilidadDia*> filas;
  filas.reserve(dias.size());
  for (const auto& d : dias) filas.push_back(d.get());
  std::stable_sort(filas.begin(), filas.end(), CompararDisponibilidadPorDia);
  const TDateTime hoy = Date();
  // After the sort, the first and last rows give the range of the request, with either end raised
  // to today when it lies in the past.
  const TDateTime inicio = std::max(filas.front()->DIA.Val, hoy.Val);
  const TDateTime fin = std::max(filas.back()->DIA.Val, hoy.Val);
  const std::string contexto = "RoomCloud modify";
  Log(kLogChannelInicio, contexto + ". Actualizando disponibilidad");

  std::string peticion = "<modify";
  Atributo(peticion, "hotelId", IntToStr(IdHotel));
  Atributo(peticion, "startDate", Dia(inicio));
  Atributo(peticion, "endDate", Dia(fin));
  peticion += ">";
  for (const TDisponibilidadDia* fila : filas) {
    // Matches the start date above: rows of past days would fall outside the range announced in
    // the request.
    if (fila->DIA.Val < hoy.Val) continue;
    // Raised while the text is still being built, so one bad row means that none of the rows is
    // sent.
    if (!fila->TipoHabitacion)
      throw Exception("RoomCloud: una fila de disponibilidad del " + FormatDateTime("dd/mm/yyyy", fila->DIA) +
                      " no tiene tipo de habitación");
    peticion += "<availability";
    Atributo(peticion, "day", Dia(fila->DIA));
    Atributo(peticion, "roomId", fila->TipoHabitacion->ID_CHANNELMANAGER);
    Atributo(peticion, "quantity", IntToStr(fila->UDSVENTA_CHANNEL));
    peticion += "></availability>";
  }
  peticion += "</modify>";
  const Respuesta r = Enviar(peticion, contexto);
  if (!r.contestada) return -1;
  return LeerRespuestaModify(r, contexto);
}

// Reads the answer to both availability and rate changes. Returns 0 when an ok is found and -1
// otherwise; an error that comes after an ok is logged but does not undo the 0.
int TRoomCloud::LeerRespuestaModify(const Respuesta& r, const std::string& contexto) {
  pugi::xml_document doc;
  const pugi::xml_node response = LeerResponse(doc, r.cuerpo, contexto);
  if (!response) return -1;
  int resultado = -1;
  bool errores = false;
  // Every child is read: warnings and errors are all logged, and an ok
  // anywhere means RoomCloud took the change.
  for (pugi::xml_node hijo = response.first_child(); hijo; hijo = hijo.next_sibling()) {
    if (hijo.type() != pugi::node_element) continue;
    if (Es(hijo, "ok")) {
      Log(kLogChannelResultado, "RoomCloud. Ok");
      resultado = 0;
    } else if (Es(hijo, "warnings")) {
      for (pugi::xml_node w : hijo.child("warnings").children())
        if (w.type() == pugi::node_element) Log(kLogChannelError, "RoomCloud. " + Mensaje(w));
    } else if (Es(hijo, "error")) {
      errores = true;
      Log(kLogChannelError, "RoomCloud. " + Mensaje(hijo));
      for (pugi::xml_node e : hijo.child("error").children())
        if (e.type() == pugi::node_element)
          Log(kLogChannelError, "RoomCloud. " + Mensaje(e) + ". " + e.attribute("id").as_string());
    }
  }
  // Logged when there was neither an ok nor an error, since otherwise the -1 would have no
  // explanation in the log.
  if (resultado != 0 && !errores) Log(kLogChannelError, contexto + ". La respuesta no confirma el cambio");
  return resultado;
}

// ---- rates ----

int TRoomCloud::ActualizarTarifa(TTarifaCorvana& tarifa) {
  const std::string contexto = "RoomCloud modify";
  Log(kLogChannelInicio, contexto + ". Actualizando tarifa " + tarifa.TARIFAHOTEL_ + " - " + tarifa.TARIFAHOTEL +
                             " (ID: " + tarifa.ID_CHANNELMANAGER + ")");
  const TDateTime hoy = Date();
  // VAT is a percentage, so a rate of 10 gives a factor of 1.1 and a net price of 80 is sent as
  // 88.00.
  const double factorIva = 1 + IvaEstancia->GetIva() / 100;
  const std::string& regimen = tarifa.RegimenChannel().REGIMEN_;

  std::string peticion = "<modify";
  Atributo(peticion, "hotelId", IntToStr(IdHotel));
  Atributo(peticion, "startDate", Dia(hoy));
  Atributo(peticion, "endDate", Dia(hoy.Val + kDiasMaximos));
  peticion += ">";
  // One element goes out for every day and mapped room type, all in a single request: with 10 room
  // types that makes 7300 elements.
  for (int n = 0; n < kDiasMaximos; ++n) {
    const TDateTime dia = hoy.Val + n;
    const std::string textoDia = Dia(dia);
    for (const auto& tipo : TiposHabitacion) {
      const int p = tarifa.BuscarPrecioDiaEstancia(dia, tipo->TIPOHABITACION_, regimen);
      // Only a price found in the rate gets the VAT added. The room type's default price is used
      // as it stands, so it has to be stored as the amount to publish.
      const double precio = p >= 0 ? tarifa.PreciosDiaEstancia[p]->PRECIO * factorIva : tipo->PRECIO_DEFECTO;
      // These values are sent when the day has no conditions, so every day states its restrictions
      // in full.
      int minima = 1, maxima = -1;
      bool cerrada = false, coa = false, cod = false;
      const int c = tarifa.BuscarCondicionDia(dia, tipo->TIPOHABITACION_);
      if (c >= 0) {
        const TCondicionesDiaTarifa& cond = *tarifa.CondicionesDia[c];
        minima = cond.ESTANCIA_MINIMA;
        // A maximum stay of zero or less is not passed on; the -1 above is sent in its place.
        if (cond.ESTANCIA_MAXIMA > 0) maxima = cond.ESTANCIA_MAXIMA;
        switch (cond.TARIFA_CERRADA) {
          case 'C': cerrada = true; break;
          case 'E': coa = true; break;  // closed to arrival
          case 'S': cod = true; break;  // closed to departure
          // P combines E and S, closing both arrival and departure while the rate itself stays
          // open. A letter not listed here leaves all three flags false.
          case 'P': coa = cod = true; break;
          default: break;
        }
      }
      peticion += "<availability";
      Atributo(peticion, "day", textoDia);
      Atributo(peticion, "roomId", tipo->ID_CHANNELMANAGER);
      peticion += "><rate";
      Atributo(peticion, "rateId", tarifa.ID_CHANNELMANAGER);
      Atributo(peticion, "currency", "EUR");
      // Locale-free: a point whatever the system's decimal separator.
      Atributo(peticion, "price", FormatFloat("0.00", precio, InvariantFormat()));
      Atributo(peticion, "minimumStay", IntToStr(minima));
      Atributo(peticion, "maximumStay", IntToStr(maxima));
      Atributo(peticion, "closed", cerrada ? "true" : "false");
      Atributo(peticion, "coa", coa ? "true" : "false");
      Atributo(peticion, "cod", cod ? "true" : "false");
      peticion += " /></availability>";
    }
  }
  peticion += "</modify>";
  const Respuesta r = Enviar(peticion, contexto);
  if (!r.contestada) return -1;
  return LeerRespuestaModify(r, contexto);
}

// ---- bookings ----

std::optional<std::string> TRoomCloud::PedirReservas() {
  // Returns the body as received, with no check that it is XML; reading it is up to the caller. An
  // empty optional means the download failed, whereas an empty body is still returned as a value.
  std::string peticion = "<reservations";
  Atributo(peticion, "hotelId", IntToStr(IdHotel));
  Atributo(peticion, "useDLM", "true");
  Atributo(peticion, "version", "3");
  peticion += "/>";
  Respuesta r;
  try {
    r = Enviar(peticion, "RoomCloud reservations");
  } catch (const Exception& e) {
    // No reply at all, or a request that could not be written.
    Log(kLogChannelError, std::string("RoomCloud reservations. ") + e.what());
    return std::nullopt;
  }
  // Enviar has already logged the status line, so nothing more is written here.
  if (!r.contestada) return std::nullopt;
  // The body is a member of a local, which the language does not move by itself on return; without
  // the move a large reply would be copied.
  return std::move(r.cuerpo);
}

// Sends nothing and answers 0 for any booking id.
int TRoomCloud::MarcarReservaDescargada(const std::string&) { return 0; }
