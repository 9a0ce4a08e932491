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
      return FakeHttpResponse{200, "OK", {}, "<html><head><title>Current IP Check</title></head><body>Current IP "
                                             "Address: " + ip + "</body></html>\r\n"};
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
  LogRecord UltimaLinea() { return LeerLog(datos->ServiceLogPath()).back(); }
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
    datos->ActualizarNoIp();
    const LogRecord ultima = UltimaLinea();
    EXPECT_EQ(ultima.level, c.nivel);
    EXPECT_EQ(ultima.text, c.linea);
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
