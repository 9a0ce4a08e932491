// Recoveries of one guest's password asked for at once from many addresses,
// through a booking site that passes each guest's address (a trusted proxy
// on this machine): a few new passwords an hour for the e-mail whatever the
// address, none of them voiding the one mailed to the guest before, the
// guest's known address counted apart, and no call answered HTTP 500.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <string>
#include <utility>
#include <vector>

#include "api_test_server.h"

namespace {

using api_test::ApiServer;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kHuesped = "203.0.113.20";  // where the guest logs in
const std::pair<std::string, std::string> kPar = {"Authorization", "Basic cmVzZXJ2YXM6czNjcjN0"};  // reservas:s3cr3t

struct Respuestas {
  int nuevas = 0;    // new passwords answered
  int errores = 0;   // answers other than 200
  std::string otro;  // the first of them, or an answer that is neither a password nor ""
};

// `hilos` callers, each from an address of its own, ask `veces` recoveries
// of the e-mail, all starting together.
Respuestas Inundar(ApiServer& api, int hilos, int veces) {
  std::latch salida(hilos);
  std::vector<std::future<Respuestas>> llamadas;
  for (int h = 0; h < hilos; ++h)
    llamadas.push_back(std::async(std::launch::async, [&api, &salida, h, veces] {
      Respuestas r;
      rest_test::Client cliente(api.Server().Port());
      const Headers cabeceras = {{"X-Forwarded-For", std::string("198.51.100.").append(std::to_string(h + 1))}, kPar};
      salida.arrive_and_wait();
      for (int i = 0; i < veces; ++i) {
        const rest_test::Reply rep =
            cliente.Send("GET", "/cloud/service/TCorvanaSvc/RecuperarPass/marta%40example.com", "", cabeceras);
        if (rep.status != 200) {
          ++r.errores;
          if (r.otro.empty()) r.otro = rep.body;
          continue;
        }
        const std::string clave = api_test::ResultText(rep);
        if (clave.size() == 12) ++r.nuevas;
        else if (!clave.empty() && r.otro.empty()) r.otro = clave;
      }
      return r;
    }));
  Respuestas total;
  for (auto& f : llamadas) {
    const Respuestas r = f.get();
    total.nuevas += r.nuevas;
    total.errores += r.errores;
    if (total.otro.empty()) total.otro = r.otro;
  }
  return total;
}

TEST(RecoveriesFlood, ManyAddressesGetAFewPasswordsVoidNoneAndNeverAnError) {
  for (const schema::Kind kind : {schema::Kind::Hotel, schema::Kind::HotelV4}) {
    SCOPED_TRACE(kind == schema::Kind::Hotel ? "newer generation" : "older generation");
    const auto now = std::chrono::system_clock::now();
    api_test::LimiteConReloj limite(now);
    ApiServer api(kind, {}, [](rest::ServerConfig& c) { c.TrustedProxies = "127.0.0.1"; });
    api_test::PedirPar(api.Ini(), "Web", "reservas", "s3cr3t");
    auto llamar = [&](const std::string& ruta) { return api.GetWith(ruta, {{"X-Forwarded-For", kHuesped}, kPar}); };
    // The guest logs in from his address (known to his e-mail from then on)
    // and asks for a new password, mailed to him.
    ASSERT_EQ(api_test::ResultInt(llamar("HacerLogin/marta%40example.com/marta2026")), 900);
    const std::string mandada = api_test::ResultText(llamar("RecuperarPass/marta%40example.com"));
    ASSERT_EQ(mandada.size(), 12u);
    // A recovery of another customer that lapsed a day ago: the flood's
    // recoveries delete it, all at once.
    api.Db().ExecCommitted(
        "INSERT INTO RECUPERACIONES_WEB (CLIENTE_, SAL, RESUMEN, PEDIDA) VALUES (901, "
        "'00000000000000000000000000000000', '0000000000000000000000000000000000000000000000000000000000000000', "
        "DATEADD(-2 DAY TO CURRENT_TIMESTAMP))");

    const Respuestas r = Inundar(api, 20, 10);
    EXPECT_EQ(r.errores, 0) << r.otro;
    EXPECT_TRUE(r.otro.empty()) << r.otro;
    EXPECT_GE(r.nuevas, 1);
    EXPECT_LE(r.nuevas, 5);

    // From his known address the guest still gets one, and his own password
    // and the one mailed first both log in.
    EXPECT_EQ(api_test::ResultText(llamar("RecuperarPass/marta%40example.com")).size(), 12u);
    EXPECT_EQ(api_test::ResultInt(llamar("HacerLogin/marta%40example.com/marta2026")), 900);
    EXPECT_EQ(api_test::ResultInt(llamar("HacerLogin/marta%40example.com/" + mandada)), 900);
  }
}

}  // namespace
