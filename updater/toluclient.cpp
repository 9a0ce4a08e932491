/*
 * Turns calls to the update service into HTTPS GETs and unpacks their JSON replies. Conectar loads
 * the settings and must come before the remote methods, which all go through Llamar.
 * ComprobarServicio needs no connection and keeps its last verdict for a while. Both load the same
 * settings member, so a real probe also refreshes the address and limits that later calls use.
 */
#include "updater/toluclient.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cctype>

#include "components/erroresred.h"
#include "components/qt/trabajofondo.h"
#include "foundation/stringsutils.h"
#include "platform/formats.h"
#include "platform/inifile.h"

namespace {

constexpr double kMinutosEntrePruebas = 15;
constexpr uint64_t kRespuestaMaxima = 64 * 1024;
constexpr long kSinDatosDescargaMs = 30000;

// Drops the last segment: "x/rest/ping" gives "x/rest", and a text without a slash comes back
// whole.
std::string Base(const std::string& url) {
  const size_t barra = url.find_last_of('/');
  return barra == std::string::npos ? url : url.substr(0, barra);
}

}  // namespace

EDataSnapError RespuestaNoValida(const std::string& metodo, const std::string& detalle) {
  return EDataSnapError("Respuesta no válida del servicio de actualizaciones (" + metodo + ")", detalle);
}

TdmTOLUClient::TdmTOLUClient(std::string rutaIni) : rutaIni_(std::move(rutaIni)) {}

TdmTOLUClient::Ajustes TdmTOLUClient::LeerAjustes() const {
  Ajustes a;
  // An unreadable file yields an empty address with the default limits, which callers take as not
  // configured.
  if (::access(rutaIni_.c_str(), R_OK) != 0) return a;
  TIniFile ini(rutaIni_);
  a.url = ini.ReadString("Server", "URL", "");
  a.connectTimeoutMs = ini.ReadInteger("Server", "ConnectTimeout", 2000);
  a.communicationTimeoutMs = ini.ReadInteger("Server", "CommunicationTimeout", 3000);
  a.caFile = ini.ReadString("Server", "FicheroCA", "");
  return a;
}

HttpClientOptions TdmTOLUClient::Opciones() const {
  HttpClientOptions o = OpcionesDescarga();
  // The whole-call limit governs here, 2000 + 3000 = 5000 ms by default, so the downloads' 30 s
  // stall limit is zeroed.
  o.stallTimeoutMs = 0;
  o.timeoutMs = ajustes_.connectTimeoutMs + ajustes_.communicationTimeoutMs;
  return o;
}

HttpClientOptions TdmTOLUClient::OpcionesDescarga() const {
  HttpClientOptions o;
  o.caFile = ajustes_.caFile;
  o.connectTimeoutMs = ajustes_.connectTimeoutMs;
  o.stallTimeoutMs = kSinDatosDescargaMs;
  return o;
}

bool TdmTOLUClient::Conectar() {
  ajustes_ = LeerAjustes();
  if (ajustes_.url.empty())
    throw EDataSnapError("Error abriendo conexión remota:\r\nNo se ha configurado la dirección del servicio");
  conectado_ = true;
  return true;
}

// The connection is only this flag, which Llamar checks; there is nothing else to close.
void TdmTOLUClient::Desconectar() { conectado_ = false; }

bool TdmTOLUClient::ComprobarServicio() {
  const TDateTime ahora = reloj();
  // TDateTime counts days, so the product is in minutes: 0.01 day is 14.4 and returns the kept
  // answer, 0.011 is 15.84 and probes again. Zero means no probe has been made yet.
  if (ultimaPrueba_ != 0 && (ahora - ultimaPrueba_) * 24 * 60 < kMinutosEntrePruebas) return vivo_;
  ajustes_ = LeerAjustes();
  vivo_ = false;
  motivo_.clear();
  detalle_.clear();
  if (ajustes_.url.empty()) {
    motivo_ = "No se ha configurado la dirección del servicio.";
  } else {
    HttpRequest req;
    // Assigns just the options part of the request; the address is set separately.
    static_cast<HttpClientOptions&>(req) = Opciones();
    req.connectTimeoutMs = 2000;
    req.timeoutMs = 2000 + ajustes_.communicationTimeoutMs;
    req.url = ajustes_.url;
    // The second try runs only when the first fails, and the texts kept are those of the last try.
    for (int intento = 0; intento < 2 && !vivo_; ++intento) {
      const HttpResponse resp = HttpFetchEnFondo(req);
      vivo_ = resp.Ok();
      detalle_ = vivo_ ? std::string() : resp.error.empty() ? resp.statusLine : resp.error;
      motivo_ = vivo_                ? std::string()
                : resp.error.empty() ? "El servicio ha respondido con un error (" + std::to_string(resp.status) + ")."
                                     : TextoErrorRed(resp.error);
    }
  }
  // Stamped after the tries and on failure too, so a missing address or a dead service is also
  // remembered for the 15 minutes.
  ultimaPrueba_ = reloj();
  return vivo_;
}

std::string TdmTOLUClient::Llamar(const std::string& metodo, const std::vector<std::string>& parametros, bool entero) {
  if (!conectado_) throw EDataSnapError("Connection cannot be nil.  Make sure the connection has been opened.");
  HttpRequest req;
  static_cast<HttpClientOptions&>(req) = Opciones();
  req.url = Base(ajustes_.url) + "/" + SegmentoURL(metodo);
  for (const std::string& p : parametros) req.url += '/' + SegmentoURL(p);
  // Returning false stops the transfer, which is why a cancelled response is reported below as an
  // oversized reply.
  req.progress = [](uint64_t recibido, uint64_t) { return recibido <= kRespuestaMaxima; };
  const HttpResponse resp = HttpFetchEnFondo(req);
  if (resp.cancelled) throw RespuestaNoValida(metodo, "more than 64 KiB");
  if (!resp.error.empty()) throw EDataSnapError(TextoErrorRed(resp.error), resp.error);
  // With exceptions off, malformed text gives a discarded value that is no object, so it falls
  // into the checks below instead of throwing a parser error.
  nlohmann::json cuerpo = nlohmann::json::parse(resp.body, nullptr, false);
  if (!resp.Ok()) {
    const bool conError = cuerpo.is_object() && cuerpo.contains("error") && cuerpo["error"].is_string();
    throw EDataSnapError(conError ? cuerpo["error"].get<std::string>() : resp.statusLine);
  }
  if (!cuerpo.is_object() || !cuerpo.contains("result") || !cuerpo["result"].is_array() || cuerpo["result"].empty())
    throw RespuestaNoValida(metodo, resp.body.substr(0, 200));
  const nlohmann::json& valor = cuerpo["result"].back();
  // Both kinds of result travel back as text so that one function serves every method: 7 becomes
  // "7", while 7.0 or a quoted "7" is refused when an integer is expected.
  if (entero ? !valor.is_number_integer() : !valor.is_string()) throw RespuestaNoValida(metodo, valor.dump());
  return entero ? std::to_string(valor.get<long long>()) : valor.get<std::string>();
}

std::string TdmTOLUClient::GetDatosAPP(const std::string& codigo) { return Llamar("GetDatosAPP", {codigo}, false); }

std::string TdmTOLUClient::GetActualizaciones(const std::string& codigo) {
  return Llamar("GetActualizaciones", {codigo}, false);
}

std::string TdmTOLUClient::GetActualizaciones2(const std::string& codigo, int cliente) {
  return Llamar("GetActualizaciones2", {codigo, std::to_string(cliente)}, false);
}

int TdmTOLUClient::InsertLOG(const std::string& host, const std::string& sistema, const std::string& texto,
                             int numero) {
  const std::string r = Llamar("InsertLOG", {host, sistema, texto, std::to_string(numero)}, true);
  int valor = 0;
  // Llamar accepts 64-bit integers, so 3000000000 gets this far and is refused here rather than
  // narrowed.
  if (!TryStrToInt(r, valor)) throw RespuestaNoValida("InsertLOG", r);
  return valor;
}
