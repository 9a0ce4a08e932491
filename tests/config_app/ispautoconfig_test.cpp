/*
 * Checks how an ISP's mail autoconfiguration XML becomes the SMTP settings for a sender's address.
 * One helper builds a sample document; the first test parses it into a tree with GetclientConfig,
 * the second turns that tree into host, port, TLS mode and user with LeerAutoconfigSMTP, and the
 * third runs the look-up through ConsultarAutoconfigSMTP against a local HTTPS server that serves
 * the same document.
 */
#include "config_app/ispautoconfig.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/fake_http_server.h"

using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;
using testing_support::FakeHttpTransport;

namespace {

// The arguments are spliced into the XML unescaped, so they must be valid element text. They reach
// just the first outgoing server; the second, on port 25, is there to show that a later one does
// not replace it.
std::string Documento(const std::string& socketType, const std::string& username, const std::string& port = "587") {
  return R"(<?xml version="1.0"?>
<clientConfig version="1.1">
  <emailProvider id="correo.es">
    <domain>correo.es</domain><domain>correo.com</domain>
    <displayName>Correo</displayName><displayShortName>C</displayShortName>
    <incomingServer type="imap"><hostname>imap.correo.es</hostname><port>993</port></incomingServer>
    <incomingServer type="pop3"><hostname>pop.correo.es</hostname><port>995</port></incomingServer>
    <outgoingServer type="smtp">
      <hostname>smtp.correo.es</hostname><port>)" +
         port + R"(</port>
      <socketType>)" +
         socketType + R"(</socketType><authentication>password-cleartext</authentication>
      <username>)" +
         username + R"(</username>
    </outgoingServer>
    <outgoingServer type="smtp"><hostname>otro.correo.es</hostname><port>25</port></outgoingServer>
    <documentation url="https://correo.es/ayuda"/>
  </emailProvider>
  <webMail><loginPage url="https://correo.es/web"/>
    <loginPageInfo url="https://correo.es/login"><username>%EMAILADDRESS%</username>
      <usernameField id="u"/><passwordField id="p"/><loginButton id="b"/></loginPageInfo></webMail>
</clientConfig>)";
}

}  // namespace

TEST(IspAutoconfig, TheWholeTreeWithTheFirstOutgoingServer) {
  const TClientConfig c = GetclientConfig(Documento("STARTTLS", "%EMAILADDRESS%"));
  EXPECT_EQ(c.version, "1.1");
  EXPECT_EQ(c.emailProvider.id, "correo.es");
  EXPECT_EQ(c.emailProvider.domain, (std::vector<std::string>{"correo.es", "correo.com"}));
  ASSERT_EQ(c.emailProvider.incomingServer.size(), 2u);
  EXPECT_EQ(c.emailProvider.incomingServer[1].hostname, "pop.correo.es");
  EXPECT_EQ(c.emailProvider.outgoingServer.hostname, "smtp.correo.es");
  EXPECT_EQ(c.emailProvider.documentationUrl, "https://correo.es/ayuda");
  EXPECT_EQ(c.webMail.loginPageInfoUrl, "https://correo.es/login");
  EXPECT_EQ(c.webMail.loginButtonId, "b");
  // Well-formed XML with another root element is refused just as malformed text is.
  EXPECT_THROW(GetclientConfig("<html>no</html>"), Exception);
  EXPECT_THROW(GetclientConfig("not xml <"), Exception);
}

TEST(IspAutoconfig, ServerPortTlsAndUserForASender) {
  struct Case {
    const char* socketType;
    const char* username;
    TServidorCorreo::TLS tls;
    bool usuarioDado;
    const char* usuario;
  } cases[] = {
      {"STARTTLS", "%EMAILADDRESS%", TServidorCorreo::TLS::StartTls, true, "ana@correo.es"},
      {"SSL", "%EMAILLOCALPART%", TServidorCorreo::TLS::Ssl, true, "ana"},
      {"ssl", "someone", TServidorCorreo::TLS::Ninguno, false, ""},
      {"plain", "", TServidorCorreo::TLS::Ninguno, false, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.socketType) + " " + k.username);
    const TAutoconfigSMTP a = LeerAutoconfigSMTP(GetclientConfig(Documento(k.socketType, k.username)), "ana@correo.es");
    EXPECT_EQ(a.host, "smtp.correo.es");
    EXPECT_EQ(a.puerto, 587);
    EXPECT_EQ(a.tls, k.tls);
    EXPECT_EQ(a.usuarioDado, k.usuarioDado);
    EXPECT_EQ(a.usuario, k.usuario);
  }
  // An empty or non-numeric port raises a conversion error instead of falling back to a default.
  EXPECT_THROW(LeerAutoconfigSMTP(GetclientConfig(Documento("SSL", "", "")), "a@b"), EConvertError);
  EXPECT_THROW(LeerAutoconfigSMTP(GetclientConfig(Documento("SSL", "", "veinte")), "a@b"), EConvertError);
}

TEST(IspAutoconfig, LookUpOverVerifiedHttps) {
  FakeHttpServer isp(
      [](const FakeHttpRequest& r) {
        if (r.target == "/isp/v1.1/correo.es")
          return FakeHttpResponse{200, "OK", {}, Documento("SSL", "%EMAILLOCALPART%")};
        // Parses as a clientConfig but names no server, so the look-up fails although estado keeps
        // the 200 status line.
        if (r.target == "/isp/v1.1/roto.es") return FakeHttpResponse{200, "OK", {}, "<clientConfig/>"};
        return FakeHttpResponse{404, "Not Found", {}, "no"};
      },
      FakeHttpTransport::Tls);
  // The fake server's certificate is accepted through this CA file.
  HttpClientOptions confiable;
  confiable.caFile = isp.CaFile();
  // The "../../otra" sender must stay last, since the check on the final request below relies on
  // it.
  struct Case {
    const char* remitente;
    HttpClientOptions opciones;
    bool ok;
    const char* estado;
  } cases[] = {
      {"ana@correo.es", confiable, true, "HTTP/1.1 200 OK"},
      {"ana@nadie.es", confiable, false, "Dominio no encontrado"},
      {"ana@roto.es", confiable, false, "HTTP/1.1 200 OK"},
      {"ana.correo.es", confiable, false, "Dominio incorrecto.\r\nRevise dirección remitente."},
      {"ana@../../otra", confiable, false, "Dominio no encontrado"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.remitente);
    const TResultadoAutoconfig r = ConsultarAutoconfigSMTP(isp.Url(""), k.remitente, k.opciones);
    EXPECT_EQ(r.ok, k.ok);
    EXPECT_EQ(r.estado, k.estado);
    if (k.ok) {
      EXPECT_EQ(r.datos.host, "smtp.correo.es");
      EXPECT_EQ(r.datos.usuario, "ana");
    }
  }
  const auto pedidas = isp.Requests();
  ASSERT_FALSE(pedidas.empty());
  // The slashes of the domain are percent-encoded, so it stays a single path segment and cannot
  // climb out of /isp/v1.1/.
  EXPECT_EQ(pedidas.back().target, "/isp/v1.1/..%2F..%2Fotra");
  // Without trusting the fake's certificate the look-up fails, unverified.
  const TResultadoAutoconfig r = ConsultarAutoconfigSMTP(isp.Url(""), "ana@correo.es", HttpClientOptions{});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.estado.empty());
  // pedidas is a copy taken before this look-up, so equal sizes show that no HTTP request got
  // through once the certificate was rejected.
  EXPECT_EQ(isp.Requests().size(), pedidas.size());
}
