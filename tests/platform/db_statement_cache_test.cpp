// Prepared statements kept per attachment: reused by the next statement of
// the same text, never with an old definition after a metadata change made
// here, by another attachment or by another program, never holding an open
// cursor or an object against another program's DROP for long.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ibx_internal.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace {

using namespace std::chrono_literals;

// The first row as "NAME=value;NAME=value" (NULL reads as "").
std::string FirstRow(TIBDatabase& db, TIBTransaction& tr, const std::string& select) {
  TIBQuery q(db, tr);
  q.SQL.Add(select);
  q.Open();
  std::string row;
  for (int i = 0; i < q.FieldCount(); ++i) {
    if (i) row += ';';
    row += q.Fields(i).FieldName() + "=" + q.Fields(i).AsString();
  }
  return row;
}

// Runs each statement in a transaction of its own (waiting for locks, as
// programs and isql do) and commits it; false with the error on stderr when
// one fails.
bool RunStatements(TIBDatabase& db, const std::vector<std::string>& statements) {
  try {
    for (const std::string& text : statements) {
      TIBTransaction tr(db);
      TIBSQL s(db, tr);
      s.SQL.Add(text);
      s.ExecQuery();
      s.Close();
      tr.Commit();
    }
    return true;
  } catch (const EIBError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return false;
  }
}

bool RunStatements(const std::string& path, const std::vector<std::string>& statements) {
  TIBDatabase db;
  db.DatabaseName = path;
  db.Open();
  return RunStatements(db, statements);
}

int ChildRunsStatements(const std::vector<std::string>& args) {
  return RunStatements(args.at(0), std::vector<std::string>(args.begin() + 1, args.end())) ? 0 : 1;
}
testsupport::ChildRegistrar childRunsStatements("db-cache-run-statements", ChildRunsStatements);

enum class Where { SecondAttachment, OtherProgram };

// Runs the statements on the database at `path` from another attachment of
// this process or from another program; true when they committed.
bool ChangeElsewhere(Where where, const std::string& path, const std::vector<std::string>& statements) {
  if (where == Where::SecondAttachment) return RunStatements(path, statements);
  std::vector<std::string> args{path};
  args.insert(args.end(), statements.begin(), statements.end());
  return testsupport::RunChild("db-cache-run-statements", args) == 0;
}

struct Change {
  const char* name;
  const char* setup;   // run here first
  const char* select;  // run here before and after, its handle kept between
  const char* change;  // run elsewhere (one statement)
  const char* before;
  const char* after;
};

const Change kChanges[] = {
    {"procedure body",
     "SET TERM ^ ; CREATE PROCEDURE P_CACHE RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END^ SET TERM ; ^",
     "SELECT R FROM P_CACHE", "ALTER PROCEDURE P_CACHE RETURNS (R INTEGER) AS BEGIN R = 2; SUSPEND; END", "R=1", "R=2"},
    {"table columns", "CREATE TABLE T_CACHE (A INTEGER); COMMIT; INSERT INTO T_CACHE (A) VALUES (1);",
     "SELECT * FROM T_CACHE", "ALTER TABLE T_CACHE ADD B VARCHAR(5)", "A=1", "A=1;B="},
};

// A change made elsewhere and committed is seen by the next transaction
// here, through the schema's change counter (hotel database) or, on a
// database without one (system database), because handles then serve one
// transaction only.
TEST(DbStatementCache, MetadataChangedElsewhereIsSeenByTheNextTransaction) {
  for (schema::Kind kind : {schema::Kind::Hotel, schema::Kind::Sistema}) {
    for (Where where : {Where::SecondAttachment, Where::OtherProgram}) {
      for (const Change& c : kChanges) {
        SCOPED_TRACE(std::string(c.name) + (kind == schema::Kind::Hotel ? ", hotel" : ", system") +
                     (where == Where::OtherProgram ? ", other program" : ", second attachment"));
        TestDb t(kind, false);
        t.db.ExecuteScript(c.setup);
        EXPECT_EQ(FirstRow(t.db, t.tr, c.select), c.before);
        t.tr.Commit();
        ASSERT_TRUE(ChangeElsewhere(where, t.path, {c.change}));
        EXPECT_EQ(FirstRow(t.db, t.tr, c.select), c.after);
        t.tr.Commit();
      }
    }
  }
}

// A change this process makes through the same attachment is seen at once,
// within the transaction that goes on using the attachment.
TEST(DbStatementCache, MetadataChangedHereIsSeenAtOnce) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    TestDb t(schema::Kind::Sistema, false);
    t.db.ExecuteScript(c.setup);
    TIBTransaction reader(t.db);
    reader.Params = {"read", "read_committed"};
    EXPECT_EQ(FirstRow(t.db, reader, c.select), c.before);
    ASSERT_TRUE(RunStatements(t.db, {c.change}));
    EXPECT_EQ(FirstRow(t.db, reader, c.select), c.after);
  }
}

// Statements kept idle hold the objects they use, and a DROP elsewhere waits
// for them. One from this process has them freed first; another program's
// waits no longer than the idle limit, after which the pool's idle
// attachments have let them go.
TEST(DbStatementCache, IdleStatementsDoNotHoldOffADrop) {
  const char* const kSetup = "CREATE TABLE T_DROP (A INTEGER); SET TERM ^ ; "
                             "CREATE PROCEDURE P_DROP RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END^ SET TERM ; ^";
  struct Case {
    Where where;
    std::chrono::milliseconds idleLimit;
  };
  for (const Case& c : {Case{Where::SecondAttachment, 120s}, Case{Where::OtherProgram, 300ms}}) {
    SCOPED_TRACE(c.where == Where::OtherProgram ? "other program" : "second attachment");
    TestDb t(schema::Kind::Hotel, false);
    t.db.ExecuteScript(kSetup);
    auto pool = std::make_unique<TIBConnectionPool>(t.path, "SYSDBA", "");
    pool->SetStatementCache(64, c.idleLimit);
    {
      auto lease = pool->Acquire();
      EXPECT_EQ(FirstRow(lease->Database(), lease->Transaction(), "SELECT COUNT(*) AS N FROM T_DROP"), "N=0");
      EXPECT_EQ(FirstRow(lease->Database(), lease->Transaction(), "SELECT R FROM P_DROP"), "R=1");
    }
    ASSERT_EQ(pool->IdleCount(), 1u);

    // Should the statements stay, closing the pool frees them after a while:
    // the DROP then fails the time check instead of waiting for ever.
    std::mutex m;
    std::condition_variable cv;
    bool dropped = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(m);
      if (!cv.wait_for(lock, 30s, [&] { return dropped; })) pool.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ChangeElsewhere(c.where, t.path, {"DROP PROCEDURE P_DROP", "DROP TABLE T_DROP"}));
    const auto took = std::chrono::steady_clock::now() - start;
    {
      std::lock_guard<std::mutex> lock(m);
      dropped = true;
    }
    cv.notify_one();
    watchdog.join();
    EXPECT_LT(took, 15s);
    EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_DROP'"), "0");
  }
}

// A statement that ends, or is given new text, with its cursor open hands
// its handle back closed: the next statement of that text runs from the
// first row.
TEST(DbStatementCache, CursorLeftOpenIsClosedBeforeReuse) {
  const char* const kSelect = "SELECT ID FROM T_ROWS ORDER BY ID";
  for (bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "statement destroyed" : "text replaced");
    TestDb t(schema::Kind::Sistema, false);
    t.db.ExecuteScript("CREATE TABLE T_ROWS (ID INTEGER); COMMIT; INSERT INTO T_ROWS VALUES (1); "
                       "INSERT INTO T_ROWS VALUES (2); INSERT INTO T_ROWS VALUES (3);");
    auto first = t.Sql();
    SetSQL(*first, {kSelect});
    first->ExecQuery();
    first->Next();
    ASSERT_EQ(first->Fields(0).AsInteger(), 2);
    ASSERT_TRUE(first->Open());
    if (destroyed) first.reset();
    else SetSQL(*first, {"SELECT COUNT(*) FROM T_ROWS"});

    auto again = t.Sql();
    SetSQL(*again, {kSelect});
    again->ExecQuery();
    std::vector<int> ids;
    for (; !again->Eof(); again->Next()) ids.push_back(again->Fields(0).AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  }
}

// Two statements of one text open at once on one attachment each run on a
// handle of their own; afterwards both handles serve later statements.
TEST(DbStatementCache, TwoUsersOfOneTextAtOnce) {
  TestDb t(schema::Kind::Sistema, false);
  t.db.ExecuteScript(
      "CREATE TABLE T_TWO (K INTEGER, V INTEGER); COMMIT; INSERT INTO T_TWO VALUES (1, 10); "
      "INSERT INTO T_TWO VALUES (1, 11); INSERT INTO T_TWO VALUES (2, 20); INSERT INTO T_TWO VALUES (2, 21);");
  const char* const kSelect = "SELECT V FROM T_TWO WHERE K = :K ORDER BY V";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto a = t.Sql();
    auto b = t.Sql();
    SetSQL(*a, {kSelect});
    BindParams(*a, {{"K", 1}});
    a->ExecQuery();
    SetSQL(*b, {kSelect});
    BindParams(*b, {{"K", 2}});
    b->ExecQuery();
    std::vector<int> seen;
    for (int i = 0; i < 2; ++i) {
      seen.push_back(a->Fields(0).AsInteger());
      seen.push_back(b->FieldByName("v").AsInteger());  // the name index comes with the kept handle
      a->Next();
      b->Next();
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 11, 21}));
    EXPECT_TRUE(a->Eof());
    EXPECT_TRUE(b->Eof());
  }
}

// The statements one attachment holds prepared, as the monitoring tables
// show them to another attachment.
int PreparedOnServer(const std::string& path, const std::string& text) {
  TIBDatabase watcher;
  watcher.DatabaseName = path;
  watcher.StatementCacheSize = 0;
  watcher.Open();
  TIBTransaction tr(watcher);
  TIBQuery q(watcher, tr);
  OpenSQL(q, {"SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$SQL_TEXT = :T"}, {{"T", text}});
  return q.Fields(0).AsInteger();
}

// Calls as many at once as the pool keeps idle attachments: every attachment
// goes back to the pool with its prepared statements, so the next burst
// prepares nothing; past the idle limit they are freed.
TEST(DbStatementCache, PoolKeepsItsAttachmentsPreparedStatements) {
  TestDb t(schema::Kind::Hotel, false);
  const std::string kSelect = "SELECT COUNT(*) FROM CONFIG WHERE SECTION = ?";
  constexpr size_t kAtOnce = 4;
  TIBConnectionPool pool(t.path, "SYSDBA", "", kAtOnce);
  pool.SetStatementCache(64, 1500ms);
  for (int burst = 0; burst < 2; ++burst) {
    SCOPED_TRACE("burst " + std::to_string(burst));
    std::vector<std::unique_ptr<TIBLease>> leases;
    for (size_t i = 0; i < kAtOnce; ++i) {
      leases.push_back(pool.Acquire());
      TIBQuery q(leases.back()->Database(), leases.back()->Transaction());
      OpenSQL(q, {"SELECT COUNT(*) FROM CONFIG WHERE SECTION = :S"}, {{"S", "X"}});
    }
    leases.clear();
    EXPECT_EQ(pool.IdleCount(), kAtOnce);
    EXPECT_EQ(PreparedOnServer(t.path, kSelect), int(kAtOnce));
  }
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(PreparedOnServer(t.path, kSelect), 0);
}

// The handles the attachment of `db` keeps for reuse now.
size_t Kept(TIBDatabase& db) { return db.impl()->cache ? db.impl()->cache->Size() : 0; }

// An attachment found lost keeps no prepared statement and hands none out:
// the statement that met the loss prepares anew if it runs again, the
// handles kept or given back afterwards are freed, and what the attachment
// answers afterwards (a cursor that died half closed with the connection:
// "Attempt to reopen an open cursor", "Cursor is not open") is the loss
// again, not an error of its own. The loss is injected as the engine's
// answer; the file stays healthy, so a handle reused would run.
TEST(DbStatementCache, AStatementOfALostAttachmentIsNeverReused) {
  const char* const kSelect = "SELECT ID FROM T_ROWS ORDER BY ID";
  const char* const kCount = "SELECT COUNT(*) FROM T_ROWS";
  struct Caso {
    const char* name;
    long afterwards;  // the engine's answer to the next statement after the loss (0: none injected)
  } casos[] = {
      {"the next statement answers", 0},
      {"the next statement meets the cursor the loss left open", isc_dsql_cursor_open_err},
      {"the next statement meets the cursor the loss closed", isc_dsql_cursor_not_open},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.name);
    TestDb t(schema::Kind::Hotel, false);
    t.db.ExecuteScript("CREATE TABLE T_ROWS (ID INTEGER); COMMIT; INSERT INTO T_ROWS VALUES (1); "
                       "INSERT INTO T_ROWS VALUES (2);");
    t.tr.StartTransaction();
    OpenSQL(*t.Query(), {"SELECT MAX(ID) FROM T_ROWS"});  // its handle kept by the attachment
    ASSERT_EQ(Kept(t.db), 1u);
    auto held = t.Sql();  // prepared, its cursor open, when the connection goes
    SetSQL(*held, {kCount});
    held->ExecQuery();
    auto lost = t.Sql();
    SetSQL(*lost, {kSelect});
    FailNextStatementForTesting(t.path, isc_net_read_err);
    try {
      lost->ExecQuery();
      ADD_FAILURE() << "the statement ran";
    } catch (const EIBError& e) {
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    ASSERT_TRUE(t.db.Broken());
    EXPECT_FALSE(lost->Prepared()) << "the statement that met the loss keeps its handle";
    held.reset();
    EXPECT_EQ(Kept(t.db), 0u) << "the lost attachment keeps handles";

    if (c.afterwards) FailNextStatementForTesting(t.path, c.afterwards);
    auto next = t.Query();
    try {
      OpenSQL(*next, {kCount});
      EXPECT_EQ(c.afterwards, 0) << "the injected answer was not met";
    } catch (const EIBError& e) {
      EXPECT_EQ(e.IBErrorCode, c.afterwards) << e.what();
      EXPECT_TRUE(e.IsConnectionLost()) << e.what();
    }
    next.reset();
    EXPECT_EQ(Kept(t.db), 0u);
    EXPECT_NO_THROW(t.tr.Rollback());
  }
}

}  // namespace
