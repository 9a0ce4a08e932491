// Who a request is the call of behind a reverse proxy: the client a trusted
// proxy names in Forwarded or X-Forwarded-For, never a name a client wrote,
// and the peer itself for everyone else. Then the same over HTTPS: what a
// method and a new session see, and the bounds on connections of a trusted
// proxy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/addresslist.h"
#include "platform/rest/caller.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "restclient/https_client.h"

namespace {

using rest::detail::CallerAddress;
using rest::detail::ProxyHeaders;
using Lines = std::vector<std::string_view>;

TEST(RestCaller, TheClientATrustedProxyNamesAndNoNameAClientWrote) {
  std::string long_chain;
  for (int i = 0; i < 5000; ++i) long_chain += "1.2.3.4, ";
  long_chain += "198.51.100.9";
  std::string trusted_chain = "198.51.100.9";
  for (size_t i = 0; i <= rest::detail::kMaxHops; ++i) trusted_chain += ", 10.0.0.2";
  struct Case {
    const char* name;
    const char* peer;
    const char* trusted;
    Lines forwarded;
    Lines xff;
    std::string caller;
  };
  const Case cases[] = {
      // From a peer that is no trusted proxy the headers are never read.
      {"no proxy trusted", "127.0.0.1", "", {}, {"198.51.100.9"}, "127.0.0.1"},
      {"a spoofed header from a stranger",
       "192.0.2.50",
       "127.0.0.1",
       {"for=198.51.100.9"},
       {"198.51.100.9"},
       "192.0.2.50"},
      {"the proxy's own request", "127.0.0.1", "127.0.0.1", {}, {}, "127.0.0.1"},
      // X-Forwarded-For: the right-most address that is no trusted proxy.
      {"one client", "127.0.0.1", "127.0.0.1", {}, {"198.51.100.9"}, "198.51.100.9"},
      {"a name the client wrote on the left",
       "127.0.0.1",
       "127.0.0.1",
       {},
       {"203.0.113.10, 198.51.100.9"},
       "198.51.100.9"},
      {"a chain of proxies",
       "10.0.0.1",
       "10.0.0.0/8",
       {},
       {"203.0.113.10, 198.51.100.9, 10.0.0.3, 10.0.0.2"},
       "198.51.100.9"},
      {"several header lines", "127.0.0.1", "127.0.0.1", {}, {"203.0.113.10", "198.51.100.9"}, "198.51.100.9"},
      {"blanks and empty elements", "127.0.0.1", "127.0.0.1", {}, {" 203.0.113.10 ,, 198.51.100.9 , "}, "198.51.100.9"},
      {"IPv4 with a port", "127.0.0.1", "127.0.0.1", {}, {"198.51.100.9:4711"}, "198.51.100.9"},
      {"IPv6 bare", "127.0.0.1", "127.0.0.1", {}, {"2001:DB8::9"}, "2001:db8::9"},
      {"IPv6 with brackets and a port", "127.0.0.1", "127.0.0.1", {}, {"[2001:db8:0::9]:4711"}, "2001:db8::9"},
      {"IPv4 mapped into IPv6", "127.0.0.1", "127.0.0.1", {}, {"::ffff:198.51.100.9"}, "198.51.100.9"},
      {"every hop a trusted proxy", "10.0.0.1", "10.0.0.0/8", {}, {"10.0.0.3, 10.0.0.2"}, "10.0.0.3"},
      {"thousands of hops a client wrote", "127.0.0.1", "127.0.0.1", {}, {long_chain}, "198.51.100.9"},
      // What does not read as an address gives the proxy's own.
      {"not an address", "127.0.0.1", "127.0.0.1", {}, {"evil"}, "127.0.0.1"},
      {"a name on the right", "127.0.0.1", "127.0.0.1", {}, {"198.51.100.9, evil"}, "127.0.0.1"},
      {"unread on the left only", "127.0.0.1", "127.0.0.1", {}, {"evil, 198.51.100.9"}, "198.51.100.9"},
      {"unknown", "127.0.0.1", "127.0.0.1", {}, {"unknown"}, "127.0.0.1"},
      {"an empty header", "127.0.0.1", "127.0.0.1", {}, {""}, "127.0.0.1"},
      {"a bad port", "127.0.0.1", "127.0.0.1", {}, {"198.51.100.9:http"}, "127.0.0.1"},
      {"a zone", "127.0.0.1", "127.0.0.1", {}, {"fe80::1%eth0"}, "127.0.0.1"},
      {"more trusted hops than walked", "10.0.0.1", "10.0.0.0/8", {}, {trusted_chain}, "10.0.0.1"},
      // Forwarded: the for= of each element, right-most first.
      {"Forwarded", "127.0.0.1", "127.0.0.1", {"for=198.51.100.9;proto=https"}, {}, "198.51.100.9"},
      {"Forwarded, a name on the left",
       "127.0.0.1",
       "127.0.0.1",
       {"for=203.0.113.10, for=198.51.100.9"},
       {},
       "198.51.100.9"},
      {"Forwarded, two lines",
       "127.0.0.1",
       "127.0.0.1",
       {"for=203.0.113.10", "for=198.51.100.9;by=127.0.0.1"},
       {},
       "198.51.100.9"},
      {"Forwarded, any case and blanks",
       "127.0.0.1",
       "127.0.0.1",
       {"proto=https; For=198.51.100.9 ; host=x"},
       {},
       "198.51.100.9"},
      {"Forwarded, quoted IPv4 and port", "127.0.0.1", "127.0.0.1", {"for=\"198.51.100.9:4711\""}, {}, "198.51.100.9"},
      {"Forwarded, quoted IPv6", "127.0.0.1", "127.0.0.1", {"for=\"[2001:db8::9]:4711\""}, {}, "2001:db8::9"},
      {"Forwarded, a comma inside quotes",
       "127.0.0.1",
       "127.0.0.1",
       {"for=198.51.100.9;host=\"a,for=203.0.113.1\""},
       {},
       "198.51.100.9"},
      {"Forwarded, unknown", "127.0.0.1", "127.0.0.1", {"for=unknown"}, {}, "127.0.0.1"},
      {"Forwarded, obfuscated", "127.0.0.1", "127.0.0.1", {"for=_hidden"}, {}, "127.0.0.1"},
      {"Forwarded, no for", "127.0.0.1", "127.0.0.1", {"for=203.0.113.10, by=127.0.0.1"}, {}, "127.0.0.1"},
      {"Forwarded, for twice in an element",
       "127.0.0.1",
       "127.0.0.1",
       {"for=198.51.100.9;for=203.0.113.10"},
       {},
       "127.0.0.1"},
      {"Forwarded, an open quote", "127.0.0.1", "127.0.0.1", {"for=\"198.51.100.9"}, {}, "127.0.0.1"},
      {"Forwarded, an escape", "127.0.0.1", "127.0.0.1", {"for=\"198.51.100.\\9\""}, {}, "127.0.0.1"},
      {"Forwarded, IPv6 unquoted", "127.0.0.1", "127.0.0.1", {"for=[2001:db8::9]"}, {}, "2001:db8::9"},
      // Both headers: a client may have written the one the proxy does not.
      {"both naming one client", "127.0.0.1", "127.0.0.1", {"for=198.51.100.9"}, {"198.51.100.9"}, "198.51.100.9"},
      {"both naming two clients", "127.0.0.1", "127.0.0.1", {"for=203.0.113.10"}, {"198.51.100.9"}, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CallerAddress(c.peer, AddressList(c.trusted), ProxyHeaders{c.forwarded, c.xff}), c.caller);
  }
}

// Who passed the client on: the trusted hop right of it in the chain (the
// peer for the first), so a booking site that passes each guest's address,
// whether it connects itself or through a proxy on this machine; nobody for
// a peer's own request.
TEST(RestCaller, WhoPassedTheClientOnIsTheTrustedHopThatNamedIt) {
  constexpr const char* kSitio = "203.0.113.10";
  constexpr const char* kAmbos = "127.0.0.1, 203.0.113.10";
  struct Case {
    const char* name;
    const char* peer;
    const char* trusted;
    Lines forwarded;
    Lines xff;
    const char* client;
    const char* proxy;
  };
  const Case cases[] = {
      {"a peer that is no trusted proxy", "192.0.2.50", kAmbos, {}, {"198.51.100.9"}, "192.0.2.50", ""},
      {"a trusted proxy's own request", kSitio, kAmbos, {}, {}, kSitio, ""},
      {"the site names its guest", kSitio, kAmbos, {}, {"198.51.100.9"}, "198.51.100.9", kSitio},
      {"the site through the proxy here",
       "127.0.0.1",
       kAmbos,
       {},
       {"198.51.100.9, 203.0.113.10"},
       "198.51.100.9",
       kSitio},
      {"Forwarded, the site through the proxy here",
       "127.0.0.1",
       kAmbos,
       {"for=198.51.100.9, for=203.0.113.10"},
       {},
       "198.51.100.9",
       kSitio},
      {"a stranger who wrote the site's address",
       "127.0.0.1",
       kAmbos,
       {},
       {"198.51.100.9, 203.0.113.10, 192.0.2.50"},
       "192.0.2.50",
       "127.0.0.1"},
      {"the site not trusted, through the proxy here", "127.0.0.1", "127.0.0.1", {}, {kSitio}, kSitio, "127.0.0.1"},
      {"what does not read", "127.0.0.1", kAmbos, {}, {"198.51.100.9, evil"}, "127.0.0.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rest::detail::CallerAndProxy r =
        rest::detail::CallerOf(c.peer, AddressList(c.trusted), ProxyHeaders{c.forwarded, c.xff});
    EXPECT_EQ(r.client, c.client);
    EXPECT_EQ(r.proxy, c.proxy);
  }
}

// Over HTTPS: what a method and the session a request starts see as the
// client. The call's address is CurrentPeerAddress(); CurrentRequestForwarded()
// still says a proxy's header came, from any peer, and
// CurrentRequestForwardedUntrusted() that it came from a peer not trusted.
class TCallerSvc {
 public:
  std::string Who() {
    const char* via = !rest::CurrentRequestForwarded()           ? "direct"
                      : rest::CurrentRequestForwardedUntrusted() ? "unnamed"
                                                                 : "proxy";
    return rest::CurrentPeerAddress() + "|" + via + "|" + rest::CurrentSession()->RemoteAddress();
  }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<rest::Server> StartServer(const std::string& trusted, size_t connections = 2000,
                                          size_t per_address = 200,
                                          std::function<void(const std::string&)> untrusted = {}) {
  rest::ServerConfig config = rest_test::TestServerConfig(2, 2);
  config.TrustedProxies = trusted;
  config.OnUntrustedProxy = std::move(untrusted);
  config.MaxConnections = connections;
  config.MaxConnectionsPerAddress = per_address;
  auto server = std::make_unique<rest::Server>(config);
  rest::ServerClass<TCallerSvc> cls("TCallerSvc");
  cls.Method("Who", &TCallerSvc::Who);
  server->AddClass(cls);
  server->Start(0);
  return server;
}

const char* const kWho = "/cloud/service/TCallerSvc/Who";

TEST(RestCallerOverHttps, AMethodAndANewSessionSeeTheClientATrustedProxyNames) {
  struct Case {
    const char* name;
    const char* trusted;
    Headers headers;
    const char* who;
  };
  const Case cases[] = {
      {"no proxy trusted, a spoofed header", "", {{"X-Forwarded-For", "198.51.100.9"}}, "127.0.0.1|unnamed|127.0.0.1"},
      {"other proxies trusted",
       "192.0.2.1, 10.0.0.0/8",
       {{"Forwarded", "for=198.51.100.9"}},
       "127.0.0.1|unnamed|127.0.0.1"},
      {"the proxy, X-Forwarded-For",
       "127.0.0.1",
       {{"X-Forwarded-For", "203.0.113.10, 198.51.100.9"}},
       "198.51.100.9|proxy|198.51.100.9"},
      {"the proxy, two lines",
       "127.0.0.1",
       {{"X-Forwarded-For", "203.0.113.10"}, {"x-forwarded-for", "198.51.100.9"}},
       "198.51.100.9|proxy|198.51.100.9"},
      {"the proxy's block, Forwarded",
       "127.0.0.0/8",
       {{"Forwarded", "for=\"[2001:db8::9]:4711\";proto=https"}},
       "2001:db8::9|proxy|2001:db8::9"},
      {"the proxy's own call", "127.0.0.1", {}, "127.0.0.1|direct|127.0.0.1"},
      {"the proxy, X-Real-IP alone", "127.0.0.1", {{"X-Real-IP", "198.51.100.9"}}, "127.0.0.1|proxy|127.0.0.1"},
      {"the proxy, a value that does not read",
       "127.0.0.1",
       {{"X-Forwarded-For", "198.51.100.9, evil"}},
       "127.0.0.1|proxy|127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = StartServer(c.trusted);
    rest_test::Client client(server->Port());
    const rest_test::Reply r = client.Send("GET", kWho, "", c.headers);
    EXPECT_EQ(r.body, std::string(R"({"result":[")") + c.who + R"("]})");
  }
}

// A request that carries a proxy's header from a peer that is no trusted
// proxy is heard of once per peer: a proxy nobody named.
TEST(RestCallerOverHttps, APeerForwardingWithoutBeingTrustedIsHeardOfOnce) {
  std::mutex mu;
  std::vector<std::string> heard;
  auto server = StartServer("127.0.0.3", 2000, 200, [&](const std::string& peer) {
    std::lock_guard lock(mu);
    heard.push_back(peer);
  });
  struct Call {
    const char* from;
    Headers headers;
  };
  const Call calls[] = {
      {"127.0.0.1", {{"X-Forwarded-For", "198.51.100.9"}}},
      {"127.0.0.1", {{"Forwarded", "for=198.51.100.10"}}},
      {"127.0.0.2", {}},
      {"127.0.0.3", {{"X-Forwarded-For", "198.51.100.11"}}},  // the trusted one
      {"127.0.0.2", {{"X-Real-IP", "198.51.100.12"}}},
  };
  for (const Call& c : calls) {
    rest_test::Client client(server->Port(), "", c.from);
    EXPECT_EQ(client.Send("GET", kWho, "", c.headers).status, 200);
  }
  std::lock_guard lock(mu);
  EXPECT_EQ(heard, (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
}

// A proxy carries many clients on one keep-alive connection, and one client's
// session over several connections: each request is the call of the client
// it names, and a session keeps the address of the request that started it.
TEST(RestCallerOverHttps, EachRequestIsTheCallOfTheClientItNames) {
  auto server = StartServer("127.0.0.1");
  rest_test::Client proxy(server->Port());
  const rest_test::Reply first = proxy.Send("GET", kWho, "", {{"X-Forwarded-For", "198.51.100.9"}});
  EXPECT_EQ(first.body, R"({"result":["198.51.100.9|proxy|198.51.100.9"]})");
  const Headers session = {rest_test::SessionHeader(rest_test::SessionOf(first.pragma))};
  struct Case {
    const char* client;
    const char* who;
  };
  for (const Case& c : {Case{"203.0.113.10", "203.0.113.10|proxy|198.51.100.9"},
                        Case{"198.51.100.9", "198.51.100.9|proxy|198.51.100.9"}}) {
    SCOPED_TRACE(c.client);
    Headers headers = session;
    headers.emplace_back("X-Forwarded-For", c.client);
    EXPECT_EQ(proxy.Send("GET", kWho, "", headers).body, std::string(R"({"result":[")") + c.who + R"("]})");
  }
}

// Every client of a proxy comes on its connections: the bound per address
// does not hold them, the bound in all does.
TEST(RestCallerOverHttps, ATrustedProxysConnectionsAreBoundInAllNotPerAddress) {
  struct Case {
    const char* trusted;
    size_t answering;  // of 4 connections from 127.0.0.1 with room for 4 in all and 1 per address
  };
  for (const Case& c : {Case{"127.0.0.1", 4}, Case{"", 1}}) {
    SCOPED_TRACE(c.trusted);
    auto server = StartServer(c.trusted, 4, 1);
    std::vector<std::unique_ptr<rest_test::Client>> clients;
    for (int i = 0; i < 4; ++i) {
      try {
        clients.push_back(std::make_unique<rest_test::Client>(server->Port()));
      } catch (const std::exception&) {
        // refused: counts as not answering
      }
    }
    size_t answering = 0;
    for (auto& client : clients) {
      try {
        answering += client->Send("GET", kWho).status == 200;
      } catch (const std::exception&) {
        // closed by the server
      }
    }
    EXPECT_EQ(answering, c.answering);
  }
}

}  // namespace
