// Ending an attachment: one whose detach fails is not left to the client
// library and the server for the life of the process.
#include <gtest/gtest.h>
#include <ibase.h>

#include <string>

#include "platform/db/ibx_testing.h"
#include "support/testdb.h"

namespace {

// The other attachments to the database, as `testigo` sees them.
int OtrasConexiones(TestDb& testigo) {
  return std::stoi(testigo.Valor(
      "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
}

void Leer(TIBDatabase& db) {
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add("SELECT 1 FROM RDB$DATABASE");
  q.Open();
  q.Close();
  tr.Commit();
}

// A detach that fails is tried again after cutting the attachment's
// connection; one that fails again too is kept and detached at the next
// attach to that database, never forgotten while the library holds it.
TEST(DbDetach, AFailedDetachIsTriedAgainAndNeverForgotten) {
  struct Caso {
    const char* nombre;
    int fallos;        // detaches that fail
    int trasCerrar;    // attachments left once Close returns
    bool cerrarFalla;  // Close raises the detach's error
  };
  const Caso casos[] = {
      {"the detach answers", 0, 0, false},
      {"the first detach fails", 1, 0, false},
      {"the detach fails twice", 2, 1, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb testigo(schema::Kind::Sistema, false);
    TIBDatabase db;
    db.DatabaseName = testigo.path;
    db.Open();
    Leer(db);
    ASSERT_EQ(OtrasConexiones(testigo), 1);
    FailNextDetachForTesting(testigo.path, isc_open_trans, c.fallos);
    bool fallo = false;
    try {
      db.Close();
    } catch (const EIBError& e) {
      fallo = true;
      EXPECT_EQ(e.IBErrorCode, isc_open_trans) << e.what();
    }
    EXPECT_EQ(fallo, c.cerrarFalla);
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(OtrasConexiones(testigo), c.trasCerrar);

    // The next attach to that database detaches what was kept first.
    TIBDatabase otra;
    otra.DatabaseName = testigo.path;
    otra.Open();
    EXPECT_EQ(OtrasConexiones(testigo), 1);
    otra.Close();
    EXPECT_EQ(OtrasConexiones(testigo), 0);
  }
}

}  // namespace
