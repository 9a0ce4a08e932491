/*
 * Builds and sends the programs' mails, asks for the public IP address, requests dynamic-DNS
 * updates and sets up or inspects databases, all from settings its callers pass in. Mail flows
 * from the settings through an account struct to a message and then to SmtpSend. Each HTTP
 * exchange is split into a function that builds the request and one that reads the reply, so a
 * caller can do the sending itself. Failures surface in different ways: account errors raise, a
 * failed send comes back as text, and an unanswered lookup as nullopt.
 */
#include "foundation/datosservicio.h"

#include "foundation/ajustesservicio.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/location.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace {

// Creation script of the service's own system database.
const char* const kScriptBDSistema = "CREATE TABLE CONFIG (\n"
                                     "SECTION varchar(150) NOT NULL,\n"
                                     "OPTIONNAME varchar(150) NOT NULL,\n"
                                     "OPTIONVALUE varchar(500),\n"
                                     "CONSTRAINT PK_CONFIG PRIMARY KEY (SECTION,OPTIONNAME)\n"
                                     ");\n"
                                     "GRANT DELETE, INSERT, REFERENCES, SELECT, UPDATE\n"
                                     "ON CONFIG TO  SYSDBA WITH GRANT OPTION;\n";

// Trust, plain-HTTP permission and time limits of the No-IP requests.
void AplicarOpcionesNoIp(const TIniFile& ini, HttpClientOptions& o) {
  // The CA bundle comes from [Server], not [No-Ip], so mail and these requests trust the same
  // file.
  o.caFile = FicheroCA(&ini);
  o.allowPlainHttp = LeerAjusteBool(ini, "No-Ip", "PermitirHTTP");
  // Thirty seconds to connect and sixty for the time limit; a caller may overwrite both on the
  // request it gets back.
  o.connectTimeoutMs = 30000;
  o.timeoutMs = 60000;
}

}  // namespace

// ---------------------------------------------------------------- mail

TCuentaCorreo LeerCuentaCorreo(const TIniFile& ini) {
  TCuentaCorreo c;
  c.destinatario = LeerAjusteTexto(ini, "Email", "DestinatarioEmail");
  c.remitente = LeerAjusteTexto(ini, "Email", "RemitenteEmail");
  c.dirRemitente = LeerAjusteTexto(ini, "Email", "DirRemitenteEmail");
  c.host = LeerAjusteTexto(ini, "Email", "HostSMTPEmail");
  c.puerto = LeerAjusteEntero(ini, "Email", "PuertoSMTPEmail");
  c.usuario = LeerAjusteTexto(ini, "Email", "UsuarioSMTPEmail");
  // The stored text is read undecoded so that a missing password gets the "not configured" error
  // below, not the decoding one.
  const std::string passCifrada = ini.ReadString("Email", "PassSMTPEmail", "");
  c.tls = LeerAjusteBool(ini, "Email", "TLSEmail");
  c.permitirSinTLS = LeerAjusteBool(ini, "Email", "PermitirSinTLS");
  c.soloLogin = LeerAjusteBool(ini, "Email", "AutentificacionEmail");
  c.ficheroCA = FicheroCA(&ini);
  // Port, TLS flags and CA file are not part of this check: a blank CA file is a valid choice.
  if (c.destinatario.empty() || c.remitente.empty() || c.dirRemitente.empty() || c.host.empty() || c.usuario.empty() ||
      passCifrada.empty())
    throw Exception("no se ha configurado correctamente el envío de correos electrónicos.");
  // Whatever goes wrong while decoding is replaced by one fixed text, so the original cause does
  // not reach the caller.
  try {
    c.password = LeerAjusteSecreto(ini, "Email", "PassSMTPEmail");
  } catch (...) {
    throw Exception("Error decodificando contraseña del e-mail.");
  }
  return c;
}

// Only builds the message, with no network access. With port 587, tls and permitirSinTLS both
// false still gives StartTls; Plain needs tls false and permitirSinTLS true.
SmtpMessage MensajeCorreo(const TCuentaCorreo& cuenta, const std::string& asunto, const std::string& texto,
                          const std::string& html, const std::string& charsetHtml) {
  SmtpMessage m;
  m.host = cuenta.host;
  m.port = cuenta.puerto;
  m.user = cuenta.usuario;
  m.password = cuenta.password;
  if (cuenta.soloLogin) m.loginOptions = "AUTH=LOGIN";
  // Port 465 is implicit TLS; any other port upgrades with STARTTLS, and
  // only an explicit setting lets a server without TLS be used.
  if (cuenta.puerto == 465) m.security = SmtpSecurity::ImplicitTls;
  else if (cuenta.tls || !cuenta.permitirSinTLS) m.security = SmtpSecurity::StartTls;
  else m.security = SmtpSecurity::Plain;
  m.caFile = cuenta.ficheroCA;
  m.fromName = cuenta.remitente;
  m.fromAddress = cuenta.dirRemitente;
  m.to = {cuenta.destinatario};
  m.subject = asunto;
  m.body = texto;
  m.htmlBody = html;
  // An empty charset keeps the default SmtpMessage already has.
  if (!charsetHtml.empty()) m.htmlCharset = charsetHtml;
  return m;
}

std::string EnviarCorreo(const TCuentaCorreo& cuenta, const std::string& asunto, const std::string& texto,
                         const std::string& html, const std::string& charsetHtml) {
  return SmtpSend(MensajeCorreo(cuenta, asunto, texto, html, charsetHtml));
}

void EnviarEmail(const TIniFile& ini, const std::string& asunto, const std::string& cuerpo, const TEscritorLog& log) {
  try {
    // The account is read inside the try, so incomplete settings end in the log just like a failed
    // send.
    const std::string error = EnviarCorreo(LeerCuentaCorreo(ini), asunto, cuerpo);
    // SmtpSend reports failure as text; raising it here takes both kinds of failure through the
    // one handler below.
    if (!error.empty()) throw Exception(error);
  } catch (const std::exception& e) {
    // A notice that cannot go out must not stop its caller: the log keeps why.
    if (log) log(2, LineaErrorCorreo(e.what()));
  }
}

std::string LineaErrorCorreo(const std::string& motivo) { return "Error enviando correo electrónico: " + motivo; }

// ---------------------------------------------------------------- public IP and dynamic DNS

std::optional<std::string> ConsultarIPPublica(const TIniFile& ini) {
  return LeerIPPublica(HttpFetch(PeticionIPPublica(ini)));
}

HttpRequest PeticionIPPublica(const TIniFile& ini) {
  HttpRequest req;
  AplicarOpcionesNoIp(ini, req);
  req.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
  req.headers.emplace_back("Accept", "text/html, */*");
  req.url = LeerAjusteTexto(ini, "No-Ip", "URLIPPublica");
  return req;
}

std::optional<std::string> LeerIPPublica(const HttpResponse& resp) {
  // Status 0 stands for no reply at all and must stay distinct from the empty text, which means a
  // reply came without a usable address.
  if (resp.status == 0) return std::nullopt;
  if (resp.status != 200) return std::string();
  std::string ip;
  const size_t marca = resp.body.find("Current IP Address: ");
  if (marca != std::string::npos) {
    // 20 is the length of the marker "Current IP Address: "; change both together. A body ending
    // in "Current IP Address: a.b.c.d</body></html>" gives "a.b.c.d".
    const std::string resto = resp.body.substr(marca + 20);
    const size_t fin = resto.find("</body></html>");
    if (fin != std::string::npos) ip = Trim(resto.substr(0, fin));
  }
  // Still empty when either marker is missing, the same result as a status other than 200.
  return ip;
}

HttpResponse PedirActualizacionNoIp(const TIniFile& ini, const std::string& host, const std::string& usuario,
                                    const std::string& password, const std::string& ip) {
  return HttpFetch(PeticionActualizacionNoIp(ini, host, usuario, password, ip));
}

HttpRequest PeticionActualizacionNoIp(const TIniFile& ini, const std::string& host, const std::string& usuario,
                                      const std::string& password, const std::string& ip) {
  // The account travels in the Authorization header, never in the URL.
  HttpRequest req;
  AplicarOpcionesNoIp(ini, req);
  // Host and address are encoded one by one before joining, so the "?" and "&" added here remain
  // the only separators. An empty ip leaves "&myip=" without a value.
  req.url =
      LeerAjusteTexto(ini, "No-Ip", "URLActualizacion") + "?hostname=" + SegmentoURL(host) + "&myip=" + SegmentoURL(ip);
  req.user = usuario;
  req.password = password;
  return req;
}

// Looks for the words anywhere in the body, "nochg" first. "good a.b.c.d" gives Cambiada with
// "a.b.c.d"; a text with neither word gives NoActualizada and no address. The HTTP status is not
// seen here, so the caller checks it first.
TRespuestaNoIp LeerRespuestaNoIp(const std::string& cuerpo) {
  if (cuerpo.find("nochg") != std::string::npos)
    return {TRespuestaNoIp::SinCambio, Trim(StringReplace(cuerpo, "nochg ", "", true))};
  if (cuerpo.find("good") != std::string::npos)
    return {TRespuestaNoIp::Cambiada, Trim(StringReplace(cuerpo, "good ", "", true))};
  return {TRespuestaNoIp::NoActualizada, {}};
}

// ---------------------------------------------------------------- databases

std::string PasswordBD(const TIniFile* ini) {
  // Without a settings file the default comes straight from the settings table and nothing is
  // decoded.
  if (!ini) return AjusteServicio("DB Access", "PasswordBD").defectoServicio;
  return LeerAjusteSecreto(*ini, "DB Access", "PasswordBD");
}

std::string FicheroCA(const TIniFile* ini) {
  return ini ? LeerAjusteTexto(*ini, "Server", "FicheroCA") : std::string();
}

std::string RutaBDSistema(const std::string& servidor, const std::string& carpeta, const std::string& fichero) {
  // An empty server counts as local too; the backslash join is left to NativePath to adapt.
  if (servidor.empty() || servidor == "0.0.0.0") return NativePath(carpeta + "\\" + fichero);
  // A remote server names its files its own way: keep the separator the folder uses.
  const bool windows = IsWindowsDatabasePath(carpeta);
  // Trailing separators go first so that the join adds exactly one: server "srv", folder "/data/"
  // and file "x.fdb" give "srv:/data/x.fdb". The folder "/" becomes empty and gets its slash back.
  std::string limpia = carpeta;
  while (!limpia.empty() && (limpia.back() == '\\' || limpia.back() == '/')) limpia.pop_back();
  return servidor + ":" + limpia + (windows ? "\\" : "/") + fichero;
}

void CrearBDSistema(TIBDatabase& bd) {
  // The script needs an open connection, and runs on one opened after the creating one is closed.
  bd.CreateDatabase();
  bd.Close();
  bd.Open();
  bd.ExecuteScript(kScriptBDSistema);
  bd.Close();
}

int GetVersionMayorBD(TIBQuery& query) {
  OpenSQL(query, {"SELECT V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION", "FROM APP_VERSION"});
  // The row is tested before the field is read, and the number is copied out before Close ends the
  // result set.
  const int mayor = query.IsEmpty() ? 0 : query.FieldByName("V_MAYOR").AsInteger();
  query.Close();
  return mayor;
}
