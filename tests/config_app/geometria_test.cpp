// The windows as an administrator sees them on an 800×600 screen: the main
// window with the service running, and every tab of the settings dialog at
// its default size and at 800×600, for each schema generation. Nothing
// shown is cut, squeezed or on top of another control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "config_app/fconfiguracion.h"
#include "config_app/fmain.h"
#include "config_app/fresources.h"
#include "escritorio_fixture.h"
#include "geometria.h"
#include "platform/servicecontrol.h"
#include "support/fake_http_server.h"
#include "support/silent_server.h"

using namespace escritorio_test;

namespace {

void Mostrar(QWidget& w) {
  w.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::string Lista(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

}  // namespace

TEST(Geometria, MainWindowAt800x600) {
  Escritorio e;
  e.Ajuste("Server", "URL DS", "https://192.168.100.200:18090/cloud/service/TCorvanaSvc/");
  TFResources recursos;
  auto datos = e.Abrir();
  ServiceStatePublisher publicador(ServiceRunFolder(e.producto));
  publicador.SetStartTime(Now() - TDateTime(12.5));
  publicador.Publish(ServiceState::ContinuePending);  // the longest state text
  TFMain ventana;
  ventana.resize(800, 600);
  Mostrar(ventana);
  ventana.timLogTimer();
  publicador.Publish(ServiceState::Running);
  const QString estado = ventana.panelEstado->text();
  ventana.timLogTimer();
  ventana.panelEstado->setText(estado);  // the longest state beside the address and the time
  Mostrar(ventana);
  EXPECT_FALSE(ventana.panelUrl->text().isEmpty());
  EXPECT_FALSE(ventana.panelTiempo->text().isEmpty());
  Capturar(ventana, "principal");
  EXPECT_EQ(Lista(ProblemasGeometria(ventana)), "");
}

// The program starts minimised: however the main window first comes to the
// screen (restored from the task bar, by a tray click, by a second start),
// its whole frame, title bar and close box included, is on the screen's
// available area, and so it is once it has grown past the screen.
TEST(Geometria, MainWindowOpensWithItsWholeFrameOnTheScreen) {
  Escritorio e;
  TFResources recursos;
  auto datos = e.Abrir();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  struct Caso {
    const char* nombre;
    bool bandeja;
    std::function<void(TFMain&)> abrir;
  };
  const Caso casos[] = {
      {"restored from the task bar", false, [](TFMain& v) { v.showNormal(); }},
      {"a second start without a tray", false, [](TFMain& v) { v.JvTrayIcon1Click(); }},
      {"a click on the tray icon", true, [](TFMain& v) { v.JvTrayIcon1Click(); }},
      {"grown past the screen once shown", true,
       [&](TFMain& v) {
         v.JvTrayIcon1Click();
         ProcesarHasta([&] { return v.isVisible() && !v.isMinimized(); }, 2000);
         v.resize(area.width() + 200, area.height() + 100);
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TFMain ventana;
    ventana.hayBandeja = [&c] { return c.bandeja; };
    ventana.showMinimized();  // as the program starts
    ProcesarHasta([&] { return c.bandeja ? !ventana.isVisible() : ventana.isMinimized(); }, 2000);
    c.abrir(ventana);
    ProcesarHasta([&] { return ventana.isVisible() && !ventana.isMinimized(); }, 2000);
    // On an X server the window manager frames and places it a moment later.
    ProcesarHasta([&] { return area.contains(ventana.frameGeometry()); }, 1000);
    const QRect marco = ventana.frameGeometry();
    EXPECT_TRUE(area.contains(marco)) << marco.x() << "," << marco.y() << " " << marco.width() << "x" << marco.height()
                                      << " on " << area.width() << "x" << area.height();
  }
}

TEST(Geometria, EverySettingsTabAtItsDefaultSizeAndAt800x600) {
  struct Caso {
    const char* nombre;
    int mayor;  // -1: no database named; -2: one that cannot be opened (its note in the status bar)
  };
  const Caso casos[] = {
      {"no database", -1}, {"older schema", 4}, {"newer schema", 5}, {"database that cannot be opened", -2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Escritorio e;
    if (c.mayor >= 0) e.CrearHotel(c.mayor, c.mayor < 5);
    if (c.mayor == -2) e.Ajuste("DB Access", "BD", e.datos + "/NOEXISTE.FDB");
    e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
    e.Ajuste("Email", "PermitirSinTLS", "1");  // its warning shows too
    auto datos = e.Abrir();
    TFConfiguracion dialogo;
    dialogo.lbSMTPEstado->setText("Consultando 'Mozilla ISP database' ...\r\nDominio: hotel.test ...");
    dialogo.lbSMTPEstado->show();
    const QSize defecto = dialogo.size();
    EXPECT_LE(defecto.width(), 800);
    EXPECT_LE(defecto.height(), 600);
    EXPECT_LT(dialogo.minimumSize().width(), dialogo.maximumSize().width()) << "the dialog can be resized";
    for (const QSize tamano : {defecto, QSize(800, 600)}) {
      dialogo.resize(tamano);
      Mostrar(dialogo);
      for (int i = 0; i < dialogo.pcOtras->count(); ++i) {
        if (!dialogo.pcOtras->isTabVisible(i)) continue;
        const QString pestana = dialogo.pcOtras->tabText(i);
        SCOPED_TRACE(pestana.toStdString() + " at " + std::to_string(tamano.width()) + "x" +
                     std::to_string(tamano.height()));
        dialogo.pcOtras->setCurrentIndex(i);
        Mostrar(dialogo);
        Capturar(
            dialogo,
            QString("configuracion-%1-%2-%3x%4").arg(c.mayor).arg(pestana).arg(tamano.width()).arg(tamano.height()));
        EXPECT_EQ(Lista(ProblemasGeometria(dialogo)), "");
      }
    }
    dialogo.hide();
  }
}

// The settings dialog on the screen it opens on, as small as 640x548 (a
// second run of this test gives the offscreen screen that size): the whole
// window, frame included, lies on the screen, and the button row shows whole
// at the bottom of the window, whatever the tab; what a tab holds beyond the
// window scrolls.
TEST(Geometria, SettingsDialogFitsTheScreenWithItsButtonRow) {
  Escritorio e;
  e.CrearHotel(4, true);  // the tallest tabs
  e.Ajuste("No-Ip", "URLIPPublica", "http://127.0.0.1:1/");
  auto datos = e.Abrir();
  TFConfiguracion dialogo;
  Mostrar(dialogo);
  const QRect pantalla = dialogo.screen()->availableGeometry();
  SCOPED_TRACE("screen " + std::to_string(pantalla.width()) + "x" + std::to_string(pantalla.height()));
  EXPECT_TRUE(pantalla.contains(dialogo.frameGeometry()))
      << dialogo.frameGeometry().width() << "x" << dialogo.frameGeometry().height();
  for (int i = 0; i < dialogo.pcOtras->count(); ++i) {
    if (!dialogo.pcOtras->isTabVisible(i)) continue;
    SCOPED_TRACE(dialogo.pcOtras->tabText(i).toStdString());
    dialogo.pcOtras->setCurrentIndex(i);
    Mostrar(dialogo);
    Capturar(dialogo, QString("configuracion-pantalla-%1x%2-%3")
                          .arg(pantalla.width())
                          .arg(pantalla.height())
                          .arg(dialogo.pcOtras->tabText(i)));
    for (QPushButton* boton : {dialogo.btnRefresh, dialogo.btnOk, dialogo.btnClose}) {
      SCOPED_TRACE(boton->text().toStdString());
      EXPECT_TRUE(boton->isVisible());
      const QRect r(boton->mapTo(&dialogo, QPoint(0, 0)), boton->size());
      EXPECT_TRUE(dialogo.rect().contains(r))
          << r.x() << "," << r.y() << " in " << dialogo.width() << "x" << dialogo.height();
      EXPECT_GE(boton->width(), boton->sizeHint().width());
    }
  }
}

// The settings dialog stays on the screen whenever what it shows changes its
// size (also run on 800x600 and 640x548 offscreen screens), placed where the
// administrator put it: a failed public-IP lookup's long caption is cut, whole
// in its tooltip; the provider lookup's status, a path that cannot be opened
// (its red line in the status bar) and letters in a port keep the whole
// window, frame included, on the screen; a port marked wrong moves no field.
TEST(Geometria, SettingsDialogStaysOnTheScreenAsItChangesSize) {
  testing_support::SilentServer mudo;
  testing_support::FakeHttpServer proveedor(
      [](const testing_support::FakeHttpRequest&) {
        return testing_support::FakeHttpResponse{404, "Not Found", {}, ""};
      },
      testing_support::FakeHttpTransport::Tls);
  Escritorio e;
  e.CrearHotel(5);  // the E-mail tab
  e.Ajuste("Escritorio", "LimiteRed", "1");
  e.Ajuste("No-Ip", "URLIPPublica", mudo.Url("/"));
  e.Ajuste("Server", "FicheroCA", proveedor.CaFile());
  e.Ajuste("Email", "URLAutoconfiguracion", proveedor.Url(""));
  auto datos = e.Abrir();
  datos->UltimaIPPublica = "203.0.113.200";
  TFConfiguracion dialogo;
  Mostrar(dialogo);
  const QRect pantalla = dialogo.screen()->availableGeometry();
  SCOPED_TRACE("screen " + std::to_string(pantalla.width()) + "x" + std::to_string(pantalla.height()));
  // Against the screen's right and bottom edges, where growing would take it off.
  dialogo.move(pantalla.right() - dialogo.frameGeometry().width() + 1 + (dialogo.x() - dialogo.frameGeometry().x()),
               pantalla.bottom() - dialogo.frameGeometry().height() + 1 + (dialogo.y() - dialogo.frameGeometry().y()));
  Mostrar(dialogo);
  struct Cambio {
    const char* nombre;
    std::function<void()> hacer;
    std::function<bool()> hecho;
  };
  const Cambio cambios[] = {
      {"a failed public-IP lookup", [] {},
       [&] { return (dialogo.gbNoIp->title() + dialogo.gbNoIp->toolTip()).contains("203.0.113.200"); }},
      {"the provider lookup",
       [&] {
         dialogo.pcOtras->setCurrentWidget(dialogo.tsEmail);
         dialogo.edDirRemitente->setText("web@hotel.test");
         dialogo.btSMTPAutoconfigClick();
       },
       [&] { return dialogo.btSMTPAutoconfig->isEnabled(); }},
      {"a path that cannot be opened",
       [&] {
         dialogo.pcOtras->setCurrentWidget(dialogo.tsConexion);
         dialogo.edBD->setText("/noexiste/un/camino/largo/de/verdad/HOTEL.FDB");
         emit dialogo.edBD->editingFinished();
       },
       [&] { return !dialogo.lbEstadoBD->isHidden(); }},
      {"letters in a port", [&] { QTest::keyClicks(dialogo.edHttpPort, "8a"); }, [] { return true; }},
  };
  for (const Cambio& c : cambios) {
    SCOPED_TRACE(c.nombre);
    dialogo.pcOtras->setCurrentWidget(dialogo.tsConexion);
    Mostrar(dialogo);
    const QRect campoBD(dialogo.edBD->mapTo(&dialogo, QPoint(0, 0)), dialogo.edBD->size());
    c.hacer();
    ASSERT_TRUE(ProcesarHasta(c.hecho, 10000));
    Mostrar(dialogo);
    Capturar(dialogo,
             QString("configuracion-cambio-%1x%2-%3").arg(pantalla.width()).arg(pantalla.height()).arg(c.nombre));
    const QRect marco = dialogo.frameGeometry();
    EXPECT_TRUE(pantalla.contains(marco))
        << marco.x() << "," << marco.y() << " " << marco.width() << "x" << marco.height();
    dialogo.pcOtras->setCurrentWidget(dialogo.tsConexion);
    Mostrar(dialogo);
    if (QString(c.nombre) == "letters in a port") {
      EXPECT_EQ(QRect(dialogo.edBD->mapTo(&dialogo, QPoint(0, 0)), dialogo.edBD->size()), campoBD) << "no field moves";
    }
    EXPECT_EQ(Lista(ProblemasGeometria(dialogo)), "");
  }
  const QString titulo = dialogo.gbNoIp->title(), tituloIP = dialogo.gbNoIp->toolTip();
  EXPECT_TRUE(tituloIP.contains("203.0.113.200") &&
              tituloIP.startsWith("Mantenimiento IP dinámica (no-ip) - IP Pública("))
      << tituloIP.toStdString();
  EXPECT_LE(dialogo.gbNoIp->fontMetrics().horizontalAdvance(titulo), dialogo.gbNoIp->width())
      << "the caption within its box: " << titulo.toStdString();
}
