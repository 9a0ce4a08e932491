// How long a call into a database may wait for its answer
// (SetDatabaseWaitLimit): past the limit the database is taken for lost,
// every attachment of the process to it is cut, and the call fails at once
// as a lost connection that got no answer; an attach to a server that never
// answers gives up at the limit too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/reachability.h"
#include "support/otra_conexion.h"
#include "support/silent_server.h"
#include "support/testdb.h"

namespace {

using Reloj = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The process's limit while it lives.
struct Limite {
  explicit Limite(milliseconds limite) { SetDatabaseWaitLimit(limite); }
  ~Limite() { SetDatabaseWaitLimit(milliseconds(0)); }
};

// The changes of every database's state the process hears while it lives.
struct Oyente {
  Oyente() {
    SetDatabaseStateListener([this](const DatabaseStateChange& c) { cambios.push_back(c); });
  }
  ~Oyente() { SetDatabaseStateListener({}); }
  std::vector<DatabaseStateChange> cambios;
};

milliseconds Desde(Reloj::time_point t0) { return std::chrono::duration_cast<milliseconds>(Reloj::now() - t0); }

// How much later than the limit a cut may come on a busy machine: the
// watch's turn and the engine's look at the cut.
constexpr milliseconds kHolgura{1500};

// A new attachment to the database, which answers it within the back-off of
// the attaches after an outage; nothing when none is made in 5 s.
std::unique_ptr<TIBDatabase> AbrirDeNuevo(const std::string& path) {
  auto db = std::make_unique<TIBDatabase>();
  db->DatabaseName = path;
  for (const auto hasta = Reloj::now() + std::chrono::seconds(5); Reloj::now() < hasta;) {
    try {
      db->Open();
      return db;
    } catch (const EIBError&) {
      std::this_thread::sleep_for(milliseconds(50));
    }
  }
  return nullptr;
}

const char* const kLenta = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D";

}  // namespace

// Waits the engine does not end by itself: a row another attachment holds
// (the waiting transaction waits for locks), and a statement the engine takes
// minutes over. Past the limit the call fails as a lost connection without
// an answer; the database is lost (heard once, naming the limit), every
// other attachment of the process to it is broken and fails at once, and the
// next attach ends the outage. A wait the other attachment ends before the
// limit is left alone.
TEST(DbWaits, ACallWaitsOnTheDatabaseNoLongerThanTheLimit) {
  struct Caso {
    const char* nombre;
    const char* sql;
    bool bloqueada;  // another attachment holds the row
    bool liberada;   // and lets it go before the limit
    milliseconds limite;
  };
  const Caso casos[] = {
      {"a row another attachment holds", "UPDATE CONFIG SET OPTIONVALUE = 'b' WHERE SECTION = 'W'", true, false,
       milliseconds(500)},
      {"a statement the engine takes long over", kLenta, false, false, milliseconds(500)},
      {"a row let go before the limit", "UPDATE CONFIG SET OPTIONVALUE = 'b' WHERE SECTION = 'W'", true, true,
       milliseconds(3000)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Limite limite(c.limite);
    TestDb t;
    t.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('W', 'x', 'a')");
    OtraConexion otra(t.path);
    if (c.bloqueada) {
      otra.s.SQL.Add("UPDATE CONFIG SET OPTIONVALUE = 'c' WHERE SECTION = 'W'");
      otra.s.ExecQuery();
    }
    std::thread libera;
    if (c.liberada)
      libera = std::thread([&otra] {
        std::this_thread::sleep_for(milliseconds(300));
        otra.tr.Rollback();
      });
    TIBDatabase db;
    db.DatabaseName = t.path;
    db.Open();
    TIBTransaction tr(db);
    tr.Params = {"read_committed", "rec_version", "wait"};
    TIBSQL s(db, tr);
    s.SQL.Add(c.sql);
    Oyente oyente;
    const auto t0 = Reloj::now();
    try {
      s.ExecQuery();
      EXPECT_TRUE(c.liberada) << "the wait ended by itself";
    } catch (const EIBError& e) {
      EXPECT_FALSE(c.liberada) << e.what();
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
      EXPECT_TRUE(e.IsNoAnswer()) << e.what();
    }
    const milliseconds espera = Desde(t0);
    if (libera.joinable()) libera.join();
    if (c.liberada) {
      EXPECT_TRUE(DatabaseReachable(t.path));
      EXPECT_TRUE(oyente.cambios.empty());
      EXPECT_FALSE(otra.db.Broken());
      continue;
    }
    EXPECT_GE(espera, c.limite);
    EXPECT_LT(espera, c.limite + kHolgura);
    EXPECT_FALSE(DatabaseReachable(t.path));
    ASSERT_EQ(oyente.cambios.size(), 1u);
    EXPECT_FALSE(oyente.cambios[0].reachable);
    EXPECT_NE(oyente.cambios[0].error.find("no answer from the database within 0.5 s"), std::string::npos)
        << oyente.cambios[0].error;

    // Every attachment to it is cut: the one holding the row too, whose next
    // call fails at once.
    EXPECT_TRUE(otra.db.Broken());
    const auto t1 = Reloj::now();
    try {
      otra.q.SQL.Add("SELECT COUNT(*) FROM CONFIG");
      otra.q.Open();
      ADD_FAILURE() << "a cut attachment answered";
    } catch (const EIBError& e) {
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    EXPECT_LT(Desde(t1), c.limite);

    // A new attachment answers and ends the outage.
    EXPECT_TRUE(AbrirDeNuevo(t.path));
    EXPECT_TRUE(DatabaseReachable(t.path));
    ASSERT_EQ(oyente.cambios.size(), 2u);
    EXPECT_TRUE(oyente.cambios[1].reachable);
  }
}

// A request the engine takes long over while it answers the process's other
// attachments: that attachment alone is cut (its call fails at the limit as
// a lost connection without an answer), and the others go on untouched: one
// slow call never takes the attachments of the other calls with it.
TEST(DbWaits, ASlowRequestWhileTheDatabaseAnswersOthersCutsOnlyItsAttachment) {
  Limite limite(milliseconds(500));
  TestDb t;
  OtraConexion otra(t.path);
  std::atomic<bool> fin{false};
  std::atomic<int> respuestas{0};
  std::thread otraLlamada([&] {
    while (!fin) {
      TIBQuery q(otra.db, otra.tr);
      q.SQL.Add("SELECT COUNT(*) FROM RDB$DATABASE");
      q.Open();
      ++respuestas;
      std::this_thread::sleep_for(milliseconds(20));
    }
  });
  TIBDatabase db;
  db.DatabaseName = t.path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL s(db, tr);
  s.SQL.Add(kLenta);
  const auto t0 = Reloj::now();
  try {
    s.ExecQuery();
    ADD_FAILURE() << "the statement ended by itself";
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    EXPECT_TRUE(e.IsNoAnswer()) << e.what();
  }
  const milliseconds espera = Desde(t0);
  fin = true;
  otraLlamada.join();
  EXPECT_GE(espera, milliseconds(500));
  EXPECT_LT(espera, milliseconds(500) + kHolgura);
  EXPECT_GT(respuestas.load(), 5);
  EXPECT_TRUE(db.Broken());
  EXPECT_FALSE(otra.db.Broken());
  TIBQuery q(otra.db, otra.tr);
  q.SQL.Add("SELECT COUNT(*) FROM RDB$DATABASE");
  EXPECT_NO_THROW(q.Open());
  EXPECT_TRUE(AbrirDeNuevo(t.path));  // the one call's loss is over for the process
}

// An attach to a server that takes the connection and never answers (a
// server stopped): it gives up at the limit as a lost connection without an
// answer, and the database is lost.
TEST(DbWaits, AnAttachToAServerThatNeverAnswersGivesUpAtTheLimit) {
  Limite limite(milliseconds(1000));
  testing_support::SilentServer servidor;
  TIBDatabase db;
  db.DatabaseName = std::string("127.0.0.1/").append(std::to_string(servidor.Port())).append(":/datos/HOTEL.FDB");
  db.Password = std::string("x");
  const auto t0 = Reloj::now();
  try {
    db.Open();
    ADD_FAILURE() << "an attach to a server that never answers";
  } catch (const EIBError& e) {
    EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    EXPECT_TRUE(e.IsNoAnswer()) << e.what();
  }
  EXPECT_LT(Desde(t0), milliseconds(1000) + kHolgura);
  EXPECT_FALSE(DatabaseReachable(db.DatabaseName));
}
