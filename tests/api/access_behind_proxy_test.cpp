// Behind a reverse proxy named in the trusted proxies ([Server]
// ProxiesDeConfianza): [Web] IPsPermitidas and the bound on the section's
// credentials see each caller's own address, the one the proxy passes on,
// so a stranger behind the proxy neither gets the site's rights nor takes
// them away; from any other peer the proxy's headers name nobody.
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

}  // namespace
