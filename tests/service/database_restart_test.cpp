// The service over real HTTPS while its hotel database goes down and comes
// back, as when its Firebird server stops and starts: the calls fail while
// it is down and the app's probe says so; once it is back, the same calls
// answer on new attachments (the pool's and the settings store's), and the
// log holds one line for each outage and one for its end, none per call.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "service/server/corvanasvcserver.h"
#include "service_support.h"
#include "support/apagado_bd.h"

using namespace service_test;

TEST(DatabaseRestart, TheServiceAnswersAgainAndLogsTheOutageOnce) {
  Instalacion inst;
  ServicioEnMarcha servicio(inst);
  const std::string& hotel = servicio.hotel;
  const int puerto = servicio.puerto;
  const std::string ca = inst.Certificado();
  // Room types read the global settings store; free rooms a call's own attachment.
  const char* kLecturas[] = {"GetTiposHabitacion", "GetHabitacionesLibres/2030-03-01/2030-03-04"};
  std::string antes[2];
  for (int i = 0; i < 2; ++i) {
    const HttpResponse r = LlamarServicio(puerto, ca, kLecturas[i]);
    ASSERT_EQ(r.status, 200) << kLecturas[i] << ": " << r.body;
    antes[i] = r.body;
  }
  EXPECT_EQ(LlamarServicio(puerto, ca, "Conectado").body, R"({"result":[true]})");

  // Two outages within a minute, the calls of one client meeting both: each
  // has its own two lines.
  for (int caida = 1; caida <= 2; ++caida) {
    SCOPED_TRACE("outage " + std::to_string(caida));
    ApagarBaseDatos(hotel);
    for (int vez = 0; vez < 3; ++vez) {
      for (const char* metodo : kLecturas) {
        SCOPED_TRACE(metodo);
        EXPECT_EQ(LlamarServicio(puerto, ca, metodo).status, 500);
      }
    }
    EXPECT_EQ(LlamarServicio(puerto, ca, "Conectado").body, R"({"result":[false]})");

    EncenderBaseDatos(hotel);
    // The back-off lets the next attach through within a second.
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaLlamadaMs());
    std::string conectado;
    while ((conectado = LlamarServicio(puerto, ca, "Conectado").body) != R"({"result":[true]})" &&
           std::chrono::steady_clock::now() < hasta)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(conectado, R"({"result":[true]})");
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(kLecturas[i]);
      const HttpResponse r = LlamarServicio(puerto, ca, kLecturas[i]);
      EXPECT_EQ(r.status, 200) << r.body;
      EXPECT_EQ(r.body, antes[i]);
    }
    const auto log = LeerLog(servicio.datos->ServiceLogPath());
    EXPECT_EQ(ConPrefijo(log, "Sin conexión con la base de datos " + hotel + ": ").size(), size_t(caida));
    EXPECT_EQ(ConPrefijo(log, "La base de datos " + hotel + " responde de nuevo; ").size(), size_t(caida));
  }
  servicio.servidor->DoStop();

  const auto log = LeerLog(servicio.datos->ServiceLogPath());
  for (const char* prefijo : {"Error leyendo", "Error contando", "Error del servidor", "Error abriendo"})
    EXPECT_TRUE(ConPrefijo(log, prefijo).empty()) << prefijo << "...: " << ConPrefijo(log, prefijo).front().text;
}
