// The network library's failures as the administrator reads them: real
// failures against local servers, and messages of the SMTP side.
#include "components/erroresred.h"

#include <gtest/gtest.h>

#include "platform/http.h"
#include "support/fake_http_server.h"
#include "support/loopback.h"

using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;

// Feeds TextoErrorRed the error text HttpFetch really produces, so a change in the library's
// wording makes a row fail here instead of going unnoticed behind hand-written samples.
TEST(ErroresRed, RealFailuresReadInSpanish) {
  FakeHttpServer tls([](const FakeHttpRequest&) { return FakeHttpResponse{}; },
                     testing_support::FakeHttpTransport::Tls);
  struct Caso {
    const char* nombre;
    std::string url;
    bool permitirHttp;
    const char* texto;
  };
  // The causes need no outside server: a loopback port just found free, a name under .invalid,
  // which is reserved and does not resolve, and a local TLS server whose certificate is not
  // trusted.
  const Caso casos[] = {
      {"nobody listens", "https://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/", false,
       "No se puede conectar con el servidor."},
      {"unknown host", "https://no-existe.invalid/", false, "No se encuentra el servidor: revise su nombre."},
      {"untrusted certificate", tls.Url("/"), false, "El certificado del servidor no es de confianza."},
      {"plain http refused", "http://127.0.0.1/", false, "La dirección no es https y la configuración no admite http."},
      {"not an address", "ftp://127.0.0.1/", false, "La dirección no es válida: solo se admite https."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    HttpRequest peticion;
    peticion.url = c.url;
    peticion.allowPlainHttp = c.permitirHttp;
    peticion.timeoutMs = 5000;
    const HttpResponse r = HttpFetch(peticion);
    // Status 0 means that no HTTP answer came. With an answer there would be no failure to
    // translate, so the row stops here.
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(TextoErrorRed(r.error), c.texto) << r.error;
  }
}

TEST(ErroresRed, MailServerMessagesAndUnknownOnes) {
  struct Caso {
    const char* detalle;
    const char* texto;
  };
  // The 550, the server name and the 2001 milliseconds vary between failures, so recognition
  // cannot rest on the whole text being equal.
  const Caso casos[] = {
      {"Login denied", "El servidor ha rechazado el usuario o la contraseña."},
      {"RCPT failed: 550", "El servidor ha rechazado la dirección del destinatario."},
      {"Invalid SMTP server: a b", "El nombre del servidor SMTP no es válido."},
      {"Connection timed out after 2001 milliseconds", "El servidor no ha respondido a tiempo."},
      {"algo nuevo", "Error de comunicación con el servidor."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.detalle);
    EXPECT_EQ(TextoErrorRed(c.detalle), c.texto);
  }
  // Where a text may come from elsewhere, an unknown one is kept as it is.
  EXPECT_EQ(TextoErrorRed("HTTP/1.1 404 Not Found", nullptr), "HTTP/1.1 404 Not Found");
  // The null second argument changes the result for unknown texts; a known one is still
  // translated.
  EXPECT_EQ(TextoErrorRed("Login denied", nullptr), "El servidor ha rechazado el usuario o la contraseña.");
}
