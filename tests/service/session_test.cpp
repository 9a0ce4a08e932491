// The session data module of the mobile calls: its database, and the hotel
// settings that travel from the log-in call to the later calls of a REST session.
#include <gtest/gtest.h>

#include "foundation/conexionbd.h"
#include "platform/http.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "service/session/corvanasvcsessiondata.h"
#include "service_support.h"

using namespace service_test;

namespace {

// Exercises the session data module in two ways. One test runs a real HTTPS server in the process,
// where a log-in call copies the hotel settings into the REST session and a later call loads them
// into a fresh module. The other tests call the module directly with hand-made sessions, host
// names and company rows. This key list drives both server methods, so its order is also the order
// of the text expected from the later call.
const char* const kClaves[] = {"SerieVentas",          "IVAEstancia",          "PermitirOverbooking",
                               "TarifaEstandar",       "NDecimales",           "PermitirIncumplirTarifa",
                               "RegimenDefecto",       "HabitacionesMovibles", "RecalcularComensales",
                               "FijarPreciosReserva",  "ConceptoCobro",        "LongCtaConA3",
                               "ChannelManagerActivo", "ProveedorChannel",     "IncrementarDisponibilidad",
                               "TipoRecepcionChannel", "URLChannel",           "IDHotelChannel",
                               "UsrChannel",           "PassChannel",          "RegimenBBChannel",
                               "RegimenFBChannel",     "RegimenHBChannel",     "RegimenNBChannel",
                               "RegimenAIChannel",     "PassTarjetasChannel"};

// Methods of a test server class that play the log-in call and a later call.
struct MetodosSesion {
  // Static because the test registers the class but builds no object of it; it must hold the hotel
  // path before the first call arrives.
  static inline std::string hotel;

  // Plays the log-in: opens the hotel with the last argument true, stores the settings in the
  // current session and answers how many of the listed keys the session then holds.
  std::string Entrar() {
    TCorvanaSvcSessionData m;
    m.AbrirBaseDatos("0.0.0.0", 3050, hotel, "1", true);
    m.GuardarConfiguracionSesion(*rest::CurrentSession());
    int guardadas = 0;
    for (const char* c : kClaves) guardadas += rest::CurrentSession()->HasData(c) ? 1 : 0;
    return std::to_string(guardadas);
  }
  // Plays a later call on a new module. The last argument is false here, and the module's values
  // are then filled from the session, so what it prints shows what the session carried.
  std::string Leer() {
    TCorvanaSvcSessionData m;
    m.AbrirBaseDatos("0.0.0.0", 3050, hotel, "1", false);
    m.CargarConfiguracionSesion(*rest::CurrentSession());
    std::string out;
    for (const char* c : kClaves) out += std::string(c) + "=" + m.GetAjusteSesion(c) + ";";
    return out;
  }
};

HttpResponse Llamar(int puerto, const std::string& ca, const std::string& metodo, const std::string& sesion) {
  HttpRequest r;
  r.url = "https://127.0.0.1:" + std::to_string(puerto) + "/cloud/service/MetodosSesion/" + metodo;
  r.caFile = ca;
  r.user = "ZEKT";
  r.password = "x";
  r.timeoutMs = EsperaLlamadaMs();
  if (!sesion.empty()) r.headers.emplace_back("Pragma", "dssession=" + sesion);
  return HttpFetch(r);
}

std::string SesionDe(const HttpResponse& r) {
  std::string p = r.Header("Pragma");
  const std::string clave = "dssession=";
  // The session id must stand at the very start of the header; anything else gives an empty
  // string, which the caller asserts against.
  if (p.rfind(clave, 0) != 0) return {};
  // The id ends at the first comma: in "dssession=abc,x" the comma is at 13 and the prefix is 10
  // long, so 3 characters are taken. Without a comma the count is huge and substr stops at the end
  // of the text.
  return p.substr(clave.size(), p.find(',') - clave.size());
}

}  // namespace

TEST(SessionData, SettingsTravelThroughTheRestSession) {
  Instalacion inst;
  const std::string hotel = inst.CrearHotel();
  const char* filas[][3] = {
      {"Ventas", "Serie", "3"},
      {"General", "NDecimales", "0"},  // 0 decimals is sent as 2
      {"A3", "LongCtaCon", "70000"},   // kept as a 16-bit length
      {"Corvana", "PermitirOverbooking", "Y"},
      {"Corvana", "HabitacionesMovibles", "FALSE"},
      {"Corvana", "TarifaEstandar", "WEB"},
      {"ChannelManager", "ProveedorChannel", "RoomCloud"},
      {"ChannelManager", "IDHotelChannel", "4711"},
      {"ChannelManager", "PassTarjetasChannel", "tarjetas"},
  };
  // Values are pasted between quotes without escaping, so a row added to the table must not
  // contain a single quote.
  for (const auto& f : filas)
    Ejecutar(hotel, std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('") + f[0] + "','" +
                        f[1] + "','" + f[2] + "')");
  inst.CrearCertificado();
  auto datos = inst.Arrancar();
  // Set before the server starts, since both server methods open this path.
  MetodosSesion::hotel = hotel;

  rest::ServerConfig cfg;
  cfg.CertFile = inst.Certificado();
  cfg.KeyFile = inst.producto + "/Cert/server.key";
  cfg.KeyPassphrase = [] { return std::string("vuskeb"); };
  rest::Server servidor(cfg);
  rest::ServerClass<MetodosSesion> clase("MetodosSesion");
  // These names are the last part of the URL that Llamar builds, so both places must agree.
  clase.Method("Entrar", &MetodosSesion::Entrar).Method("Leer", &MetodosSesion::Leer);
  servidor.AddClass(clase);
  // Port 0 lets the system choose a free port; the calls below ask the server which one it got.
  servidor.Start(0);

  HttpResponse r = Llamar(servidor.Port(), inst.Certificado(), "Entrar", "");
  ASSERT_EQ(r.status, 200) << r.error << r.body;
  // The list has 26 keys and one is not stored, hence 25.
  EXPECT_EQ(r.body, "{\"result\":[\"25\"]}");  // every key but FijarPreciosReserva
  const std::string sesion = SesionDe(r);
  ASSERT_FALSE(sesion.empty());

  // Sending back the id from the log-in answer ties this call to the same session.
  r = Llamar(servidor.Port(), inst.Certificado(), "Leer", sesion);
  ASSERT_EQ(r.status, 200) << r.error << r.body;
  // LongCtaConA3 shows the 16-bit wrap: 70000 - 65536 = 4464. Booleans travel as 1 or 0, so "Y"
  // comes back as 1 and "FALSE" as 0. Keys without a row in the table above are checked too, such
  // as IVAEstancia with 10.
  EXPECT_EQ(r.body,
            "{\"result\":[\"SerieVentas=3;IVAEstancia=10;PermitirOverbooking=1;TarifaEstandar=WEB;NDecimales=2;"
            "PermitirIncumplirTarifa=1;RegimenDefecto=;HabitacionesMovibles=0;RecalcularComensales=1;"
            "FijarPreciosReserva=0;ConceptoCobro=0;LongCtaConA3=4464;ChannelManagerActivo=0;"
            "ProveedorChannel=RoomCloud;IncrementarDisponibilidad=P;TipoRecepcionChannel=1;URLChannel=;"
            "IDHotelChannel=4711;UsrChannel=;PassChannel=;RegimenBBChannel=;RegimenFBChannel=;RegimenHBChannel=;"
            "RegimenNBChannel=;RegimenAIChannel=;PassTarjetasChannel=tarjetas;\"]}");

  // Another session starts without them.
  r = Llamar(servidor.Port(), inst.Certificado(), "Leer", "");
  ASSERT_EQ(r.status, 200);
  // The hotel's row still says 3, so a 0 here proves that a later call takes its settings from the
  // session and not from the database.
  EXPECT_NE(r.body.find("SerieVentas=0;"), std::string::npos);
  servidor.Stop();
}

TEST(SessionData, SessionValuesAreReadByTheirKind) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  TCorvanaSvcSessionData m;
  EXPECT_TRUE(m.EnviarDisponibilidadChannel);
  rest::Session s("s", "ZEKT", "1.2.3.4");
  // Of the three boolean texts stored here only "1" is read as true; "true" and "S" both give
  // false, although the CONFIG table accepts "Y" for the same setting.
  s.PutData("PermitirOverbooking", "true");
  s.PutData("HabitacionesMovibles", "S");
  s.PutData("RecalcularComensales", "1");
  s.PutData("SerieVentas", "12");
  s.PutData("ProveedorChannel", "WuBook");
  // Given a value beforehand, so that the load can be seen to leave it alone.
  m.TarifaEstandar = "sin tocar";
  m.CargarConfiguracionSesion(s);
  EXPECT_FALSE(m.PermitirOverbooking);
  EXPECT_FALSE(m.HabitacionesMovibles);
  EXPECT_TRUE(m.RecalcularComensales);
  EXPECT_EQ(m.SerieVentas, 12);
  EXPECT_EQ(m.ProveedorChannel, "WuBook");
  EXPECT_EQ(m.TarifaEstandar, "sin tocar");  // a key the session does not hold
  EXPECT_TRUE(m.EnviarDisponibilidadChannel);
  EXPECT_EQ(m.GetAjusteSesion("RecalcularComensales"), "1");

  // A number that cannot be parsed raises an error instead of being replaced by a default.
  s.PutData("IVAEstancia", "diez");
  EXPECT_THROW(m.CargarConfiguracionSesion(s), EConvertError);
}

TEST(SessionData, DatabaseNameByHost) {
  struct Caso {
    const char* host;
    const char* esperado;
  };
  const Caso casos[] = {
      {"0.0.0.0", "D:\\Datos\\HOTEL.FDB"},
      {"", "D:\\Datos\\HOTEL.FDB"},
      {"   ", "D:\\Datos\\HOTEL.FDB"},
      {" 192.168.1.20 ", "192.168.1.20/3050:D:\\Datos\\HOTEL.FDB"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TCorvanaSvcSessionData::NombreBaseDatos(c.host, 3050, "D:\\Datos\\HOTEL.FDB"), c.esperado) << c.host;
}

TEST(SessionData, DatabaseThatCannotBeOpenedIsLoggedNotRaised) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  TCorvanaSvcSessionData m;
  const std::string ruta = inst.datos + "/NO_EXISTE.FDB";
  // The failure must stay inside the call: the module remains, with no connection and no settings
  // store, and the only trace is the log line checked below.
  EXPECT_NO_THROW(m.AbrirBaseDatos("0.0.0.0", 3050, ruta, "0", true));
  EXPECT_FALSE(m.CorvanaDB.Connected());
  EXPECT_EQ(m.GetConfigAlmacen(), nullptr);
  const auto lineas = ConPrefijo(LeerLog(datos->ServiceLogPath()), "Error abriendo BD 0.0.0.0:" + ruta + ": ");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].level, 2);
  // Saving settings needs an opened database, so here the error does reach the caller. The
  // temporary session lives until the end of the whole expression, long enough for the call.
  EXPECT_THROW(m.GuardarConfiguracionSesion(*std::make_unique<rest::Session>("s", "", "")), Exception);
}

TEST(SessionData, ServiceMakesSessionModulesForTheApi) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  // Starting the service also installs it as the global context through which the module is made
  // below.
  ASSERT_EQ(GetSvcContext(), datos.get());
  auto modulo = GetSvcContext()->CrearModuloDatosSesion();
  ASSERT_NE(modulo, nullptr);
  EXPECT_TRUE(modulo->SetAjusteSesion("PermitirOverbooking", "1"));
  EXPECT_TRUE(modulo->GetAjusteSesionBool("PermitirOverbooking"));
  // An unknown setting name is reported by the return value, not by an exception.
  EXPECT_FALSE(modulo->SetAjusteSesion("NoExiste", "1"));
  // The typed setter and the lookup by name must work on the same value, so false is read back as
  // "0".
  modulo->SetEnviarDisponibilidadChannel(false);
  EXPECT_EQ(modulo->GetAjusteSesion("EnviarDisponibilidadChannel"), "0");
}

// A company row left at "0.0.0.0" names a file on this machine. While the
// service reaches its hotel database through a server here, the staff app's
// calls reach the row's file through that server too: opened in-process it
// would lock the server out of its own file. With no server (embedded) the
// path is opened as it stands; a row with its own server keeps it.
TEST(SessionData, CompanyFileIsNeverOpenedInProcessWhileTheServiceUsesAServer) {
  Instalacion inst;
  const std::string hotel = inst.CrearHotel();
  auto datos = inst.Arrancar();
  const std::string libre = std::to_string(PuertoLibre());  // no server answers there
  const std::string otroLibre = std::to_string(PuertoLibre() + 1);
  TConexionBD local, conServidor;
  local.SetIP("0.0.0.0");
  local.SetPath(hotel);
  conServidor.SetIP("127.0.0.1");
  conServidor.SetPort(std::stoi(otroLibre));
  conServidor.SetPath(hotel);
  struct Caso {
    std::string bdServicio;
    const TConexionBD* fila;
    std::string abierta;  // the name handed to the client library
    bool conectada;
  };
  // Only a name without a server can connect, because nobody listens on the ports used. For the
  // local row the server part is taken from the service's own setting, and only when that names
  // this machine; the row with its own server keeps its address and port whatever the service
  // uses.
  const Caso casos[] = {
      {hotel, &local, hotel, true},
      {"127.0.0.1/" + libre + ":" + hotel, &local, "127.0.0.1/" + libre + ":" + hotel, false},
      {"localhost/" + libre + ":" + hotel, &local, "localhost/" + libre + ":" + hotel, false},
      {"10.255.255.1:" + hotel, &local, hotel, true},  // a server elsewhere does not hold this machine's file
      {"127.0.0.1/" + libre + ":" + hotel, &conServidor, "127.0.0.1/" + otroLibre + ":" + hotel, false},
      {hotel, &conServidor, "127.0.0.1/" + otroLibre + ":" + hotel, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bdServicio + " | " + c.fila->GetIP());
    // Changed while the service is running, so each round relies on AbrirBaseEmpresa reading the
    // setting at the time of the call.
    inst.Ajuste("DB Access", "BD", c.bdServicio);
    TCorvanaSvcSessionData m;
    AbrirBaseEmpresa(*datos, m, *c.fila, false);
    // The name is checked even when the connection fails, since it shows which way the open was
    // attempted.
    EXPECT_EQ(m.GetBaseDatos().DatabaseName, c.abierta);
    EXPECT_EQ(m.GetBaseDatos().Connected(), c.conectada);
  }
}
