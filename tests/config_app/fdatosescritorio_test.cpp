// The configuration program's data module on an installation in a temporary
// folder: its databases and the questions it asks, and the service version.
#include "config_app/fdatosescritorio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "escritorio_fixture.h"
#include "foundation/actualizacion.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/servicelog.h"
#include "support/fake_http_server.h"

using namespace escritorio_test;
namespace fs = std::filesystem;

// First use: the service's system database is made and opened; the log, the
// updater folder and the company list are in place.
TEST(DatosConfig, FirstStartMakesTheSystemDatabaseAndOpensEverything) {
  Escritorio e;
  auto d = e.Abrir();
  EXPECT_TRUE(d->BDSISTEMA.Connected());
  EXPECT_TRUE(d->BDCorvanaSistema.Connected());
  EXPECT_TRUE(fs::exists(e.datos + "/ZUBE.SISTEMA.FDB"));
  EXPECT_TRUE(fs::is_directory(d->CarpetaActualizaciones));
  EXPECT_NE(d->IniActualizar, nullptr);
  EXPECT_FALSE(d->BDCorvana.Connected()) << "no [DB Access] BD, no hotel database and no question";
  EXPECT_TRUE(e.notificador.vistos.empty());
  d->EscribirLog(0, "Comprobando, con comas, todo el texto");
  EXPECT_EQ(TextosLog(d->LogPath()).back(), "Comprobando, con comas, todo el texto");
  EXPECT_EQ(FDatosEscritorio, d.get());
}

// A system database that cannot be opened is told once, in Spanish, naming
// the file looked for and its folder and what to do, the engine's text under
// "Detalles", and logged: without the suite's (after three tries, in case its
// server is still starting) the program goes on without the company list;
// without the service's own it ends.
TEST(DatosConfig, AMissingSystemDatabaseIsToldOnceAndLogged) {
  struct Caso {
    const char* nombre;
    bool suite;       // the suite's database is there
    bool propiaRota;  // the service's own is a file the engine cannot read
    const char* fichero;
    bool sigue;
  };
  const Caso casos[] = {
      {"the suite's missing", false, false, "CORVANA.SISTEMA.FDB", true},
      {"the service's own unreadable", true, true, "ZUBE.SISTEMA.FDB", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escritorio e(c.suite);
    if (c.propiaRota) std::ofstream(e.datos + "/ZUBE.SISTEMA.FDB") << std::string(8192, 'x');
    std::unique_ptr<TFDatosEscritorio> d;
    if (c.sigue) {
      ASSERT_NO_THROW(d = e.Abrir());
      EXPECT_FALSE(d->BDCorvanaSistema.Connected());
    } else {
      EXPECT_THROW(e.Abrir(), EFinPrograma);
    }
    ASSERT_EQ(e.notificador.vistos.size(), 1u) << "one message, no question";
    const auto& aviso = e.notificador.vistos[0];
    EXPECT_EQ(aviso.buttons, mbOK);
    EXPECT_EQ(aviso.kind, MsgKind::Error);
    EXPECT_EQ(aviso.caption, "Corvana Web Service");
    for (const std::string& parte : {std::string(c.fichero), e.datos, std::string("Compruebe")})
      EXPECT_NE(aviso.text.find(parte), std::string::npos) << parte << " in " << aviso.text;
    EXPECT_EQ(aviso.text.find("Desea"), std::string::npos) << aviso.text;
    EXPECT_FALSE(e.notificador.detalles[0].empty()) << "the engine's text apart";
    const std::string log = TServiceLog(e.producto, Now()).ServiceLogPath();
    const auto lineas = TextosLog(log);
    EXPECT_EQ(std::count_if(lineas.begin(), lineas.end(),
                            [&](const std::string& l) { return l.find(c.fichero) != std::string::npos; }),
              1)
        << log;
  }
}

// The dialog's way in: through the local server, and without a server there
// the file itself; a path that cannot be opened asks whether to try again,
// the engine's text apart, and No leaves it closed.
TEST(DatosConfig, HotelDatabaseThroughTheLocalServerOrTheFileItself) {
  Escritorio e;
  const std::string ruta = e.CrearHotel(5);
  e.Ajuste("DB Access", "BD", "");
  auto d = e.Abrir();
  ASSERT_TRUE(d->AbrirBDHotelLocal(1, ruta));  // nobody listens on port 1
  EXPECT_TRUE(d->BDCorvana.Connected());
  EXPECT_EQ(d->BDCorvana.DatabaseName, ruta);
  EXPECT_EQ(d->VersionBD, 5);
  EXPECT_TRUE(e.notificador.vistos.empty());

  d->CerrarBDHotel();
  const std::string noExiste = e.datos + "/NOEXISTE.FDB";
  e.notificador.respuestas = {mrYes, mrNo};
  EXPECT_FALSE(d->AbrirBDHotel(noExiste));
  EXPECT_FALSE(d->BDCorvana.Connected());
  ASSERT_EQ(e.notificador.vistos.size(), 2u) << "asked, tried again on Yes, asked again";
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(e.notificador.vistos[i].text,
              "No se puede abrir la base de datos\n" + noExiste + "\n\n¿Desea intentarlo de nuevo?");
    EXPECT_EQ(e.notificador.vistos[i].buttons, mbYesNo);
    EXPECT_NE(e.notificador.detalles[i].find("NOEXISTE.FDB"), std::string::npos) << "the engine's own text, apart";
  }
  EXPECT_EQ(d->ErrorBDHotel, e.notificador.detalles[1]);
  e.notificador.vistos.clear();
  EXPECT_FALSE(d->AbrirBDHotelLocal(1, noExiste, false));
  EXPECT_TRUE(e.notificador.vistos.empty()) << "asked not to ask";
}

// The service's version comes from the version file beside the service
// program; without one it is unknown.
TEST(DatosConfig, ServiceVersionFromItsVersionFile) {
  Escritorio e;
  auto d = e.Abrir();
  EXPECT_EQ(d->GetVersionServicio(), "");
  std::ofstream(e.programa + "CorvanaSvcService.version") << "FileVersion=3.1.0.3\nProductVersion=3.1.0.3\n";
  EXPECT_EQ(d->GetVersionServicio(), "3.1.0.3");
  EXPECT_EQ(d->GetEstadoServicio(), 1) << "nothing runs: stopped";
}

// The updater's files are the user's: its settings file and its downloads
// under $XDG_DATA_HOME/Tavero/QXupdates, nothing beside the program and
// nothing in the common folder.
TEST(DatosConfig, UpdatesLiveInTheUsersDataFolder) {
  Escritorio e;
  auto d = e.Abrir();
  const std::string usuario = e.dir.path + "/usuario/Tavero/QXupdates";
  EXPECT_EQ(d->CarpetaActualizaciones, usuario);
  ASSERT_NE(d->IniActualizar, nullptr);
  d->IniActualizar->WriteBool("General", "ZUBE", true);
  EXPECT_TRUE(fs::exists(usuario + "/QXupdates.ini"));

  testing_support::FakeHttpServer servidor(
      [](const testing_support::FakeHttpRequest&) {
        return testing_support::FakeHttpResponse{200, "OK", {}, "x"};
      },
      testing_support::FakeHttpTransport::Tls);
  HttpClientOptions opciones;
  opciones.caFile = servidor.CaFile();
  TActualizacion entrada;
  entrada.urlInstalacion = servidor.Url("/Instalador.sh");
  entrada.etiquetaPrograma = "ZUBE";
  entrada.carpetas = e.rutas.get();  // the program's folders, as the data module's
  entrada.clienteHttp = &opciones;
  std::string ruta;
  ASSERT_TRUE(entrada.Descargar(ruta));
  EXPECT_EQ(fs::path(ruta).parent_path().string(), usuario + "/ZUBE");
  for (const std::string& fuera : {e.programa, e.producto})
    for (const auto& f : fs::recursive_directory_iterator(fuera))
      EXPECT_EQ(f.path().string().find("QXupdates"), std::string::npos) << f.path();
}

// The update check logs "Comprobando actualizaciones..." only when
// "tolu.ini" beside the program names the update service; without it the
// silent check at start does nothing at all, and the one the administrator
// asks for opens the window, which says why it cannot look.
TEST(DatosConfig, UpdateCheckOnlyWithAnUpdateAddress) {
  struct Caso {
    const char* nombre;
    const char* tolu;  // the file's text; nullptr: no file
    bool silencioso;
    bool linea, ventana;
  };
  const Caso casos[] = {
      {"no file, at start", nullptr, true, false, false},
      {"no address, at start", "[Server]\nConnectTimeout=2000\n", true, false, false},
      {"no address, asked for", "[Server]\nURL=\n", false, false, true},
      {"an address, at start", "[Server]\nURL=https://tolu.test/datasnap/rest/TTOLU/IsAlive\n", true, true, true},
      {"an address, asked for", "[Server]\nURL=https://tolu.test/datasnap/rest/TTOLU/IsAlive\n", false, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escritorio e;
    if (c.tolu) std::ofstream(e.programa + "tolu.ini") << c.tolu;
    auto d = e.Abrir();
    int ventanas = 0;
    d->mostrarActualizador = [&](bool, QWidget*) {
      ++ventanas;
      return std::string();
    };
    d->ComprobarActualizaciones(c.silencioso);
    const auto log = TextosLog(d->LogPath());
    EXPECT_EQ(std::count(log.begin(), log.end(), "Comprobando actualizaciones..."), c.linea ? 1 : 0);
    EXPECT_EQ(ventanas, c.ventana ? 1 : 0);
  }
}

// A check the administrator asked for (whatever the answer) leaves nothing
// for the silent one at start: it does not ask again in the same run.
TEST(DatosConfig, TheSilentCheckDoesNotAskAgainAfterAManualOne) {
  struct Caso {
    const char* nombre;
    std::vector<bool> silenciosos;  // the checks in order
    std::vector<bool> ventanas;     // what the window was opened for
  };
  const Caso casos[] = {
      {"the silent one alone", {true}, {true}},
      {"a manual one, then the silent one", {false, true}, {false}},
      {"the silent one, then a manual one", {true, false}, {true, false}},
      {"two manual ones", {false, false}, {false, false}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escritorio e;
    std::ofstream(e.programa + "tolu.ini") << "[Server]\nURL=https://tolu.test/datasnap/rest/TTOLU/IsAlive\n";
    auto d = e.Abrir();
    std::vector<bool> ventanas;
    d->mostrarActualizador = [&](bool silencioso, QWidget*) {
      ventanas.push_back(silencioso);
      return std::string();
    };
    for (const bool silencioso : c.silenciosos) d->ComprobarActualizaciones(silencioso);
    EXPECT_EQ(ventanas, c.ventanas);
  }
}
