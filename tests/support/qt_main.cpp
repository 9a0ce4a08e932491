// main() of the test programs of the Qt widgets: GoogleTest inside a
// QApplication (the configuration program's own, TAplicacion, for its
// tests), or a registered child entry when started as
// "--child NAME ARGS..." (see child_process.h), as test_main.cpp does; the
// database engine is ended before either returns.
// Without a display Qt aborts, and ctest lists the tests without their
// environment: so the offscreen platform is chosen here when none is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/db/ibx.h"
#include "support/child_process.h"
#ifdef CORVANA_TEST_APLICACION
#include "config_app/aplicacion.h"
using AplicacionDePrueba = TAplicacion;
#else
using AplicacionDePrueba = QApplication;
#endif

int main(int argc, char** argv) {
  int rc;
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    rc = testsupport::RunChildEntry(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  } else {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    AplicacionDePrueba app(argc, argv);  // gone, with the jobs of its thread pool, before the engine ends
    rc = RUN_ALL_TESTS();
  }
  EndFirebirdClient();
  return rc;
}
