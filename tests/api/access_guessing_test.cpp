// Guessing the Basic pair of [Web] and [Pasarela], over HTTPS on the real
// server behind a trusted proxy on this machine (127.0.0.1): an address past
// its bound of wrong pairs gets the right pair refused too, uncompared, until
// its window ends, unless it was served the right pair before (the site's own
// address); past the section's threshold a new address is compared at most
// once a second. The log says which wrong pairs were compared. The site's
// calls are served throughout, directly, through the trusted proxy and
// through a proxy the service does not name.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "api_test_server.h"

namespace {

using api_test::ApiServer;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Who calls: the connection's peer ("" for the trusted proxy, 127.0.0.1) and
// the client a proxy names ("" for none).
struct Llamante {
  const char* peer;
  const char* cliente;
};
constexpr Llamante kSitio{"192.0.2.10", ""};
constexpr Llamante kAdivino{"203.0.113.66", ""};
constexpr Llamante kNueva{"198.51.100.200", ""};
constexpr Llamante kSitioPorProxy{"", "192.0.2.20"};
constexpr Llamante kAdivinoPorProxy{"", "203.0.113.77"};
// A client the trusted proxy names in no way the service can read: counted
// under the proxy's own address, and bounded there like any other.
constexpr Llamante kIlegiblePorProxy{"", "unknown"};
// A proxy the service does not name, on this machine and on another: every
// caller through it counts under its address.
constexpr Llamante kSitioPorProxyLocal{"127.0.0.2", "192.0.2.30"};
constexpr Llamante kAdivinoPorProxyLocal{"127.0.0.2", "203.0.113.88"};
constexpr Llamante kSitioPorProxyAjeno{"192.0.2.200", "192.0.2.40"};
constexpr Llamante kAdivinoPorProxyAjeno{"192.0.2.200", "203.0.113.99"};
constexpr Llamante kNadie{nullptr, nullptr};   // as `primero`: nobody
constexpr Llamante kMuchas{nullptr, nullptr};  // as `malas`: each wrong pair from an address of its own

const std::pair<std::string, std::string> kBuenas = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"};  // reservas:s3cr3t
const std::pair<std::string, std::string> kMalas = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjNU"};   // reservas:s3cr3T

class AccessGuessingTest : public ::testing::Test {
 protected:
  // The settings file names the proxy the server trusts, as the service's start reads it.
  AccessGuessingTest() { api_.Ini().WriteString("Server", "ProxiesDeConfianza", "127.0.0.1"); }

  // Whether a call of `path` from `quien` with `par` is served.
  bool Servida(const char* path, const Llamante& quien, const std::pair<std::string, std::string>& par) {
    Headers headers{par};
    if (*quien.cliente) headers.emplace_back("X-Forwarded-For", quien.cliente);
    api_.SetClientAddress(quien.peer);
    const rest_test::Reply r = api_.Get(path, headers);
    return r.status == 200 && r.body.find("Acceso denegado") == std::string::npos;
  }

  ApiServer api_{schema::Kind::Hotel, {}, [](rest::ServerConfig& c) { c.TrustedProxies = "127.0.0.1"; }};
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  api_test::LimiteConReloj limite_{now_};
};

TEST_F(AccessGuessingTest, AnAddressPastItsBoundIsRefusedTheRightPairAndTheSiteIsServedThroughout) {
  struct Caso {
    const char* que;
    Llamante primero;  // served the right pair after the site, before the wrong pairs
    Llamante malas;    // who sends them
    int cuantas;
    int comparadas;                // of them, as the log's lines count them
    std::chrono::seconds despues;  // the clock moves on by this much
    Llamante luego;                // who then sends the right pair
    bool servida;
  };
  using std::chrono::seconds;
  const seconds kVentana = seconds(15 * 60);
  const Caso casos[] = {
      {"the guesser's right pair past his bound", kNadie, kAdivino, 20, 5, seconds(0), kAdivino, false},
      {"the guesser's right pair within his bound", kNadie, kAdivino, 4, 4, seconds(0), kAdivino, true},
      {"the guesser's right pair once his window has ended", kNadie, kAdivino, 5, 5, kVentana, kAdivino, true},
      {"the guesser's right pair just before", kNadie, kAdivino, 5, 5, kVentana - seconds(1), kAdivino, false},
      {"the site's own address past the bound", kNadie, kSitio, 6, 6, seconds(0), kSitio, true},
      {"a new address past the section's threshold", kNadie, kMuchas, 50, 50, seconds(0), kNueva, false},
      {"a new address a second after the section's last check", kNadie, kMuchas, 50, 50, seconds(1), kNueva, true},
      {"the site past the section's threshold", kNadie, kMuchas, 60, 50, seconds(0), kSitio, true},
      {"the guesser the trusted proxy names", kSitioPorProxy, kAdivinoPorProxy, 20, 5, seconds(0), kAdivinoPorProxy,
       false},
      {"a caller the trusted proxy names unreadably", kNadie, kIlegiblePorProxy, 20, 5, seconds(0), kIlegiblePorProxy,
       false},
      {"the site the trusted proxy names, after the guesser", kSitioPorProxy, kAdivinoPorProxy, 5, 5, seconds(0),
       kSitioPorProxy, true},
      {"the site through a proxy on this machine not named, after a stranger", kNadie, kAdivinoPorProxyLocal, 5, 5,
       seconds(0), kSitioPorProxyLocal, true},
      {"the site through a proxy elsewhere not named, served before a stranger", kSitioPorProxyAjeno,
       kAdivinoPorProxyAjeno, 6, 6, seconds(0), kSitioPorProxyAjeno, true},
  };
  struct Seccion {
    const char* nombre;
    const char* path;
  };
  for (const Seccion& s :
       {Seccion{"Web", "GetHabitacionesNoLibres/2020-01-01/2020-01-02"}, Seccion{"Pasarela", "GetFormasPagoJSON"}}) {
    SCOPED_TRACE(s.nombre);
    api_test::PedirPar(api_.Ini(), s.nombre, "reservas", "s3cr3t");
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.que);
      api_test::VaciarLimites();
      const size_t lineas = api_.Log().Lines().size();
      // The site keeps calling from its own address all along, and is served.
      int sitio = 0, sitioServido = 0;
      auto llamaElSitio = [&] {
        ++sitio;
        sitioServido += Servida(s.path, kSitio, kBuenas);
      };
      llamaElSitio();
      if (c.primero.peer) {
        EXPECT_TRUE(Servida(s.path, c.primero, kBuenas));
      }
      for (int i = 0; i < c.cuantas; ++i) {
        const std::string otra = "198.51.100." + std::to_string(i + 1);
        EXPECT_FALSE(Servida(s.path, c.malas.peer ? c.malas : Llamante{otra.c_str(), ""}, kMalas)) << i;
        if (i % 10 == 9) llamaElSitio();
      }
      now_ += c.despues;
      EXPECT_EQ(Servida(s.path, c.luego, kBuenas), c.servida);
      llamaElSitio();
      EXPECT_EQ(sitioServido, sitio);
      int comparadas = 0;
      const auto escritas = api_.Log().Lines();
      const std::string linea = std::string("Credenciales incorrectas de [") + s.nombre + "] desde ";
      for (size_t i = lineas; i < escritas.size(); ++i) comparadas += escritas[i].second.rfind(linea, 0) == 0;
      EXPECT_EQ(comparadas, c.comparadas);
    }
    api_.Ini().WriteString(s.nombre, "Usuario", "");
  }
}

}  // namespace
