/*
 * Looks up the outgoing mail settings for a sender's domain in an autoconfiguration service.
 * ConsultarAutoconfigSMTP fetches the XML, GetclientConfig turns it into plain structures, and
 * LeerAutoconfigSMTP reduces those to the host, port, encryption and user a mail form needs.
 * Parsing errors travel as exceptions up to ConsultarAutoconfigSMTP, which reports them in its
 * result.
 */
#include "config_app/ispautoconfig.h"

#include <pugixml.hpp>

#include <cctype>

#include "components/erroresred.h"
#include "foundation/stringsutils.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/http.h"

namespace {

// A missing child yields a null node in pugixml, whose text is empty, so absent elements need no
// check.
std::string Texto(const pugi::xml_node& n, const char* hijo) { return n.child(hijo).text().get(); }

TServidorCorreo Servidor(const pugi::xml_node& n) {
  TServidorCorreo s;
  s.type = n.attribute("type").value();
  s.hostname = Texto(n, "hostname");
  s.port = Texto(n, "port");
  s.socketType = Texto(n, "socketType");
  s.authentication = Texto(n, "authentication");
  s.username = Texto(n, "username");
  return s;
}

}  // namespace

int TServidorCorreo::Port() const { return StrToInt(port); }

// The match is exact and case-sensitive; any other text, or none, means no encryption.
TServidorCorreo::TLS TServidorCorreo::Tls() const {
  if (socketType == "STARTTLS") return TLS::StartTls;
  if (socketType == "SSL") return TLS::Ssl;
  return TLS::Ninguno;
}

TClientConfig GetclientConfig(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) throw Exception("El documento de autoconfiguración no es XML válido");
  const pugi::xml_node raiz = doc.child("clientConfig");
  if (!raiz) throw Exception("El documento no tiene el elemento clientConfig");
  TClientConfig c;
  c.version = raiz.attribute("version").value();
  // Only the root is required: without an emailProvider the handle is null and its fields come out
  // empty.
  const pugi::xml_node p = raiz.child("emailProvider");
  c.emailProvider.id = p.attribute("id").value();
  for (auto d : p.children("domain")) c.emailProvider.domain.emplace_back(d.text().get());
  c.emailProvider.displayName = Texto(p, "displayName");
  c.emailProvider.displayShortName = Texto(p, "displayShortName");
  for (auto s : p.children("incomingServer")) c.emailProvider.incomingServer.push_back(Servidor(s));
  // Takes the first outgoing server alone, whereas every incoming one is kept.
  c.emailProvider.outgoingServer = Servidor(p.child("outgoingServer"));
  c.emailProvider.documentationUrl = p.child("documentation").attribute("url").value();
  const pugi::xml_node w = raiz.child("webMail");
  c.webMail.loginPageUrl = w.child("loginPage").attribute("url").value();
  const pugi::xml_node info = w.child("loginPageInfo");
  c.webMail.loginPageInfoUrl = info.attribute("url").value();
  c.webMail.username = Texto(info, "username");
  c.webMail.usernameFieldId = info.child("usernameField").attribute("id").value();
  c.webMail.passwordFieldId = info.child("passwordField").attribute("id").value();
  c.webMail.loginButtonId = info.child("loginButton").attribute("id").value();
  return c;
}

TAutoconfigSMTP LeerAutoconfigSMTP(const TClientConfig& doc, const std::string& remitente) {
  const TServidorCorreo& s = doc.emailProvider.outgoingServer;
  TAutoconfigSMTP a;
  a.host = s.hostname;
  a.puerto = s.Port();
  a.tls = s.Tls();
  // Only these two placeholders set a user. For sender "ana@hotel" the first gives the whole
  // address and the second "ana"; any other username is not copied.
  if (s.username == "%EMAILADDRESS%") {
    a.usuarioDado = true;
    a.usuario = remitente;
  } else if (s.username == "%EMAILLOCALPART%") {
    a.usuarioDado = true;
    a.usuario = remitente.substr(0, remitente.find('@'));
  }
  return a;
}

TResultadoAutoconfig ConsultarAutoconfigSMTP(const std::string& urlBase, const std::string& remitente,
                                             const HttpClientOptions& opciones) {
  TResultadoAutoconfig r;
  const size_t arroba = remitente.find('@');
  if (arroba == std::string::npos) {
    r.estado = "Dominio incorrecto.\r\nRevise dirección remitente.";
    return r;
  }
  HttpRequest req;
  // Assigns only the base part of the request, so the caller's options are taken over and the
  // other fields stay untouched.
  static_cast<HttpClientOptions&>(req) = opciones;
  // Only the domain is sent, encoded as one path segment, never the sender's full address.
  req.url = urlBase + "/isp/v1.1/" + SegmentoURL(remitente.substr(arroba + 1));
  const HttpResponse resp = HttpFetch(req);
  // Set before parsing, because the catch block discards the exception's text and this is what the
  // caller will read.
  r.estado = resp.error.empty() ? resp.statusLine : TextoErrorRed(resp.error);
  r.detalle = resp.error;
  try {
    // Sends a failed response to the same exit as an unreadable document.
    if (!resp.Ok()) throw Exception(r.estado);
    r.datos = LeerAutoconfigSMTP(GetclientConfig(resp.body), remitente);
    // Reached only when fetching, parsing and conversion all succeed, so callers must test ok, not
    // the status text: a bad document can arrive with a successful status line.
    r.ok = true;
  } catch (const std::exception&) {
    if (resp.status == 404) r.estado = "Dominio no encontrado";
  }
  return r;
}
