// A program that used the engine ends it before exit destroys its statics:
// left running, the engine's threads race the destructors of its own modules
// (the trace plugin's shuts the engine down from inside exit), which now and
// then frees memory twice and leaves the shared lock table to the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/testdb.h"

namespace {

std::string g_informe, g_base;  // where the child writes what it saw; its database

// Registered once the engine and its modules are loaded, so exit runs it
// before their destructors: the engine must already be gone and take no call.
void AbrirAlSalir() {
  std::ofstream informe(g_informe);
  TIBDatabase db;
  db.DatabaseName = g_base;
  try {
    db.Open();
    informe << "abierta";
    db.Close();
  } catch (const EIBError& e) {
    informe << "rechazada " << e.IBErrorCode;
  }
}

// args: the report file, the database to make; returns from main.
int UsarYSalir(const std::vector<std::string>& args) {
  g_informe = args.at(0);
  g_base = args.at(1);
  TIBDatabase db;
  db.DatabaseName = g_base;
  db.CreateDatabase();
  db.Close();
  std::atexit(AbrirAlSalir);
  return 0;
}
testsupport::ChildRegistrar registro("motor-al-salir", UsarYSalir);

TEST(DbEngineExit, TheEngineIsEndedBeforeExitDestroysTheStatics) {
  if (ServidorDePruebas().Activo()) GTEST_SKIP() << "the engine in this process is the subject";
  TempDir dir;
  const std::string informe = dir.File("informe.txt");
  ASSERT_EQ(testsupport::RunChild("motor-al-salir", {informe, dir.File("salida.fdb")}), 0);
  std::ifstream in(informe);
  std::string visto;
  std::getline(in, visto);
  EXPECT_EQ(visto.rfind("rechazada", 0), 0u) << visto;
}

}  // namespace
