// How the fake channel services are reached: over TLS with a certificate a
// client must trust through its CA file (or in plain text when a test asks),
// and with a reply slow enough to outlast a client's time limit on demand.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/http.h"
#include "support/fake_roomcloud.h"
#include "support/fake_wubook.h"

using testing_support::FakeHttpTransport;
using testing_support::FakeRoomCloud;
using testing_support::FakeWuBook;

namespace {

// One fake behind what the transport tests need of it.
struct Service {
  // An empty caFile marks a service in plain text; Post below decides by it whether plain HTTP is
  // allowed.
  std::string url, caFile, body;  // body: a call the fake answers normally
  std::function<size_t()> requests;
  std::function<void()> slowNext;
  // Holds the fake with its type erased. The server has to outlive the function that made it, and
  // copies of a Service share the same fake.
  std::shared_ptr<void> keep;
};

// The fake is on the heap because the two closures and keep share it after this function returns.
Service RoomCloud(FakeHttpTransport transport) {
  auto rc = std::make_shared<FakeRoomCloud>(testing_support::RoomCloudAccount(), transport);
  return {rc->Url(),
          rc->CaFile(),
          "<Request userName=\"4321\" password=\"clave-rc\" apikey=\"k\"><getRooms hotelId=\"4321\"/></Request>",
          [rc] { return rc->Requests().size(); },
          [rc] { rc->FailNext("", testing_support::RoomCloudFault::Slow); },
          rc};
}

Service WuBook(FakeHttpTransport transport) {
  auto wb = std::make_shared<FakeWuBook>(testing_support::WuBookAccount(), transport);
  return {wb->Url(),
          wb->CaFile(),
          "<methodCall><methodName>fetch_rooms</methodName><params><param><value><string>"
          "tst-0b1c2d3e-4f50-6172-8394-a5b6c7d8e9f0</string></value></param><param><value><string>1234567"
          "</string></value></param></params></methodCall>",
          [wb] { return wb->Requests().size(); },
          [wb] { wb->FailNext("", testing_support::WuBookFault::Slow); },
          wb};
}

// Without trust the CA file is left out of the request, so the certificate is judged by the system
// store alone.
HttpResponse Post(const Service& s, bool trust, long timeoutMs = 10000) {
  HttpRequest r;
  r.method = "POST";
  r.url = s.url;
  if (trust) r.caFile = s.caFile;
  // This looks at the service and not at r.caFile, so an untrusting call to a TLS fake is not
  // quietly allowed to use plain HTTP.
  r.allowPlainHttp = s.caFile.empty();
  r.timeoutMs = timeoutMs;
  r.body = s.body;
  return HttpFetch(r);
}

struct Case {
  const char* name;
  std::function<Service(FakeHttpTransport)> make;
  const char* path;
  const char* replyStart;
};
// RoomCloud's prefix stops right after the element name, so it fits both <Response> and
// <Response/>. WuBook's goes on to <params>, which a fault reply would not match.
const Case kServices[] = {
    {"RoomCloud", RoomCloud, "/be/search/xml.jsp", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response"},
    {"WuBook", WuBook, "/xrws", "<?xml version=\"1.0\"?><methodResponse><params>"},
};

}  // namespace

TEST(FakeChannelTransport, OnlyClientsThatTrustTheCertificateGetThrough) {
  for (const auto& c : kServices)
    for (auto transport : {FakeHttpTransport::Tls, FakeHttpTransport::Plain}) {
      const bool tls = transport == FakeHttpTransport::Tls;
      SCOPED_TRACE(std::string(c.name) + (tls ? " tls" : " plain"));
      Service s = c.make(transport);
      // rfind with position 0 can match at the very start or not at all, so a result of 0 means
      // "begins with". The port is left open.
      EXPECT_EQ(s.url.rfind(tls ? "https://127.0.0.1:" : "http://127.0.0.1:", 0), 0u) << s.url;
      EXPECT_TRUE(std::string_view(s.url).ends_with(c.path)) << s.url;
      EXPECT_EQ(s.caFile.empty(), !tls);

      HttpResponse trusted = Post(s, true);
      EXPECT_EQ(trusted.error, "");
      EXPECT_EQ(trusted.status, 200);
      EXPECT_EQ(trusted.body.rfind(c.replyStart, 0), 0u) << trusted.body;
      if (tls) {
        HttpResponse refused = Post(s, false);
        EXPECT_EQ(refused.status, 0);
        EXPECT_NE(refused.error, "") << "the system store does not hold the fake's certificate";
      }
      // In both transports one request is counted: the trusted one. With TLS the second call ends
      // before HTTP begins.
      EXPECT_EQ(s.requests(), 1u) << "a refused handshake carries no request";
    }
}

TEST(FakeChannelTransport, ASlowReplyOutlastsAShortTimeout) {
  for (const auto& c : kServices) {
    SCOPED_TRACE(c.name);
    Service s = c.make(FakeHttpTransport::Tls);
    // Has to come before the call it is meant to slow down. Each fake is new, so nothing else can
    // use up the fault.
    s.slowNext();
    auto start = std::chrono::steady_clock::now();
    HttpResponse r = Post(s, true, 500);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "");
    // The bound is well above the limit of 500 ms to allow for a busy machine, but below the 10 s
    // default, so it shows that the short limit was the one applied.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    HttpResponse next = Post(s, true);
    EXPECT_EQ(next.status, 200) << "the server is free again at once";
    EXPECT_EQ(next.body.rfind(c.replyStart, 0), 0u);
  }
}
