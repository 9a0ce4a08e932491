// The service container: settings read at construction, start with its
// certificate, "URL DS" and StartTime, pause and continue over real HTTPS,
// the per-session state, the timers, and control through signals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "api/corvanasvc.h"
#include "foundation/vistapaths.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/loglimiter.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/scramble.h"
#include "platform/servicecontrol.h"
#include "service/server/corvanasvcserver.h"
#include "service_support.h"
#include "support/child_process.h"
#include "support/loopback.h"

namespace fs = std::filesystem;
using namespace service_test;
using namespace std::chrono_literals;

namespace {

HttpResponse Llamar(int puerto, const std::string& ca, const std::string& metodo = "GetTiposTarjeta") {
  return LlamarServicio(puerto, ca, metodo);
}

// A hotel, a certificate whose key `frase` opens and port 0 in the settings
// file: the REST server listens where the system lets it, and the test reads
// the port back from the address the service publishes.
void HotelEnPuertoLibre(Instalacion& inst, const std::string& frase = "vuskeb") {
  inst.CrearHotel();
  inst.CrearCertificado(frase);
  inst.Ajuste("Server", "HttpPort", "0");
}

// The service of a hotel on a free port, with one setting of [Server] when
// `valor` is given, started (`iniciado` says whether it did).
struct Arrancado {
  std::unique_ptr<TFCorvanaSvcData> datos;
  std::unique_ptr<TCorvanaSvcServer> servidor;
  bool iniciado = false;
};
Arrancado ArrancarConAjuste(Instalacion& inst, const char* clave, const char* valor) {
  HotelEnPuertoLibre(inst);
  if (valor) inst.Ajuste("Server", clave, valor);
  Arrancado a;
  a.datos = inst.Arrancar();
  a.servidor = std::make_unique<TCorvanaSvcServer>(*a.datos);
  a.servidor->ServiceStart(a.iniciado);
  return a;
}

std::string Url(int puerto) {
  return "https://" + TCorvanaSvcServer::DireccionIPLocal() + ":" + std::to_string(puerto) +
         "/cloud/service/TCorvanaSvc/";
}

// Waits until `hecho` holds, for as long as a call may take; whether it holds.
template <class F>
bool EsperarHasta(F hecho) {
  const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaLlamadaMs());
  while (!hecho()) {
    if (std::chrono::steady_clock::now() >= hasta) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string Cifrar(const std::string& s) {
  return ScrambleString(s, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
}

}  // namespace

TEST(ServiceContainer, PortAndTimersFromTheSettingsFile) {
  struct Caso {
    const char* nombre;
    std::vector<std::array<const char*, 3>> ajustes;
    int puerto;
    bool noIp;
    bool anular;
    int64_t intervalo;  // of the unpaid-booking timer, when enabled
    int maxSesiones = 10000;
    std::array<int, 3> conexiones = {10, 2000, 200};  // sessions per user, connections in all and per address
  };
  const Caso casos[] = {
      {"nothing set", {}, 8090, false, false, 0},
      {"port and dynamic DNS", {{"Server", "HttpPort", "9443"}, {"No-Ip", "HabilitarNoIp", "1"}}, 9443, true, false, 0},
      {"session bound", {{"Server", "MaxSesiones", "500"}}, 8090, false, false, 0, 500},
      {"session bound 0 keeps one", {{"Server", "MaxSesiones", "0"}}, 8090, false, false, 0, 1},
      {"bounds per user and on connections",
       {{"Server", "MaxSesionesUsuario", "3"},
        {"Server", "MaxConexiones", "300"},
        {"Server", "MaxConexionesPorIP", "20"}},
       8090,
       false,
       false,
       0,
       10000,
       {3, 300, 20}},
      {"no bound per user, connection bounds of 0 keep one",
       {{"Server", "MaxSesionesUsuario", "0"}, {"Server", "MaxConexiones", "0"}, {"Server", "MaxConexionesPorIP", "0"}},
       8090,
       false,
       false,
       0,
       10000,
       {0, 1, 1}},
      {"unpaid bookings, default interval", {{"Reservas", "AnularReservasNoPagadas", "1"}}, 8090, false, true, 900000},
      {"unpaid bookings every 2 minutes",
       {{"Reservas", "AnularReservasNoPagadas", "1"}, {"Reservas", "IntervaloAnularReservas", "2"}},
       8090,
       false,
       true,
       120000},
      {"interval 0",
       {{"Reservas", "AnularReservasNoPagadas", "1"}, {"Reservas", "IntervaloAnularReservas", "0"}},
       8090,
       false,
       true,
       0},
      {"interval without the switch", {{"Reservas", "IntervaloAnularReservas", "5"}}, 8090, false, false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Instalacion inst;
    for (const auto& a : c.ajustes) inst.Ajuste(a[0], a[1], a[2]);
    auto datos = inst.Arrancar();
    TCorvanaSvcServer servidor(*datos);
    EXPECT_EQ(servidor.GetHttpPort(), c.puerto);
    EXPECT_EQ(servidor.GetMaxSesiones(), c.maxSesiones);
    EXPECT_EQ((std::array<int, 3>{servidor.GetMaxSesionesUsuario(), servidor.GetMaxConexiones(),
                                  servidor.GetMaxConexionesPorIP()}),
              c.conexiones);
    EXPECT_EQ(servidor.TimerNoIp.Enabled, c.noIp);
    EXPECT_EQ(servidor.TimerNoIp.Interval, 600000);
    EXPECT_EQ(servidor.TimerAnularReservasNoPagadas.Enabled, c.anular);
    if (c.anular) {
      EXPECT_EQ(servidor.TimerAnularReservasNoPagadas.Interval, c.intervalo);
    }
  }
}

TEST(ServiceContainer, StartWritesUrlAndStartTimeAndPauseStopsAnswering) {
  Instalacion inst;
  HotelEnPuertoLibre(inst, "frase de prueba");
  inst.Ajuste("Server", "PassphraseCertificado", Cifrar("frase de prueba"));
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);

  bool iniciado = false;
  servidor.ServiceStart(iniciado);
  EXPECT_TRUE(iniciado);
  EXPECT_EQ(servidor.Estado(), ServiceState::Running);
  // Port 0: the address names the port the system gave.
  int puerto = servidor.DSServer1().Port();
  ASSERT_GT(puerto, 0);
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), Url(puerto));
  const TDateTime inicio = TIniFile(inst.IniServicio()).ReadDateTime("Server", "StartTime", TDateTime());
  EXPECT_LT(std::abs(inicio.Val - Now().Val), 2.0 / 1440);  // within two minutes

  HttpResponse r = Llamar(puerto, inst.Certificado());
  EXPECT_EQ(r.status, 200) << r.error;
  EXPECT_NE(r.body.find("TSerStringList"), std::string::npos) << r.body;

  servidor.DoPause();
  EXPECT_EQ(servidor.Estado(), ServiceState::Paused);
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 0);

  servidor.DoContinue();
  EXPECT_EQ(servidor.Estado(), ServiceState::Running);
  puerto = inst.PuertoPublicado();
  EXPECT_EQ(puerto, servidor.DSServer1().Port());
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), Url(puerto));
  r = Llamar(puerto, inst.Certificado());
  EXPECT_EQ(r.status, 200) << r.error;

  servidor.DoStop();
  EXPECT_EQ(servidor.Estado(), ServiceState::Stopped);
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 0);
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "");  // no address once stopped

  const auto log = LeerLog(datos->ServiceLogPath());
  EXPECT_EQ(Contar(log, 0, "Iniciando servicio CorvanaSvc"), 1);
  EXPECT_EQ(Contar(log, 0, "Servicio iniciado correctamente"), 1);
  EXPECT_GE(Contar(log, 0, "Conexión establecida: 127.0.0.1"), 1);
  // The pass phrase never reaches the log.
  for (const auto& rec : log) EXPECT_EQ(rec.text.find("frase de prueba"), std::string::npos) << rec.text;
}

// A service started with no hotel database named says so at its start, and
// where to name one, and its health method says it reaches no database (every
// call that needs one fails); started with its database it says nothing of
// it, and that it reaches it.
TEST(ServiceContainer, AStartWithoutAHotelDatabaseSaysWhereToNameOne) {
  for (const bool conHotel : {true, false}) {
    SCOPED_TRACE(conHotel ? "hotel named" : "no hotel named");
    Instalacion inst;
    HotelEnPuertoLibre(inst);
    if (!conHotel) inst.Ajuste("DB Access", "BD", "");
    auto datos = inst.Arrancar();
    TCorvanaSvcServer servidor(*datos);
    bool iniciado = false;
    servidor.ServiceStart(iniciado);
    ASSERT_TRUE(iniciado);
    EXPECT_EQ(LlamarServicio(inst.PuertoPublicado(), inst.Certificado(), "Conectado").body,
              conHotel ? R"({"result":[true]})" : R"({"result":[false]})");
    servidor.DoStop();
    const auto log = LeerLog(datos->ServiceLogPath());
    EXPECT_EQ(Contar(log, kLogWarning,
                     "No se ha indicado la base de datos del hotel ([DB Access] BD): fallarán las llamadas que la "
                     "necesitan; indíquela en CorvanaSvcConfig, Configuración, pestaña \"Conexión\""),
              conHotel ? 0 : 1);
  }
}

// [Server] Direccion: the REST server listens on that address alone, and the
// address it publishes names it; without it, on every interface as before.
TEST(ServiceContainer, TheRestServerListensOnTheAddressOfTheSettings) {
  struct Caso {
    const char* direccion;  // nullptr: absent
    int estado_en_1;        // a call at 127.0.0.1: its status (0, none)
    const char* publicada;  // the host of "URL DS"; nullptr, the machine's address
  };
  const Caso casos[] = {{nullptr, 200, nullptr}, {"127.0.0.1", 200, "127.0.0.1"}, {"127.0.0.2", 0, "127.0.0.2"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.direccion ? c.direccion : "absent");
    Instalacion inst;
    Arrancado a = ArrancarConAjuste(inst, "Direccion", c.direccion);
    ASSERT_TRUE(a.iniciado);
    TCorvanaSvcServer& servidor = *a.servidor;
    const int puerto = servidor.DSServer1().Port();
    const std::string host = c.publicada ? c.publicada : TCorvanaSvcServer::DireccionIPLocal();
    EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"),
              "https://" + host + ":" + std::to_string(puerto) + "/cloud/service/TCorvanaSvc/");
    EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, c.estado_en_1);
    servidor.DoStop();
  }
}

// Behind a reverse proxy whose word the service takes, the log names each
// client by the address the proxy gives, not the proxy's: one named in
// [Server] ProxiesDeConfianza, or, while it is empty, one on this machine. A
// header from any other peer names nobody, and the log says once which
// setting would name that peer.
TEST(ServiceContainer, TheLogNamesTheClientATrustedProxyPassesOn) {
  struct Caso {
    const char* nombre;
    const char* proxies;  // [Server] ProxiesDeConfianza; nullptr: absent
    const char* cliente;  // in X-Forwarded-For
    const char* linea;
    int avisos = 0;           // start lines naming an entry that is no address
    bool sinNombrar = false;  // the line on a peer forwarding without being named
  };
  const Caso casos[] = {
      {"no setting: this machine's proxy", nullptr, "198.51.100.9", "Conexión establecida: 198.51.100.9"},
      {"this machine's proxy named", "127.0.0.1", "198.51.100.9", "Conexión establecida: 198.51.100.9"},
      {"a block of proxies", "10.0.0.0/8, 127.0.0.0/8", "2001:db8::9", "Conexión establecida: 2001:db8::9"},
      {"another machine's proxy", "192.0.2.1", "198.51.100.9", "Conexión establecida: 127.0.0.1", 0, true},
      {"a name among them", "proxy.example, 127.0.0.1", "198.51.100.9", "Conexión establecida: 198.51.100.9", 1},
      {"a name alone: no proxy", "proxy.example", "198.51.100.9", "Conexión establecida: 127.0.0.1", 1, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Instalacion inst;
    Arrancado a = ArrancarConAjuste(inst, "ProxiesDeConfianza", c.proxies);
    ASSERT_TRUE(a.iniciado);
    TCorvanaSvcServer& servidor = *a.servidor;
    const int puerto = inst.PuertoPublicado();
    HttpRequest peticion;
    peticion.url = "https://127.0.0.1:" + std::to_string(puerto) + "/cloud/service/TCorvanaSvc/GetTiposTarjeta";
    peticion.caFile = inst.Certificado();
    peticion.headers = {{"X-Forwarded-For", std::string("203.0.113.10, ") + c.cliente}};
    for (int vez = 0; vez < 2; ++vez) {
      const HttpResponse r = HttpFetch(peticion);
      EXPECT_EQ(r.status, 200) << r.error;
    }
    servidor.DoStop();
    const auto log = LeerLog(a.datos->ServiceLogPath());
    EXPECT_EQ(Contar(log, 0, c.linea), 1);
    EXPECT_EQ(Contar(log, 0, "Conexión establecida: 203.0.113.10"), 0);
    EXPECT_EQ(Contar(log, kLogWarning,
                     "[Server] ProxiesDeConfianza: \"proxy.example\" no es una dirección ni un bloque; no coincide "
                     "con ninguna dirección"),
              c.avisos);
    EXPECT_EQ(ConPrefijo(log, "Llegan llamadas con cabeceras de proxy (Forwarded, X-Forwarded-For o X-Real-IP) desde "
                              "127.0.0.1, que no está en [Server] ProxiesDeConfianza")
                  .size(),
              c.sinNombrar ? 1u : 0u);
  }
}

// The booking site and a guesser of [Web]'s pair both through a proxy on
// this machine, the setting of proxies left empty: each counts as the client
// the proxy names, so the guesser's wrong pairs are his own and the site's
// calls are all served.
TEST(ServiceContainer, ThroughAProxyOnThisMachineLeftUnnamedEachCallerCountsAsItself) {
  Instalacion inst;
  inst.Ajuste("Web", "Usuario", "reservas-web");
  inst.Ajuste("Web", "Password", Cifrar("s3cr3t-web"));
  Arrancado a = ArrancarConAjuste(inst, "ProxiesDeConfianza", nullptr);
  ASSERT_TRUE(a.servidor->DSServer1().Running());
  const int puerto = inst.PuertoPublicado();
  auto llamar = [&](const char* cliente, const char* password) {
    HttpRequest peticion;
    peticion.url = "https://127.0.0.1:" + std::to_string(puerto) +
                   "/cloud/service/TCorvanaSvc/GetHabitacionesNoLibres/2020-01-01/2020-01-02";
    peticion.caFile = inst.Certificado();
    peticion.user = "reservas-web";
    peticion.password = password;
    peticion.headers = {{"X-Forwarded-For", cliente}};
    const HttpResponse r = HttpFetch(peticion);
    return r.status == 200 && r.body.find("Acceso denegado") == std::string::npos;
  };
  int servidas = 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(llamar("198.51.100.66", "mala")) << i;
    servidas += llamar("192.0.2.10", "s3cr3t-web");
  }
  EXPECT_EQ(servidas, 6);
  a.servidor->DoStop();
  const auto log = LeerLog(a.datos->ServiceLogPath());
  EXPECT_GE(Contar(log, kLogError, "Credenciales incorrectas de [Web] desde 198.51.100.66"), 1);
  EXPECT_TRUE(ConPrefijo(log, "Credenciales incorrectas de [Web] desde 127.0.0.1").empty());
}

// Every list of addresses the service reads warns at its start of each
// entry it cannot read, naming the section, the key and the entry; and while
// [Mobile] IPsPermitidas is empty, a service that answers beyond this machine
// says once that the staff's names answer anyone.
TEST(ServiceContainer, TheStartWarnsOfAddressListsItCannotReadAndOfStaffNamesOpenToAll) {
  const std::string kNinguna = "\" no es una dirección ni un bloque; no coincide con ninguna dirección";
  const std::string kPersonal =
      "GetListaBD y getEmpleados responden a cualquier cliente mientras [Mobile] IPsPermitidas";
  struct Caso {
    const char* nombre;
    std::vector<std::array<const char*, 3>> ajustes;
    std::vector<std::string> avisos;  // the lines of the lists, in order
    bool personal;                    // the line of the staff's names
  };
  const Caso casos[] = {
      {"nothing set, every interface", {}, {}, true},
      {"nothing set, this machine only", {{"Server", "Direccion", "127.0.0.1"}}, {}, false},
      {"typos in every list",
       {{"Mobile", "IPsPermitidas", "127.0.0.1/33, garbage"},
        {"Web", "IPsPermitidas", "192.0.2.10;192.0.2.11"},
        {"Pasarela", "IPsPermitidas", "192.0.2.20 192.0.2.21"},
        {"Server", "ProxiesDeConfianza", "nginx.local"}},
       {"[Server] ProxiesDeConfianza: \"nginx.local" + kNinguna,
        "[Pasarela] IPsPermitidas: \"192.0.2.20 192.0.2.21" + kNinguna,
        "[Mobile] IPsPermitidas: \"127.0.0.1/33" + kNinguna, "[Mobile] IPsPermitidas: \"garbage" + kNinguna},
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Instalacion inst;
    for (const auto& a : c.ajustes) inst.Ajuste(a[0], a[1], a[2]);
    Arrancado arrancado = ArrancarConAjuste(inst, "HttpPort", nullptr);
    ASSERT_TRUE(arrancado.servidor->DSServer1().Running());
    arrancado.servidor->DoStop();
    const auto log = LeerLog(arrancado.datos->ServiceLogPath());
    std::vector<std::string> avisos;
    for (const auto& r : log)
      if (r.level == kLogWarning && r.text.find(kNinguna) != std::string::npos) avisos.push_back(r.text);
    EXPECT_EQ(avisos, c.avisos);
    EXPECT_EQ(ConPrefijo(log, kPersonal).size(), c.personal ? 1u : 0u);
  }
}

TEST(ServiceContainer, CertificateThatDoesNotLoadIsLoggedAndTheServiceStillRuns) {
  struct Caso {
    const char* nombre;
    bool ficheros;
    const char* frase;   // pass phrase the key is encrypted with
    const char* ajuste;  // [Server] PassphraseCertificado; nullptr: missing (the default)
    bool errorFrase;     // the pass-phrase event fails
  };
  const Caso casos[] = {{"no certificate files", false, "", nullptr, false},
                        {"wrong pass phrase", true, "otra frase", nullptr, false},
                        {"pass phrase setting unreadable", true, "vuskeb", "no es hex", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Instalacion inst;
    if (c.ficheros) inst.CrearCertificado(c.frase);
    if (c.ajuste) inst.Ajuste("Server", "PassphraseCertificado", c.ajuste);
    inst.Ajuste("Server", "HttpPort", "0");
    inst.Ajuste("Server", "URL DS", "la de antes");
    auto datos = inst.Arrancar();
    TCorvanaSvcServer servidor(*datos);
    bool iniciado = false;
    servidor.ServiceStart(iniciado);
    EXPECT_TRUE(iniciado);
    EXPECT_EQ(servidor.Estado(), ServiceState::Running);
    EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "") << "no address while the REST server does not answer";
    const auto log = LeerLog(datos->ServiceLogPath());
    EXPECT_EQ(Contar(log, 2, "Error cargando los certificados. Asegúrese de que están en " + inst.producto + "/Cert"),
              1);
    EXPECT_EQ(Contar(log, 0, "Servicio iniciado correctamente"), 0);
    EXPECT_EQ(ConPrefijo(log, "GetPEMFilePasskey Error: ").size(), c.errorFrase ? 1u : 0u);
  }
}

// With its port taken the REST server does not start: the service runs, but
// neither the settings file nor the published state names an address or a
// start time, so the configuration program shows none; a continue once the
// port is free publishes them.
TEST(ServiceContainer, PortTakenPublishesNoAddressUntilTheServerAnswers) {
  Instalacion inst;
  inst.CrearHotel();
  inst.CrearCertificado("vuskeb");
  // Held here, then let go for the service: outside the ephemeral range, so
  // that no outgoing connection on the machine takes it in between.
  int puerto = 0;
  int ocupado = ListenOutsideEphemeralRange(4, puerto);
  inst.Ajuste("Server", "HttpPort", std::to_string(puerto));
  inst.Ajuste("Server", "URL DS", "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/");
  auto datos = inst.Arrancar();
  const std::string run = ServiceRunFolder(inst.producto);
  ServiceStatePublisher publicador(run);
  TCorvanaSvcServer servidor(*datos);
  servidor.SetPublicador(&publicador);
  bool iniciado = false;
  servidor.ServiceStart(iniciado);
  EXPECT_EQ(ReadServiceStatus(run).state, ServiceState::Running);
  EXPECT_EQ(ReadServiceStatus(run).startTime.Val, 0);
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "");
  EXPECT_EQ(ConPrefijo(LeerLog(datos->ServiceLogPath()), "Error iniciando servicio: ").size(), 1u);

  ::close(ocupado);
  servidor.DoPause();
  servidor.DoContinue();
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 200);
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), Url(puerto));
  EXPECT_GT(ReadServiceStatus(run).startTime.Val, 0);
  servidor.DoStop();
  EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "");
}

TEST(ServiceContainer, SessionsOtherThanTheMobileAppGetTheirIpAndAConnectionOpenedOnlyWhenUsed) {
  Instalacion inst;
  inst.CrearHotel();
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);
  struct Caso {
    const char* usuario;
    bool registrada;
    const char* direccion;  // one per case: an address's line is written once a minute
  };
  const Caso casos[] = {{"ZEKT", false, "10.0.0.7"}, {"zekt", true, "10.0.0.7"}, {"", true, "10.0.0.8"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.usuario);
    const size_t antes = LeerLog(datos->ServiceLogPath()).size();
    auto nuevas = [&] {
      auto log = LeerLog(datos->ServiceLogPath());
      log.erase(log.begin(), log.begin() + long(antes));
      return log;
    };
    rest::Session sesion("s1", c.usuario, c.direccion);
    servidor.DSServer1Connect(sesion);
    if (c.registrada) {
      EXPECT_EQ(Contar(nuevas(), 0, std::string("Conexión establecida: ") + c.direccion), 1);
      EXPECT_EQ(sesion.GetData("ClientIP"), c.direccion);
      auto* conexion = sesion.GetObjectAs<TConexionCorvanaBD>("connCorvanaBD");
      ASSERT_NE(conexion, nullptr);
      EXPECT_FALSE(conexion->Abierta());  // nothing held until a method needs it
      EXPECT_EQ(Contar(nuevas(), 0, "Abriendo conexión contra base de datos"), 0);

      conexion->Abrir();
      conexion->Abrir();  // already open: no second attachment, no second line
      EXPECT_TRUE(conexion->Database().Connected());
      EXPECT_EQ(Contar(nuevas(), 0, "Abriendo conexión contra base de datos"), 1);
      servidor.FinLlamada(sesion);  // the call has ended: the attachment goes back
      EXPECT_FALSE(conexion->Abierta());
      EXPECT_THROW(conexion->Database(), EDatabaseError);
    } else {
      EXPECT_TRUE(nuevas().empty());
      EXPECT_FALSE(sesion.HasData("ClientIP"));
      EXPECT_FALSE(sesion.HasObject("connCorvanaBD"));
      servidor.FinLlamada(sesion);
    }
    servidor.DSServer1Disconnect(sesion);
    EXPECT_FALSE(sesion.HasObject("connCorvanaBD"));
  }
}

TEST(ServiceContainer, SessionConnectionThatFailsIsLoggedWhenAMethodNeedsIt) {
  Instalacion inst;  // no [DB Access] BD
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);
  rest::Session sesion("s1", "web", "10.0.0.8");
  servidor.DSServer1Connect(sesion);
  EXPECT_TRUE(ConPrefijo(LeerLog(datos->ServiceLogPath()), "Error abriendo conexión").empty());
  auto* conexion = sesion.GetObjectAs<TConexionCorvanaBD>("connCorvanaBD");
  ASSERT_NE(conexion, nullptr);
  EXPECT_THROW(conexion->Abrir(), EDatabaseError);  // the method meets the failure
  const auto log = LeerLog(datos->ServiceLogPath());
  EXPECT_EQ(Contar(log, 0, "Abriendo conexión contra base de datos"), 1);
  const auto errores = ConPrefijo(log, "Error abriendo conexión contra base de datos: ");
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_EQ(errores[0].level, 2);
  EXPECT_FALSE(conexion->Abierta());
  servidor.FinLlamada(sesion);
  servidor.DSServer1Disconnect(sesion);
  servidor.DSServer1Disconnect(sesion);  // nothing left: nothing happens
  EXPECT_FALSE(sesion.HasObject("connCorvanaBD"));
}

// A client that repeats a refused or failing call writes one line a minute
// per reason, not one per call (platform/loglimiter.h); a line written
// outside a call, and the calls that succeed, are not held back.
TEST(ServiceContainer, TheErrorLinesOfOneClientsCallsAreWrittenOnceAMinutePerReason) {
  Instalacion inst;
  HotelEnPuertoLibre(inst);
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);
  bool iniciado = false;
  servidor.ServiceStart(iniciado);
  ASSERT_TRUE(servidor.DSServer1().Running());
  const int puerto = inst.PuertoPublicado();
  struct Caso {
    const char* metodo;
    const char* linea;  // the start of the line each call writes
    int estado;
  } casos[] = {
      {"GuardarReserva/Ana--600--x--0--//", "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA. Error: El campo fecha",
       200},
      {"GetReservasCliente/abc", "Error del servidor: Invalid integer value for parameter 1", 500},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.metodo);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Llamar(puerto, inst.Certificado(), c.metodo).status, c.estado);
    EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 200);
    EXPECT_EQ(ConPrefijo(LeerLog(datos->ServiceLogPath()), c.linea).size(), 1u);
  }
  datos->EscribirLog(kLogError, "Error del servidor: fuera de una llamada");
  datos->EscribirLog(kLogError, "Error del servidor: fuera de una llamada");
  EXPECT_EQ(ConPrefijo(LeerLog(datos->ServiceLogPath()), "Error del servidor: fuera").size(), 2u);
}

// Many callers refused for one kind of refusal write a few lines, not one
// each: past the first few callers of a minute the others are only counted
// (platform/loglimiter.h). A refusal without an address is written as it
// comes.
TEST(ServiceContainer, ManyCallersRefusedForOneKindWriteAFewLinesForAll) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  const std::string motivo = "Acceso denegado a GetListaBD";
  for (int i = 0; i < 300; ++i) {
    const std::string direccion = "10.1." + std::to_string(i / 100) + "." + std::to_string(i % 100);
    datos->EscribirRechazo(kLogError, motivo, direccion, motivo + " desde " + direccion);
  }
  datos->EscribirRechazo(kLogError, motivo, "", motivo + " fuera de una llamada");
  datos->EscribirRechazo(kLogError, motivo, "", motivo + " fuera de una llamada");
  const auto log = LeerLog(datos->ServiceLogPath());
  EXPECT_EQ(ConPrefijo(log, motivo + " desde ").size(), LogLimiter::kFewCallers);
  EXPECT_EQ(ConPrefijo(log, motivo + " fuera").size(), 2u);
}

// A caller that repeats a call (a gateway asking for the payment methods
// non-stop) writes its information line once a minute per call, then a count
// at the information level; each booking it names has its own line; its
// warnings and errors keep their own lines and counts, at their own level.
TEST(ServiceContainer, ARepeatedCallWritesItsInformationLineOnceAMinuteWithACount) {
  Instalacion inst;
  auto ahora = std::chrono::steady_clock::now();
  TOpcionesDatos opciones;
  opciones.rutas = inst.rutas.get();
  opciones.esperaReintento = 0ms;
  opciones.relojLineas = [&ahora] { return ahora; };
  auto datos = std::make_unique<TFCorvanaSvcData>(opciones);
  struct Linea {
    int nivel;
    const char* motivo;
    const char* texto;
    const char* direccion;
    int veces;
  };
  auto escribir = [&](const Linea& l) {
    for (int i = 0; i < l.veces; ++i) datos->EscribirRechazo(uint8_t(l.nivel), l.motivo, l.direccion, l.texto);
  };
  const Linea formas{kLogInfo, "GetFormasPagoJSON", "GetFormasPagoJSON desde 127.0.0.30", "127.0.0.30", 500};
  const Linea otra{kLogInfo, "GetFormasPagoJSON", "GetFormasPagoJSON desde 127.0.0.31", "127.0.0.31", 1};
  const Linea primera{kLogInfo, "Facturar: R0000001", "Facturar desde 127.0.0.30: R0000001", "127.0.0.30", 2};
  const Linea segunda{kLogInfo, "Facturar: R0000002", "Facturar desde 127.0.0.30: R0000002", "127.0.0.30", 1};
  const Linea denegado{kLogError, "Acceso denegado a Facturar", "Acceso denegado a Facturar desde 127.0.0.30",
                       "127.0.0.30", 3};
  struct Paso {
    const char* nombre;
    std::vector<Linea> lineas;
    std::vector<std::pair<int, std::string>> escritas;
  };
  const std::string mas = "l\xC3\xADneas m\xC3\xA1s como ";
  const std::string minuto = " desde 127.0.0.30 en el \xC3\xBAltimo minuto";
  const Paso pasos[] = {
      {"a minute of calls",
       {formas, otra, primera, segunda, denegado},
       {{kLogInfo, formas.texto},
        {kLogInfo, otra.texto},
        {kLogInfo, primera.texto},
        {kLogInfo, segunda.texto},
        {kLogError, denegado.texto}}},
      {"the next minute's first call",
       {Linea{otra.nivel, otra.motivo, otra.texto, otra.direccion, 1}},
       {{kLogInfo, "499 " + mas + "\"GetFormasPagoJSON\"" + minuto},
        {kLogInfo, "1 " + mas + "\"Facturar: R0000001\"" + minuto},
        {kLogInfo, otra.texto}}},
      {"the next minute's first refusal",
       {Linea{denegado.nivel, denegado.motivo, denegado.texto, denegado.direccion, 1}},
       {{kLogError, "2 " + mas + "\"Acceso denegado a Facturar\"" + minuto}, {kLogError, denegado.texto}}},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    const size_t antes = LeerLog(datos->ServiceLogPath()).size();
    for (const Linea& l : p.lineas) escribir(l);
    const auto log = LeerLog(datos->ServiceLogPath());
    std::vector<std::pair<int, std::string>> escritas;
    for (size_t i = antes; i < log.size(); ++i) escritas.emplace_back(log[i].level, log[i].text);
    EXPECT_EQ(escritas, p.escritas);
    ahora += 61s;
  }
}

// ---------------------------------------------------------------- timers

// The loop runs until the enabled timer's third run ends it (the disabled
// one, due sooner, would have run first); the deadline only bounds a loop
// that never gets there.
TEST(ServiceTimers, IntervalZeroAndDisabledTimersNeverFire) {
  TBucleTemporizadores bucle;
  std::atomic<int> cero{0}, apagado{0}, normal{0};
  TTemporizador tCero{true, 0, [&] { ++cero; }};
  TTemporizador tApagado{false, 5, [&] { ++apagado; }};
  // While the 10 ms timer fires three times (the 5 ms one would have fired at least as often).
  TTemporizador tNormal{true, 10, [&] {
                          if (++normal == 3) bucle.Terminate();
                        }};
  bucle.Add(tCero);
  bucle.Add(tApagado);
  bucle.Add(tNormal);
  bucle.Run(TBucleTemporizadores::Clock::now() + std::chrono::milliseconds(EsperaLlamadaMs()));
  EXPECT_EQ(cero, 0);
  EXPECT_EQ(apagado, 0);
  EXPECT_EQ(normal, 3);
}

TEST(ServiceTimers, JobsNeverOverlapAndTerminateEndsTheLoop) {
  TBucleTemporizadores bucle;
  std::atomic<int> enCurso{0}, maximo{0}, a{0}, b{0};
  auto trabajo = [&](std::atomic<int>& cuenta) {
    const int n = ++enCurso;
    if (n > maximo) maximo = n;
    std::this_thread::sleep_for(15ms);
    ++cuenta;
    --enCurso;
  };
  TTemporizador ta{true, 5, [&] { trabajo(a); }};
  TTemporizador tb{true, 7, [&] { trabajo(b); }};
  bucle.Add(ta);
  bucle.Add(tb);
  std::thread parada([&] {
    // Once both have run twice (however loaded the machine is, within a call's time).
    EsperarHasta([&] { return a >= 2 && b >= 2; });
    bucle.Terminate();
  });
  bucle.Run();  // until Terminate
  parada.join();
  EXPECT_EQ(maximo, 1);
  EXPECT_GE(a, 2);
  EXPECT_GE(b, 2);
}

TEST(ServiceTimers, ContainerTimerWithIntervalZeroRunsNoJob) {
  Instalacion inst;
  inst.Ajuste("Reservas", "AnularReservasNoPagadas", "1");
  inst.Ajuste("Reservas", "IntervaloAnularReservas", "0");
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);
  servidor.Temporizadores().Run(TBucleTemporizadores::Clock::now() + 150ms);
  EXPECT_EQ(Contar(LeerLog(datos->ServiceLogPath()), 0, "Comprobando reservas no pagadas..."), 0);
  // The job itself writes its line when it runs.
  servidor.TimerAnularReservasNoPagadasTimer();
  EXPECT_EQ(Contar(LeerLog(datos->ServiceLogPath()), 0, "Comprobando reservas no pagadas..."), 1);
}

// ---------------------------------------------------------------- the program under control

namespace {

std::string ProgramaServicio() {
  std::vector<std::string> candidatos;
  if (const char* bin = std::getenv("CORVANA_TEST_BIN")) candidatos.push_back(std::string(bin) + "/CorvanaSvcService");
  candidatos.push_back(fs::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/CorvanaSvcService");
  for (const auto& c : candidatos)
    if (fs::exists(c)) return c;
  return {};
}

bool EsperarEstado(const ServiceController& c, ServiceState estado) {
  return EsperarHasta([&] { return c.Query().state == estado; });
}

// The service of the installation in CORVANA_COMMON_DATA run as the program
// runs it: Run's exit code.
int ServicioComoElPrograma(const std::vector<std::string>&) {
  TCorvanaSvcServer::BloquearSenalesControl();
  TVistaPaths rutas;
  const std::unique_ptr<TFCorvanaSvcData> datos = DatosComoElPrograma(rutas);
  return TCorvanaSvcServer(*datos).Run();
}
testsupport::ChildRegistrar regServicioComoElPrograma("servicio-como-el-programa", ServicioComoElPrograma);

}  // namespace

// A [Server] Direccion the service cannot listen on, as none of this
// machine's addresses is it: the log says so, and the program ends with the
// code of a failed start, for systemd to report it, instead of running on
// while it answers nowhere.
TEST(ServiceProgram, AnAddressItCannotListenOnEndsTheProgramWithAFailure) {
  for (const char* direccion : {"192.0.2.77", "localhost:9104", "garbage"}) {
    SCOPED_TRACE(direccion);
    Instalacion inst;  // points CORVANA_COMMON_DATA at its folder, which the child inherits
    HotelEnPuertoLibre(inst);
    inst.Ajuste("Server", "Direccion", direccion);
    const std::chrono::milliseconds limite(2 * EsperaLlamadaMs());  // one still running then is killed (-1)
    EXPECT_EQ(testsupport::RunChild("servicio-como-el-programa", {}, limite), kSalidaErrorArranque);
    const auto log = LeerLog(inst.producto + "/" + ServiceLogFileName(Now()));
    const auto lineas =
        ConPrefijo(log, "Error iniciando servicio: Could not listen on port 0 of " + std::string(direccion));
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_NE(lineas[0].text.find("[Server] Direccion no es una dirección de esta máquina: el servicio termina"),
              std::string::npos)
        << lineas[0].text;
    EXPECT_EQ(inst.LeerAjuste("Server", "URL DS"), "");
  }
}

TEST(ServiceProgram, StartPauseContinueAndStopThroughTheController) {
  const std::string programa = ProgramaServicio();
  if (programa.empty()) GTEST_SKIP() << "CorvanaSvcService is not built";
  Instalacion inst;  // points CORVANA_COMMON_DATA at its folder, which the program inherits
  inst.CrearHotel();
  inst.CrearCertificado();
  inst.Ajuste("Server", "HttpPort", "0");

  ServiceController control(ServiceRunFolder(inst.producto), programa);
  EXPECT_EQ(control.Query().state, ServiceState::Stopped);
  EXPECT_EQ(control.Pause(), "The service is not running");
  ASSERT_EQ(control.Start(), "");
  ASSERT_TRUE(EsperarEstado(control, ServiceState::Running));
  const ServiceStatus estado = control.Query();
  EXPECT_GT(estado.pid, 0);
  EXPECT_GT(estado.startTime.Val, 0.0);
  // The address is published before the state says it runs.
  int puerto = inst.PuertoPublicado();
  ASSERT_GT(puerto, 0);
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 200);

  EXPECT_EQ(control.Start(), "The service is already running");

  ASSERT_EQ(control.Pause(), "");
  ASSERT_TRUE(EsperarEstado(control, ServiceState::Paused));
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 0);

  ASSERT_EQ(control.Continue(), "");
  ASSERT_TRUE(EsperarEstado(control, ServiceState::Running));
  puerto = inst.PuertoPublicado();
  EXPECT_EQ(Llamar(puerto, inst.Certificado()).status, 200);

  ASSERT_EQ(control.Stop(), "");
  ASSERT_TRUE(EsperarEstado(control, ServiceState::Stopped));
  const std::string pid = ServiceRunFolder(inst.producto) + "/CorvanaSvcServer.pid";
  EXPECT_TRUE(EsperarHasta([&] { return !fs::exists(pid); }));
  const auto log = LeerLog(inst.producto + "/" + ServiceLogFileName(Now()));
  EXPECT_EQ(Contar(log, 0, "Servicio iniciado correctamente"), 1);
}
