// The one guard where events enter: an exception out of a handler is told
// and the program goes on (Qt's own loop would end it). Run in a child
// process, which makes its own application object.
#include "config_app/aplicacion.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <stdexcept>

#include "platform/notifier.h"
#include "support/child_process.h"

namespace {

int GuardiaDeEventos(const std::vector<std::string>&) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char nombre[] = "aplicacion-guardia";
  char* argv[] = {nombre, nullptr};
  TAplicacion app(argc, argv);
  CapturingNotifier avisos;
  ScopedNotifier instalado(avisos);
  int despues = 0;
  QTimer::singleShot(0, [] { throw std::runtime_error("respuesta imposible"); });
  QTimer::singleShot(10, [] { throw 42; });
  QTimer::singleShot(50, [&] {
    ++despues;
    QCoreApplication::quit();
  });
  app.exec();
  const auto vistos = avisos.Messages();
  const bool bien = despues == 1 && vistos.size() == 2 &&
                    vistos[0].text == "Se ha producido un error inesperado:\n\nrespuesta imposible" &&
                    vistos[1].text == "Se ha producido un error inesperado:\n\nerror desconocido";
  return bien ? 0 : 3;
}

testsupport::ChildRegistrar registro("aplicacion-guardia", GuardiaDeEventos);

}  // namespace

TEST(Aplicacion, AnExceptionOutOfAHandlerIsToldAndTheProgramGoesOn) {
  EXPECT_EQ(testsupport::RunChild("aplicacion-guardia", {}), 0);
}
