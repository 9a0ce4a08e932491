// The service when the database engine inside its process fails (a
// bugcheck, made here by failing one statement of the hotel database with
// it): the calls that meet it are answered with their usual error, the
// app's probe says the database is gone, the log says so in one line, and
// the program ends with its own exit code, for systemd to start it again.
#include <gtest/gtest.h>
#include <ibase.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/reachability.h"
#include "platform/rest/server.h"
#include "service/server/corvanasvcserver.h"
#include "service_support.h"
#include "support/child_process.h"

using namespace service_test;

namespace {

const char* const kFallo = "record disappeared (186), file: vio.cpp line: 4217";
const char* const kLibres = "GetHabitacionesLibres/2030-03-01/2030-03-04";

std::string LineaDelFallo(const std::string& hotel) {
  return "Error interno del motor de base de datos con " + hotel +
         ": internal Firebird consistency check (record disappeared (186)";
}

// The engine is taken as working again after each test of this process.
struct EngineFailureTest : ::testing::Test {
  ~EngineFailureTest() override { ForgetEngineFailureForTesting(); }
};

// The service of the installation in CORVANA_COMMON_DATA run as the program
// runs it, its hotel database failing with a bugcheck once it answers:
// Run's exit code, or 20 when the call that met the failure got no answer.
// A service still running a call's time later is stopped as systemd would.
int ServicioConFalloDelMotor(const std::vector<std::string>& args) {
  TCorvanaSvcServer::BloquearSenalesControl();
  const std::string& hotel = args.at(0);
  const std::string& ca = args.at(1);
  TVistaPaths rutas;
  const std::unique_ptr<TFCorvanaSvcData> datos = DatosComoElPrograma(rutas);
  TCorvanaSvcServer servidor(*datos);
  int estado = -1;
  std::thread cliente([&] {
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaLlamadaMs());
    while (servidor.Estado() != ServiceState::Running && std::chrono::steady_clock::now() < hasta)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FailNextStatementForTesting(hotel, isc_bug_check, kFallo);
    estado = LlamarServicio(servidor.DSServer1().Port(), ca, kLibres).status;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaLlamadaMs());
    while (servidor.Estado() != ServiceState::Stopped && std::chrono::steady_clock::now() < fin)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (servidor.Estado() != ServiceState::Stopped) ::kill(::getpid(), SIGTERM);
  });
  const int codigo = servidor.Run();
  cliente.join();
  return estado == 500 ? codigo : 20;
}
testsupport::ChildRegistrar regServicioConFallo("servicio-con-fallo-del-motor", ServicioConFalloDelMotor);

}  // namespace

TEST_F(EngineFailureTest, TheProbeSaysTheDatabaseIsGoneAndTheLogSaysWhyOnce) {
  Instalacion inst;
  ServicioEnMarcha servicio(inst);
  const std::string& hotel = servicio.hotel;
  const int puerto = servicio.puerto;
  const std::string ca = inst.Certificado();
  ASSERT_EQ(LlamarServicio(puerto, ca, kLibres).status, 200);
  EXPECT_EQ(LlamarServicio(puerto, ca, "Conectado").body, R"({"result":[true]})");

  FailNextStatementForTesting(hotel, isc_bug_check, kFallo);
  // The call that meets it and those after it get the method's usual error.
  for (int vez = 0; vez < 3; ++vez) {
    SCOPED_TRACE(vez);
    EXPECT_EQ(LlamarServicio(puerto, ca, kLibres).status, 500);
    EXPECT_EQ(LlamarServicio(puerto, ca, "Conectado").body, R"({"result":[false]})");
  }
  servicio.servidor->DoStop();

  const auto log = LeerLog(servicio.datos->ServiceLogPath());
  const auto lineas = ConPrefijo(log, LineaDelFallo(hotel));
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].level, 2);
  EXPECT_NE(lineas[0].text.find("el servicio termina para arrancar de nuevo"), std::string::npos) << lineas[0].text;
  for (const char* prefijo :
       {"Sin conexión", "Error leyendo", "Error contando", "Error del servidor", "Error abriendo"})
    EXPECT_TRUE(ConPrefijo(log, prefijo).empty()) << ConPrefijo(log, prefijo).front().text;
}

TEST_F(EngineFailureTest, TheProgramEndsWithItsOwnCodeOnceTheCallsInFlightAreAnswered) {
  Instalacion inst;  // points CORVANA_COMMON_DATA at its folder, which the child inherits
  const std::string hotel = inst.PrepararServidor();
  // The child waits for each step at most a call's time: a child still
  // running past all of them is stuck, and killed (-1).
  const std::chrono::milliseconds limite(4 * EsperaLlamadaMs());
  EXPECT_EQ(testsupport::RunChild("servicio-con-fallo-del-motor", {hotel, inst.Certificado()}, limite),
            kSalidaFalloMotor);
  const auto log = LeerLog(inst.producto + "/" + ServiceLogFileName(Now()));
  EXPECT_EQ(Contar(log, 0, "Servicio iniciado correctamente"), 1);
  EXPECT_EQ(ConPrefijo(log, LineaDelFallo(hotel)).size(), 1u);
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "");  // stopped: no address
}
