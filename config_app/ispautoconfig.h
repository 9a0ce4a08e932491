#pragma once
// The mail-provider autoconfiguration document (the format of the public
// "Mozilla ISP database"): a typed view filled from the XML text, and the
// look-up of a mail domain over verified HTTPS that the settings dialog's
// "Autoconfigurar SMTP" uses.
//
// Plain values; no state. Parsing raises Exception for a text that is not
// such a document; TServidorCorreo::Port raises EConvertError for a port
// that is missing or not a number. The look-up never raises.
#include <string>
#include <vector>

struct HttpClientOptions;

struct TServidorCorreo {
  std::string type, hostname, port, socketType, authentication, username;
  int Port() const;  // the port as a number (EConvertError when absent or not one)
  // TLS wanted: socketType exactly "STARTTLS" or "SSL" (other spellings: none).
  enum class TLS { Ninguno, StartTls, Ssl };
  TLS Tls() const;
};

struct TProveedorCorreo {
  std::string id, displayName, displayShortName, documentationUrl;
  std::vector<std::string> domain;              // in document order
  std::vector<TServidorCorreo> incomingServer;  // in document order
  TServidorCorreo outgoingServer;               // the first one
};

struct TWebMail {
  std::string loginPageUrl, loginPageInfoUrl, username, usernameFieldId, passwordFieldId, loginButtonId;
};

struct TClientConfig {
  std::string version;
  TProveedorCorreo emailProvider;
  TWebMail webMail;
};

// The document's root element clientConfig, read whole.
TClientConfig GetclientConfig(const std::string& xml);

// What the settings dialog fills from a document for a sender address.
struct TAutoconfigSMTP {
  std::string host;
  int puerto = 0;
  TServidorCorreo::TLS tls = TServidorCorreo::TLS::Ninguno;
  bool usuarioDado = false;  // the document names the user: usuario holds it
  std::string usuario;
};
TAutoconfigSMTP LeerAutoconfigSMTP(const TClientConfig& doc, const std::string& remitente);

// GET <urlBase>/isp/v1.1/<domain of remitente> and read the answer. ok with
// the values; otherwise estado holds what the dialog shows: "Dominio
// incorrecto.\r\nRevise dirección remitente." without "@", "Dominio no
// encontrado" on 404, else the reply's status line or the failure in
// Spanish (components/erroresred.h), the transport's own text in detalle.
struct TResultadoAutoconfig {
  bool ok = false;
  std::string estado;
  std::string detalle;
  TAutoconfigSMTP datos;
};
TResultadoAutoconfig ConsultarAutoconfigSMTP(const std::string& urlBase, const std::string& remitente,
                                             const HttpClientOptions& opciones);
