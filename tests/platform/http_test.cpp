/*
 * Runs HttpFetch and SmtpSend against fake servers on the loopback interface and checks both ends:
 * what the call returns and what the server recorded. Each test takes a base request or message,
 * changes the settings under test, sends it and then reads the server's record. Failures come back
 * as values, not exceptions: HttpFetch gives status 0 and a text in error, SmtpSend gives a
 * non-empty string. Every test, or case of a table, builds its own server, so no recorded request
 * or session carries over to another.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/fake_http_server.h"
#include "support/fake_smtp_server.h"
#include "support/loopback.h"

using testing_support::Base64Decode;
using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;
using testing_support::FakeHttpTransport;
using testing_support::FakeSmtpServer;

namespace {

// Plain http has to be allowed request by request. Tests about that refusal or about TLS fill an
// HttpRequest themselves, so that allowPlainHttp keeps its default.
HttpRequest PlainRequest(const std::string& url) {
  HttpRequest r;
  r.url = url;
  r.allowPlainHttp = true;
  r.timeoutMs = 10000;
  return r;
}

// A port on which nobody listens.
int ClosedPort() { return FreeLoopbackPort(); }

}  // namespace

TEST(Http, StatusBodyAndHeadersBothWays) {
  FakeHttpServer server([](const FakeHttpRequest& req) {
    FakeHttpResponse r;
    r.status = 201;
    r.reason = "Created";
    r.headers = {{"X-Reply", "abc"}, {"Content-Type", "text/plain"}};
    // Echoing method, target and body lets one comparison show that all three arrived unchanged,
    // the query string included.
    r.body = req.method + " " + req.target + " " + req.body;
    return r;
  });
  HttpRequest req = PlainRequest(server.Url("/api/reservas?id=7"));
  req.method = "POST";
  req.headers = {{"X-Request", "1"}, {"Content-Type", "application/json"}};
  req.body = "{\"a\":1}";
  HttpResponse resp = HttpFetch(req);

  EXPECT_EQ(resp.error, "");
  EXPECT_EQ(resp.status, 201);
  EXPECT_EQ(resp.statusLine, "HTTP/1.1 201 Created");
  EXPECT_TRUE(resp.Ok());
  EXPECT_EQ(resp.body, "POST /api/reservas?id=7 {\"a\":1}");
  // Response headers are found whatever their case: sent as X-Reply, read as x-reply. A missing
  // one reads as an empty string, so Header alone cannot tell it from an empty value.
  EXPECT_EQ(resp.Header("x-reply"), "abc");
  EXPECT_EQ(resp.Header("missing"), "");

  auto got = server.Requests();
  ASSERT_EQ(got.size(), 1u);
  // The fake server files header names in lower case, so look them up that way here.
  EXPECT_EQ(got[0].headers["x-request"], "1");
  EXPECT_EQ(got[0].headers["content-type"], "application/json");
  EXPECT_EQ(got[0].headers.count("authorization"), 0u);
}

TEST(Http, BasicAuthenticationGoesInAHeader) {
  FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse{}; });
  HttpRequest req = PlainRequest(server.Url("/nic/update"));
  req.user = "ana";
  req.password = "s3cr:et";
  EXPECT_TRUE(HttpFetch(req).Ok());
  auto got = server.Requests();
  ASSERT_EQ(got.size(), 1u);
  // Base64 of "ana:s3cr:et". Only the first colon separates user from password, so a password may
  // contain colons but a user name may not.
  EXPECT_EQ(got[0].headers["authorization"], "Basic YW5hOnMzY3I6ZXQ=");
  EXPECT_EQ(got[0].target, "/nic/update");
}

// An empty error means only that a response arrived. Callers that need success must ask Ok(),
// which is false for this 404 although its status and body are delivered.
TEST(Http, ErrorStatusIsAResponseNotAnError) {
  FakeHttpServer server([](const FakeHttpRequest&) {
    FakeHttpResponse r;
    r.status = 404;
    r.reason = "Not Found";
    r.body = "nope";
    return r;
  });
  HttpResponse resp = HttpFetch(PlainRequest(server.Url("/x")));
  EXPECT_EQ(resp.status, 404);
  EXPECT_EQ(resp.error, "");
  EXPECT_FALSE(resp.Ok());
  EXPECT_EQ(resp.body, "nope");
}

TEST(Http, RefusedRequestsComeBackAsErrors) {
  FakeHttpServer server([](const FakeHttpRequest&) { return FakeHttpResponse{}; });

  HttpRequest plainNotAllowed;
  plainNotAllowed.url = server.Url("/");
  HttpRequest otherScheme = PlainRequest("ftp://127.0.0.1/file");
  HttpRequest badHeader = PlainRequest(server.Url("/"));
  // Copied as it stands, the CR LF in this value would end the header line and begin a second
  // header.
  badHeader.headers = {{"X-Evil", "a\r\nX-Injected: 1"}};
  HttpRequest nobodyListening = PlainRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");

  for (const HttpRequest* r : {&plainNotAllowed, &otherScheme, &badHeader, &nobodyListening}) {
    HttpResponse resp = HttpFetch(*r);
    EXPECT_EQ(resp.status, 0) << r->url;
    EXPECT_NE(resp.error, "") << r->url;
    EXPECT_FALSE(resp.Ok());
  }
  // Two of the four requests, the plain one and the one with the bad header, point at this server.
  // Its empty record shows they were refused before anything was sent, not after an exchange.
  EXPECT_TRUE(server.Requests().empty()) << "nothing refused may reach the server";
}

TEST(Http, CancelEndsARunningTransfer) {
  FakeHttpServer server([](const FakeHttpRequest&) {
    FakeHttpResponse r;
    // 2 MiB in pieces of 1024 bytes is 2048 pieces, and 2048 pauses of 20 ms make about 41 s.
    r.body = std::string(2 << 20, 'z');
    r.trickleBytes = 1024;
    r.trickleDelayMs = 20;  // about 40 s for the whole body
    return r;
  });
  std::atomic<bool> cancel{false};
  HttpRequest req = PlainRequest(server.Url("/big"));
  req.timeoutMs = 0;
  req.cancel = &cancel;
  // HttpFetch blocks this thread, so the flag has to be set from another one, which is why it is
  // atomic. The thread holds a reference to it and must be joined before the test returns.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  auto start = std::chrono::steady_clock::now();
  HttpResponse resp = HttpFetch(req);
  auto elapsed = std::chrono::steady_clock::now() - start;
  canceller.join();

  EXPECT_TRUE(resp.cancelled);
  EXPECT_EQ(resp.status, 0);
  EXPECT_NE(resp.error, "");
  // A cancelled transfer hands back nothing, not even the pieces that arrived before the flag was
  // set.
  EXPECT_TRUE(resp.body.empty());
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

// A transfer that stops receiving ends at the stall limit; one that keeps
// receiving, however slowly, does not.
TEST(Http, StallLimitEndsATransferThatReceivesNothing) {
  struct Caso {
    const char* nombre;
    int pausaMs;  // between pieces of the body
    bool corta;
  };
  // The stall limit below is 1000 ms and the 40 bytes go out 10 at a time. A pause of 3000 ms
  // outlasts the limit; one of 100 ms does not, since each piece arrives well within it.
  const Caso casos[] = {{"a piece every 3 s", 3000, true}, {"a piece every 100 ms", 100, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    FakeHttpServer server([&](const FakeHttpRequest&) {
      FakeHttpResponse r;
      r.body = std::string(40, 's');
      r.trickleBytes = 10;
      r.trickleDelayMs = c.pausaMs;
      return r;
    });
    HttpRequest req = PlainRequest(server.Url("/"));
    req.timeoutMs = 0;
    req.stallTimeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse resp = HttpFetch(req);
    EXPECT_EQ(resp.Ok(), !c.corta) << resp.error;
    if (c.corta) {
      // Ending before a 3000 ms pause is over shows that the stall limit ended the transfer, not
      // the arrival of another piece.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    }
  }
}

TEST(Http, ProgressCallbackSeesBytesAndCanStop) {
  FakeHttpServer server([](const FakeHttpRequest&) {
    FakeHttpResponse r;
    r.body = std::string(200000, 'p');
    r.trickleBytes = 10000;
    r.trickleDelayMs = 5;
    return r;
  });
  uint64_t lastSeen = 0, total = 0;
  HttpRequest req = PlainRequest(server.Url("/"));
  // Returning false stops the transfer, which is then reported as cancelled, just as with the
  // flag. With pieces of 10000 bytes the callback lets it run until at least 50000 of the 200000
  // have been counted.
  req.progress = [&](uint64_t now, uint64_t all) {
    lastSeen = now;
    total = all;
    return now < 50000;
  };
  HttpResponse resp = HttpFetch(req);
  EXPECT_TRUE(resp.cancelled);
  EXPECT_GE(lastSeen, 50000u);
  EXPECT_EQ(total, 200000u);
}

// ---------------------------------------------------------------- HTTPS

TEST(Https, CertificateAndHostAreChecked) {
  FakeHttpServer server(
      [](const FakeHttpRequest&) {
        FakeHttpResponse r;
        r.body = "secure";
        return r;
      },
      FakeHttpTransport::Tls);
  const std::string port = std::to_string(server.Port());

  HttpRequest unknownCa;
  unknownCa.url = server.Url("/");
  unknownCa.timeoutMs = 10000;
  HttpResponse r1 = HttpFetch(unknownCa);
  EXPECT_EQ(r1.status, 0);
  EXPECT_NE(r1.error, "") << "a certificate from an unknown CA must be refused";

  HttpRequest namedCa = unknownCa;
  namedCa.caFile = server.CaFile();
  HttpResponse r2 = HttpFetch(namedCa);
  EXPECT_EQ(r2.error, "");
  EXPECT_EQ(r2.status, 200);
  EXPECT_EQ(r2.body, "secure");

  // Same CA and same port as the request that succeeded, so the host name is the only thing left
  // to refuse.
  HttpRequest wrongHost = namedCa;
  wrongHost.url = "https://localhost:" + port + "/";
  HttpResponse r3 = HttpFetch(wrongHost);
  EXPECT_EQ(r3.status, 0);
  EXPECT_NE(r3.error, "") << "a certificate for another host must be refused";

  // Only the accepted connection carried a request. The other two ended in the TLS handshake,
  // before any HTTP was sent.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// ---------------------------------------------------------------- SMTP

namespace {

SmtpMessage PlainMessage(int port) {
  SmtpMessage m;
  m.host = "127.0.0.1";
  m.port = port;
  m.security = SmtpSecurity::Plain;
  m.timeoutMs = 10000;
  m.user = "avisos@hotel.test";
  m.password = "clave secreta";
  m.fromName = "Hotel Sol";
  m.fromAddress = "avisos@hotel.test";
  m.to = {"recepcion@hotel.test"};
  m.subject = "Reserva anulada";
  // Holds the two things SMTP is particular about: bare newlines, and a line with a lone dot,
  // which would end the message data if sent raw.
  m.body = "Reserva 0001/0000123 anulada.\nMotivo: pago\n.\nFin";
  return m;
}

// Gives a header's value up to the end of its line, or "<missing>", which differs from an empty
// value. The name must match in case. The search runs over the whole message, not just the top
// headers, and a folded header yields its first line only. In "From: x\r\nTo: y\r\n", "To" is
// matched at 7, its name starts at 9 and its value at 13.
std::string HeaderOf(const std::string& data, const std::string& name) {
  size_t p = data.find("\r\n" + name + ": ");
  // The very first header has no line break before it, so the search above cannot find it.
  if (data.rfind(name + ": ", 0) == 0) p = 0;
  else if (p == std::string::npos) return "<missing>";
  else p += 2;
  p += name.size() + 2;
  return data.substr(p, data.find("\r\n", p) - p);
}

}  // namespace

TEST(Smtp, PlainSessionWhenTheSettingAsksForIt) {
  FakeSmtpServer server;
  SmtpMessage m = PlainMessage(server.Port());
  EXPECT_EQ(SmtpSend(m), "");

  auto sessions = server.WaitForSessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  const auto& s = sessions[0];
  EXPECT_EQ(s.authUser, "avisos@hotel.test");
  EXPECT_EQ(s.authPassword, "clave secreta");
  EXPECT_EQ(s.mailFrom, "<avisos@hotel.test>");
  EXPECT_EQ(s.rcptTo, std::vector<std::string>{"<recepcion@hotel.test>"});

  EXPECT_EQ(HeaderOf(s.data, "From"), "\"Hotel Sol\" <avisos@hotel.test>");
  EXPECT_EQ(HeaderOf(s.data, "To"), "<recepcion@hotel.test>");
  EXPECT_EQ(HeaderOf(s.data, "Subject"), "Reserva anulada");
  EXPECT_EQ(HeaderOf(s.data, "MIME-Version"), "1.0");
  EXPECT_EQ(HeaderOf(s.data, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(HeaderOf(s.data, "Content-Transfer-Encoding"), "base64");
  EXPECT_NE(HeaderOf(s.data, "Date"), "<missing>");
  size_t bodyStart = s.data.find("\r\n\r\n");
  ASSERT_NE(bodyStart, std::string::npos);
  // Newlines arrive as CR LF and the line with the lone dot survives.
  EXPECT_EQ(Base64Decode(s.data.substr(bodyStart + 4)), "Reserva 0001/0000123 anulada.\r\nMotivo: pago\r\n.\r\nFin");
}

TEST(Smtp, NonAsciiHeadersAreEncodedAndLineBreaksCannotAddHeaders) {
  FakeSmtpServer server;
  SmtpMessage m = PlainMessage(server.Port());
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \xB1 escape.
  m.fromName = "Hotel Espa\xC3\xB1"
               "a";
  m.subject = "Aviso\r\nBcc: otro@evil.test";
  m.body = "Se\xC3\xB1or";
  ASSERT_EQ(SmtpSend(m), "");
  auto sessions = server.WaitForSessions(1);
  ASSERT_EQ(sessions.size(), 1u);
  const std::string& data = sessions[0].data;
  EXPECT_EQ(HeaderOf(data, "Bcc"), "<missing>");
  // CR and LF each become a space, hence the two spaces; the rest stays as harmless text inside
  // the subject.
  EXPECT_EQ(HeaderOf(data, "Subject"), "Aviso  Bcc: otro@evil.test");
  const std::string from = HeaderOf(data, "From");
  ASSERT_EQ(from.rfind("=?UTF-8?B?", 0), 0u) << from;
  // The prefix "=?UTF-8?B?" is 10 characters long, and the encoded text runs from there to the
  // closing "?=".
  EXPECT_EQ(Base64Decode(from.substr(10, from.find("?=") - 10)), "Hotel Espa\xC3\xB1"
                                                                 "a");
  EXPECT_EQ(Base64Decode(data.substr(data.find("\r\n\r\n") + 4)), "Se\xC3\xB1or");
}

TEST(Smtp, NeverFallsBackToPlainTextOnItsOwn) {
  // The fake server offers no STARTTLS: with the default security on a port
  // other than 465 the message must not go out in the clear.
  FakeSmtpServer server;
  SmtpMessage m = PlainMessage(server.Port());
  m.security = SmtpSecurity::Auto;
  EXPECT_NE(SmtpSend(m), "");
  m.security = SmtpSecurity::StartTls;
  EXPECT_NE(SmtpSend(m), "");
  auto sessions = server.WaitForSessions(2);
  EXPECT_EQ(sessions.size(), 2u) << "both attempts reached the server and stopped there";
  for (const auto& s : sessions) {
    EXPECT_EQ(s.authPassword, "") << "no password over a plain connection";
    EXPECT_EQ(s.data, "");
  }
}

TEST(Smtp, BadSettingsFailWithoutConnecting) {
  FakeSmtpServer server;
  SmtpMessage noRecipient = PlainMessage(server.Port());
  noRecipient.to.clear();
  SmtpMessage badHost = PlainMessage(server.Port());
  badHost.host = "127.0.0.1/evil";
  SmtpMessage injectedFrom = PlainMessage(server.Port());
  // The sender puts the address between angle brackets, so this one closes the bracket itself and
  // would add a second command, whose own bracket the sender would then close.
  injectedFrom.fromAddress = "a@b.test>\r\nRCPT TO:<x@y.test";
  for (const auto* m : {&noRecipient, &badHost, &injectedFrom}) EXPECT_NE(SmtpSend(*m), "");
  // Nothing signals that no connection came, so a late one gets a moment to show up before the
  // record is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(server.Sessions().empty());
}

// The text and its HTML version travel as two parts of one alternative; the
// HTML part is in the character set asked for.
TEST(Smtp, HtmlVersionIsASecondPartInItsCharset) {
  struct Caso {
    const char* charset;
    std::string htmlBytes;  // what the part must decode to
  };
  const std::string html = "<p>Prueba de correo electr\xC3\xB3nico \xE2\x82\xAC</p>";
  // The bytes C3 B3 become the single byte F3. The euro sign has no place in ISO-8859-1 and turns
  // into "?" instead of failing the send.
  const Caso casos[] = {
      {"ISO-8859-1", "<p>Prueba de correo electr\xF3nico ?</p>"},
      {"utf-8", html},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.charset);
    FakeSmtpServer server;
    SmtpMessage m = PlainMessage(server.Port());
    m.body = "Prueba de correo electr\xC3\xB3nico";
    m.htmlBody = html;
    m.htmlCharset = c.charset;
    ASSERT_EQ(SmtpSend(m), "");
    auto sessions = server.WaitForSessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    const std::string& data = sessions[0].data;
    const std::string type = HeaderOf(data, "Content-Type");
    const std::string marca = "multipart/alternative; boundary=\"";
    ASSERT_EQ(type.rfind(marca, 0), 0u) << type;
    // Drops the closing quote and adds the two dashes that begin each marker in the body. The
    // header quotes the value without them, so the search below does not stop at the header.
    const std::string boundary = "--" + type.substr(marca.size(), type.size() - marca.size() - 1);

    // Preamble, text part, HTML part, closing marker.
    std::vector<std::string> partes;
    // Each piece runs from the end of one marker to the start of the next, the last one to the end
    // of the data. What precedes the first marker is not kept, so partes[0] is the text, partes[1]
    // the HTML and partes[2] what follows the closing marker's boundary.
    for (size_t at = data.find(boundary); at != std::string::npos;) {
      const size_t next = data.find(boundary, at + boundary.size());
      partes.push_back(data.substr(at + boundary.size(),
                                   next == std::string::npos ? std::string::npos : next - at - boundary.size()));
      at = next;
    }
    ASSERT_EQ(partes.size(), 3u);
    EXPECT_EQ(partes[2].rfind("--", 0), 0u) << "the last marker closes the alternative";
    auto cuerpo = [](const std::string& parte) { return Base64Decode(parte.substr(parte.find("\r\n\r\n") + 4)); };
    EXPECT_NE(partes[0].find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos);
    EXPECT_EQ(cuerpo(partes[0]), "Prueba de correo electr\xC3\xB3nico");
    EXPECT_NE(partes[1].find(std::string("Content-Type: text/html; charset=") + c.charset + "\r\n"), std::string::npos);
    EXPECT_EQ(cuerpo(partes[1]), c.htmlBytes);
  }
}
