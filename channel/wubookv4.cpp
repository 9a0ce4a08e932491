/*
 * Keeps the per-night room counts offered at the WuBook channel in step with the free rooms in the
 * hotel database, over XML-RPC. For a booking, the check reads its stays from the database,
 * acquires a token for each grouped row, and for each night compares the local count with the
 * channel's and sends the local one if it differs in the requested direction. The token is then
 * released, also after a failure. Requests go out through one HTTP method and replies are parsed
 * into one structure, which callers test for missing params before looking at the code. Refusals
 * by WuBook are logged, while transport and shape failures are thrown.
 */
#include "channel/wubookv4.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "channel/channelmanager.h"
#include "channel/wubook.h"
#include "channel/xmlrpc.h"
#include "foundation/ajustesservicio.h"
#include "foundation/svccontext.h"
#include "hotel/habitacioneslibresv4.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"

namespace {

// Level passed to the log calls for progress lines; kError marks failures.
constexpr uint8_t kInicio = 0;
constexpr uint8_t kError = 2;

// Day first, both in the request parameters and in the log lines, so a change of format here also
// changes what is sent to WuBook.
std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// Text of a value; "" when there is none.
std::string Texto(const TXmlRpcValue& v) { return v.IsNull() ? std::string() : v.AsString(); }

// "<param><value><array><data><value><int>" n "</int></value></data></array></value></param>"
void ParamListaEnteros(TXmlRpcWriter& w, int64_t n) {
  // The closes mirror the opens in reverse; a level added to one line needs its counterpart in the
  // other.
  w.Open("param").Open("value").Open("array").Open("data").Open("value").Element("int", n);
  w.Close("value").Close("data").Close("array").Close("value").Close("param");
}

// One grouped line of a booking: a room type, its stay and a channel room
// mapped to the type.
struct Fila {
  // A type mapped to two channel rooms gives two of these for the same stay, one per idHabitacion.
  std::string tipo;
  TDateTime entrada, salida;
  int32_t idHabitacion = 0;
};

}  // namespace

TConexionWuBookV4 LeerConexionWuBookV4(const TIniFile* ini) {
  TConexionWuBookV4 c;
  c.url = kWuBookUrlDefecto;
  // Runs before the null check, so the limit is also set when there is no ini; in that case the
  // URL stays at the default and caFile is left as constructed.
  c.http.timeoutMs = LimiteChannelMs(ini);
  if (!ini) return c;
  c.url = LeerAjusteTexto(*ini, "ChannelManager", "URLWuBook");
  c.http.caFile = LeerAjusteTexto(*ini, "Server", "FicheroCA");
  return c;
}

// Gives the hotel id only when the ChannelManager option is above 0 and the first account row has
// TIPO_RECEPCION below 2: a value of 1 returns its ID_HOTEL, a value of 2 returns nullopt. It
// works on its own query over the caller's database and transaction, so the caller's cursor is not
// moved.
std::optional<int32_t> IdHotelChannelV4(TIBQuery& query) {
  TIBQuery q(query.Database(), query.Transaction());
  OpenSQL(q, {"SELECT OPTIONNAME,OPTIONVALUE FROM CONFIG c WHERE C.OPTIONNAME='ChannelManager'"});
  const bool conChannel = !q.Eof() && q.FieldByName("OPTIONVALUE").AsInteger() > 0;
  // Closed on both paths, since the same query object is reopened below with other SQL.
  q.Close();
  if (!conChannel) return std::nullopt;
  OpenSQL(q, {"SELECT * FROM CM_CHANNEL"});
  // Without an account row there is no channel to tell.
  std::optional<int32_t> idHotel;
  if (!q.Eof() && q.FieldByName("TIPO_RECEPCION").AsInteger() < 2) idHotel = q.FieldByName("ID_HOTEL").AsInteger();
  q.Close();
  return idHotel;
}

// Keeps the last four characters only when there are more than four: "abcdef12" becomes
// "****ef12", while "abcd" becomes just "****" so that a short token is not shown whole.
std::string TokenEnLog(const std::string& token) {
  return token.size() > 4 ? "****" + token.substr(token.size() - 4) : std::string("****");
}

TSincronizacionWuBookV4::TSincronizacionWuBookV4(TConexionWuBookV4 conexion, TSvcContext& registro)
    : conexion_(std::move(conexion)), registro_(registro) {}

// Returns the body only for a reply with status 200. A transport error or any other status throws
// with the method's name, so callers parse nothing but the text of a 200 reply.
std::string TSincronizacionWuBookV4::Publicar(const std::string& metodo, const std::string& url,
                                              const std::string& cuerpo) {
  HttpRequest req;
  // Copies just the options part of the request, which carries the timeout and the CA file; the
  // fields of the request itself are filled in below.
  static_cast<HttpClientOptions&>(req) = conexion_.http;
  req.method = "POST";
  req.url = url;
  req.headers = {{"Content-Type", "text/xml; charset=utf-8"}};
  req.body = cuerpo;
  const HttpResponse resp = HttpFetch(req);
  if (!resp.error.empty()) throw Exception("WuBook " + metodo + ": sin respuesta del servidor (" + resp.error + ")");
  if (resp.status != 200)
    throw Exception("WuBook " + metodo + ": el servidor respondió con el estado HTTP " + std::to_string(resp.status));
  return resp.body;
}

namespace {

// What a reply says, read in one go: a reply that is not XML or not of the
// shape read raises Exception naming the method.
struct Respuesta {
  bool vacia = false;         // the root holds nothing
  bool sinParams = false;     // the root's first child is not "params"
  std::optional<int> codigo;  // nullopt: the status array holds no value
  TXmlRpcValue resultado;     // null when the array held the code only
  std::string Mensaje() const { return Texto(resultado); }
};

// Runs the reader and turns a shape error into an Exception that names the method; other
// exceptions pass through unchanged. Reading values out of a parsed reply can fail this way too,
// so callers wrap that step as well as the parsing.
template <class F>
auto ConForma(const std::string& metodo, F&& leer) {
  try {
    return leer();
  } catch (const EXmlRpcShape& e) {
    throw Exception("WuBook " + metodo + ": respuesta con forma inesperada (" + e.what() + ")");
  }
}

// The tests run from the outside in, and at most one of vacia and sinParams is set. In both of
// those cases codigo is also nullopt, so callers must call SinParams before they treat a missing
// code as a malformed status.
Respuesta Leer(const std::string& metodo, const std::string& texto) {
  return ConForma(metodo, [&] {
    Respuesta r;
    const TXmlRpcReply reply = TXmlRpcReply::Parse(texto);
    if (reply.Empty()) {
      r.vacia = true;
    } else if (!reply.HasParams()) {
      r.sinParams = true;
    } else if (std::optional<TXmlRpcStatus> st = reply.Status()) {
      r.codigo = st->Code;
      r.resultado = st->Result;
    }
    return r;
  });
}

// The service log, and both logs.
void LogServicio(TSvcContext& registro, uint8_t nivel, const std::string& texto) { registro.EscribirLog(nivel, texto); }
void LogAmbos(TSvcContext& registro, uint8_t nivel, const std::string& texto) {
  registro.EscribirLog(nivel, texto);
  registro.EscribirLogChannel(nivel, texto);
}

// A reply that holds nothing or no params: its line (level 2, both logs)
// and true.
bool SinParams(TSvcContext& registro, const Respuesta& r, const std::string& vacia, const std::string& malConstruida) {
  if (!r.vacia && !r.sinParams) return false;
  LogAmbos(registro, kError, r.vacia ? vacia : malConstruida);
  return true;
}

// WuBook's error code: the call's line, then "* " and WuBook's message (level
// 2; the service log, or both logs).
void LogErrorWuBook(TSvcContext& registro, bool ambos, const std::string& metodo, const std::string& linea,
                    const Respuesta& r) {
  // The message is read before anything is logged: if it has the wrong shape, the exception leaves
  // and neither line is written.
  const std::string mensaje = "* " + ConForma(metodo, [&] { return r.Mensaje(); });
  for (const std::string* t : {&linea, &mensaje})
    ambos ? LogAmbos(registro, kError, *t) : LogServicio(registro, kError, *t);
}

// A status array without a code, where the call needs one.
[[noreturn]] void SinCodigo(const std::string& metodo) {
  throw Exception("WuBook " + metodo + ": respuesta con forma inesperada (sin código de resultado)");
}

}  // namespace

// Logs in with the first account row and returns the token. kSinTokenWuBookV4 comes back when
// there is no row, the reply is empty or has no params, or WuBook answers a code other than 0;
// transport failures and a missing code throw. The request goes to the URL of that row, whereas
// the other calls use the one in conexion_.
std::string TSincronizacionWuBookV4::ObtenerTokenChannel(TIBQuery& query) {
  const std::string metodo = "acquire_token";
  std::string clave, usuario, password, url;
  {
    TIBQuery q(query.Database(), query.Transaction());
    OpenSQL(q, {"SELECT KEY_TAVERO,USR_HOTEL, PASS_HOTEL,URL FROM CM_CHANNEL"});
    if (q.Eof()) return kSinTokenWuBookV4;
    clave = q.FieldByName("KEY_TAVERO").AsString();
    usuario = q.FieldByName("USR_HOTEL").AsString();
    password = q.FieldByName("PASS_HOTEL").AsString();
    url = q.FieldByName("URL").AsString();
    q.Close();
  }
  LogAmbos(registro_, kInicio, "* Adquiriendo token de conexión (acquire_token)");
  TXmlRpcWriter w(metodo);
  // Parameters are positional: user, password, then key.
  w.StringParam(usuario).StringParam(password).StringParam(clave);
  const Respuesta r = Leer(metodo, Publicar(metodo, url, w.Finish()));
  if (SinParams(registro_, r, "* No se ha recibido ningún token.", "* Petición XML \"acquire_token\" mal construida"))
    return kSinTokenWuBookV4;
  if (!r.codigo) SinCodigo(metodo);
  if (*r.codigo != 0) {
    LogErrorWuBook(registro_, false, metodo, "* Se ha producido un error en la petición de token: ", r);
    return kSinTokenWuBookV4;
  }
  // The second value of the status holds the token when the code is 0 and the error text
  // otherwise, hence the same accessor for both.
  const std::string token = ConForma(metodo, [&] { return r.Mensaje(); });
  LogServicio(registro_, kInicio, "* Token adquirido: " + TokenEnLog(token));
  return token;
}

// Free rooms of the type less the provisional lines that have no room yet. The result can be
// negative: 2 free rooms and 3 such lines give -1, so callers clamp it before sending.
int TSincronizacionWuBookV4::ContarHabitacionesLibresTipo(TIBQuery& query, const std::string& tipo, TDateTime f1,
                                                          TDateTime f2) {
  TIBQuery q(query.Database(), query.Transaction());
  const int libres = int(HabitacionesLibresV4(q, tipo, f1, f2).size());
  return libres - ProvisionalesSinHabitacionV4(q, tipo, f1, f2);
}

// Returns the units the channel offers that day, or -1 when the reply is empty, has no params or
// carries an error code. Since Comprobar compares against a count of at least 0, -1 makes it send
// nothing when lowering and send the count when raising.
int TSincronizacionWuBookV4::GetDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia,
                                                      const std::string& token) {
  const std::string metodo = "fetch_rooms_values";
  TXmlRpcWriter w(metodo);
  // The same day is passed as start and end, which limits the reply to one day.
  w.StringParam(token).StringParam(std::to_string(idHotel)).StringParam(Fecha(dia)).StringParam(Fecha(dia));
  ParamListaEnteros(w, idHabitacion);
  const Respuesta r = Leer(metodo, Publicar(metodo, conexion_.url, w.Finish()));
  if (SinParams(registro_, r, "* Se ha recibido una respuesta vacía (fetch_rooms_values)",
                "Petición XML \"fetch_rooms_values\" mal construida"))
    return -1;
  if (!r.codigo) return 0;
  return ConForma(metodo, [&] {
    if (*r.codigo != 0) {
      LogErrorWuBook(registro_, true, metodo, "* Se ha producido un error en la descarga de la disponibilidad actual",
                     r);
      return -1;
    }
    // One room and one day were asked for: the last day of the last room
    // is that one; a day without "avail" offers nothing.
    int unidades = 0;
    if (r.resultado.IsNull()) return unidades;
    for (const TXmlRpcMember& habitacion : r.resultado.Members())
      for (const TXmlRpcValue& d : habitacion.Value.Items()) {
        const TXmlRpcValue avail = d.Member("avail");
        unidades = avail.IsNull() ? 0 : avail.AsInt();
      }
    return unidades;
  });
}

// Sets the count for one room and one day. A refusal by WuBook is logged and the method returns
// normally, so the caller goes on with the next night; transport and shape failures throw.
void TSincronizacionWuBookV4::ActualizarDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia,
                                                              int unidades, const std::string& token) {
  const std::string metodo = "update_avail";
  const std::string id = std::to_string(idHabitacion);
  LogServicio(registro_, kInicio, "* Modificando disponibilidad de la habitación " + id + " ||  (update_avail)");
  TXmlRpcWriter w(metodo);
  w.StringParam(token).StringParam(std::to_string(idHotel)).StringParam(Fecha(dia));
  // Builds an array with one room struct, made of "id" and "days", where "days" is an array with a
  // single struct holding "avail". Each level opened here is closed below in reverse order.
  w.Open("param").Open("value").Open("array").Open("data").Open("value");
  w.Open("struct").Open("member").Element("name", "id").Open("value").Number(idHabitacion).Close("value");
  w.Close("member").Open("member").Element("name", "days");
  w.Open("value").Open("array").Open("data").Open("value").Open("struct");
  // The channel takes no negative count: more unassigned provisional lines
  // than free rooms leave nothing to sell.
  w.Open("member").Element("name", "avail").Open("value").Element("int", std::max(unidades, 0));
  w.Close("value").Close("member");
  w.Close("struct").Close("value").Close("data").Close("array").Close("value");
  w.Close("member").Close("struct");
  w.Close("value").Close("data").Close("array").Close("value").Close("param");
  const Respuesta r = Leer(metodo, Publicar(metodo, conexion_.url, w.Finish()));
  if (SinParams(registro_, r, "* Se ha recibido una respuesta vacía (update_avail)",
                "* Petición XML \"update_avail\" mal construida"))
    return;
  if (!r.codigo) SinCodigo(metodo);
  if (*r.codigo != 0) {
    LogErrorWuBook(registro_, false, metodo,
                   "* Ha fallado el proceso de modificación de disponibilidad de la habitación " + id + ")", r);
    return;
  }
  LogServicio(registro_, kInicio, "* La disponibilidad para la habitación " + id + " se han modificado con éxito");
}

// Returns 0 once released and -1 when the reply is empty, has no params or is refused; it throws
// on transport failures or a missing code. Comprobar ignores the result, so a refusal shows only
// in the log.
int TSincronizacionWuBookV4::LiberarTokenChannel(const std::string& token) {
  const std::string metodo = "release_token";
  const std::string visible = TokenEnLog(token);
  LogServicio(registro_, kInicio, "* Liberando token " + visible + " (release_token)");
  TXmlRpcWriter w(metodo);
  w.StringParam(token);
  const Respuesta r = Leer(metodo, Publicar(metodo, conexion_.url, w.Finish()));
  if (SinParams(registro_, r, "* Se ha recibido una respuesta vacía (release_token)",
                "Petición XML \"release_token\" mal construida"))
    return -1;
  if (!r.codigo) SinCodigo(metodo);
  if (*r.codigo != 0) {
    LogErrorWuBook(registro_, false, metodo, "* Se ha producido un error en la liberación del token " + visible, r);
    return -1;
  }
  LogServicio(registro_, kInicio, "* Se ha liberado con éxito el token " + visible);
  return 0;
}

// Sends only nights where the local count is below the one offered.
void TSincronizacionWuBookV4::DisminuirDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel) {
  Comprobar(query, reserva, idHotel, false);
}

// Sends only nights where the local count is above the one offered.
void TSincronizacionWuBookV4::AumentarDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel) {
  Comprobar(query, reserva, idHotel, true);
}

// Checks each night of the booking's stays against the channel, with one token per row.
void TSincronizacionWuBookV4::Comprobar(TIBQuery& query, int32_t reserva, int32_t idHotel, bool aumentar) {
  for (const char* linea : {"**", "** ALTA O MODIFICACIÓN DE RESERVA PROCEDENTE DE WEB O MOBILE. **",
                            "** COMPROBANDO DISPONIBILIDAD ACTUAL DEL CHANNEL MANAGER. **", "**"})
    registro_.EscribirLogChannel(kInicio, linea);
  try {
    // Read first: no cursor stays open while the channel is asked.
    std::vector<Fila> filas;
    {
      TIBQuery q(query.Database(), query.Transaction());
      // The grouping folds repeated lines: two rooms of one type with the same dates give one row
      // per mapped channel room, as the count is per type. The inner joins leave out lines with no
      // matching room and types with no channel mapping.
      OpenSQL(q,
              {"SELECT H.TIPOHAB_,DR.FECHAIN,DR.FECHAOUT,CMH.ID_HABITACION_ FROM DETALLERESERVA_CORVANA DR",
               "INNER JOIN HABITACION H ON DR.HABITACION_=H.HABITACION_",
               "INNER JOIN CM_HABITACION CMH ON CMH.TIPO_HAB_CORVANA = H.TIPOHAB_", "WHERE DR.RESERVA_=:RESERVA",
               "GROUP BY TIPOHAB_,FECHAIN,FECHAOUT,ID_HABITACION_"},
              {{"RESERVA", reserva}});
      for (; !q.Eof(); q.Next()) {
        // A line without its dates has no nights to check (a missing arrival
        // must not turn into a walk from the zero date).
        if (q.FieldByName("FECHAIN").IsNull() || q.FieldByName("FECHAOUT").IsNull()) continue;
        filas.push_back({q.FieldByName("TIPOHAB_").AsString(), q.FieldByName("FECHAIN").AsDateTime(),
                         q.FieldByName("FECHAOUT").AsDateTime(), q.FieldByName("ID_HABITACION_").AsInteger()});
      }
      q.Close();
    }
    for (const Fila& f : filas) {
      // A row without a token skips its nights; the next row asks again.
      const std::string token = ObtenerTokenChannel(query);
      if (token == kSinTokenWuBookV4) continue;
      // The token is acquired before this block, so a failure to get one has nothing to release;
      // that exception ends the whole check, later rows included.
      try {
        // The departure day is not a night: a stay from the 10th to the 12th checks the 10th and
        // the 11th, and equal dates check none.
        for (TDateTime noche = f.entrada; noche.Val < f.salida.Val; noche = noche.Val + 1) {
          const int libres = ContarHabitacionesLibresTipo(query, f.tipo, noche, noche.Val + 1);
          const int ofrecidas = GetDisponibilidadChannel(f.idHabitacion, idHotel, noche, token);
          // Compared as it is sent: a negative count is 0 at the channel.
          const int enviar = std::max(libres, 0);
          const std::string aviso = std::to_string(f.idHabitacion) + " para el día " + Fecha(noche);
          if (aumentar) {
            LogServicio(registro_, kInicio, "Libres: " + std::to_string(libres));
            LogServicio(registro_, kInicio, "Dispnibles: " + std::to_string(ofrecidas));
            // With 3 free and 2 offered the count is sent; with 3 offered, or more, the night is
            // skipped.
            if (ofrecidas >= enviar) continue;
            LogAmbos(registro_, kInicio,
                     "* Aumentando disponibilidad en el channel manager para la habitación con ID " + aviso);
          } else {
            // With 2 free and 3 offered the count is sent. With -1 free and 0 offered, enviar is 0
            // and nothing is sent.
            if (enviar >= ofrecidas) continue;
            LogAmbos(registro_, kInicio,
                     "* Disminuyendo disponibilidad en el channel manager para la habitación con ID " + aviso);
          }
          // Sends the full count for the night, not the difference, so repeating the call leaves
          // the same value.
          ActualizarDisponibilidadChannel(f.idHabitacion, idHotel, noche, enviar, token);
        }
      } catch (...) {
        // The token is given back whatever failed; the first failure is the
        // one reported.
        try {
          LiberarTokenChannel(token);
        } catch (const std::exception& e) {
          LogServicio(registro_, kError, std::string("* No se ha podido liberar el token: ") + e.what());
        }
        // The inner handler has already finished, so this rethrows the original failure and not
        // the one from the release.
        throw;
      }
      // Outside the try, so a release that fails here is not attempted a second time by the
      // handler above; its exception ends the check.
      LiberarTokenChannel(token);
    }
  } catch (const std::exception& e) {
    // Adds the context to whatever failed. Counts already sent for earlier nights stay at the
    // channel, as nothing here undoes them.
    throw Exception(std::string("No se ha podido comprobar disponibilidad en CM: ") + e.what());
  }
}
