// The pool of hotel-database attachments behind every REST call and timed job.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "support/testdb.h"

namespace {

// The id is the server's own number for the attachment, so two leases that return the same value
// ran on the same attachment.
int64_t Conexion(TIBLease& l) {
  TIBQuery q(l.Database(), l.Transaction());
  q.SQL.Add("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE");
  q.Open();
  return q.FieldByName("ID").AsInt64();
}

// Counts over the test database's own attachment and a new transaction, so it sees a lease's rows
// only once they are committed. The condition is pasted into the SQL as it stands, quotes
// included.
int Filas(TestDb& db, const std::string& where) {
  TIBTransaction tr(db.db);
  TIBQuery q(db.db, tr);
  q.SQL.Add("SELECT COUNT(*) AS N FROM CONFIG WHERE " + where);
  q.Open();
  return q.FieldByName("N").AsInteger();
}

// Leaves the row uncommitted: whether it survives depends on what the caller does with the lease's
// transaction.
void Insertar(TIBLease& l, const std::string& opcion) {
  TIBSQL s(l.Database(), l.Transaction());
  s.SQL.Add("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Pool', :O, 'x')");
  s.ParamByName("O").SetString(opcion);
  s.ExecQuery();
}

}  // namespace

TEST(ConnectionPool, UncommittedWorkIsRolledBackAndTheAttachmentReused) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  int64_t primera;
  {
    // This lease goes out of scope without a commit, which is what must undo its row.
    auto l = pool.Acquire();
    primera = Conexion(*l);
    Insertar(*l, "sin confirmar");
  }
  {
    auto l = pool.Acquire();
    EXPECT_FALSE(l->Transaction().InTransaction());  // a fresh transaction per lease
    EXPECT_EQ(Conexion(*l), primera);
    Insertar(*l, "confirmada");
    l->Transaction().Commit();
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
  EXPECT_EQ(Filas(db, "OPTIONNAME = 'sin confirmar'"), 0);
  EXPECT_EQ(Filas(db, "OPTIONNAME = 'confirmada'"), 1);
}

TEST(ConnectionPool, ConcurrentLeasesHaveTheirOwnAttachments) {
  TestDb db;
  // Six threads against a maxIdle of 4: the limit must not block or refuse a lease, only bound
  // what is kept afterwards.
  TIBConnectionPool pool(db.path, "SYSDBA", "", /*maxIdle=*/4);
  constexpr int kHilos = 6;
  std::barrier todos(kHilos);
  std::vector<int64_t> ids(kHilos);
  std::vector<std::thread> hilos;
  for (int i = 0; i < kHilos; ++i) {
    hilos.emplace_back([&, i] {
      auto l = pool.Acquire();
      // Each thread writes its own element of a vector sized beforehand, so no lock is needed; the
      // ids are read after the joins.
      ids[size_t(i)] = Conexion(*l);
      Insertar(*l, "hilo " + std::to_string(i));
      todos.arrive_and_wait();  // every lease is out at the same time
      // Threads 0, 2 and 4 commit; 1, 3 and 5 drop their lease uncommitted, so 3 of the 6 rows
      // remain.
      if (i % 2 == 0) l->Transaction().Commit();
    });
  }
  for (auto& h : hilos) h.join();
  EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), size_t(kHilos));
  EXPECT_EQ(Filas(db, "SECTION = 'Pool'"), kHilos / 2);  // one call's rollback never undid another's commit
  EXPECT_EQ(pool.IdleCount(), 4u);                        // the rest were closed
}

// Checked on every lease (0) and only after a wait in the pool (100 ms).
class ConnectionPoolProbe : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Waits, ConnectionPoolProbe, ::testing::Values(0, 100));

TEST_P(ConnectionPoolProbe, DeadAttachmentIsReplaced) {
  TestDb db;
  TIBConnectionPool pool(db.path, "SYSDBA", "");
  pool.SetProbeAfterIdle(std::chrono::milliseconds(GetParam()));
  int64_t muerta;
  {
    auto l = pool.Acquire();
    muerta = Conexion(*l);
  }
  // Another attachment shuts that one down while it waits in the pool.
  TIBTransaction tr(db.db);
  TIBSQL s(db.db, tr);
  s.SQL.Add("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
  s.ParamByName("ID").SetInt64(muerta);
  s.ExecQuery();
  tr.Commit();
  // Sleeps twice the probe threshold: 200 ms for 100, so the wait counts as long enough to probe,
  // and nothing for 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * GetParam()));

  auto l = pool.Acquire();
  const int64_t nueva = Conexion(*l);
  EXPECT_NE(nueva, muerta);
}

TEST(ConnectionPool, UnreachableDatabaseRaisesItsError) {
  TempDir dir;
  // Built outside the try block: the constructor must not throw, and the error has to come from
  // Acquire.
  TIBConnectionPool pool(dir.File("NO_EXISTE.FDB"), "SYSDBA", "");
  try {
    pool.Acquire();
    FAIL() << "a lease on a missing database";
  } catch (const EIBError& e) {
    EXPECT_EQ(e.IBErrorCode, 335544344);
  }
}
