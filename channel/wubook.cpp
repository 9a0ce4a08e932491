/*
 * Talks to WuBook over XML-RPC: it downloads catalogues, availability, card data and boards, and
 * uploads availability, rates and restrictions. A typical method builds its request with a
 * TXmlRpcWriter, sends it through Llamar, which wraps Enviar, and has Leer sort the reply into one
 * of five outcomes. Failures are logged where they are detected and come back as nullopt or -1,
 * although some catalogue errors also raise. CargarParametros has to run first, since it fills in
 * the access token, the card password and the board codes that the other methods use. Uploads send
 * one entry per day by position, so the day loops must not skip any day.
 */
#include "channel/wubook.h"
#include "foundation/ajustesservicio.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "channel/importacionchannel.h"
#include "channel/xmlrpc.h"
#include "foundation/configalmacen.h"
#include "foundation/iva.h"
#include "foundation/svccontext.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/scramble.h"

namespace {

// Longest window, in days counted from today, used when downloading availability and when sending
// prices and restrictions.
constexpr int kDiasMaximos = 730;

void Log(uint8_t nivel, const std::string& texto) { TChannelManager::EscribirLogChannel(nivel, texto); }

std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// Text of a value; "" when the member is absent.
std::string Texto(const TXmlRpcValue& v) { return v.IsNull() ? std::string() : v.AsString(); }

// Adds (id, texto) unless the id is already listed.
void Anadir(TListaCodigosChannel& lista, const std::string& id, const std::string& texto) {
  // The first text listed for an id wins; a later duplicate is dropped without a log line.
  for (const auto& e : lista)
    if (e.first == id) return;
  lista.emplace_back(id, texto);
}

// What a reply to a status-array call says.
enum class Lectura { Vacia, MalConstruida, SinDatos, Error, Exito };

// Starts out as an empty reply with a null result, so Mensaje gives "" unless the reply carried a
// status.
struct Estado {
  Lectura lectura = Lectura::Vacia;
  TXmlRpcValue resultado;  // the result (Exito) or WuBook's message (Error)
  std::string Mensaje() const { return Texto(resultado); }
};

// The checks go from the outside in: an empty reply, then one without parameters, then one without
// a status, and only then the status code, where 0 means success and any other code is an error.
// Callers keep this inside a try block for EXmlRpcShape, because reading values can raise it.
Estado Leer(const TXmlRpcReply& r) {
  Estado e;
  if (r.Empty()) return e;
  if (!r.HasParams()) {
    e.lectura = Lectura::MalConstruida;
    return e;
  }
  std::optional<TXmlRpcStatus> st = r.Status();
  if (!st) {
    e.lectura = Lectura::SinDatos;
    return e;
  }
  e.lectura = st->Code == 0 ? Lectura::Exito : Lectura::Error;
  e.resultado = st->Result;
  return e;
}

// The level-2 line of a reply whose shape a walk did not expect.
void LogForma(const std::string& metodo, const std::exception& e) {
  Log(kLogChannelError, "WuBook " + metodo + ": respuesta con forma inesperada (" + e.what() + ")");
}

// The failure line then WuBook's own message, both level 2.
void LogError(const std::string& linea, const Estado& e) {
  Log(kLogChannelError, linea);
  Log(kLogChannelError, e.Mensaje());
}

// The reply of a call that answers with a status array: its result when
// WuBook answered with code 0, else nullopt after the call's failure lines
// (`vacia` empty: no line for an empty reply). A reply of unexpected shape
// is a failure too.
std::optional<Estado> Respuesta(const std::optional<TXmlRpcReply>& r, const std::string& metodo,
                                const std::string& vacia, const std::string& malConstruida, const std::string& error) {
  // Nothing is logged here because Llamar has already written the line for a failed transfer or an
  // unreadable reply.
  if (!r) return std::nullopt;
  try {
    Estado e = Leer(*r);
    switch (e.lectura) {
      case Lectura::Vacia:
        if (!vacia.empty()) Log(kLogChannelError, vacia);
        return std::nullopt;
      case Lectura::MalConstruida:
      // A reply without parameters and one without a status share the same line, as both mean that
      // the request was not answered in the expected form.
      case Lectura::SinDatos: Log(kLogChannelError, malConstruida); return std::nullopt;
      case Lectura::Error: LogError(error, e); return std::nullopt;
      case Lectura::Exito: return e;
    }
  } catch (const EXmlRpcShape& ex) {
    LogForma(metodo, ex);
  }
  return std::nullopt;
}

std::string LineaVacia(const std::string& metodo) { return "Se ha recibido una respuesta vacía (" + metodo + ")"; }
std::string LineaMal(const std::string& metodo) { return "Petición XML \"" + metodo + "\" mal construida"; }

// The common start of every call: token and, where the call has it, the hotel id.
TXmlRpcWriter Peticion(const std::string& metodo, const std::string& token) {
  TXmlRpcWriter w(metodo);
  w.StringParam(token);
  return w;
}

// "<param><value><int>" text "</int></value></param>" for an id held as text.
void ParamEntero(TXmlRpcWriter& w, const std::string& texto) {
  w.Open("param").Open("value").Element("int", texto).Close("value").Close("param");
}

// A channel id of the local tables read as WuBook's integer room id.
int IdEntero(const std::string& texto) {
  // Raises instead of returning a default, so that a wrong local id can never be sent as room 0.
  // ActualizarDisponibilidad catches the exception and gives up before sending anything.
  int n = 0;
  if (!TryStrToInt(texto, n))
    throw EConvertError("WuBook: el id de canal '" + texto + "' de un tipo de habitación no es un número entero");
  return n;
}

// Two decimals with the invariant format, so 12.5 is written as "12.50" whatever the locale of the
// process.
std::string Precio(double v) { return FormatFloat("0.00", v, InvariantFormat()); }

}  // namespace

// Sets a usable URL and the default time limit, so the object has both before CargarParametros
// reads the configured values.
TWuBook::TWuBook() {
  Nombre = "WuBook";
  URL = kWuBookUrlDefecto;
  Http.timeoutMs = LimiteChannelMs(nullptr);
}

TWuBook::~TWuBook() = default;

// Connection values come first, then the card password and board codes, taken from the session
// when there is one and from the global store otherwise. The service's ini file, when available,
// supplies the token, the API key, the time limit and the CA file. Without an ini file those four
// keep the values they had.
int TWuBook::CargarParametros(TIBQuery&) {
  const std::string urlActual = URL;
  LeerParametrosConexion();
  // An empty configured URL does not replace the one already in place, which after construction is
  // the default URL.
  if (URL.empty()) URL = urlActual;
  if (DatosSesion) {
    PassTarjetas = DatosSesion->GetAjusteSesion("PassTarjetasChannel");
    RegimenNB = DatosSesion->GetAjusteSesion("RegimenNBChannel");
    RegimenBB = DatosSesion->GetAjusteSesion("RegimenBBChannel");
    RegimenHB = DatosSesion->GetAjusteSesion("RegimenHBChannel");
    RegimenFB = DatosSesion->GetAjusteSesion("RegimenFBChannel");
    RegimenAI = DatosSesion->GetAjusteSesion("RegimenAIChannel");
  } else {
    TConfigAlmacen& c = *GetConfigAlmacenGlobal();  // LeerParametrosConexion raised when there is none
    PassTarjetas = c.GetPassTarjetasChannel();
    RegimenNB = c.GetRegimenNBChannel();
    RegimenBB = c.GetRegimenBBChannel();
    RegimenHB = c.GetRegimenHBChannel();
    RegimenFB = c.GetRegimenFBChannel();
    RegimenAI = c.GetRegimenAIChannel();
  }
  TSvcContext* ctx = GetSvcContext();
  if (TIniFile* ini = ctx ? ctx->GetIniServicio() : nullptr) {
    TokenAcceso = LeerAjusteSecreto(*ini, "ChannelManager", "TokenWuBook");
    APIKey = LeerAjusteSecreto(*ini, "ChannelManager", "APIKeyWuBook");
    Http.timeoutMs = LimiteChannelMs(ini);
    const std::string ca = LeerAjusteTexto(*ini, "Server", "FicheroCA");
    // Assigned only when configured, so that an empty setting does not wipe a CA file already
    // present in Http.
    if (!ca.empty()) Http.caFile = ca;
  }
  return 1;
}

// One HTTP POST. A transport error and any status other than 200 are logged and give nullopt; an
// empty body with status 200 is returned as it is, and Leer later classifies it.
std::optional<std::string> TWuBook::Enviar(const std::string& metodo, const std::string& body) {
  HttpRequest req;
  // Copies just the options part of the request, which is how the time limit and the CA file kept
  // in Http reach each call.
  static_cast<HttpClientOptions&>(req) = Http;
  req.method = "POST";
  req.url = URL;
  req.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  req.body = body;
  const HttpResponse resp = HttpFetch(req);
  if (!resp.error.empty()) {
    Log(kLogChannelError, "WuBook " + metodo + ": sin respuesta del servidor (" + resp.error + ")");
    return std::nullopt;
  }
  if (resp.status != 200) {
    Log(kLogChannelError,
        "WuBook " + metodo + ": el servidor respondió con el estado HTTP " + std::to_string(resp.status));
    return std::nullopt;
  }
  return resp.body;
}

// Joins sending and parsing. By the time nullopt is returned the reason has been logged, so
// callers simply stop without adding a line of their own.
std::optional<TXmlRpcReply> TWuBook::Llamar(const std::string& metodo, const std::string& body) {
  std::optional<std::string> respuesta = Enviar(metodo, body);
  if (!respuesta) return std::nullopt;
  try {
    return TXmlRpcReply::Parse(*respuesta);
  } catch (const EXmlRpcShape& e) {
    LogForma(metodo, e);
    return std::nullopt;
  }
}

// ---- boards of a downloaded booking ----

std::optional<std::string> TWuBook::RegimenLocal(const std::string& regimenWuBook) const {
  // An unknown code gives nullopt, which is different from a known code whose setting is empty:
  // that one gives an empty text. AsignarRegimen depends on the difference to leave its value
  // alone for unknown codes.
  if (regimenWuBook == "bb") return RegimenBB;
  if (regimenWuBook == "fb") return RegimenFB;
  if (regimenWuBook == "hb") return RegimenHB;
  if (regimenWuBook == "nb") return RegimenNB;
  if (regimenWuBook == "ai") return RegimenAI;
  return std::nullopt;
}

// Works on a reply text passed in by the caller and sends no request. It goes through the
// bookings, looks in the "boards" struct of each for the member named after the room id, and
// translates that code with RegimenLocal. If several match, the last known code wins; if none
// does, the result is empty.
std::string TWuBook::AsignarRegimen(const std::string& respuesta, int32_t idHabitacionChannel) {
  Log(kLogChannelInicio, "Asignando régimen en Corvana");
  std::string regimen;
  const std::string id = std::to_string(idHabitacionChannel);
  try {
    const Estado e = Leer(TXmlRpcReply::Parse(respuesta));
    if (e.lectura != Lectura::Exito) return regimen;
    for (const TXmlRpcValue& reserva : e.resultado.Items())
      for (const TXmlRpcMember& m : reserva.Members()) {
        if (m.Name != "boards") continue;
        for (const TXmlRpcMember& hab : m.Value.Members()) {
          if (hab.Name != id) continue;
          if (auto local = RegimenLocal(hab.Value.AsString())) regimen = *local;
        }
      }
  } catch (const EXmlRpcShape&) {
    // A document this manager did not request: an odd one gives no board.
    return std::string();
  }
  return regimen;
}

// ---- catalogues ----

namespace {

// How a catalogue call (token and hotel id, an array of structs back) is
// logged: the malformed-request line, WuBook's error line, whether that error
// raises, and the noun of the summary line (none when empty).
struct TextosCatalogo {
  const char* metodo;
  const char* malConstruida;
  const char* error;
  bool errorLanza;
  const char* resumen;
};

// Shared reading of the catalogue replies. The callback turns one array element into a list entry,
// so each catalogue method supplies only its texts and its mapping. An empty array gives an empty
// list, not nullopt, while a single element of unexpected shape discards the whole list.
template <class F>
std::optional<TListaCodigosChannel> LeerCatalogo(const std::optional<TXmlRpcReply>& r, const TextosCatalogo& t,
                                                 F anadirElemento) {
  if (!r) return std::nullopt;
  try {
    const Estado e = Leer(*r);
    switch (e.lectura) {
      case Lectura::Vacia: Log(kLogChannelError, LineaVacia(t.metodo)); return std::nullopt;
      case Lectura::MalConstruida:
      case Lectura::SinDatos: Log(kLogChannelError, t.malConstruida); return std::nullopt;
      case Lectura::Error:
        LogError(t.error, e);
        // This exception is not an EXmlRpcShape, so the handler below does not take it and it
        // reaches whoever asked for the catalogue.
        if (t.errorLanza) throw Exception(std::string(t.error) + ": " + e.Mensaje());
        return std::nullopt;
      case Lectura::Exito: break;
    }
    // The items are taken before the summary line is written, so a result that is not an array is
    // logged as a shape problem and never as a count.
    const std::vector<TXmlRpcValue> elementos = e.resultado.Items();
    TListaCodigosChannel lista;
    // Tests the first character of the text: an empty noun means that no summary line is written.
    if (*t.resumen) Log(kLogChannelResultado, "Se han recibido " + std::to_string(elementos.size()) + " " + t.resumen);
    for (const TXmlRpcValue& el : elementos) anadirElemento(lista, el);
    return lista;
  } catch (const EXmlRpcShape& ex) {
    LogForma(t.metodo, ex);
    return std::nullopt;
  }
}

}  // namespace

// Lists each room under its id as "shortname - name", for example "DBL - Doble". A member that is
// absent becomes an empty text and the room still appears.
std::optional<TListaCodigosChannel> TWuBook::DescargarHabitaciones() {
  static const TextosCatalogo kTextos = {"fetch_rooms", "ERROR. Petición XML \"fetch_rooms\" mal construida",
                                         "Se ha producido un error en la descarga de habitaciones", true,
                                         "habitaciones"};
  Log(kLogChannelInicio, "WuBook. Descargando habitaciones (fetch_rooms)");
  TXmlRpcWriter w = Peticion(kTextos.metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  return LeerCatalogo(Llamar(kTextos.metodo, w.Finish()), kTextos, [](TListaCodigosChannel& l, const TXmlRpcValue& h) {
    Anadir(l, Texto(h.Member("id")), Texto(h.Member("shortname")) + " - " + Texto(h.Member("name")));
  });
}

std::optional<TListaCodigosChannel> TWuBook::DescargarTarifas() {
  static const TextosCatalogo kTextos = {"get_pricing_plans", "Petición XML \"get_pricing_plans\" mal construida",
                                         "Se ha producido un error en la descarga de tarifas", true, "tarifas"};
  Log(kLogChannelInicio, "*WuBook. Descargando tarifas (get_pricing_plans)");
  TXmlRpcWriter w = Peticion(kTextos.metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  // Ids are read as integers: "007" is listed as "7".
  return LeerCatalogo(Llamar(kTextos.metodo, w.Finish()), kTextos, [](TListaCodigosChannel& l, const TXmlRpcValue& p) {
    Anadir(l, std::to_string(p.Member("id").AsInt()), Texto(p.Member("name")));
  });
}

// An error reported by WuBook is only logged here and gives nullopt, whereas rooms and rates also
// raise on it. The empty last text turns off the summary line.
std::optional<TListaCodigosChannel> TWuBook::DescargarRestricciones() {
  static const TextosCatalogo kTextos = {
      "rplan_rplans", "Petición XML \"rplan_rplans\" mal construida",
      "Se ha producido un error en la descarga de las cabeceras de las restricciones", false, ""};
  Log(kLogChannelInicio, "WuBook. Descargando restricciones activas  ||  (rplan_rplans)");
  TXmlRpcWriter w = Peticion(kTextos.metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  return LeerCatalogo(Llamar(kTextos.metodo, w.Finish()), kTextos, [](TListaCodigosChannel& l, const TXmlRpcValue& p) {
    Anadir(l, Texto(p.Member("id")), Texto(p.Member("name")));
  });
}

// Needs two calls. The first lists the known channels as (type, name); the second returns the
// hotel's own channels, which are used to prune and relabel that list. A channel that the second
// reply does not mention stays in the list unchanged.
std::optional<TListaCodigosChannel> TWuBook::DescargarOtas() {
  Log(kLogChannelInicio, "WuBook get_channels_info. Descargando otas");
  TListaCodigosChannel lista;
  {
    const std::string metodo = "get_channels_info";
    auto r = Llamar(metodo, Peticion(metodo, TokenAcceso).Finish());
    if (!r) return std::nullopt;
    try {
      // This call answers with the bare struct of channels, no status array.
      if (r->Empty() || !r->HasParams()) return std::nullopt;
      const std::vector<TXmlRpcMember> canales = r->FirstParam().Members();
      if (canales.empty()) {
        Log(kLogChannelError, "Petición XML \"get_channels_info\" mal construida");
        return std::nullopt;
      }
      for (const TXmlRpcMember& c : canales) {
        const std::vector<TXmlRpcMember> datos = c.Value.Members();
        // The name is picked by position, as the fourth member, and not by member name. The size
        // check has to come before the access to datos[3]; a shorter description makes the whole
        // download fail.
        if (datos.size() < 4) throw EXmlRpcShape("XML-RPC reply: a channel description without its fourth member");
        Anadir(lista, c.Name, datos[3].Value.AsString());
      }
    } catch (const EXmlRpcShape& ex) {
      LogForma(metodo, ex);
      return std::nullopt;
    }
  }
  const std::string metodo = "get_otas";
  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  auto r = Llamar(metodo, w.Finish());
  if (!r) return std::nullopt;
  try {
    const Estado e = Leer(*r);
    switch (e.lectura) {
      case Lectura::Vacia: Log(kLogChannelError, "No se ha recibido ninguna ota activa"); return std::nullopt;
      case Lectura::MalConstruida:
        Log(kLogChannelError, "Petición XML \"get_otas\" mal construida");
        return std::nullopt;
      // Here a reply without a status is not a failure: the channel list from the first call is
      // returned as it stands.
      case Lectura::SinDatos: return lista;
      case Lectura::Error:
        LogError("Se ha producido un error en la descarga de canales", e);
        throw Exception("Se ha producido un error en la descarga de canales: " + e.Mensaje());
      case Lectura::Exito: break;
    }
    const std::vector<TXmlRpcValue> otas = e.resultado.Items();
    if (otas.empty()) {
      Log(kLogChannelError, "No se ha recibido ninguna ota activa");
      return std::nullopt;
    }
    for (const TXmlRpcValue& ota : otas) {
      std::string tipo, idOta;
      bool activa = false;
      for (const TXmlRpcMember& m : ota.Members()) {
        if (m.Name == "ctype") tipo = m.Value.AsString();
        else if (m.Name == "running") activa = m.Value.AsInt() != 0;
        else if (m.Name == "id" && m.Value.AsInt() > 0) idOta = m.Value.AsString();
      }
      // The "ctype" of the hotel's channel is matched against the key from the first call. Types
      // that are not in the list are ignored.
      auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& c) { return c.first == tipo; });
      if (it == lista.end()) continue;
      // A channel that is not running is removed, which invalidates the iterator, so the
      // relabelling must stay in the else branch. With id 12 the text "Canal" becomes "12 -
      // Canal", while the key remains the channel type. An id that is zero or negative was never
      // stored, so the text is then left alone.
      if (!activa) lista.erase(it);
      else if (!Trim(idOta).empty()) it->second = idOta + " - " + it->second;
    }
    return lista;
  } catch (const EXmlRpcShape& ex) {
    LogForma(metodo, ex);
    return std::nullopt;
  }
}

// ---- availability ----

int TWuBook::DescargarDisponibilidad(TIBQuery& query, TDateTime desde, TDateTime hasta, TTipoHabitacion* tipo) {
  // Returns 0 on success, also when there is nothing to ask for, and -1 on failure. The reply is
  // read in full, then the in-memory rows of the room types in it are replaced, and finally the
  // rows are saved through query.
  const std::string metodo = "fetch_rooms_values";
  const TDateTime hoy = Date();
  const TDateTime limite = hoy.Val + kDiasMaximos;
  // Both ends are raised to today, but only the end is capped at the limit. Asking for today + 800
  // to today + 810 therefore gives an end of today + 730, before the start.
  if (desde.Val < hoy.Val) desde = hoy;
  if (hasta.Val < hoy.Val) hasta = hoy;
  if (hasta.Val > limite.Val) hasta = limite;
  Log(kLogChannelInicio, "WuBook. Descargando disponibilidad (fetch_rooms_values)");
  Log(kLogChannelInicio, "Desde " + Fecha(desde) + " hasta " + Fecha(hasta));
  if (tipo) Log(kLogChannelInicio, "Para el tipo de habitación " + tipo->TIPOHABITACION_);
  // A window that begins after its end (a stay more than two years ahead)
  // has no day to ask for.
  if (desde.Val > hasta.Val) return 0;

  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel)).StringParam(Fecha(desde)).StringParam(Fecha(hasta));
  if (tipo)
    w.Open("param")
        .Open("array")
        .Open("data")
        .Open("value")
        .Element("int", tipo->ID_CHANNELMANAGER)
        .Close("value")
        .Close("data")
        .Close("array")
        .Close("param");
  auto r = Llamar(metodo, w.Finish());
  if (!r) return -1;

  // Read the whole reply before touching any room type, so that a reply that
  // breaks off halfway changes nothing.
  std::vector<std::pair<TTipoHabitacion*, std::vector<std::pair<TDateTime, int>>>> leidos;
  try {
    const Estado e = Leer(*r);
    switch (e.lectura) {
      case Lectura::Vacia: Log(kLogChannelError, "Se ha recibido una respuesta vacía (fetch_rooms_values)"); return -1;
      case Lectura::MalConstruida:
        Log(kLogChannelError, "Petición XML \"fetch_rooms_values\" mal construida");
        return -1;
      case Lectura::SinDatos: return -1;
      case Lectura::Error: LogError("Se ha producido un error en la descarga de disponibilidad", e); return -1;
      case Lectura::Exito: break;
    }
    for (const TXmlRpcMember& hab : e.resultado.Members()) {
      int idHab = 0;
      // Going through an integer brings the id to its plain form before the search, so "007" is
      // looked up as "7".
      if (!TryStrToInt(hab.Name, idHab))
        throw EXmlRpcShape("XML-RPC reply: a room id of fetch_rooms_values is not an integer");
      const int i = BuscarTipoHabitacionChannel(std::to_string(idHab));
      // A room that is unknown locally is logged and passed over; the remaining rooms are still
      // processed.
      if (i < 0) {
        Log(kLogChannelError, "Falta la habitación " + hab.Name + " en Corvana");
        continue;
      }
      std::vector<std::pair<TDateTime, int>> dias;
      const std::vector<TXmlRpcValue> valores = hab.Value.Items();
      // The reply carries no dates: element j belongs to desde + j days, so element 3 is three
      // days after the start. This works only because desde is the adjusted start that was also
      // sent in the request.
      for (size_t j = 0; j < valores.size(); ++j)
        for (const TXmlRpcMember& m : valores[j].Members()) {
          if (m.Name != "avail") continue;
          const int uds = m.Value.AsInt();
          // Days with no units get no row. As the old rows are cleared later, such a day ends up
          // absent from the list instead of being stored as 0.
          if (uds > 0) dias.emplace_back(TDateTime(desde.Val + double(j)), uds);
        }
      // Added even when dias is empty, so that a room with nothing to sell still has its old rows
      // cleared. The pointer is borrowed from TiposHabitacion, which must not change until the
      // loop below has finished.
      leidos.emplace_back(TiposHabitacion[size_t(i)].get(), std::move(dias));
    }
  } catch (const EXmlRpcShape& ex) {
    LogForma(metodo, ex);
    return -1;
  }
  // Replaces instead of merging: the type's earlier rows go first, then each new row passes into
  // the ownership of its Disponibilidad list. Room types that were not in the reply keep their
  // rows.
  for (auto& [t, dias] : leidos) {
    t->LimpiarDisponibilidad();
    for (const auto& [dia, uds] : dias) {
      auto fila = std::make_unique<TDisponibilidadDia>();
      fila->DIA = dia;
      fila->UDSVENTA_CHANNEL = uds;
      fila->TipoHabitacion = t;
      t->Disponibilidad.push_back(std::move(fila));
    }
  }
  GuardarDisponibilidadDescargada(query, tipo);
  Log(kLogChannelResultado, "Disponibilidad guardada en Corvana");
  return 0;
}

// Sends, for each room in the list, one entry per day between the earliest and the latest day
// given. An empty list is a success without a request. Returns 0 or -1.
int TWuBook::ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) {
  const std::string metodo = "update_avail";
  if (dias.empty()) return 0;
  // The caller's list stays as it is: the sorts work on a view of it.
  std::vector<const TDisponibilidadDia*> filas;
  for (const auto& d : dias) filas.push_back(d.get());
  // Two sorts with different purposes: this one puts the days in order so that the first and last
  // rows give the date range, and the later one by room settles the order in which rooms are
  // written. The range must be read between the two.
  std::stable_sort(filas.begin(), filas.end(), CompararDisponibilidadPorDia);
  const TDateTime hoy = Date();
  TDateTime desde = filas.front()->DIA, hasta = filas.back()->DIA;
  // Past days are not sent. If the whole list lies in the past, both ends become today.
  if (desde.Val < hoy.Val) desde = hoy;
  if (hasta.Val < hoy.Val) hasta = hoy;
  std::stable_sort(filas.begin(), filas.end(), CompararDisponibilidadPorHabitacion);
  std::vector<std::string> ids;
  std::string linea = "WuBook update_avail: Actualizando disponibilidad en el Channel Manager entre las fechas " +
                      Fecha(desde) + " y " + Fecha(hasta) + " de las habitaciones ";
  for (const TDisponibilidadDia* f : filas) {
    if (std::find(ids.begin(), ids.end(), f->TipoHabitacion->ID_CHANNELMANAGER) == ids.end())
      ids.push_back(f->TipoHabitacion->ID_CHANNELMANAGER);
    linea += f->TipoHabitacion->TIPOHABITACION_ + " - ";
  }
  Log(kLogChannelInicio, linea);

  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel)).StringParam(Fecha(desde));
  w.Open("param").Open("value").Open("array").Open("data").Open("value");
  try {
    for (const std::string& idTexto : ids) {
      const std::string id = std::to_string(IdEntero(idTexto));
      w.Open("struct").Open("member").Element("name", "id").Open("value").Text(id).Close("value").Close("member");
      w.Open("member").Element("name", "days").Open("value").Open("array").Open("data").Open("value");
      // The position in the array stands for the day, so a day without a row still gets an empty
      // struct. With rows for only the first and third of three days, the entries are a value, an
      // empty struct and a value; leaving out the middle one would move the third day's units to
      // the second.
      for (TDateTime dia = desde; dia.Val <= hasta.Val; dia = dia.Val + 1) {
        auto it = std::find_if(filas.begin(), filas.end(), [&](const TDisponibilidadDia* f) {
          // The days are compared for exact equality, so DIA has to hold whole days without a time
          // part.
          return f->DIA.Val == dia.Val && f->TipoHabitacion->ID_CHANNELMANAGER == id;
        });
        w.Open("struct");
        if (it != filas.end())
          w.Open("member")
              .Element("name", "avail")
              .Open("value")
              .Element("int", (*it)->UDSVENTA_CHANNEL)
              .Close("value")
              .Close("member");
        w.Close("struct");
      }
      w.Close("value").Close("data").Close("array").Close("value").Close("member").Close("struct");
    }
  } catch (const EConvertError& ex) {
    // The request is still only in the writer at this point, so nothing has been sent for any
    // room.
    Log(kLogChannelError, std::string("WuBook update_avail: ") + ex.what());
    return -1;
  }
  w.Close("value").Close("data").Close("array").Close("value").Close("param");
  if (!Respuesta(Llamar(metodo, w.Finish()), metodo, LineaVacia(metodo), LineaMal(metodo),
                 "Ha fallado el proceso de actualización de disponibilidad"))
    return -1;
  Log(kLogChannelResultado, "Disponibilidad actualizada con éxito");
  return 0;
}

// ---- bookings ----

int TWuBook::MarcarReservaDescargada(const std::string& idReservaChannel) {
  const std::string metodo = "mark_bookings";
  Log(kLogChannelInicio, "WuBook mark_bookings. Marcando la reserva con id " + idReservaChannel + " como descargada");
  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  w.Open("param")
      .Open("value")
      .Open("array")
      .Open("data")
      .Open("value")
      .Element("int", idReservaChannel)
      .Close("value")
      .Close("data")
      .Close("array")
      .Close("value")
      .Close("param");
  if (!Respuesta(Llamar(metodo, w.Finish()), metodo, "", LineaMal(metodo),
                 "Se ha producido un error en el marcado de la reserva"))
    return -1;
  Log(kLogChannelResultado, "Se ha marcado la reserva con éxito");
  return 0;
}

// Asks for the card of one booking, with PassTarjetas as the last parameter. The outputs are
// written only after the whole reply has been read; a member that is missing from the reply leaves
// its variable with the value the caller gave it.
int TWuBook::DescargarTarjetaCredito(const std::string& idReservaChannel, std::string& tipo, std::string& numero,
                                     std::string& cvv, std::string& titular, std::string& caducidad) {
  static const std::map<int, const char*> kTipos = {
      {1, "VISA"},          {2, "MASTERCARD"},  {4, "DISCOVER"},    {8, "AMERICAN_EXPRESS"}, {16, "ENROUTE"},
      {32, "JCB"},          {64, "DINERS"},     {128, "TEST"},      {256, "MAESTRO"},        {512, "BLANCHE"},
      {1024, "AUSTRALIAN"}, {8192, "EUROCARD"}, {16384, "UNIONPAY"}};
  const std::string metodo = "fetch_ccard";
  Log(kLogChannelInicio, "WuBook fetch_ccard. Descargando información de tarjeta de crédito de la reserva");
  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  ParamEntero(w, idReservaChannel);
  w.StringParam(PassTarjetas);
  const std::optional<Estado> e =
      Respuesta(Llamar(metodo, w.Finish()), metodo, "", "ERROR. " + LineaMal(metodo),
                "Se ha producido un error en la descarga de información de tarjeta de crédito");
  if (!e) return -1;
  // Read everything first: the caller's variables change only on success.
  std::optional<std::string> t, n, c, o, x;
  try {
    for (const TXmlRpcMember& m : e->resultado.Members()) {
      if (m.Name == "cc_type") {
        auto it = kTipos.find(m.Value.AsInt());
        // A type code outside the table is not a failure: 2048, for instance, gives "DESCONOCIDO"
        // and the other data are still returned.
        t = it == kTipos.end() ? "DESCONOCIDO" : it->second;
      } else if (m.Name == "cc_number") n = m.Value.AsString();
      else if (m.Name == "cc_cvv") c = m.Value.AsString();
      else if (m.Name == "cc_owner") o = m.Value.AsString();
      else if (m.Name == "cc_expiring") x = m.Value.AsString();
    }
  } catch (const EXmlRpcShape& ex) {
    LogForma(metodo, ex);
    return -1;
  }
  // The line states only that data arrived. None of the card values should be added to the log.
  Log(kLogChannelResultado, "Se han recibido datos de tarjeta de crédito");
  if (t) tipo = *t;
  if (n) numero = *n;
  if (c) cvv = *c;
  if (o) titular = *o;
  if (x) caducidad = *x;
  return 0;
}

// ---- rates ----

int TWuBook::ActualizarTarifa(TTarifaCorvana& tarifa) {
  // Runs three steps in order: name, prices, restrictions. If the name update fails nothing else
  // is tried, but failed prices do not stop the restrictions from being sent. The result is -1 as
  // soon as one step has failed, even if the others went through.
  const std::string metodo = "update_plan_name";
  const std::string nombre = tarifa.TARIFAHOTEL_ + " - " + tarifa.TARIFAHOTEL;
  const std::string conId = nombre + " (ID: " + tarifa.ID_CHANNELMANAGER + ")";
  Log(kLogChannelInicio, "WuBook update_plan_name. Actualizando tarifa " + conId);
  TXmlRpcWriter w = Peticion(metodo, TokenAcceso);
  w.StringParam(std::to_string(IdHotel));
  ParamEntero(w, tarifa.ID_CHANNELMANAGER);
  w.StringParam(tarifa.TARIFAHOTEL_);
  const std::optional<Estado> e = Respuesta(Llamar(metodo, w.Finish()), metodo, LineaVacia(metodo), LineaMal(metodo),
                                            "Ha fallado el proceso de modificación de la tarifa " + conId);
  if (!e) return -1;
  // The text of the name update's result, added to the lines of a later
  // failed step; a result that holds no text adds an empty line.
  const std::string tipoResultado = e->resultado.IsNull() ? "" : e->resultado.Type();
  // A struct or an array has no text form, so it is ruled out by type before Mensaje asks for its
  // string.
  const std::string textoResultado = tipoResultado == "struct" || tipoResultado == "array" ? "" : e->Mensaje();
  int resultado = 0;
  if (ActualizarPreciosTarifa(tarifa, TokenAcceso) != 0) {
    resultado = -1;
    Log(kLogChannelError, "Ha fallado el proceso de actualización de precios de la tarifa " + nombre);
    Log(kLogChannelError, textoResultado);
  }
  // A rate without a restriction plan has no restrictions to send: not a failure.
  if (tarifa.IDREST_CHANNEL > 0 && ActualizarRestriccionesTarifa(tarifa, TokenAcceso) != 0) {
    resultado = -1;
    Log(kLogChannelError,
        "Ha fallado el proceso de actualización de restricciones de la tarifa " + tarifa.TARIFAHOTEL_);
    Log(kLogChannelError, textoResultado);
  }
  return resultado;
}

namespace {

// Limits the last day to send: a rate whose data ends at today + 900 is sent up to today + 730.
TDateTime FinVentana(TDateTime ultimo) {
  const TDateTime limite = Date().Val + kDiasMaximos;
  return ultimo.Val > limite.Val ? limite : ultimo;
}

}  // namespace

// Sends a struct with one member per room type, each an array of daily prices that starts today. A
// rate without prices returns 0 without a request.
int TWuBook::ActualizarPreciosTarifa(TTarifaCorvana& tarifa, const std::string& token) {
  const std::string metodo = "update_plan_prices";
  auto& precios = tarifa.PreciosDiaEstancia;
  if (precios.empty()) return 0;
  // Sorts the rate's own list so that its last element gives the end of the window. The caller
  // sees the new order, and any index into the list obtained earlier no longer points to the same
  // row.
  std::stable_sort(precios.begin(), precios.end(),
                   [](const auto& a, const auto& b) { return a->DIA.Val < b->DIA.Val; });
  const TDateTime hoy = Date();
  const TDateTime hasta = FinVentana(precios.back()->DIA);
  const std::string conId =
      tarifa.TARIFAHOTEL_ + " - " + tarifa.TARIFAHOTEL + " (ID: " + tarifa.ID_CHANNELMANAGER + ")";
  Log(kLogChannelInicio, "WuBook update_plan_prices. Actualizando precios de tarifa " + conId);
  TXmlRpcWriter w = Peticion(metodo, token);
  w.StringParam(std::to_string(IdHotel));
  ParamEntero(w, tarifa.ID_CHANNELMANAGER);
  w.StringParam(Fecha(hoy));
  w.Open("param").Open("value").Open("struct");
  const std::string& regimen = tarifa.RegimenChannel().GetCodigo();
  const double factorIva = 1 + IvaEstancia->GetIva() / 100;
  bool alguno = false;
  for (const auto& t : TiposHabitacion) {
    const std::string& codigo = t->TIPOHABITACION_;
    // A room type that has no price at all in this rate is left out of the request, so its default
    // price is not sent in place of real data.
    if (std::none_of(precios.begin(), precios.end(),
                     [&](const auto& p) { return p->TipoHabitacion().TIPOHABITACION_ == codigo; }))
      continue;
    alguno = true;
    w.Open("member").Element("name", t->ID_CHANNELMANAGER).Open("value").Open("array").Open("data");
    for (TDateTime dia = hoy; dia.Val <= hasta.Val; dia = dia.Val + 1) {
      const int i = tarifa.BuscarPrecioDiaEstancia(dia, codigo, regimen);
      // A day without a price for this room and board is filled with the type's default price so
      // that the positions keep matching the days. The tax factor is applied to the rate's price
      // only; the default price goes out as stored.
      const double precio = i >= 0 ? precios[size_t(i)]->PRECIO * factorIva : t->PRECIO_DEFECTO;
      w.Open("value").Element("double", Precio(precio)).Close("value");
    }
    w.Close("data").Close("array").Close("value").Close("member");
  }
  // When no room type took part there is nothing to update: the unfinished request is dropped and
  // the call counts as a success.
  if (!alguno) return 0;
  w.Close("struct").Close("value").Close("param");
  return Respuesta(Llamar(metodo, w.Finish()), metodo, LineaVacia(metodo), LineaMal(metodo),
                   "Ha fallado el proceso de modificación de precios de la tarifa " + conId)
             ? 0
             : -1;
}

// Same layout as the price upload, with a struct of six values for each day. A rate without a
// plan, without conditions or without room types to list returns 0 and sends nothing.
int TWuBook::ActualizarRestriccionesTarifa(TTarifaCorvana& tarifa, const std::string& token) {
  const std::string metodo = "rplan_update_rplan_values";
  auto& condiciones = tarifa.CondicionesDia;
  if (tarifa.IDREST_CHANNEL <= 0 || condiciones.empty()) return 0;
  if (TiposHabitacion.empty()) return 0;
  // Reorders the rate's own conditions in place, so indexes must be looked up after this point, as
  // the day loop does.
  std::stable_sort(condiciones.begin(), condiciones.end(),
                   [](const auto& a, const auto& b) { return a->DIA.Val < b->DIA.Val; });
  const TDateTime hoy = Date();
  const TDateTime hasta = FinVentana(condiciones.back()->DIA);
  const std::string plan = std::to_string(tarifa.IDREST_CHANNEL);
  Log(kLogChannelInicio, "Añadiendo valores a la restricción " + tarifa.TARIFAHOTEL_ + " con ID : " + plan +
                             " ||  (rplan_update_rplan_values)");
  TXmlRpcWriter w = Peticion(metodo, token);
  w.StringParam(std::to_string(IdHotel)).IntParam(tarifa.IDREST_CHANNEL).StringParam(Fecha(hoy));
  w.Open("param").Open("value").Open("struct");
  // Unlike the prices, every room type is sent, including those without conditions, and their days
  // then carry only zeros.
  for (const auto& t : TiposHabitacion) {
    w.Open("member").Element("name", t->ID_CHANNELMANAGER).Open("value").Open("array").Open("data");
    for (TDateTime dia = hoy; dia.Val <= hasta.Val; dia = dia.Val + 1) {
      const int i = tarifa.BuscarCondicionDia(dia, t->TIPOHABITACION_);
      // A day without a condition keeps these zeros, so it is sent explicitly with no minimum, no
      // maximum and nothing closed.
      int valores[6] = {0, 0, 0, 0, 0, 0};
      if (i >= 0) {
        const TCondicionesDiaTarifa& c = *condiciones[size_t(i)];
        const char cerrada = c.TARIFA_CERRADA;
        valores[0] = c.ESTANCIA_MINIMA;
        valores[1] = c.ESTANCIA_MIN_LLEGADA;
        valores[2] = c.ESTANCIA_MAXIMA;
        // One letter is spread over three flags of 0 or 1: 'C' closes the day, 'S' closes
        // departures, 'E' closes arrivals and 'P' closes both departures and arrivals. So 'P'
        // gives 0, 1, 1 and any other letter gives 0, 0, 0.
        valores[3] = cerrada == 'C';
        valores[4] = cerrada == 'S' || cerrada == 'P';
        valores[5] = cerrada == 'E' || cerrada == 'P';
      }
      // Parallel to valores: the name at index k labels the value at index k, so a change in the
      // order of one needs the same change in the other.
      static const char* const kNombres[6] = {"min_stay", "min_stay_arrival", "max_stay",
                                              "closed",   "closed_departure", "closed_arrival"};
      w.Open("value").Open("struct");
      for (int k = 0; k < 6; ++k)
        w.Open("member")
            .Element("name", kNombres[k])
            .Open("value")
            .Element("int", valores[k])
            .Close("value")
            .Close("member");
      w.Close("struct").Close("value");
    }
    w.Close("data").Close("array").Close("value").Close("member");
  }
  w.Close("struct").Close("value").Close("param");
  return Respuesta(Llamar(metodo, w.Finish()), metodo, LineaVacia(metodo), LineaMal(metodo),
                   "Ha fallado el proceso de alta/modificación de valores para la restricción " + tarifa.TARIFAHOTEL_ +
                       " y con ID " + plan)
             ? 0
             : -1;
}
