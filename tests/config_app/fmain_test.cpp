// The main window: its status bar and actions per service state, the
// service's control through a stand-in service, closing, the notice mail.
#include "config_app/fmain.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileSystemWatcher>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "config_app/fresources.h"
#include "escritorio_fixture.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "platform/servicecontrol.h"
#include "support/fake_smtp_server.h"

using namespace escritorio_test;
namespace fs = std::filesystem;

namespace {

struct VentanaPrincipal : ::testing::Test {
  Escritorio e;
  TFResources recursos;
  std::unique_ptr<TFDatosEscritorio> datos;
  std::unique_ptr<TFMain> ventana;
  std::vector<int> lanzados;  // stand-in services this test started

  void Abrir() {
    datos = e.Abrir();
    ventana = std::make_unique<TFMain>();
  }
  // `w` shown and active, as the administrator has it.
  static void Activar(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  // The window's clock is `ahora`, which the test moves.
  std::chrono::steady_clock::time_point ahora = std::chrono::steady_clock::now();
  void RelojDePrueba() {
    ventana->reloj = [this] { return ahora; };
  }
  ~VentanaPrincipal() override {
    if (ventana) ventana->EsperarReinicio();
    for (int pid : lanzados) ::kill(pid, SIGKILL);
  }
  // The service program beside this one: the stand-in, stopping `demoraMs`
  // after SIGTERM (-1: never); with `error`, a start that logs it and fails
  // (with `sinRest`, that runs without its REST server).
  void InstalarSuplente(int demoraMs, const std::string& error = {}, bool sinRest = false) {
    const std::string guion = e.programa + "CorvanaSvcService";
    std::ofstream(guion) << "#!/bin/sh\nexec " << fs::read_symlink("/proc/self/exe").string()
                         << " --child servicio-suplente '" << ServiceRunFolder(e.producto) << "' " << demoraMs
                         << (error.empty() ? "" : " '" + error + "'") << (sinRest ? " rest" : "") << "\n";
    fs::permissions(guion, fs::perms::owner_all);
  }
  // Waits for the state the service publishes; true when it came. The bound
  // is wide: the stand-in is this test program started again, which takes
  // seconds on a loaded machine.
  bool Esperar(int estado) {
    for (int i = 0; i < 3000; ++i) {
      if (datos->GetEstadoServicio() == estado) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int Pid() { return ReadServiceStatus(ServiceRunFolder(e.producto)).pid; }
  // Status ticks until `listo`, or the time is up; whether it came.
  bool TicksHasta(const std::function<bool()>& listo) {
    for (int i = 0; i < 1500; ++i) {
      ventana->timLogTimer();
      if (listo()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string EstadoPublicado() {
    std::ifstream in(ServiceRunFolder(e.producto) + "/CorvanaSvcServer.state");
    for (std::string linea; std::getline(in, linea);)
      if (linea.rfind("State=", 0) == 0) return linea.substr(6);
    return {};
  }
};

// Escape pressed and let go by hand, as the keyboard gives it: to the window,
// which hands it to its focus. QTest stamps a key sent to a window with the
// window system's clock in whole milliseconds, and a press stamped in the
// millisecond of the last Escape let go reads as the X server's repeat of a
// held key, which the program drops (aplicacion.h). No hand presses again
// within the millisecond it let go: the clock is let past it first.
void EscapeAMano(QWindow* ventana) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  QTest::keyClick(ventana, Qt::Key_Escape);
}

}  // namespace

// Each state gives its text, icon and actions; the pause action turns into
// "Reanudar Servicio" while paused.
TEST_F(VentanaPrincipal, StatesGiveTheirTextAndActions) {
  Abrir();
  struct Caso {
    ServiceState estado;
    const char* texto;
    bool config, arrancar, pausar, parar, reiniciar;
    const char* pausa;
  };
  const Caso casos[] = {
      {ServiceState::StartPending, "Servicio Pendiente de Arrancar", false, false, false, false, false,
       "Pausar Servicio"},
      {ServiceState::Running, "Servicio Arrancado", false, false, true, true, true, "Pausar Servicio"},
      {ServiceState::PausePending, "Servicio Pendiente de Pausa", false, false, false, false, false, "Pausar Servicio"},
      {ServiceState::Paused, "Servicio en Pausa", false, false, true, true, false, "Reanudar Servicio"},
      {ServiceState::ContinuePending, "Servicio Pendiente de Continuar", false, false, false, false, false,
       "Pausar Servicio"},
      {ServiceState::StopPending, "Servicio Pendiente de Parar", false, false, false, false, false, "Pausar Servicio"},
  };
  {
    ServiceStatePublisher publicador(ServiceRunFolder(e.producto));
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.texto);
      publicador.Publish(c.estado);
      ventana->timLogTimer();
      EXPECT_EQ(ventana->EstadoServicio, int(c.estado));
      EXPECT_EQ(ventana->panelEstado->text().toStdString(), std::string("       ") + c.texto);
      EXPECT_FALSE(ventana->imgSvcStatus->pixmap().isNull());
      EXPECT_EQ(ventana->acConfig->isEnabled(), c.config);
      EXPECT_EQ(ventana->acStartService->isEnabled(), c.arrancar);
      EXPECT_EQ(ventana->acPauseService->isEnabled(), c.pausar);
      EXPECT_EQ(ventana->acStopService->isEnabled(), c.parar);
      EXPECT_EQ(ventana->acReiniciarServer->isEnabled(), c.reiniciar);
      EXPECT_EQ(ventana->acPauseService->text().toStdString(), c.pausa);
    }
  }
  ventana->timLogTimer();
  EXPECT_EQ(ventana->panelEstado->text().toStdString(), "       Servicio Parado");
  EXPECT_TRUE(ventana->acConfig->isEnabled());
  EXPECT_TRUE(ventana->acStartService->isEnabled());
  EXPECT_TRUE(ventana->panelTiempo->text().isEmpty());
}

// Running since 1 day, 2 hours, 3 minutes and 4 seconds: the four numbers
// close panel 3; the address is in panel 2.
TEST_F(VentanaPrincipal, UptimeInDaysHoursMinutesSeconds) {
  e.Ajuste("Server", "URL DS", "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/");
  e.Ajuste("DB Access", "BD", "/srv/corvana/HOTEL.FDB");
  Abrir();
  ServiceStatePublisher publicador(ServiceRunFolder(e.producto));
  // At the start of a second, so that the whole seconds stored are the ones meant.
  const auto ahora = std::chrono::system_clock::now();
  std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(ahora) + std::chrono::milliseconds(20));
  const TDateTime inicio = Now() - TDateTime((((1 * 24 + 2) * 60 + 3) * 60 + 4) / 86400.0);
  publicador.SetStartTime(inicio);  // as the service publishes it once its REST server answers
  publicador.Publish(ServiceState::Running);
  ventana->timLogTimer();
  const std::string tiempo = ventana->panelTiempo->text().toStdString();
  EXPECT_EQ(tiempo.rfind("Servidor activo desde    ", 0), 0u) << tiempo;
  const std::string fin = "Tiempo transcurrido:    1 : 2 : 3 : 4";
  ASSERT_GE(tiempo.size(), fin.size());
  EXPECT_EQ(tiempo.substr(tiempo.size() - fin.size()), fin) << tiempo;
  EXPECT_EQ(ventana->panelUrl->text().toStdString(), "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/");

  ventana->acComprobarURLExecute();
  ASSERT_EQ(e.abiertas.size(), 1u);
  EXPECT_EQ(e.abiertas[0], "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/Conectado");
}

// Start, pause, continue, restart and stop of a stand-in service that stops
// three polls after it is told to.
TEST_F(VentanaPrincipal, ControlsTheServiceAndRestartsIt) {
  InstalarSuplente(250);
  Abrir();
  ventana->EsperaSondeo = std::chrono::milliseconds(100);
  ventana->acStartServiceExecute();
  ASSERT_TRUE(Esperar(4));
  lanzados.push_back(Pid());
  ventana->timLogTimer();
  ventana->acPauseServiceExecute();
  ASSERT_TRUE(Esperar(7));
  ventana->timLogTimer();
  EXPECT_EQ(ventana->acPauseService->text(), "Reanudar Servicio");
  ventana->acPauseServiceExecute();
  ASSERT_TRUE(Esperar(4));
  ventana->timLogTimer();

  const int antes = Pid();
  ventana->acReiniciarServerExecute();
  EXPECT_TRUE(ventana->Reiniciando());
  EXPECT_FALSE(ventana->acReiniciarServer->isEnabled()) << "one restart at a time";
  ventana->EsperarReinicio();
  ASSERT_TRUE(Esperar(4)) << "started again once it had stopped";
  EXPECT_NE(Pid(), antes);
  lanzados.push_back(Pid());

  ventana->acStopServiceExecute();
  EXPECT_TRUE(Esperar(1));
  const auto log = TextosLog(datos->LogPath());
  for (const char* linea :
       {"Iniciando servicio CorvanaSvc desde la aplicación...", "Pausando servicio CorvanaSvc desde la aplicación ...",
        "Reanudando servicio CorvanaSvc desde la aplicación ...",
        "Reiniciando servicio CorvanaSvc desde la aplicación...",
        "Parando servicio CorvanaSvc desde la aplicación ..."}) {
    SCOPED_TRACE(linea);
    EXPECT_EQ(std::count(log.begin(), log.end(), linea), 1);
  }
}

// A service that never stops is not started again; the restart gives up
// after its polls.
TEST_F(VentanaPrincipal, RestartGivesUpOnAServiceThatNeverStops) {
  InstalarSuplente(-1);
  Abrir();
  ventana->EsperaSondeo = std::chrono::milliseconds(10);
  ventana->acStartServiceExecute();
  ASSERT_TRUE(Esperar(4));
  const int pid = Pid();
  lanzados.push_back(pid);
  ventana->timLogTimer();
  ventana->acReiniciarServerExecute();
  ventana->EsperarReinicio();
  EXPECT_FALSE(ventana->Reiniciando());
  EXPECT_EQ(Pid(), pid) << "the same process, never started twice";
  EXPECT_EQ(datos->GetEstadoServicio(), 4);
}

// The close box, "Cerrar", Escape and minimising never end the program: the
// window goes to the tray, or without a tray stays minimised and reachable;
// the status timer and the service-down notices go on.
TEST_F(VentanaPrincipal, EveryWayOfClosingKeepsTheProgramRunning) {
  struct Salida {
    const char* nombre;
    std::function<void(TFMain&)> cerrar;
  };
  const Salida salidas[] = {
      {"close box or Alt+F4", [](TFMain& v) { v.windowHandle()->close(); }},
      {"Cerrar", [](TFMain& v) { QTest::mouseClick(v.btnClose, Qt::LeftButton); }},
      {"Escape", [](TFMain& v) { QTest::keyClick(v.lvLog, Qt::Key_Escape); }},
      {"minimising", [](TFMain& v) { v.showMinimized(); }},
  };
  datos = e.Abrir();
  for (const bool bandeja : {true, false}) {
    for (const Salida& s : salidas) {
      SCOPED_TRACE(std::string(s.nombre) + (bandeja ? ", with a tray" : ", without a tray"));
      ventana = std::make_unique<TFMain>();
      ASSERT_EQ(ventana->JvTrayIcon1, nullptr) << "the offscreen desktop has no tray";
      ventana->hayBandeja = [bandeja] { return bandeja; };
      Activar(*ventana);
      e.notificador.vistos.clear();
      s.cerrar(*ventana);
      if (bandeja) {
        EXPECT_TRUE(ProcesarHasta([&] { return !ventana->isVisible(); }, 2000)) << "in the tray";
      } else {
        EXPECT_TRUE(ProcesarHasta([&] { return ventana->isVisible() && ventana->isMinimized(); }, 2000));
      }
      EXPECT_TRUE(ventana->timLog->isActive()) << "the program goes on";
      EXPECT_TRUE(ventana->TimerCheckSvc->isActive());
      EXPECT_TRUE(e.notificador.vistos.empty()) << "nothing asked";
    }
  }
}

// "Salir" (the tray menu's, or beside "Cerrar" without a tray) ends the
// program; while the service-down notices are on, only after the
// administrator confirms it (No by default), since none goes out once it has ended.
TEST_F(VentanaPrincipal, LeavingAsksWhileTheServiceDownNoticesAreOn) {
  struct Caso {
    const char* nombre;
    const char* checkSvc;
    std::deque<int> respuestas;
    bool pregunta, sale;
  };
  const Caso casos[] = {
      {"notices off", "0", {}, false, true},
      {"notices on, No (the default)", "1", {}, true, false},
      {"notices on, Yes", "1", {mrYes}, true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    e.Ajuste("Email", "CheckSvc", c.checkSvc);
    Abrir();
    ventana->hayBandeja = [] { return true; };
    ventana->showNormal();
    e.notificador.vistos.clear();
    e.notificador.respuestas = c.respuestas;
    // The offscreen desktop has no tray: its "Salir" is beside "Cerrar".
    auto* salir = ventana->findChild<QPushButton*>("btnSalir");
    ASSERT_NE(salir, nullptr);
    QTest::mouseClick(salir, Qt::LeftButton);
    ASSERT_EQ(e.notificador.vistos.size(), c.pregunta ? 1u : 0u);
    if (c.pregunta) {
      EXPECT_EQ(e.notificador.vistos[0].kind, MsgKind::Confirmation);
      EXPECT_EQ(e.notificador.vistos[0].buttons, mbYesNo);
      EXPECT_NE(e.notificador.vistos[0].text.find("avisos"), std::string::npos) << e.notificador.vistos[0].text;
    }
    EXPECT_EQ(ventana->timLog->isActive(), !c.sale);
    EXPECT_EQ(ventana->isVisible(), !c.sale);
  }
}

// The notice goes out only while it is asked for and the service is not running.
TEST_F(VentanaPrincipal, ServiceDownNotice) {
  testing_support::FakeSmtpServer smtp;
  for (const auto& [clave, valor] : std::vector<std::pair<std::string, std::string>>{
           {"DestinatarioEmail", "recepcion@hotel.test"},
           {"RemitenteEmail", "Corvana Web"},
           {"DirRemitenteEmail", "web@hotel.test"},
           {"HostSMTPEmail", "127.0.0.1"},
           {"PuertoSMTPEmail", std::to_string(smtp.Port())},
           {"UsuarioSMTPEmail", "usuario"},
           {"PassSMTPEmail",
            ScrambleString("clave smtp", kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2)},
           {"PermitirSinTLS", "1"}})
    e.Ajuste("Email", clave, valor);
  Abrir();
  struct Caso {
    const char* nombre;
    const char* checkSvc;  // nullptr: absent
    bool enMarcha;
    size_t correos;
  };
  const Caso casos[] = {
      {"not asked for", nullptr, false, 0},
      {"asked, running", "1", true, 0},
      {"asked, stopped", "1", false, 1},
  };
  size_t total = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.checkSvc) e.Ajuste("Email", "CheckSvc", c.checkSvc);
    std::unique_ptr<ServiceStatePublisher> publicador;
    if (c.enMarcha) {
      publicador = std::make_unique<ServiceStatePublisher>(ServiceRunFolder(e.producto));
      publicador->Publish(ServiceState::Running);
    }
    ventana->TimerCheckSvcTimer();
    total += c.correos;
    EXPECT_EQ(smtp.WaitForSessions(total, c.correos ? 5000 : 200).size(), total);
  }
  const auto sesiones = smtp.Sessions();
  ASSERT_EQ(sesiones.size(), 1u);
  EXPECT_NE(sesiones[0].data.find("Subject: Corvana Web Service: Servicio detenido"), std::string::npos);
}

// The status bar and "Comprobar URL" follow what the service publishes: an
// address and a time only while its REST server answers, whatever an
// earlier run left in the settings file.
TEST_F(VentanaPrincipal, StatusBarShowsWhatTheServicePublishes) {
  const std::string kUrl = "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/";
  struct Caso {
    const char* nombre;
    bool enMarcha, arrancoREST;
    const char* url;                            // panel 2
    const char* tiempo;                         // start of panel 3
    const char* bd = "/srv/corvana/HOTEL.FDB";  // [DB Access] BD
  };
  const Caso casos[] = {
      {"running, REST server answering", true, true, kUrl.c_str(), "Servidor activo desde    "},
      {"running, no hotel database named", true, true, kUrl.c_str(),
       "Servidor activo sin base de datos del hotel: indíquela en Configuración, pestaña \"Conexión\".", ""},
      {"running, REST server not started (port taken)", true, false, "", "Servidor REST no iniciado: vea el registro"},
      {"stopped", false, false, "", ""},
  };
  Abrir();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    e.Ajuste("DB Access", "BD", c.bd);
    e.Ajuste("Server", "URL DS", c.arrancoREST ? kUrl : "https://10.0.0.9:8090/de/la/vez/anterior/");
    TIniFile(e.IniServicio()).WriteDateTime("Server", "StartTime", Now() - 3);
    std::unique_ptr<ServiceStatePublisher> publicador;
    if (c.enMarcha) {
      publicador = std::make_unique<ServiceStatePublisher>(ServiceRunFolder(e.producto));
      if (c.arrancoREST) publicador->SetStartTime(Now() - 1);
      publicador->Publish(ServiceState::Running);
    }
    ventana->timLogTimer();
    EXPECT_EQ(ventana->panelUrl->text().toStdString(), c.url);
    const std::string tiempo = ventana->panelTiempo->text().toStdString();
    EXPECT_EQ(tiempo.rfind(c.tiempo, 0), 0u) << tiempo;
    EXPECT_EQ(ventana->acComprobarURL->isEnabled(), c.arrancoREST);
    e.abiertas.clear();
    ventana->acComprobarURLExecute();
    EXPECT_EQ(e.abiertas, c.arrancoREST ? std::vector<std::string>{kUrl + "Conectado"} : std::vector<std::string>{});
  }
}

// "Comprobar URL" on a desktop with no browser to open the address says so,
// naming the address to open by hand.
TEST_F(VentanaPrincipal, CheckingTheAddressWithoutABrowserSaysSo) {
  const std::string kUrl = "https://10.0.0.5:8090/cloud/service/TCorvanaSvc/";
  e.Ajuste("Server", "URL DS", kUrl);
  Abrir();
  ServiceStatePublisher publicador(ServiceRunFolder(e.producto));
  publicador.SetStartTime(Now() - 1);
  publicador.Publish(ServiceState::Running);
  ventana->timLogTimer();
  for (const bool responde : {true, false}) {
    SCOPED_TRACE(responde ? "a browser" : "no browser");
    e.abridorResponde = responde;
    e.abiertas.clear();
    e.notificador.vistos.clear();
    ventana->acComprobarURLExecute();
    EXPECT_EQ(e.abiertas, std::vector<std::string>{kUrl + "Conectado"});
    if (responde) {
      EXPECT_TRUE(e.notificador.vistos.empty());
      continue;
    }
    ASSERT_EQ(e.notificador.vistos.size(), 1u);
    EXPECT_EQ(e.notificador.vistos[0].kind, MsgKind::Warning);
    EXPECT_NE(e.notificador.vistos[0].text.find(kUrl + "Conectado"), std::string::npos);
    EXPECT_NE(e.notificador.vistos[0].text.find("navegador"), std::string::npos);
  }
}

// Shown at start, or again after a time in the tray, the log lists what the
// file holds with the newest record in view.
TEST_F(VentanaPrincipal, LogIsCurrentWhenShown) {
  Abrir();
  for (int i = 0; i < 200; ++i) datos->EscribirLog(0, "registro " + std::to_string(i));
  auto ultimaVisible = [&] {
    const int filas = ventana->lvLog->model()->rowCount();
    const QRect r = ventana->lvLog->visualRect(ventana->lvLog->model()->index(filas - 1, 2));
    return filas > 0 && ventana->lvLog->viewport()->rect().contains(r.center());
  };
  // No change notification here: what is under test is the refresh on show.
  QFileSystemWatcher& vigia = *ventana->changeNotify;
  vigia.removePaths(vigia.files() + vigia.directories());
  ventana->showMinimized();
  ventana->showNormal();
  EXPECT_TRUE(ProcesarHasta(ultimaVisible, 3000)) << "the newest record in view at start";
  EXPECT_EQ(ventana->lvLog->model()->rowCount(), 200) << "and every record of the file";

  ventana->hide();  // in the tray: changes are not followed
  for (int i = 0; i < 5; ++i) datos->EscribirLog(0, "en la bandeja " + std::to_string(i));
  ventana->showNormal();  // what a second start of the program does
  EXPECT_TRUE(ProcesarHasta([&] { return ventana->lvLog->model()->rowCount() == 205 && ultimaVisible(); }, 3000));
  EXPECT_EQ(ventana->lvLog->model()->data(ventana->lvLog->model()->index(204, 2)).toString().trimmed(),
            "en la bandeja 4");

  // An old row chosen before the window went to the tray: restored, the list
  // opens at the newest record and follows the next ones.
  ventana->lvLog->selectRow(10);
  ventana->lvLog->scrollTo(ventana->lvLog->model()->index(10, 2));
  ventana->hide();
  datos->EscribirLog(0, "en la bandeja 5");
  ventana->JvTrayIcon1Click();
  EXPECT_TRUE(ProcesarHasta([&] { return ventana->lvLog->model()->rowCount() == 206 && ultimaVisible(); }, 3000));
  EXPECT_FALSE(ventana->lvLog->selectionModel()->hasSelection()) << "the old choice dropped";
  for (int i = 0; i < 50; ++i) datos->EscribirLog(0, "tras volver " + std::to_string(i));
  ventana->ActualizarListaLog();
  EXPECT_TRUE(ProcesarHasta([&] { return ventana->lvLog->model()->rowCount() == 256 && ultimaVisible(); }, 3000))
      << "it follows again";
}

// A click on the tray icon (and a second start, which does the same) brings
// the window back in front from every state, however it was hidden: an
// Escape pressed in it, or sent to it as an event (as a window manager or an
// automation tool sends it) while another window or a dialog of its own is in
// front; with a tray, minimising sends it there, unless a dialog of its own is
// open (the tray could not bring it back past the dialog).
TEST_F(VentanaPrincipal, TrayClickBringsTheWindowBackFromEveryState) {
  Abrir();
  ventana->hayBandeja = [] { return true; };
  QWidget otra;
  QDialog propio(ventana.get());
  propio.setWindowModality(Qt::ApplicationModal);
  auto pulsada = [](QWidget& destino) { QTest::keyClick(&destino, Qt::Key_Escape); };
  // As a window manager or an automation tool sends it: an event, not a key.
  auto enviada = [](TFMain& v) {
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&v, &tecla);
  };
  auto encolada = [](TFMain& v) {
    QCoreApplication::postEvent(&v, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
  };
  struct Caso {
    const char* nombre;
    QWidget* encima;  // in front when it happens; nullptr: the window itself
    std::function<void(TFMain&)> hacer;
  };
  const Caso casos[] = {
      {"in the tray", nullptr, [](TFMain& v) { v.hide(); }},
      {"minimised", nullptr, [](TFMain& v) { v.showMinimized(); }},
      {"behind another window", &otra, [](TFMain&) {}},
      {"an Escape in it", nullptr, [&](TFMain& v) { pulsada(*v.lvLog); }},
      {"an Escape sent to its list while another window is in front", &otra, [&](TFMain& v) { pulsada(*v.lvLog); }},
      {"an Escape sent to it as an event", nullptr, enviada},
      {"an Escape posted to it while another window is in front", &otra, encolada},
      {"an Escape sent to it while a dialog of its own is open", &propio, enviada},
      {"an Escape posted to it while a dialog of its own is open", &propio, encolada},
      {"minimised while a dialog of its own is open", &propio, [](TFMain& v) { v.showMinimized(); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ventana->showNormal();
    Activar(c.encima ? *c.encima : *ventana);
    c.hacer(*ventana);
    QTest::qWait(50);
    const bool tapada = c.encima == &propio;
    if (tapada) {
      EXPECT_TRUE(ventana->isVisible()) << "where its dialog keeps it reachable";
    } else {
      otra.show();
      otra.activateWindow();
    }
    QApplication::processEvents();
    ventana->JvTrayIcon1Click();
    QWidget* frente = tapada ? static_cast<QWidget*>(&propio) : ventana.get();
    EXPECT_TRUE(ProcesarHasta([&] { return ventana->isVisible() && !ventana->isMinimized(); }, 2000));
    EXPECT_TRUE(ProcesarHasta([&] { return frente->isActiveWindow(); }, 2000));
    QTest::qWait(200);
    EXPECT_TRUE(ventana->isVisible() && !ventana->isMinimized()) << "and it stays";
    propio.hide();
  }
  ventana->showMinimized();
  EXPECT_TRUE(ProcesarHasta([&] { return !ventana->isVisible(); }, 2000)) << "minimised into the tray";
}

// An automation tool that sends Escape to the window in front presses it on
// the X server's test keyboard, and its release goes to the window it named
// once that has gone to the tray: the server holds the key and repeats it into
// whatever comes to the front next. The repeats close nothing: the window the
// tray click or a second start brings back, the tray's menu and a dialog
// opened from it stay; a new press (the real key) still closes each.
TEST_F(VentanaPrincipal, AHeldEscapeClosesNothingBroughtToTheFront) {
  Abrir();
  ventana->hayBandeja = [] { return true; };
  QMenu menu;  // the offscreen desktop has no tray: a menu as its own
  menu.addAction(ventana->acConfig);
  QDialog dialogo(ventana.get());
  QPushButton cerrar(QStringLiteral("Cerrar"), &dialogo);  // where its keys go
  // The server's repeats of a held key, to the window with the focus: a
  // release and a press of the same time each, marked as repeated by Qt only
  // when it read both at once.
  quint64 hora = 1'000'000'000;
  auto repetirEscape = [&](bool marcadas) {
    for (int i = 0; i < 5; ++i, hora += 40) {
      QWindow* destino = QGuiApplication::focusWindow();
      ASSERT_NE(destino, nullptr) << "a window has the keys";
      for (const QEvent::Type tipo : {QEvent::KeyRelease, QEvent::KeyPress}) {
        QKeyEvent tecla(tipo, Qt::Key_Escape, Qt::NoModifier, {}, marcadas);
        tecla.setTimestamp(hora);
        QCoreApplication::sendEvent(destino, &tecla);
      }
      QTest::qWait(20);
    }
  };
  struct Caso {
    const char* nombre;
    QWidget* frente;  // what comes to the front
    std::function<void()> traer;
  };
  const Caso casos[] = {
      {"the window, by the tray click or a second start", ventana.get(), [&] { ventana->JvTrayIcon1Click(); }},
      {"the tray's menu", &menu, [&] { menu.popup(QPoint(700, 500)); }},
      {"a dialog opened from the tray's menu", &dialogo, [&] { dialogo.show(); }},
  };
  for (const bool marcadas : {true, false}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.nombre) + (marcadas ? ", repeats marked" : ", repeats unmarked"));
      Activar(*ventana);
      QTest::simulateEvent(ventana->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, {}, false);
      ASSERT_TRUE(ProcesarHasta([&] { return !ventana->isVisible(); }, 2000)) << "the tool's press: in the tray";
      c.traer();
      c.frente->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(c.frente));
      repetirEscape(marcadas);
      EXPECT_TRUE(c.frente->isVisible()) << "the repeats close nothing";
      QTest::simulateEvent(c.frente->windowHandle(), true, Qt::Key_Escape, Qt::NoModifier, {}, false);
      EXPECT_TRUE(ProcesarHasta([&] { return !c.frente->isVisible(); }, 2000)) << "a new press closes it";
      menu.hide();
      dialogo.hide();
    }
  }
}

// However the window was sent away (minimised, "Cerrar" clicked, Escape,
// the close box), brought back from the tray or the task bar its first
// Escape sends it away again: the focus lands where Escape closes, not on a
// control past the first one (the "Cerrar" button a click left it on).
TEST_F(VentanaPrincipal, AfterARestoreTheFirstEscapeSendsTheWindowAway) {
  Abrir();
  struct Caso {
    const char* nombre;
    std::function<void(TFMain&)> enviar;
  };
  const Caso casos[] = {
      {"minimised", [](TFMain& v) { v.showMinimized(); }},
      {"\"Cerrar\" clicked", [](TFMain& v) { QTest::mouseClick(v.btnClose, Qt::LeftButton); }},
      {"a click in the log, then \"Cerrar\"",
       [](TFMain& v) {
         QTest::mouseClick(v.lvLog->viewport(), Qt::LeftButton);
         QTest::mouseClick(v.btnClose, Qt::LeftButton);
       }},
      {"Escape", [](TFMain& v) { EscapeAMano(v.windowHandle()); }},
      {"the close box", [](TFMain& v) { v.windowHandle()->close(); }},
  };
  QWidget otra;
  // Shown and active as the widgets see it, not only as the platform has it.
  auto activa = [](QWidget& w) {
    w.show();
    w.activateWindow();
    return ProcesarHasta([&] { return w.isActiveWindow(); }, 2000);
  };
  for (const bool bandeja : {true, false}) {
    ventana->hayBandeja = [bandeja] { return bandeja; };
    auto fuera = [&] { return bandeja ? !ventana->isVisible() : ventana->isMinimized(); };
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.nombre) + (bandeja ? ", back from the tray" : ", restored from the task bar"));
      ASSERT_TRUE(activa(otra));  // from another window, as the administrator comes to it
      ventana->showNormal();
      ASSERT_TRUE(activa(*ventana));
      c.enviar(*ventana);
      ASSERT_TRUE(ProcesarHasta(fuera, 2000));
      ASSERT_TRUE(activa(otra));  // meanwhile the administrator works elsewhere
      if (bandeja) ventana->JvTrayIcon1Click();
      else ventana->showNormal();  // and the window manager activates it
      ASSERT_TRUE(activa(*ventana));
      // The key as the keyboard gives it: to the window, which hands it to its focus.
      const QWidget* foco = QApplication::focusWidget();
      const std::string donde = foco ? foco->metaObject()->className() + std::string(" ") +
                                           foco->objectName().toStdString() + " \"" +
                                           foco->property("text").toString().toStdString() + "\""
                                     : std::string("the window");
      EscapeAMano(ventana->windowHandle());
      EXPECT_TRUE(ProcesarHasta(fuera, 2000)) << "the first Escape, on " << donde;
    }
  }
}

// A start that fails, or whose REST server does not start, says why in the
// status bar in Spanish of its own, beside the stopped icon or a warning
// (never the running one); the service's line stays in the log.
TEST_F(VentanaPrincipal, AFailedStartSaysWhyInTheStatusBar) {
  struct Caso {
    const char* nombre;
    const char* linea;  // what the service logs
    bool sinRest;
    int estado;
    const char* aviso;
    int icono;
  };
  const Caso casos[] = {
      {"hotel database", "No se puede abrir la base de datos seleccionada: I/O error during \"open\" operation", false,
       1, "El servicio no ha podido arrancar: no se puede abrir la base de datos del hotel (detalle en el registro).",
       kImgParar},
      {"port taken", "Error iniciando servicio: Could not listen on port 8790: Address already in use", true, 4,
       "Servidor REST no iniciado: el puerto 8790 ya está en uso por otro programa (detalle en el registro).",
       kImgLogAviso},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    InstalarSuplente(0, c.linea, c.sinRest);
    Abrir();
    ventana->timLogTimer();
    ventana->acStartServiceExecute();
    EXPECT_TRUE(TicksHasta([&] { return ventana->panelTiempo->text().toStdString() == c.aviso; }))
        << ventana->panelTiempo->text().toStdString();
    EXPECT_EQ(ventana->EstadoServicio, c.estado);
    EXPECT_EQ(ventana->imgSvcStatus->pixmap().toImage(), FResources->Icono16(c.icono).pixmap(16, 15).toImage());
    if (c.estado == 4) {
      lanzados.push_back(Pid());
      ventana->acStopServiceExecute();
      ASSERT_TRUE(Esperar(1));
    }
    ventana.reset();
    datos.reset();
  }
}

// A service killed from outside: the window says it ended unexpectedly, the
// log has one line of it and the published state is corrected.
TEST_F(VentanaPrincipal, AServiceKilledFromOutsideIsTold) {
  InstalarSuplente(-1);
  Abrir();
  ventana->acStartServiceExecute();
  ASSERT_TRUE(Esperar(4));
  const int pid = Pid();
  lanzados.push_back(pid);
  ventana->timLogTimer();
  ASSERT_EQ(EstadoPublicado(), "Running");
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(TicksHasta([&] { return ventana->EstadoServicio == 1; }));
  EXPECT_TRUE(ventana->panelTiempo->text().startsWith("El servicio ha terminado de forma inesperada"))
      << ventana->panelTiempo->text().toStdString();
  EXPECT_EQ(EstadoPublicado(), "Stopped");
  for (int i = 0; i < 3; ++i) ventana->timLogTimer();
  const auto log = TextosLog(datos->LogPath());
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.find("terminado de forma inesperada") != std::string::npos; }),
      1);
  const auto linea = std::find_if(log.begin(), log.end(), [](const std::string& l) {
    return l.find("terminado de forma inesperada") != std::string::npos;
  });
  ASSERT_NE(linea, log.end());
  EXPECT_TRUE(linea->ends_with("su último estado publicado era arrancado")) << *linea << ": in Spanish";
}

// A record written while the administrator reads older ones leaves the list
// where it is (scrolled up, or a row chosen with Ctrl+Home); at the end with
// nothing selected, the list follows the new record.
TEST_F(VentanaPrincipal, LogFollowsNewRecordsOnlyFromItsEnd) {
  struct Caso {
    const char* nombre;
    std::function<void(QTableView&)> lectura;  // where the administrator leaves the list
    bool sigue;                                // the new record comes into view
  };
  const Caso casos[] = {
      {"at the end", [](QTableView&) {}, true},
      {"scrolled to the top", [](QTableView& v) { v.verticalScrollBar()->setValue(0); }, false},
      {"Ctrl+Home",
       [](QTableView& v) {
         v.selectionModel()->setCurrentIndex(v.model()->index(v.model()->rowCount() - 1, 2),
                                             QItemSelectionModel::NoUpdate);
         QTest::keyClick(&v, Qt::Key_Home, Qt::ControlModifier);
       },
       false},
      {"a row selected", [](QTableView& v) { v.selectRow(150); }, false},
  };
  Abrir();
  for (int i = 0; i < 200; ++i) datos->EscribirLog(0, "registro " + std::to_string(i));
  QTableView& lista = *ventana->lvLog;
  auto visible = [&](int fila) {
    const QRect r = lista.visualRect(lista.model()->index(fila, 2));
    return lista.viewport()->rect().contains(r.center());
  };
  ventana->showNormal();
  ventana->activateWindow();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    lista.clearSelection();
    lista.scrollToBottom();
    ASSERT_TRUE(ProcesarHasta([&] { return visible(lista.model()->rowCount() - 1); }, 3000));
    c.lectura(lista);
    QApplication::processEvents();
    const int posicion = lista.verticalScrollBar()->value();
    const QModelIndexList elegidas = lista.selectionModel()->selectedRows();
    datos->EscribirLog(0, std::string("nuevo: ") + c.nombre);
    ventana->ActualizarListaLog();
    const int ultima = lista.model()->rowCount() - 1;
    EXPECT_EQ(lista.model()->data(lista.model()->index(ultima, 2)).toString().trimmed().toStdString(),
              std::string("nuevo: ") + c.nombre);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(visible(ultima), c.sigue);
    if (c.sigue) continue;
    EXPECT_EQ(lista.verticalScrollBar()->value(), posicion) << "the place read stays";
    EXPECT_EQ(lista.selectionModel()->selectedRows(), elegidas) << "and the row chosen";
  }
}

// The silent update check at start never asks in front of what the
// administrator is doing: not while a dialog is open, nor within 30 s of one
// closing (what is typed next would go into the question); once the
// administrator has left the dialogs that long, it looks once.
TEST_F(VentanaPrincipal, StartupUpdateCheckWaitsUntilTheAdministratorLeavesTheDialogs) {
  std::ofstream(e.programa + "tolu.ini") << "[Server]\nURL=https://tolu.test/datasnap/rest/TTOLU/IsAlive\n";
  Abrir();
  int comprobaciones = 0;
  datos->mostrarActualizador = [&](bool silencioso, QWidget*) {
    EXPECT_TRUE(silencioso);
    ++comprobaciones;
    return std::string();
  };
  RelojDePrueba();
  Activar(*ventana);
  QDialog dialogo(ventana.get());
  dialogo.setWindowModality(Qt::ApplicationModal);
  auto cerrar = [&] {
    dialogo.close();
    Activar(*ventana);
  };
  auto pasan = [&](int segundos) { return [&, segundos] { ahora += std::chrono::seconds(segundos); }; };
  struct Paso {
    const char* nombre;
    std::function<void()> hacer;
    int comprobaciones;
  };
  const Paso pasos[] = {
      {"a dialog open", [&] { Activar(dialogo); }, 0},
      {"the dialog closed just now", cerrar, 0},
      {"29 s later", pasan(29), 0},
      {"another dialog opened and closed then",
       [&] {
         Activar(dialogo);
         cerrar();
       },
       0},
      {"29 s after that", pasan(29), 0},
      {"31 s after that", pasan(2), 1},
      {"and never again", pasan(600), 1},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    p.hacer();
    if (ventana->TimerActualizacion->isActive()) ventana->TimerActualizacionTimer();
    EXPECT_EQ(comprobaciones, p.comprobaciones);
    EXPECT_EQ(ventana->TimerActualizacion->isActive(), comprobaciones == 0) << "it looks again later, once";
  }
}

// The question of a silent check waits the same way: it comes once the
// administrator has left the dialogs for 30 s, with the events turning meanwhile.
TEST_F(VentanaPrincipal, TheUpdateQuestionWaitsUntilTheAdministratorLeavesTheDialogs) {
  Abrir();
  RelojDePrueba();
  Activar(*ventana);
  {
    QDialog dialogo(ventana.get());
    Activar(dialogo);
  }
  Activar(*ventana);
  EXPECT_FALSE(ventana->Inactiva());
  int vueltas = 0;
  QTimer pasa;
  QObject::connect(&pasa, &QTimer::timeout, [&] {
    ++vueltas;
    ahora += std::chrono::seconds(10);
  });
  pasa.start(20);
  EXPECT_TRUE(ventana->EsperarInactiva());
  EXPECT_GE(vueltas, 3) << "30 s on the window's clock";
  EXPECT_TRUE(ventana->Inactiva());
}

// A start, stop or restart asked from the window runs from the click until
// the service stands where it was sent: meanwhile no action that changes its
// state, and not the settings dialog, can be used, even in the second a
// restart leaves it stopped (a save then would go behind the service it starts).
TEST_F(VentanaPrincipal, NothingChangesTheServiceWhileAStartStopOrRestartRuns) {
  InstalarSuplente(150);
  Abrir();
  ventana->EsperaSondeo = std::chrono::milliseconds(300);
  struct Caso {
    const char* nombre;
    void (TFMain::*accion)();
    int fin;  // the state it ends in
  };
  const Caso casos[] = {
      {"start", &TFMain::acStartServiceExecute, 4},
      {"restart", &TFMain::acReiniciarServerExecute, 4},
      {"stop", &TFMain::acStopServiceExecute, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ventana->timLogTimer();
    (ventana.get()->*c.accion)();
    int abiertas = 0;  // ticks that left an action usable before the end
    auto acabado = [&] {
      const bool fin = ventana->EstadoServicio == c.fin && !ventana->Reiniciando();
      for (QAction* a : {ventana->acConfig, ventana->acStartService, ventana->acPauseService, ventana->acStopService,
                         ventana->acReiniciarServer})
        if (!fin && a->isEnabled()) {
          ADD_FAILURE() << a->text().toStdString() << " usable in state " << ventana->EstadoServicio;
          ++abiertas;
        }
      return fin || abiertas > 0;
    };
    ASSERT_TRUE(TicksHasta(acabado));
    EXPECT_EQ(abiertas, 0);
    if (c.fin == 4) lanzados.push_back(Pid());
    ASSERT_TRUE(TicksHasta([&] { return ventana->EstadoServicio == c.fin && !ventana->Reiniciando(); }));
    ventana->timLogTimer();
    EXPECT_EQ(ventana->acConfig->isEnabled(), c.fin == 1) << "usable again once it stands";
    EXPECT_EQ(ventana->acStopService->isEnabled(), c.fin == 4);
  }
}

// A dialog of the program's over the window (the settings dialog, a message
// box) cannot be minimised on its own, which would leave the window deaf to
// every click; and while it is open the tray (a window of the program's own
// beside the main one) still takes a click, which brings the window and the
// dialog to the front.
TEST_F(VentanaPrincipal, AnOpenDialogStaysReachable) {
  e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");  // no echo page here
  Abrir();
  ventana->hayBandeja = [] { return true; };
  QPushButton bandeja(QStringLiteral("bandeja"));  // the tray icon's window
  int clics = 0;
  QObject::connect(&bandeja, &QPushButton::clicked, [&] {
    ++clics;
    ventana->JvTrayIcon1Click();
  });
  bandeja.setGeometry(700, 560, 60, 30);
  bandeja.show();
  struct Caso {
    const char* nombre;
    std::function<void()> abrir;  // runs the dialog until it is closed
  };
  const Caso casos[] = {
      {"the settings dialog", [&] { ventana->acConfigExecute(); }},
      {"a message box",
       [&] {
         QMessageBox caja(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("texto"), QMessageBox::Ok,
                          ventana.get());
         caja.exec();
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Activar(*ventana);
    clics = 0;
    bool visto = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialogo = QApplication::activeModalWidget();
      if (!dialogo || dialogo == ventana.get()) return ADD_FAILURE() << "no dialog";
      visto = true;
      dialogo->showMinimized();
      EXPECT_TRUE(ProcesarHasta([&] { return dialogo->isVisible() && !dialogo->isMinimized(); }, 2000))
          << "a dialog is not minimised on its own";
      ventana->showMinimized();
      QTest::qWait(50);
      QTest::mouseClick(bandeja.windowHandle(), Qt::LeftButton, {}, QPoint(30, 15));
      EXPECT_TRUE(ProcesarHasta([&] { return clics == 1; }, 2000)) << "the tray takes the click";
      EXPECT_TRUE(ProcesarHasta([&] { return !ventana->isMinimized() && dialogo->isActiveWindow(); }, 2000))
          << "the window back, its dialog in front";
      static_cast<QDialog*>(dialogo)->reject();
    });
    c.abrir();
    EXPECT_TRUE(visto);
  }
}

// The tray shows where the service stands, as the status bar does: its
// tooltip names the state, and its icon is the status bar's (the warning
// one while the REST server does not answer).
TEST_F(VentanaPrincipal, TheTrayShowsTheServicesState) {
  e.Ajuste("DB Access", "BD", "/srv/corvana/HOTEL.FDB");
  Abrir();
  struct Caso {
    const char* nombre;
    std::optional<ServiceState> estado;  // none: stopped
    bool arrancoREST;
    const char* texto;
    int icono;
  };
  const Caso casos[] = {
      {"stopped", std::nullopt, false, "CorvanaSvc: Servicio Parado", kImgParar},
      {"running", ServiceState::Running, true, "CorvanaSvc: Servicio Arrancado", kImgArrancar},
      {"not answering", ServiceState::Running, false, "CorvanaSvc: Servicio Arrancado, sin responder: vea el registro",
       kImgLogAviso},
      {"paused", ServiceState::Paused, true, "CorvanaSvc: Servicio en Pausa", kImgPausar},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::unique_ptr<ServiceStatePublisher> publicador;
    if (c.estado) {
      publicador = std::make_unique<ServiceStatePublisher>(ServiceRunFolder(e.producto));
      if (c.arrancoREST) publicador->SetStartTime(Now() - 1);
      publicador->Publish(*c.estado);
    }
    ventana->timLogTimer();
    EXPECT_EQ(ventana->TextoBandeja().toStdString(), c.texto);
    EXPECT_EQ(ventana->ImagenBandeja(), c.icono);
  }
}

// With a dialog of the program's open over the minimised window, the tray's
// menu, once it closes (an entry chosen or none), brings the window back
// with the dialog in front, as a click on the tray icon does.
TEST_F(VentanaPrincipal, TheTrayMenuBringsTheWindowAndItsDialogBack) {
  Abrir();
  ventana->hayBandeja = [] { return true; };
  ASSERT_NE(ventana->menuBandeja, nullptr) << "made on every desktop, shown by the tray where there is one";
  Activar(*ventana);
  QMessageBox caja(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("texto"), QMessageBox::Ok,
                   ventana.get());
  bool visto = false;
  QTimer::singleShot(0, [&] {
    visto = true;
    ventana->showMinimized();
    QTest::qWait(50);
    ventana->menuBandeja->popup(QPoint(700, 500));
    EXPECT_TRUE(ProcesarHasta([&] { return ventana->menuBandeja->isVisible(); }, 2000));
    ventana->menuBandeja->hide();  // closed with no entry chosen
    EXPECT_TRUE(ProcesarHasta([&] { return !ventana->isMinimized() && caja.isActiveWindow(); }, 2000))
        << "the window back, its dialog in front";
    caja.reject();
  });
  caja.exec();
  EXPECT_TRUE(visto);
}
