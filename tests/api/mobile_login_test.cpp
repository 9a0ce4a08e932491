// The mobile app's log-in over HTTPS (company lookup, session values, refusals)
// and the request frame its later methods run in.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "api_test_server.h"
#include "foundation/conexionbd.h"
#include "foundation/stringsutils.h"
#include "foundation/usuario.h"
#include "mobile_test_support.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

using api_test::ApiServer;
using mobile_test::kBasicMobile;
using mobile_test::LogContiene;
using mobile_test::Respuesta;
using mobile_test::Resultado;

namespace {

// Company list: the fixture database twice under one description (the second
// by ORDEN cannot be opened, so choosing it fails every log-in), and another
// one that cannot be opened. IDs run against ORDEN so that ORDEN decides.
std::unique_ptr<TConjuntoConexiones> ListaEmpresas(const std::string& rutaFixture) {
  TestDb sistema(schema::Kind::Sistema, false);
  const std::string falta = sistema.dir.File("NO_EXISTE.FDB");
  sistema.ExecCommitted("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, ORDEN) VALUES "
                        "(9, 'Hotel Sól', '0.0.0.0', 3050, '" +
                        rutaFixture + "', 1)");
  sistema.ExecCommitted("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, ORDEN) VALUES "
                        "(1, 'Hotel Sól', '0.0.0.0', 3050, '" +
                        falta + "', 2)");
  sistema.ExecCommitted("INSERT INTO CONEXIONBD (ID, DESCRIPCION, IP, PORT, PATH, ORDEN) VALUES "
                        "(2, 'Otra', '0.0.0.0', 3050, '" +
                        falta + "', 3)");
  TIBTransaction tr(sistema.db);
  TIBQuery q(sistema.db, tr);
  auto lista = std::make_unique<TConjuntoConexiones>();
  lista->Cargar(q);
  tr.Commit();
  return lista;
}

class MobileLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    api_ = std::make_unique<ApiServer>(schema::Kind::Hotel, [](TestDb& db) {
      // A USR row other than the administrator never logs in.
      db.ExecCommitted("INSERT INTO USR (LOGIN, PASS) VALUES ('jefe', 'jefe')");
    });
    api_->Context().SetConexiones(ListaEmpresas(api_->Db().path));
  }

  rest_test::Reply Login(const std::string& desc, const std::string& login, const std::string& pass) {
    return api_->Get("LoginBDString/" + SegmentoURL(desc) + "/X/" + SegmentoURL(login) + "/" + SegmentoURL(pass),
                     {kBasicMobile});
  }
  // The bookings right of the seeded seller's profile (RECEP), which the
  // frame tests below ask of it through the deletion's right (bit 1).
  void RecepcionConReservas(int valor = 15) {
    api_->Db().ExecCommitted("UPDATE PERF_PERM SET VALOR=" + std::to_string(valor) +
                             " WHERE PERFIL_='RECEP' AND PERMISO_='RES_HOTEL'");
  }

  std::unique_ptr<ApiServer> api_;
};

TEST(MobileLookup, DescriptionMatchesInAToZCaseOnlyAndFirstByOrderWins) {
  TestDb fixture(schema::Kind::Hotel);
  const auto lista = ListaEmpresas(fixture.path);
  struct Caso {
    const char* descripcion;
    int indice;
  };
  const Caso casos[] = {
      {"Hotel Sól", 0},                        // the first of two equal descriptions by ORDEN (ID 9, not ID 1)
      {"HOTEL SóL", 0},                        // a to z compared upper-cased
      {"hotel sól", 0},    {"HOTEL SÓL", -1},  // an accented letter's case is not folded
      {"Ho^tel S^ól^", 0}, {"otra", 2},       {"Hotel Sol", -1}, {"", -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descripcion);
    EXPECT_EQ(mobile::BuscarBaseDatos(lista.get(), c.descripcion), c.indice);
  }
  EXPECT_EQ(mobile::BuscarBaseDatos(nullptr, "Hotel Sól"), -1);
}

TEST_F(MobileLogin, ListsTheDescriptionsInOrder) {
  const Respuesta r = Resultado(api_->Get("GetListaBD", {kBasicMobile}));
  EXPECT_EQ(r.valor, nlohmann::ordered_json::parse(R"(["Hotel Sól","Hotel Sól","Otra"])"));
  EXPECT_TRUE(LogContiene(*api_, 0, "Conexión iniciada desde Corvana Mobile. Enviadas 3 bases de datos para conectar"));
}

TEST(MobileLoginSinLista, NoCompanyListIsAnEmptyOne) {
  ApiServer api(schema::Kind::Hotel);
  const Respuesta r = Resultado(api.Get("GetListaBD", {kBasicMobile}));
  EXPECT_EQ(r.valor, nlohmann::ordered_json::array());
  EXPECT_TRUE(LogContiene(api, 0, "Conexión iniciada desde Corvana Mobile. Enviadas 0 bases de datos para conectar"));
  const Respuesta login = Resultado(api.Get("LoginBDString/Hotel/X/admin/admin", {kBasicMobile}));
  EXPECT_EQ(login.valor, -1);
  EXPECT_EQ(login.error, mobile::kBaseNoEncontrada);
}

TEST_F(MobileLogin, AcceptedLogInFillsTheSessionAndARefusedOneLeavesIt) {
  ASSERT_EQ(Resultado(Login("Hotel Sól", "admin", "admin")).valor, 0);
  rest::Session* sesion = api_->LastSession();
  ASSERT_NE(sesion, nullptr);
  EXPECT_EQ(sesion->GetData("NDecimales").empty(), false);  // the hotel settings came along

  struct Caso {
    const char* nombre;
    const char* descripcion;
    const char* login;
    const char* pass;
    int resultado;
    const char* error;
    const char* loginSesion;  // "" = refused: the session keeps what it had
    const char* passSesion;
  };
  const Caso casos[] = {
      {"seller, login in another case", "HOTEL SóL", "RECEPCION", "recepcion", -1,
       "Error haciendo login. Contraseña incorrecta.", "", ""},
      {"seller", "hotel sól", "recepcion", "recep^cion", 0, "", "recepcion", "recepcion"},
      {"wrong password", "Hotel Sól", "recepcion", "otra", -1, "Error haciendo login. Contraseña incorrecta.", "", ""},
      {"USR row other than admin", "Hotel Sól", "jefe", "jefe", -1, "Error haciendo login. Contraseña incorrecta.", "",
       ""},
      {"accented case", "HOTEL SÓL", "admin", "admin", -1, "Base de datos no encontrada en Corvana", "", ""},
      {"database that does not open", "Otra", "admin", "admin", -1, nullptr, "", ""},
      {"administrator with ^", "^Hotel Sól", "ad^min", "adm^in", 0, "", "admin", "admin"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string antes[] = {sesion->GetData("login"), sesion->GetData("pass"), sesion->GetData("id"),
                                 sesion->GetData("descripcion")};
    const Respuesta r = Resultado(Login(c.descripcion, c.login, c.pass));
    EXPECT_EQ(r.valor, c.resultado);
    if (c.error) EXPECT_EQ(r.error, c.error);
    else EXPECT_NE(r.error, "");
    if (*c.loginSesion) {
      EXPECT_EQ(sesion->GetData("login"), c.loginSesion);
      EXPECT_EQ(sesion->GetData("pass"), c.passSesion);
      EXPECT_EQ(sesion->GetData("id"), "0");
      EXPECT_EQ(sesion->GetData("descripcion"), mobile::SinCircunflejos(c.descripcion));
    } else {
      EXPECT_EQ(sesion->GetData("login"), antes[0]);
      EXPECT_EQ(sesion->GetData("pass"), antes[1]);
      EXPECT_EQ(sesion->GetData("id"), antes[2]);
      EXPECT_EQ(sesion->GetData("descripcion"), antes[3]);
    }
  }
  EXPECT_TRUE(LogContiene(*api_, 2, "Corvana Mobile. Error haciendo login. Usuario o contraseña incorrectas."));
  EXPECT_TRUE(LogContiene(*api_, 0, "Login correcto. Usuario: recepcion"));
}

// The company's settings are read for a log-in let in, which takes them into
// its session, and for no other: a wrong password (what strangers send as
// fast as they are answered) reads none. On a company database whose settings
// cannot be read, a wrong password is answered as one and logs nothing of the
// settings; the right one is refused, the settings' error logged.
TEST_F(MobileLogin, SettingsAreReadOnlyForALogInLetIn) {
  api_->Db().ExecCommitted("DROP TABLE CONFIG");
  TempDir carpeta;
  InstallServiceLog(std::make_unique<TServiceLog>(carpeta.path, Now(), false));
  struct Devolver {
    ~Devolver() { InstallServiceLog(std::make_unique<TServiceLog>()); }
  } devolver;
  struct Caso {
    const char* nombre;
    const char* pass;
    bool dejaEntrar;  // the password is right: the settings are read (and fail)
  };
  const Caso casos[] = {{"wrong password", "otra", false}, {"right password", "recepcion", true}};
  int64_t leidas = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = Resultado(Login("Hotel Sól", "recepcion", c.pass));
    EXPECT_EQ(r.valor, -1);
    EXPECT_EQ(r.error == "Error haciendo login. Contraseña incorrecta.", !c.dejaEntrar) << r.error;
    bool errorDeAjustes = r.error.find("CONFIG") != std::string::npos;
    const std::vector<LogRecord> lineas = ReadLogRecords(ServiceLog().ServiceLogPath(), leidas, 100);
    leidas += int64_t(lineas.size());
    for (const LogRecord& l : lineas) errorDeAjustes = errorDeAjustes || l.text.find("CONFIG") != std::string::npos;
    EXPECT_EQ(errorDeAjustes, c.dejaEntrar);
  }
}

// The company rows are at "0.0.0.0": while the service's own database goes
// through a server on this machine, the app's calls go through it too and
// never open the file in-process (no server answers on port 1 here).
TEST_F(MobileLogin, CompanyWithoutServerGoesThroughTheServiceServer) {
  struct Caso {
    std::string bd;
    int resultado;
  };
  // The rows name the file alone (the fixture may be served by the tests' server).
  api_->Context().SetConexiones(ListaEmpresas(api_->Db().fichero));
  const Caso casos[] = {
      {"127.0.0.1/1:" + api_->Db().fichero, -1}, {api_->Db().path, 0},  // the file, or the tests' server's name for it
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bd);
    api_->Ini().WriteString("DB Access", "BD", c.bd);
    const Respuesta login = Resultado(Login("Hotel Sól", "admin", "admin"));
    EXPECT_EQ(login.valor, c.resultado);
    EXPECT_EQ(login.error.empty(), c.resultado == 0) << login.error;
    const Respuesta version = Resultado(api_->Get("getVersionBD/" + SegmentoURL("Hotel Sól"), {kBasicMobile}));
    EXPECT_EQ(version.error.empty(), c.resultado == 0) << version.error;
  }
}

// The staff app repeats its reads and log-ins at will: each information line
// they write goes as one its caller can cause (the service log writes a
// repeated one once a minute per caller, then a count), of the kind its text,
// which names no caller.
TEST_F(MobileLogin, RepeatedReadsAndLogInsAreLinesTheirCallerCanCause) {
  struct Caso {
    const char* nombre;
    std::string ruta;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"the company list",
       "GetListaBD",
       {"Conexión iniciada desde Corvana Mobile. Enviadas 3 bases de datos para conectar"}},
      {"a log-in let in",
       "LoginBDString/" + SegmentoURL("Hotel Sól") + "/X/admin/admin",
       {"Login correcto. Usuario: admin"}},
      {"the database's version",
       "getVersionBD/" + SegmentoURL("Hotel Sól"),
       {"Corvana Mobile. Consultando versión de la base de datos: Hotel Sól",
        "Obtenida versión de la base de datos correctamente."}},
      {"the staff", "getEmpleados/" + SegmentoURL("Hotel Sól"), {"Corvana Mobile. Devueltos 3 empleados"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    api_->SetClientAddress("198.51.100.7");
    api_->Context().rechazos.Vaciar();
    api_->Get(c.ruta, {kBasicMobile});
    std::vector<std::pair<int, std::string>> esperadas;
    for (const std::string& l : c.lineas) esperadas.emplace_back(0, l + " [198.51.100.7]");
    EXPECT_EQ(api_->Context().rechazos.Lineas(), esperadas);
  }
}

TEST_F(MobileLogin, EmployeesAndDatabaseVersion) {
  Respuesta r = Resultado(api_->Get("getEmpleados/" + SegmentoURL("HOTEL S^óL"), {kBasicMobile}));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.valor,
            nlohmann::ordered_json::parse(
                // By name as the database orders it; the seller with its profile's rights.
                R"([{"login":"recepcion","nombre":"Recepción","preservas":"14","pclientes":"14","phabitaciones":"15"},
                             {"login":"admin","nombre":"admin","preservas":"15","pclientes":"15","phabitaciones":"15"},
                             {"login":"jefe","nombre":"jefe","preservas":"15","pclientes":"15","phabitaciones":"15"}])"));
  EXPECT_TRUE(LogContiene(*api_, 0, "Corvana Mobile. Devueltos 3 empleados"));

  r = Resultado(api_->Get("getVersionBD/" + SegmentoURL("Hotel Sól"), {kBasicMobile}));
  EXPECT_EQ(r.valor, nlohmann::ordered_json::parse(R"({"major":"9","minor":"0","release":"5","build":"0"})"));
  EXPECT_EQ(r.error, "");

  struct Caso {
    const char* metodo;
    const char* descripcion;
    const char* error;  // prefix
    const char* vacio;
  };
  const Caso casos[] = {
      {"getEmpleados", "Nada", "Base de datos no encontrada en Corvana", "[]"},
      {"getVersionBD", "Nada", "Base de datos no encontrada en Corvana", "{}"},
      // The database does not open: the first statement fails in the inner handler.
      {"getEmpleados", "Otra", "", "[]"},
      {"getVersionBD", "Otra", "", "{}"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + c.descripcion);
    r = Resultado(api_->Get(std::string(c.metodo) + "/" + SegmentoURL(c.descripcion), {kBasicMobile}));
    EXPECT_EQ(r.valor, nlohmann::ordered_json::parse(c.vacio));
    EXPECT_NE(r.error, "");
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
}

// [Mobile] IPsPermitidas restricts the company list and the staff's names to
// the callers it lists (through a trusted proxy, the client it names); left
// empty, it lets everyone have them as before. The log-in is not restricted.
TEST(MobileLoginPermitidas, TheCompanyListAndTheStaffsNamesAnswerOnlyTheListedCallers) {
  ApiServer api(schema::Kind::Hotel, {}, [](rest::ServerConfig& config) { config.TrustedProxies = "127.0.0.1"; });
  api.Context().SetConexiones(ListaEmpresas(api.Db().path));
  struct Caso {
    const char* que;
    const char* lista;
    const char* cliente;  // named by the proxy; "" the proxy's own call
    bool permitido;
  };
  const Caso casos[] = {
      {"nothing listed", "", "198.51.100.7", true},
      {"a listed address", "192.0.2.10, 198.51.100.0/24", "198.51.100.7", true},
      {"an address not listed", "192.0.2.10", "198.51.100.7", false},
      {"the proxy itself, not listed", "192.0.2.10", "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    api.Ini().WriteString("Mobile", "IPsPermitidas", c.lista);
    std::vector<std::pair<std::string, std::string>> headers{kBasicMobile};
    if (*c.cliente) headers.emplace_back("X-Forwarded-For", c.cliente);
    const Respuesta lista = Resultado(api.GetWith("GetListaBD", headers));
    EXPECT_EQ(lista.valor.size(), c.permitido ? 3u : 0u);
    const Respuesta empleados = Resultado(api.GetWith("getEmpleados/" + SegmentoURL("Hotel Sól"), headers));
    EXPECT_EQ(empleados.valor.size(), c.permitido ? 2u : 0u);
    EXPECT_EQ(empleados.error, c.permitido ? "" : "Acceso denegado");
    EXPECT_EQ(
        LogContiene(api, 2,
                    std::string("Acceso denegado a getEmpleados desde ") + (*c.cliente ? c.cliente : "127.0.0.1")),
        !c.permitido);
    const Respuesta login =
        Resultado(api.GetWith("LoginBDString/" + SegmentoURL("Hotel Sól") + "/X/admin/admin", headers));
    EXPECT_EQ(login.valor, 0) << login.error;
  }
}

TEST_F(MobileLogin, ServiceVersion) {
  const Respuesta r = Resultado(api_->Get("getVersionServicioJSON", {kBasicMobile}));
  EXPECT_EQ(r.error, "");
  std::vector<std::string> claves;
  for (const auto& [k, v] : r.valor.items()) claves.push_back(k);
  EXPECT_EQ(claves,
            (std::vector<std::string>{"fecha", "urlActualizacion", "urlInstruccionesActualizacion", "urlInstalacion",
                                      "urlInstruccionesInstalacion", "major", "minor", "release", "build"}));
  EXPECT_EQ(r.valor.at("fecha").get<std::string>().size(), 16u);  // dd/mm/yyyy hh:nn
}

// ---------------------------------------------------------------- the frame

// The frames run with the right of the booking deletion (the bookings' bit 1).
constexpr const char* kEliminar = "EliminarReservaMobile";
const mobile::TextosMarco kTres{mobile::Guardas::Tres, true, "Error al trabajar:\n", "Medio: ", "Exterior: "};
// As kTres, with the inner handler's logged text in `error` as well.
const mobile::TextosMarco kTresConPrefijo{.cargarConfiguracion = true,
                                          .prefijoTrabajo = "Error al trabajar: ",
                                          .textoMedio = "Medio: ",
                                          .textoExterior = "Exterior: ",
                                          .prefijoEnError = true};
const mobile::TextosMarco kUna{mobile::Guardas::Una, false, "", "Error al descargas reservas: ", ""};

TEST_F(MobileLogin, FrameGuardsAndHandlerTexts) {
  RecepcionConReservas();
  ASSERT_EQ(Resultado(Login("Hotel Sól", "recepcion", "recepcion")).valor, 0);
  rest::Session& logueada = *api_->LastSession();

  enum class Sesion { Vacia, Logueada, IdMenosUno, IdFuera, PassCambiada };
  enum class Trabajo { Bien, Falla };
  struct Caso {
    const char* nombre;
    const mobile::TextosMarco* textos;
    Sesion sesion;
    Trabajo trabajo;
    int reservas;  // the profile's bookings right: 15, or 14 without the deletion
    bool completo;
    std::string error;  // "*" + prefix: error begins with it
    std::string log;    // level-2 line expected ("" none); "*" + prefix
  };
  const std::string exp = mobile::kSesionExpirada;
  const Caso casos[] = {
      {"three, before log-in", &kTres, Sesion::Vacia, Trabajo::Bien, 15, false, exp, exp},
      {"one, before log-in", &kUna, Sesion::Vacia, Trabajo::Bien, 15, false, exp, exp},
      {"three, accepted", &kTres, Sesion::Logueada, Trabajo::Bien, 15, true, "", ""},
      {"one, accepted", &kUna, Sesion::Logueada, Trabajo::Bien, 15, true, "", ""},
      {"three, id -1", &kTres, Sesion::IdMenosUno, Trabajo::Bien, 15, false, mobile::kBaseNoEncontrada,
       mobile::kBaseNoEncontrada},
      {"one, id -1 not tested", &kUna, Sesion::IdMenosUno, Trabajo::Bien, 15, false,
       "*Error al descargas reservas: ", "*Error al descargas reservas: "},
      {"three, index past the list", &kTres, Sesion::IdFuera, Trabajo::Bien, 15, false, "*Medio: ", "*Medio: "},
      {"three, stale session", &kTres, Sesion::PassCambiada, Trabajo::Bien, 15, false, exp,
       "Error al trabajar:\n" + exp},
      {"one, stale session", &kUna, Sesion::PassCambiada, Trabajo::Bien, 15, false,
       "Error al descargas reservas: " + exp, "Error al descargas reservas: " + exp},
      {"three, work fails", &kTres, Sesion::Logueada, Trabajo::Falla, 15, false, "roto", "Error al trabajar:\nroto"},
      {"three, work fails, prefix in error", &kTresConPrefijo, Sesion::Logueada, Trabajo::Falla, 15, false,
       "Error al trabajar: roto", "Error al trabajar: roto"},
      {"three, stale session, prefix in error", &kTresConPrefijo, Sesion::PassCambiada, Trabajo::Bien, 15, false,
       "Error al trabajar: " + exp, "Error al trabajar: " + exp},
      {"one, work fails", &kUna, Sesion::Logueada, Trabajo::Falla, 15, false, "Error al descargas reservas: roto",
       "Error al descargas reservas: roto"},
      // A profile without the deletion's bit is refused: the refusal's text
      // alone in `error`, after the handler's text in the line.
      {"three, right refused", &kTres, Sesion::Logueada, Trabajo::Bien, 14, false,
       "No tiene permiso para eliminar las reservas",
       "Error al trabajar:\nNo tiene permiso para eliminar las reservas"},
      {"one, right refused", &kUna, Sesion::Logueada, Trabajo::Bien, 14, false,
       "No tiene permiso para eliminar las reservas",
       "Error al descargas reservas: No tiene permiso para eliminar las reservas"},
  };
  auto empieza = [](const std::string& texto, const std::string& esperado) {
    if (!esperado.empty() && esperado[0] == '*') return texto.rfind(esperado.substr(1), 0) == 0;
    return texto == esperado;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    rest::Session sesion("s", "ZEKT", "");
    if (c.sesion != Sesion::Vacia) {
      for (const char* k : {"login", "pass", "id", "descripcion", "NDecimales", "SerieVentas"})
        sesion.PutData(k, logueada.GetData(k));
      if (c.sesion == Sesion::IdMenosUno) sesion.PutData("id", "-1");
      if (c.sesion == Sesion::IdFuera) sesion.PutData("id", "7");
      if (c.sesion == Sesion::PassCambiada) sesion.PutData("pass", "antigua");
    }
    RecepcionConReservas(c.reservas);
    const size_t lineas = api_->Log().Lines().size();
    bool trabajado = false;
    std::string error = "previo";
    api::CallContext llamada(api_->Context(), &sesion, "");
    const bool completo = mobile::EjecutarMarco(llamada, kEliminar, *c.textos, error, [&](IModuloDatosSesion& m) {
      trabajado = true;
      EXPECT_EQ(m.GetUsuario().GetLogin(), "recepcion");
      if (c.trabajo == Trabajo::Falla) throw Exception("roto");
    });
    EXPECT_EQ(completo, c.completo);
    EXPECT_EQ(trabajado, c.completo || c.trabajo == Trabajo::Falla);
    EXPECT_TRUE(empieza(error, c.error)) << error;
    std::vector<std::string> errores;
    const auto todas = api_->Log().Lines();
    for (size_t i = lineas; i < todas.size(); ++i)
      if (todas[i].first == 2 && todas[i].second.rfind("Error abriendo BD", 0) != 0) errores.push_back(todas[i].second);
    if (c.log.empty()) {
      EXPECT_TRUE(errores.empty());
    } else {
      ASSERT_EQ(errores.size(), 1u);
      EXPECT_TRUE(empieza(errores[0], c.log)) << errores[0];
    }
  }
}

// A password changed after the log-in refuses the next call of that session.
TEST_F(MobileLogin, PasswordChangedAfterLogInRefusesTheSession) {
  RecepcionConReservas();
  ASSERT_EQ(Resultado(Login("Hotel Sól", "recepcion", "recepcion")).valor, 0);
  rest::Session& sesion = *api_->LastSession();
  std::string error;
  api::CallContext llamada(api_->Context(), &sesion, "");
  EXPECT_TRUE(mobile::EjecutarMarco(llamada, kEliminar, kTres, error, [](IModuloDatosSesion&) {}));
  api_->Db().ExecCommitted("UPDATE VENDEDOR SET PASS='nueva' WHERE LOGIN='recepcion'");
  EXPECT_FALSE(mobile::EjecutarMarco(llamada, kEliminar, kTres, error, [](IModuloDatosSesion&) {}));
  EXPECT_EQ(error, mobile::kSesionExpirada);
}

}  // namespace

TEST(MobileApiSupport, LogsInAndContinuesTheSessionOverGetAndPost) {
  mobile_test::MobileApi m(schema::Kind::Hotel);
  EXPECT_EQ(m.Llamar("getVersionBD/" + SegmentoURL(mobile_test::kEmpresa)).error, "");
  // A body of parameters reaches the method as the path's would.
  const Respuesta r = m.Enviar("getVersionBD", R"({"_parameters":["Hotel Fixture"]})");
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.valor.contains("major")) << r.valor.dump();
}
