#pragma once
// What the two programs' data modules share (the service's and the
// configuration program's TFDatosEscritorio): the mail sender, the public-IP
// lookup, the dynamic-DNS request and the reading of its reply, the creation
// of the service's system database, the hotel database's major version and
// the database administrator's password.
//
// Free functions over what the caller owns (settings file, database,
// query); they keep nothing between calls. Settings are read at every call,
// so a change applies from the next one. The network calls block for up to
// their time limits: the service runs them in its timer jobs; the desktop
// builds the request here (PeticionIPPublica, PeticionActualizacionNoIp,
// MensajeCorreo), sets its own limit and sends it off its user-interface thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class TIBDatabase;
class TIBQuery;
class TIniFile;
struct HttpRequest;
struct HttpResponse;
struct SmtpMessage;

// A log line of the caller's log (level 0 information, 2 error).
using TEscritorLog = std::function<void(uint8_t nivel, const std::string& texto)>;

// ---- mail

// The account and server of a mail, as read from [Email] or typed in the dialog.
struct TCuentaCorreo {
  std::string destinatario;  // the whole text is one address
  std::string remitente;     // sender's display name
  std::string dirRemitente;
  std::string host;
  int puerto = 465;
  std::string usuario;
  std::string password;         // plain
  bool tls = false;             // [Email] TLSEmail
  bool permitirSinTLS = false;  // [Email] PermitirSinTLS: a port other than 465 may go without TLS
  bool soloLogin = false;       // [Email] AutentificacionEmail: log in only by AUTH LOGIN, refused when not offered
  std::string ficheroCA;        // [Server] FicheroCA
};

// The [Email] account. Raises Exception "no se ha configurado correctamente
// el envío de correos electrónicos." when recipient, sender name or address,
// host, user or password is missing, and "Error decodificando contraseña del
// e-mail." when the password does not unscramble.
TCuentaCorreo LeerCuentaCorreo(const TIniFile& ini);

// The message to the account's recipient: port 465 implicit TLS; any other
// port STARTTLS, plain only when the account allows it and asks for no TLS.
// TLS is 1.2 or later whatever [Email] SSLEmail says. With `html`, an HTML
// version beside the text, in `charsetHtml` ("ISO-8859-1" ...).
SmtpMessage MensajeCorreo(const TCuentaCorreo& cuenta, const std::string& asunto, const std::string& texto,
                          const std::string& html = {}, const std::string& charsetHtml = {});

// Sends one mail to the account's recipient; with `html` an HTML version
// beside the text, in `charsetHtml` ("ISO-8859-1" ...). Returns an empty text
// when it went out, else the reason.
std::string EnviarCorreo(const TCuentaCorreo& cuenta, const std::string& asunto, const std::string& texto,
                         const std::string& html = {}, const std::string& charsetHtml = {});

// Sends one notice with the [Email] settings. Never raises: a failure is
// logged at level 2 as LineaErrorCorreo(reason).
void EnviarEmail(const TIniFile& ini, const std::string& asunto, const std::string& cuerpo, const TEscritorLog& log);
// "Error enviando correo electrónico: " + reason.
std::string LineaErrorCorreo(const std::string& motivo);

// ---- public IP and dynamic DNS

// The public address from the echo page ([No-Ip] URLIPPublica): nullopt
// when no reply came (the caller keeps what it knew), empty text for a
// status other than 200, else the text between "Current IP Address: " and
// "</body></html>", trimmed.
std::optional<std::string> ConsultarIPPublica(const TIniFile& ini);
// Its two halves: the request, and the reading of its reply.
HttpRequest PeticionIPPublica(const TIniFile& ini);
std::optional<std::string> LeerIPPublica(const HttpResponse& respuesta);

// The dynamic-DNS update request for `host` with the account in the
// Authorization header, over HTTPS ([No-Ip] URLActualizacion; plain HTTP
// only with [No-Ip] PermitirHTTP). `ip` may be empty.
HttpResponse PedirActualizacionNoIp(const TIniFile& ini, const std::string& host, const std::string& usuario,
                                    const std::string& password, const std::string& ip);
// The request PedirActualizacionNoIp sends.
HttpRequest PeticionActualizacionNoIp(const TIniFile& ini, const std::string& host, const std::string& usuario,
                                      const std::string& password, const std::string& ip);

// The meaning of a status-200 reply of the update request.
struct TRespuestaNoIp {
  enum Tipo { SinCambio, Cambiada, NoActualizada } tipo;
  std::string ip;  // the address the reply names ("nochg a.b.c.d", "good a.b.c.d")
};
TRespuestaNoIp LeerRespuestaNoIp(const std::string& cuerpo);

// ---- databases

// The database administrator's password ([DB Access] PasswordBD, scrambled;
// the suite's own when absent). EConvertError when it does not unscramble.
std::string PasswordBD(const TIniFile* ini);
// [Server] FicheroCA: the CA bundle outgoing TLS trusts; empty: the system's.
std::string FicheroCA(const TIniFile* ini);

// Name of a system database file by the server and folder of "QEWA.ini"
// ([Sistema] IPServidor, RutaBD): server "0.0.0.0" a local path, any other
// "<server>:<folder><separator><file>" with the separator the folder uses.
std::string RutaBDSistema(const std::string& servidor, const std::string& carpeta, const std::string& fichero);

// Creates the service's system database under the name, user and password
// already set on `bd`, with its CONFIG table, and leaves it closed.
void CrearBDSistema(TIBDatabase& bd);
// V_MAYOR of the hotel database's APP_VERSION; 0 without a row. The query
// (on the hotel database) is closed again.
int GetVersionMayorBD(TIBQuery& query);
