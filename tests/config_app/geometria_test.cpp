// The windows as an administrator sees them on an 800×600 screen: the main
// window with the service running, and every tab of the settings dialog at
// its default size and at 800×600, for each schema generation. Nothing
// shown is cut, squeezed or on top of another control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "config_app/fconfiguracion.h"
#include "config_app/fmain.h"
#include "config_app/fresources.h"
#include "escritorio_fixture.h"
#include "geometria.h"
#include "platform/servicecontrol.h"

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
