// Dynamic DNS against a fake echo page and a fake update endpoint on 127.0.0.1.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/scramble.h"
#include "service_support.h"
#include "support/fake_http_server.h"
#include "support/fake_smtp_server.h"

using namespace service_test;
using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;

namespace {

// The echo page answers `ip`; the update endpoint answers `respuesta`.
struct PaginasNoIp {
  std::mutex mu;
  std::string ip = "1.2.3.4";
  FakeHttpResponse respuesta;
  FakeHttpServer servidor{[this](const FakeHttpRequest& r) {
    std::lock_guard<std::mutex> lock(mu);
    if (r.target == "/")
      return FakeHttpResponse{200,
                              "OK",
                              {},
                              "<html><head><title>Current IP Check</title></head><body>Current IP "
                              "Address: " +
                                  ip + "</body></html>\r\n"};
    return respuesta;
  }};
  void Set(const std::string& nuevaIp, int status, const std::string& reason, const std::string& cuerpo) {
    std::lock_guard<std::mutex> lock(mu);
    ip = nuevaIp;
    respuesta = FakeHttpResponse{status, reason, {}, cuerpo};
  }
  std::vector<FakeHttpRequest> Actualizaciones() {
    std::vector<FakeHttpRequest> out;
    for (auto& r : servidor.Requests())
      if (r.target != "/") out.push_back(r);
    return out;
  }
};

struct NoIpTest : ::testing::Test {
  Instalacion inst;
  PaginasNoIp paginas;
  std::unique_ptr<TFCorvanaSvcData> datos;

  NoIpTest() {
    inst.Ajuste("No-Ip", "URLIPPublica", paginas.servidor.Url("/"));
    inst.Ajuste("No-Ip", "URLActualizacion", paginas.servidor.Url("/nic/update"));
    inst.Ajuste("No-Ip", "PermitirHTTP", "1");  // the fakes speak plain HTTP
    inst.Ajuste("No-Ip", "Host", "hotel.ddns.net");
    inst.Ajuste("No-Ip", "Usuario", "cuenta");
    inst.Ajuste("No-Ip", "Password",
                ScrambleString("secreto", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
    datos = inst.Arrancar();
  }
  std::vector<LogRecord> Log() { return LeerLog(datos->ServiceLogPath()); }
};

}  // namespace

TEST_F(NoIpTest, RepliesOfTheUpdateEndpoint) {
  struct Caso {
    const char* ip;
    int status;
    const char* reason;
    const char* cuerpo;
    int nivel;
    const char* linea;
    const char* ultimaIP;
  };
  const Caso casos[] = {
      {"1.2.3.4", 200, "OK", "good 1.2.3.4", 0, "Servidor No-ip actualizado. La IP ha cambiado a 1.2.3.4", "1.2.3.4"},
      {"1.2.3.5", 200, "OK", "nochg 1.2.3.5\r\n", 0, "Servidor No-ip actualizado. La IP no ha cambiado.", "1.2.3.5"},
      {"1.2.3.6", 200, "OK", "nochg 1.2.3.6 good", 0, "Servidor No-ip actualizado. La IP no ha cambiado.",
       "1.2.3.6 good"},
      {"1.2.3.7", 200, "OK", "badauth", 1, "Servidor No-ip no actualizado. Error badauth", "1.2.3.7"},
      {"1.2.3.8", 401, "Unauthorized", "", 1, "Error actualizando ip. HTTP/1.1 401 Unauthorized", "1.2.3.8"},
      {"1.2.3.9", 204, "No Content", "", 1, "No se ha podido actualizar la IP. Error: ", "1.2.3.9"},
  };
  size_t enviadas = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cuerpo);
    paginas.Set(c.ip, c.status, c.reason, c.cuerpo);
    const size_t antes = Log().size();
    datos->ActualizarNoIp();
    const auto log = Log();
    ASSERT_GT(log.size(), antes);
    const LogRecord& primera = log[antes];  // the reply's line
    EXPECT_EQ(primera.level, c.nivel);
    EXPECT_EQ(primera.text, c.linea);
    EXPECT_EQ(datos->UltimaIPPublica, c.ultimaIP);

    const auto pedidas = paginas.Actualizaciones();
    ASSERT_EQ(pedidas.size(), ++enviadas);
    const FakeHttpRequest& r = pedidas.back();
    EXPECT_EQ(r.target, std::string("/nic/update?hostname=hotel.ddns.net&myip=") + c.ip);
    // The account travels in the Authorization header, never in the URL.
    EXPECT_EQ(r.headers.at("authorization"), "Basic Y3VlbnRhOnNlY3JldG8=");  // cuenta:secreto
  }
}

TEST_F(NoIpTest, AnUnchangedAddressSendsNoUpdate) {
  paginas.Set("5.6.7.8", 200, "OK", "good 5.6.7.8");
  datos->ActualizarNoIp();
  const size_t lineas = LeerLog(datos->ServiceLogPath()).size();
  datos->ActualizarNoIp();
  datos->ActualizarNoIp();
  EXPECT_EQ(paginas.Actualizaciones().size(), 1u);
  EXPECT_EQ(LeerLog(datos->ServiceLogPath()).size(), lineas);
}

// The address is remembered only once No-IP took it: an update it did not
// take goes again at the next tick while the address stays the same, until
// it is taken; a refusal that would only repeat is said once and waits for
// another address.
TEST_F(NoIpTest, AnUpdateNotTakenIsSentAgainUnlessRefusedForGood) {
  enum Efecto { Tomada, Reenviada, Rechazada };
  struct Caso {
    const char* nombre;
    int status;
    const char* reason;
    const char* cuerpo;  // "%" stands for the address
    Efecto efecto;
  };
  const Caso casos[] = {
      {"good", 200, "OK", "good %", Tomada},
      {"nochg", 200, "OK", "nochg %", Tomada},
      {"911: the provider's own failure", 200, "OK", "911", Reenviada},
      {"a server error", 500, "Internal Server Error", "", Reenviada},
      {"an unknown reply", 200, "OK", "quizás", Reenviada},
      {"badauth", 200, "OK", "badauth", Rechazada},
      {"abuse", 200, "OK", "abuse\r\n", Rechazada},
      {"an unknown host", 200, "OK", "nohost", Rechazada},
      {"refused by HTTP", 401, "Unauthorized", "", Rechazada},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string ip = "2.0.0." + std::to_string(++n);
    std::string cuerpo = c.cuerpo;
    if (const size_t p = cuerpo.find('%'); p != std::string::npos) cuerpo.replace(p, 1, ip);
    paginas.Set(ip, c.status, c.reason, cuerpo);
    const size_t antes = paginas.Actualizaciones().size();

    for (int tick = 0; tick < 3; ++tick) datos->ActualizarNoIp();

    EXPECT_EQ(paginas.Actualizaciones().size() - antes, c.efecto == Reenviada ? 3u : 1u);
    EXPECT_EQ(Contar(Log(), 1, "No se volverá a enviar la IP " + ip + " a No-ip hasta que cambie."),
              c.efecto == Rechazada ? 1 : 0);

    // Once taken, the address is not sent again.
    paginas.Set(ip, 200, "OK", "nochg " + ip);
    datos->ActualizarNoIp();
    datos->ActualizarNoIp();
    EXPECT_EQ(paginas.Actualizaciones().size() - antes, c.efecto == Reenviada ? 4u : 1u);
  }
}

TEST_F(NoIpTest, EchoPageParsing) {
  // Without the closing "</body></html>" no address is read.
  FakeHttpServer eco([](const FakeHttpRequest&) {
    return FakeHttpResponse{200, "OK", {}, "<body>Current IP Address: 9.9.9.9</body>"};
  });
  inst.Ajuste("No-Ip", "URLIPPublica", eco.Url("/"));
  datos->UltimaIPPublica = "1.1.1.1";
  datos->GetIPPublica();
  EXPECT_EQ(datos->UltimaIPPublica, "");

  // Another status empties it; an unreachable page leaves it as it was.
  FakeHttpServer error([](const FakeHttpRequest&) { return FakeHttpResponse{500, "Error", {}, "x"}; });
  inst.Ajuste("No-Ip", "URLIPPublica", error.Url("/"));
  datos->UltimaIPPublica = "1.1.1.1";
  datos->GetIPPublica();
  EXPECT_EQ(datos->UltimaIPPublica, "");

  inst.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
  datos->UltimaIPPublica = "1.1.1.1";
  datos->GetIPPublica();
  EXPECT_EQ(datos->UltimaIPPublica, "1.1.1.1");
}

TEST_F(NoIpTest, PlainHttpOnlyWhenTheSettingsAskForIt) {
  inst.Ajuste("No-Ip", "PermitirHTTP", "0");
  datos->UltimaIPPublica = "1.1.1.1";
  datos->ActualizarNoIp();  // the echo page is refused: nothing known, nothing sent
  EXPECT_EQ(datos->UltimaIPPublica, "1.1.1.1");
  EXPECT_TRUE(paginas.servidor.Requests().empty());
}
