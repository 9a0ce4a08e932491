// Behind a reverse proxy named in the trusted proxies ([Server]
// ProxiesDeConfianza): [Web] IPsPermitidas and the bound on the section's
// credentials see each caller's own address, the one the proxy passes on,
// so a stranger behind the proxy neither gets the site's rights nor takes
// them away; from any other peer the proxy's headers name nobody. A booking
// site set up as docs/OPERATIONS.md says (named in both settings, passing
// each guest's address) is let in by its own address, while the bounds count
// each guest it names.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "api_test_server.h"
#include "platform/scramble.h"

namespace {

using api_test::ApiServer;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kSitio = "203.0.113.10";     // the booking site, behind the proxy
constexpr const char* kExtrano = "198.51.100.66";  // a stranger, behind it too
constexpr const char* kNoLibres = "GetHabitacionesNoLibres/2020-01-01/2030-12-31";

void ConProxy(rest::ServerConfig& config) { config.TrustedProxies = "127.0.0.1"; }

bool Denegado(const rest_test::Reply& r) { return r.body.find("Acceso denegado") != std::string::npos; }

TEST(AccessBehindProxy, TheAddressListSeesTheClientTheProxyNames) {
  ApiServer api(schema::Kind::Hotel, {}, ConProxy);
  api.Ini().WriteString("Web", "IPsPermitidas", kSitio);
  struct Case {
    const char* name;
    const char* peer;  // "" the proxy on this machine
    Headers headers;
    bool allowed;
  };
  const Case cases[] = {
      {"the site through the proxy", "", {{"X-Forwarded-For", kSitio}}, true},
      {"the site through the proxy, Forwarded", "", {{"Forwarded", "for=203.0.113.10;proto=https"}}, true},
      {"a stranger through the proxy", "", {{"X-Forwarded-For", kExtrano}}, false},
      {"a stranger who wrote the site's address", "", {{"X-Forwarded-For", "203.0.113.10, 198.51.100.66"}}, false},
      {"the proxy's own call", "", {}, false},
      {"a stranger's header, not through the proxy", "192.0.2.50", {{"X-Forwarded-For", kSitio}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.SetClientAddress(c.peer);
    const rest_test::Reply r = api.GetWith(kNoLibres, c.headers);
    EXPECT_EQ(Denegado(r), !c.allowed) << r.body;
  }
}

TEST(AccessBehindProxy, AStrangersGuessesThroughTheProxyRefuseHimAndNotTheSite) {
  api_test::VaciarLimites();
  auto now = std::chrono::system_clock::now();
  api_test::RelojLimites([&now] { return now; });
  ApiServer api(schema::Kind::Hotel, {}, ConProxy);
  api.Ini().WriteString("Web", "Usuario", "reservas");
  api.Ini().WriteString("Web", "Password",
                        ScrambleString("s3cr3t", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  const std::pair<std::string, std::string> buenas = {"Authorization",
                                                      "Basic cmVzZXJ2YXM6czNjcjN0"};                  // reservas:s3cr3t
  const std::pair<std::string, std::string> malas = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjNU"};  // reservas:s3cr3T
  auto call = [&](const char* client, const std::pair<std::string, std::string>& credentials) {
    return !Denegado(api.GetWith(kNoLibres, {{"X-Forwarded-For", client}, credentials}));
  };
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(call(kExtrano, malas)) << i;
  EXPECT_FALSE(call(kExtrano, malas));
  EXPECT_TRUE(call(kSitio, buenas));  // the site behind the same proxy is served
  // The lock is his address's, the one the proxy named, not the proxy's.
  int suyo = 0, delProxy = 0;
  for (const auto& [nivel, linea] : api.Log().Lines()) {
    const std::string bloqueo =
        "Acceso rechazado durante 15 minutos: 5 credenciales fallidas de [web] desde la direcci\xC3\xB3n ";
    suyo += linea == bloqueo + kExtrano;
    delProxy += linea == bloqueo + "127.0.0.1";
  }
  EXPECT_EQ(suyo, 1);
  EXPECT_EQ(delProxy, 0);
  api_test::VaciarLimites();
  api_test::RelojLimites({});
}

// The booking site named a trusted proxy, passing each guest's address in
// X-Forwarded-For with its own pair: the log-in bound counts each guest
// apart. One guest's five wrong passwords for an e-mail make that guest wait,
// even with the right one, while the e-mail's owner through the same site
// logs in at once, and so does another guest after him.
TEST(AccessBehindProxy, EachGuestThroughTheSiteHasALogInBoundOfHisOwn) {
  const auto now = std::chrono::system_clock::now();
  api_test::LimiteConReloj limite(now);
  ApiServer api(schema::Kind::Hotel, {}, ConProxy);
  api_test::PedirPar(api.Ini(), "Web", "reservas", "s3cr3t");
  const std::pair<std::string, std::string> par = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"};  // reservas:s3cr3t
  auto login = [&](const char* guest, const char* pass) {
    return api_test::ResultInt(
        api.GetWith(std::string("HacerLogin/marta%40example.com/") + pass, {{"X-Forwarded-For", guest}, par}));
  };
  struct Paso {
    const char* que;
    const char* guest;
    const char* pass;
    int result;
  };
  const Paso pasos[] = {
      {"a stranger's first wrong password", kExtrano, "mala", 0},
      {"his second", kExtrano, "mala", 0},
      {"his third", kExtrano, "mala", 0},
      {"his fourth", kExtrano, "mala", 0},
      {"his fifth", kExtrano, "mala", 0},
      {"his right one now waits", kExtrano, "marta2026", 0},
      {"the owner through the same site", "203.0.113.20", "marta2026", 900},
      {"another guest's wrong password", "203.0.113.21", "mala", 0},
      {"the owner again", "203.0.113.20", "marta2026", 900},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    EXPECT_EQ(login(p.guest, p.pass), p.result);
  }
  int espera = 0;
  for (const auto& [nivel, linea] : api.Log().Lines())
    espera += linea == std::string("Acceso web frenado: espere 1 s; 5 intentos fallidos con el email marta@example.com "
                                   "desde la direcci\xC3\xB3n ") +
                           kExtrano +
                           " en 15 minutos; mientras espera, HacerLogin responde 0 como a una contrase\xC3\xB1"
                           "a incorrecta sin comprobarla (una l\xC3\xADnea por ventana)";
  EXPECT_EQ(espera, 1);
}

// The booking site set up as documented: named in [Web] IPsPermitidas (with
// its pair) and in [Server] ProxiesDeConfianza, passing each guest's address
// in X-Forwarded-For, directly or through the proxy on this machine (nginx,
// which adds the site's address). The section's list sees the site, the
// log-in bound each guest; a stranger through the proxy here, or one who
// wrote the site's address, is no site.
TEST(AccessBehindProxy, TheDocumentedSiteSetUpLetsTheSiteInAndCountsEachGuest) {
  const auto now = std::chrono::system_clock::now();
  api_test::LimiteConReloj limite(now);
  ApiServer api(schema::Kind::Hotel, {}, [](rest::ServerConfig& c) { c.TrustedProxies = "127.0.0.1, 203.0.113.10"; });
  api.Ini().WriteString("Web", "IPsPermitidas", kSitio);
  api_test::PedirPar(api.Ini(), "Web", "reservas", "s3cr3t");
  const std::pair<std::string, std::string> par = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"};  // reservas:s3cr3t
  struct Case {
    const char* name;
    const char* peer;  // "" the proxy on this machine
    const char* xff;   // "" none
    bool allowed;
  };
  const Case cases[] = {
      {"the site names its guest", kSitio, "198.51.100.9", true},
      {"the site through the proxy here", "", "198.51.100.9, 203.0.113.10", true},
      {"the site's own call", kSitio, "", true},
      {"a stranger through the proxy here", "", kExtrano, false},
      {"a stranger who wrote the site's address", "", "198.51.100.9, 203.0.113.10, 198.51.100.66", false},
      {"a stranger naming a guest himself", "192.0.2.50", "198.51.100.9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.SetClientAddress(c.peer);
    Headers headers{par};
    if (*c.xff) headers.emplace_back("X-Forwarded-For", c.xff);
    const rest_test::Reply r = api.GetWith(kNoLibres, headers);
    EXPECT_EQ(r.status, c.allowed ? 200 : 500) << r.body;
    EXPECT_EQ(Denegado(r), !c.allowed) << r.body;
  }
  // The bound counts each guest the site names: a stranger's five wrong
  // passwords make him wait, not the e-mail's owner through the same site.
  api.SetClientAddress(kSitio);
  auto login = [&](const char* guest, const char* pass) {
    return api_test::ResultInt(
        api.GetWith(std::string("HacerLogin/marta%40example.com/") + pass, {{"X-Forwarded-For", guest}, par}));
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(login(kExtrano, "mala"), 0) << i;
  EXPECT_EQ(login(kExtrano, "marta2026"), 0);
  EXPECT_EQ(login("203.0.113.20", "marta2026"), 900);
}

// While the site's guests' log-ins and recoveries come from the site's own
// address (it passes none of theirs), one line a day says that they share
// its bounds and how to end it; a site that passes them, and the site's
// other calls, bring none.
TEST(AccessBehindProxy, ASiteThatPassesNoGuestAddressIsToldOnceADay) {
  auto now = std::chrono::system_clock::now();
  api_test::LimiteConReloj limite(now);
  ApiServer api(schema::Kind::Hotel, {}, [](rest::ServerConfig& c) { c.TrustedProxies = "127.0.0.1, 203.0.113.10"; });
  api.Ini().WriteString("Web", "IPsPermitidas", kSitio);
  api.SetClientAddress(kSitio);
  const std::string kLinea = "[Web] La web llama desde 203.0.113.10 sin la direcci\xC3\xB3n de cada cliente";
  auto lineas = [&] {
    int n = 0;
    for (const auto& [nivel, linea] : api.Log().Lines()) n += linea.rfind(kLinea, 0) == 0;
    return n;
  };
  struct Paso {
    const char* que;
    const char* ruta;
    const char* xff;  // "" none
    int horas;        // the clock moves on by this much before the step
    int lineas;       // written so far
  };
  const Paso pasos[] = {
      {"a guest named by the site", "HacerLogin/marta%40example.com/marta2026", "198.51.100.9", 0, 0},
      {"the site's other calls", kNoLibres, "", 0, 0},
      {"a log-in from the site's address", "HacerLogin/marta%40example.com/marta2026", "", 0, 1},
      {"a recovery from there", "RecuperarPass/marta%40example.com", "", 0, 1},
      {"a log-in 23 hours later", "HacerLogin/marta%40example.com/marta2026", "", 23, 1},
      {"a log-in a day later", "HacerLogin/marta%40example.com/marta2026", "", 1, 2},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    now += std::chrono::hours(p.horas);
    Headers headers;
    if (*p.xff) headers.emplace_back("X-Forwarded-For", p.xff);
    EXPECT_EQ(api.GetWith(p.ruta, headers).status, 200);
    EXPECT_EQ(lineas(), p.lineas);
  }
}

}  // namespace
