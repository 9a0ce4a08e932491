// The about window's service version and the product's theme colour.
#include "config_app/fsplash.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "escritorio_fixture.h"

#include "updater/colorapp.h"

TEST(AcercaDe, ServiceVersionSplitsAtItsLastDot) {
  struct Caso {
    const char* version;
    const char* producto;
    const char* build;
  };
  const Caso casos[] = {
      {"3.1.0.3", "3.1.0", "build 3"},
      {"", "", "build"},
      {"12", "12", "build"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.version);
    TFSplash acerca(c.version);
    EXPECT_EQ(acerca.lbProductSvcVersion->text().toStdString(), c.producto);
    EXPECT_EQ(acerca.lbBuildSvcVersion->text().toStdString(), c.build);
    EXPECT_TRUE(acerca.bCerrar->isHidden());
    EXPECT_EQ(FSplash, &acerca);
  }
  EXPECT_EQ(FSplash, nullptr);
}

TEST(AcercaDe, ThemeColourOfTheProductCode) {
  struct Caso {
    const char* codigo;
    int32_t color;
  };
  const Caso casos[] = {{"KRUP", 197628},   {"FENO", 1029114},  {"WOSP", 1029114},  {"YADE", 12870037},
                        {"BRAQ", 11024143}, {"ZUBE", 11024143}, {"QEWA", 11024143}, {"zube", 6266376},
                        {"", 6266376},      {"ABCD", 6266376}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    SetCodigoAplicacion(c.codigo);
    EXPECT_EQ(GetColorAplicacion(), c.color);
  }
  SetCodigoAplicacion("");
}

// The about window is an ordinary window: movable, not kept on top, its
// versions labelled; the update window it opens is stacked on it; the
// support link is offered only with an address, and opens it.
TEST(AcercaDe, AnOrdinaryWindowUnderItsUpdateWindow) {
  escritorio_test::Escritorio e;
  auto datos = e.Abrir();
  TFSplash acerca("3.1.0.3");
  EXPECT_FALSE(acerca.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(acerca.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(acerca.windowFlags() & Qt::WindowTitleHint);
  EXPECT_EQ(acerca.lbVersion->text(), "Versión:");
  EXPECT_EQ(acerca.lbSVCVersion->text(), "Versión SVC:");

  QWidget* padre = nullptr;
  datos->mostrarActualizador = [&](bool, QWidget* p) {
    padre = p;
    return std::string();
  };
  acerca.bActualizar->show();
  acerca.bActualizar->click();
  EXPECT_EQ(padre, &acerca);

  acerca.show();
  EXPECT_TRUE(acerca.LabelWWW->isHidden()) << "no support address: no link";
  acerca.MostrarSoporte("https://soporte.example/");
  ASSERT_FALSE(acerca.LabelWWW->isHidden());
  QTest::mouseClick(acerca.LabelWWW, Qt::LeftButton);
  EXPECT_EQ(e.abiertas, std::vector<std::string>{"https://soporte.example/"});
}

// The about window names the product in its title, and its button closes it
// (it does not read as quitting the program).
TEST(AcercaDe, TitleNamesTheProductAndTheButtonCloses) {
  TFSplash acerca("3.1.0.3");
  EXPECT_EQ(acerca.windowTitle(), "Acerca de Corvana Web Service");
  EXPECT_EQ(acerca.bCerrar->text().remove('&'), "Cerrar");
  acerca.show();
  acerca.bCerrar->show();
  acerca.bCerrar->click();
  EXPECT_FALSE(acerca.isVisible());
}

// The about window names where the program works: the data folder and the
// service's log, as the data module has them (selectable, to be copied).
TEST(AcercaDe, NamesTheDataFolderAndTheLog) {
  escritorio_test::Escritorio e;
  auto datos = e.Abrir();
  TFSplash acerca("3.1.0.3");
  QStringList textos;
  for (QLabel* l : acerca.findChildren<QLabel*>()) textos << l->text();
  const QString todo = textos.join('\n');
  for (const std::string& ruta : {datos->CommonProductFolder, datos->LogPath()})
    EXPECT_TRUE(todo.contains(QString::fromStdString(ruta))) << ruta << " in\n" << todo.toStdString();
}
