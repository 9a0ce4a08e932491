// Start-up of the data layer: system databases, hotel database, version check,
// settings files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/conexionbd.h"
#include "foundation/configalmacen.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/reachability.h"
#include "platform/notifier.h"
#include "platform/scramble.h"
#include "service/data/fcorvanasvcdata.h"
#include "service/server/corvanasvcserver.h"
#include "service/session/basesempresa.h"
#include "service_support.h"

namespace fs = std::filesystem;
using namespace service_test;

TEST(DataModule, StartsWithoutSettingsFileOnDefaults) {
  Instalacion inst;
  ASSERT_FALSE(fs::exists(inst.IniServicio()));
  auto datos = inst.Arrancar();
  EXPECT_FALSE(datos->Terminado());
  EXPECT_EQ(datos->VersionBD, 0);
  EXPECT_EQ(datos->GetConfigAlmacen(), nullptr);  // no hotel database, no CONFIG store
  EXPECT_THROW(datos->AbrirConexionHotel(), EDatabaseError);

  TCorvanaSvcServer servidor(*datos);
  EXPECT_EQ(servidor.GetHttpPort(), 8090);
  EXPECT_FALSE(servidor.TimerNoIp.Enabled);
  EXPECT_FALSE(servidor.TimerAnularReservasNoPagadas.Enabled);
}

TEST(DataModule, CreatesItsSystemDatabaseOnFirstUseAndKeepsIt) {
  Instalacion inst;
  const std::string zube = inst.datos + "/ZUBE.SISTEMA.FDB";
  ASSERT_FALSE(fs::exists(zube));
  {
    // Making the database is not a failed attempt: even a single attempt
    // makes it and opens it.
    auto datos = inst.Arrancar(/*intentos=*/1);
    ASSERT_TRUE(fs::exists(zube));
    ASSERT_TRUE(datos->BDSISTEMA.Connected());
    // The CONFIG table takes settings (its key is SECTION and OPTIONNAME).
    datos->APPStorage.WriteString("Prueba\\Clave", "uno");
    datos->APPStorage.WriteString("Prueba\\Clave", "dos");
    datos->APPStorage.Commit();
  }
  auto datos = inst.Arrancar();
  EXPECT_EQ(datos->APPStorage.ReadString("Prueba\\Clave", ""), "dos");  // opened, not made again
}

TEST(DataModule, VersionCheckOfTheHotelDatabase) {
  struct Caso {
    const char* version;  // "" = APP_VERSION without rows
    bool aceptada;
  };
  const Caso casos[] = {{"", true}, {"7.9.9.9", true}, {"8.9.9.9", false}, {"9.0.5.0", true}, {"9.1.0.0", true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.version);
    Instalacion inst;
    inst.CrearHotel(c.version);
    auto datos = inst.Arrancar();
    const auto log = LeerLog(datos->ServiceLogPath());
    const std::string linea = "No es posible iniciar el servicio. La versión mínima compatible de Corvana es: 9.0.5.0";
    if (c.aceptada) {
      EXPECT_FALSE(datos->Terminado());
      EXPECT_EQ(Contar(log, 2, linea), 0);
      EXPECT_NE(datos->GetConfigAlmacen(), nullptr);
      auto lease = datos->AbrirConexionHotel();
      EXPECT_TRUE(lease->Database().Connected());
    } else {
      EXPECT_TRUE(datos->Terminado());
      EXPECT_EQ(datos->CodigoSalida(), kSalidaVersionBD);
      EXPECT_EQ(Contar(log, 2, linea), 1);
    }
  }
}

TEST(DataModule, SchemaVersionIsTheMajorOfTheHotelDatabase) {
  Instalacion inst;
  inst.CrearHotel("4.2.0.0");
  auto datos = inst.Arrancar();
  EXPECT_FALSE(datos->Terminado());
  EXPECT_EQ(datos->GetVersionBD(), 4);
}

TEST(DataModule, HotelDatabaseThatCannotBeOpenedEndsTheStart) {
  Instalacion inst;
  inst.Ajuste("DB Access", "BD", inst.datos + "/NO_EXISTE.FDB");
  auto datos = inst.Arrancar();
  EXPECT_TRUE(datos->Terminado());
  EXPECT_EQ(datos->CodigoSalida(), kSalidaErrorArranque);
  const auto log = LeerLog(datos->ServiceLogPath());
  EXPECT_EQ(ConPrefijo(log, "No se puede abrir la base de datos seleccionada: ").size(), 1u);
  // No version line: the check failed for want of a database, and says so.
  EXPECT_TRUE(ConPrefijo(log, "No es posible iniciar el servicio.").empty());
  EXPECT_EQ(ConPrefijo(log, "No se puede comprobar la versión de la base de datos: ").size(), 1u);
}

TEST(DataModule, UnreadableVersionRowEndsTheStartWithItsCause) {
  // The database opens (its major version reads) but the check cannot read the
  // rest of the row: the start ends, and the log names the cause.
  Instalacion inst;
  const std::string hotel = inst.CrearHotel("");
  Ejecutar(hotel, "ALTER TABLE APP_VERSION ALTER V_MENOR TYPE VARCHAR(20)");
  Ejecutar(hotel, "INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (9, 'x', 0, 0)");
  auto datos = inst.Arrancar();
  EXPECT_EQ(datos->GetVersionBD(), 9);
  EXPECT_TRUE(datos->Terminado());
  EXPECT_EQ(datos->CodigoSalida(), kSalidaErrorArranque);
  const auto lineas =
      ConPrefijo(LeerLog(datos->ServiceLogPath()), "No se puede comprobar la versión de la base de datos: ");
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0].level, 2);
}

TEST(DataModule, MissingSuiteSystemDatabaseIsRetriedThenEndsTheStart) {
  Instalacion inst(/*conSistema=*/false);
  try {
    inst.Arrancar(/*intentos=*/2);
    FAIL() << "the start went on without the suite's system database";
  } catch (const EArranqueServicio& e) {
    EXPECT_NE(std::string(e.what()).find("No se puede abrir la base de datos de sistema de Corvana: "),
              std::string::npos);
  }
  const auto lineas =
      ConPrefijo(LeerLog(ServiceLog().ServiceLogPath()), "No se puede abrir la base de datos de sistema de Corvana: ");
  ASSERT_EQ(lineas.size(), 2u);  // one per attempt
  EXPECT_EQ(lineas[0].level, 2);
}

// A start that ends in an error leaves nothing of the module behind: a
// database lost afterwards is only a lost connection, never a call into the
// module that is gone.
TEST(DataModule, AFailedStartLeavesNoListenerOfTheDatabasesState) {
  {
    Instalacion inst(/*conSistema=*/false);
    EXPECT_THROW(inst.Arrancar(/*intentos=*/1), EArranqueServicio);
  }
  TIBConnectionPool pool(BaseSinServidor(), "SYSDBA", "x");
  EsperarConexionPerdida(pool);
}

TEST(DataModule, ServiceSystemDatabaseThatCannotBeMadeEndsTheStartWithoutAsking) {
  Instalacion inst;
  TIniFile(inst.producto + "/QEWA.ini").WriteString("Sistema", "RutaBD", inst.datos + "/no/such/folder");
  CapturingNotifier notificador;
  ScopedNotifier scope(notificador);
  EXPECT_THROW(inst.Arrancar(/*intentos=*/2), EArranqueServicio);
  const auto avisos = notificador.Messages();
  ASSERT_EQ(avisos.size(), 2u);
  for (const auto& a : avisos) {
    EXPECT_EQ(a.buttons, mbOK);  // a notice, never a question waiting for someone
    EXPECT_EQ(a.text.rfind("Algún problema creando BD Sistema: ", 0), 0u) << a.text;
  }
}

TEST(DataModule, CompanySettingsFileIsImportedOnceIntoAnEmptyConfig) {
  Instalacion inst;
  const std::string hotel = inst.CrearHotel();
  Ejecutar(hotel, "DELETE FROM CONFIG");  // the seed's own settings out
  inst.AgregarEmpresa(1, "/otra/EMPRESA.FDB", 3);
  inst.AgregarEmpresa(2, hotel, 7);
  TIniFile(inst.producto + "/7QEWA.ini").WriteString("Corvana", "TarifaEstandar", "WEB");
  TIniFile(inst.producto + "/0QEWA.ini").WriteString("Corvana", "TarifaEstandar", "NO");
  {
    auto datos = inst.Arrancar();
    ASSERT_NE(datos->GetConfigAlmacen(), nullptr);
    EXPECT_EQ(datos->Conexiones->GetNumElementos(), 2);
    EXPECT_EQ(datos->GetConfigAlmacen()->GetTarifaEstandar(), "WEB");
  }
  // CONFIG has rows now: a changed file is not imported again.
  TIniFile(inst.producto + "/7QEWA.ini").WriteString("Corvana", "TarifaEstandar", "OTRA");
  auto datos = inst.Arrancar();
  EXPECT_EQ(datos->GetConfigAlmacen()->GetTarifaEstandar(), "WEB");
}

// The service's own hotel database is found in the company list by server
// and file, however [DB Access] BD and the row write them; that company's
// number names the settings files it reads.
TEST(DataModule, CompanyIsFoundByServerAndFileNotByText) {
  Instalacion inst;
  const std::string hotel = inst.CrearHotel();
  Ejecutar(hotel, "DELETE FROM CONFIG");  // the seed's own settings out
  inst.AgregarEmpresa(1, inst.datos + "/OTRO.FDB", 3);
  inst.AgregarEmpresa(2, hotel, 2, "10.0.0.5");  // the same path on another server comes first
  inst.AgregarEmpresa(3, "\"" + hotel + "\"", 1, "127.0.0.1");
  for (const char* n : {"0", "1", "2", "3"})
    TIniFile(inst.producto + "/" + n + "QEWA.ini").WriteString("Corvana", "TarifaEstandar", std::string("T") + n);
  auto datos = inst.Arrancar();
  ASSERT_NE(datos->GetConfigAlmacen(), nullptr);
  EXPECT_EQ(datos->GetConfigAlmacen()->GetTarifaEstandar(), "T1");

  struct Caso {
    std::string bd;
    const char* numero;
  };
  const Caso casos[] = {
      {hotel, "1"},
      {"127.0.0.1:" + hotel, "1"},
      {"localhost/3050:" + hotel, "1"},
      {"10.0.0.5:" + hotel, "2"},
      {"10.0.0.5/3051:" + hotel, "0"},
      {"10.0.0.6:" + hotel, "0"},
      {"127.0.0.1:" + inst.datos + "/OTRO.FDB", "3"},  // a row at "0.0.0.0" is a file on this machine
      {"127.0.0.1:" + inst.datos + "/otro.fdb", "0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bd);
    EXPECT_EQ(datos->Conexiones->NumeroConexion(c.bd), c.numero);
  }
}

TEST(DataModule, SystemDatabasePathsFollowTheSuiteSettings) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  struct Caso {
    const char* ip;  // nullptr: key missing
    const char* ruta;
    const char* esperado;
  };
  const Caso casos[] = {
      {"0.0.0.0", "/srv/datos", "/srv/datos/ZUBE.SISTEMA.FDB"},
      {"", "/srv/datos/", "/srv/datos/ZUBE.SISTEMA.FDB"},
      {nullptr, "/srv/datos", "127.0.0.1:/srv/datos/ZUBE.SISTEMA.FDB"},
      {"192.168.1.20", "C:\\Datos", "192.168.1.20:C:\\Datos\\ZUBE.SISTEMA.FDB"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    TIniFile qewa(inst.producto + "/QEWA.ini");
    if (c.ip) qewa.WriteString("Sistema", "IPServidor", c.ip);
    else qewa.DeleteKey("Sistema", "IPServidor");
    qewa.WriteString("Sistema", "RutaBD", c.ruta);
    EXPECT_EQ(datos->RutaBDSistema("ZUBE.SISTEMA.FDB"), c.esperado);
  }
}

TEST(DataModule, SecretsComeFromTheSettingsFileWithTheirOldDefaults) {
  Instalacion inst;
  auto datos = inst.Arrancar();
  EXPECT_EQ(datos->PasswordBD(), "qubitplow");
  EXPECT_EQ(datos->PassphraseCertificado(), "vuskeb");
  inst.Ajuste("DB Access", "PasswordBD",
              ScrambleString("otra clave", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2));
  EXPECT_EQ(datos->PasswordBD(), "otra clave");
  inst.Ajuste("Server", "PassphraseCertificado", "no es hex");
  EXPECT_THROW(datos->PassphraseCertificado(), EConvertError);
}

// [DB Access] LimiteEsperaBD: the seconds a call waits for the database
// before it is asked whether it answers at all, while the module lives; 0
// lets it wait as long as it takes, as the setting's name says; absent,
// below 0 or not a number, 30.
TEST(DataModule, TheDatabaseWaitLimitIsTheSettingsAndZeroIsNoLimit) {
  struct Caso {
    const char* valor;  // nullptr: absent
    std::chrono::seconds limite;
  };
  const Caso casos[] = {{nullptr, std::chrono::seconds(30)},
                        {"5", std::chrono::seconds(5)},
                        {"0", std::chrono::seconds(0)},
                        {"-3", std::chrono::seconds(30)},
                        {"nada", std::chrono::seconds(30)}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor ? c.valor : "absent");
    Instalacion inst;
    if (c.valor) inst.Ajuste("DB Access", "LimiteEsperaBD", c.valor);
    auto datos = inst.Arrancar();
    EXPECT_EQ(DatabaseWaitLimit(), c.limite);
  }
  EXPECT_EQ(DatabaseWaitLimit(), std::chrono::seconds(0));
}

// An idle service keeps one attachment to its hotel database, the one its
// calls used last, whatever calls it served: the booking site's (the hotel
// pool) and the staff app's on a company database that is the hotel's (one
// pool serves both), and the settings store's own attachment closes once
// unused as long as the pool lets an idle attachment wait.
TEST(DataModule, AnIdleServiceKeepsOneAttachmentToTheHotelDatabase) {
  using namespace std::chrono_literals;
  Instalacion inst;
  const std::string hotel = inst.CrearHotel();
  auto datos = inst.Arrancar();
  ASSERT_FALSE(datos->Terminado());
  struct Cierre {
    ~Cierre() { CerrarBasesEmpresa(); }  // the company pools the process keeps
  } cierre;
  const std::shared_ptr<TIBConnectionPool> pool = TIBConnectionPool::Shared(hotel, "SYSDBA", datos->PasswordBD());
  pool->SetCloseAfterIdle(300ms);
  const auto leer = [](TIBLease& lease) {
    TIBQuery q(lease.Database(), lease.Transaction());
    q.SQL.Add("SELECT COUNT(*) FROM CONFIG");
    q.Open();
  };
  {
    auto web = datos->AbrirConexionHotel();
    auto personal = ArrendarBaseEmpresa(hotel, datos->PasswordBD());  // at the same time
    leer(*web);
    leer(*personal);
  }
  leer(*ArrendarBaseEmpresa(hotel, datos->PasswordBD()));
  datos->DBStorage.ReadString("Prueba\\Clave", "");
  const auto otras = [&] {
    return Consultar(hotel, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                            "MON$SYSTEM_FLAG = 0");
  };
  std::string quedan = otras();
  for (const auto hasta = std::chrono::steady_clock::now() + 10s;
       quedan != "1" && std::chrono::steady_clock::now() < hasta; quedan = otras())
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(quedan, "1") << "attachments the idle service keeps to its hotel database";
  // The store opens its attachment again when it next reads.
  EXPECT_EQ(datos->DBStorage.ReadString("Prueba\\Clave", "ninguno"), "ninguno");
}
