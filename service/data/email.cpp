// E-mail notices of the service (a cancelled web booking ...), sent to the
// one recipient of the [Email] settings.
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"

void TFCorvanaSvcData::EnviarEmail(const std::string& asunto, const std::string& cuerpo) {
  try {
    const TIniFile& ini = *IniFile;
    const std::string destinatario = ini.ReadString("Email", "DestinatarioEmail", "");
    const std::string remitente = ini.ReadString("Email", "RemitenteEmail", "");
    const std::string dirRemitente = ini.ReadString("Email", "DirRemitenteEmail", "");
    const std::string host = ini.ReadString("Email", "HostSMTPEmail", "");
    const int puerto = ini.ReadInteger("Email", "PuertoSMTPEmail", 465);
    const std::string usuario = ini.ReadString("Email", "UsuarioSMTPEmail", "");
    const std::string passCifrada = ini.ReadString("Email", "PassSMTPEmail", "");
    const bool tls = ini.ReadBool("Email", "TLSEmail", false);
    // SSLEmail chose an old TLS library method; every connection now speaks
    // TLS 1.2 or later, whatever it says.
    const bool sinTLS = ini.ReadBool("Email", "PermitirSinTLS", false);

    if (destinatario.empty() || remitente.empty() || dirRemitente.empty() || host.empty() || usuario.empty() ||
        passCifrada.empty())
      throw Exception("no se ha configurado correctamente el envío de correos electrónicos.");

    SmtpMessage m;
    m.host = host;
    m.port = puerto;
    m.user = usuario;
    try {
      m.password = UnscrambleString(passCifrada, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
    } catch (...) {
      throw Exception("Error decodificando contraseña del e-mail.");
    }
    // Port 465 is implicit TLS; any other port upgrades with STARTTLS, and
    // only an explicit setting lets a server without TLS be used.
    if (puerto == 465)
      m.security = SmtpSecurity::ImplicitTls;
    else if (tls || !sinTLS)
      m.security = SmtpSecurity::StartTls;
    else
      m.security = SmtpSecurity::Plain;
    m.caFile = FicheroCA();
    m.fromName = remitente;
    m.fromAddress = dirRemitente;
    m.to = {destinatario};
    m.subject = asunto;
    m.body = cuerpo;

    const std::string error = SmtpSend(m);
    if (!error.empty()) throw Exception(error);
  } catch (const std::exception& e) {
    EscribirLog(kLogError, std::string("Error enviando correo electrónico: ") + e.what());
  }
}
