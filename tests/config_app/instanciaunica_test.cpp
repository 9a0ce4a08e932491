// One program per user: a second start finds the first, asks it to show
// itself and gives up.
#include "config_app/instanciaunica.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include "support/testdb.h"

TEST(InstanciaUnica, ASecondStartRaisesTheFirst) {
  TempDir dir;
  const QString nombre = "Corvana Web Service " + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString carpeta = QString::fromStdString(dir.path);
  int mostrar = 0;
  TInstanciaUnica primera(nombre, carpeta);
  ASSERT_TRUE(primera.Adquirir([&] { ++mostrar; }));
  {
    TInstanciaUnica segunda(nombre, carpeta);
    EXPECT_FALSE(segunda.Adquirir([] { FAIL() << "a second instance never shows itself"; }));
  }
  QElapsedTimer reloj;
  reloj.start();
  while (mostrar == 0 && reloj.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(mostrar, 1);

  // Another name is another program.
  TInstanciaUnica otra(nombre + " otra", carpeta);
  EXPECT_TRUE(otra.Adquirir({}));
}
