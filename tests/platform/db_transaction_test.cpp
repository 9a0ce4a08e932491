// Transactions, attachments, errors, TIBSQL cursors and sharing one file
// between threads and processes.
#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>
#include <thread>

#include "support/apagado_bd.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace {

int CountConfig(TIBDatabase& db, TIBTransaction& tr, const std::string& section) {
  TIBQuery q(db, tr);
  q.SQL.Add("SELECT COUNT(*) AS N FROM CONFIG WHERE SECTION = :S");
  q.ParamByName("S").SetString(section);
  q.Open();
  return q.FieldByName("N").AsInteger();
}

void InsertConfig(TIBDatabase& db, TIBTransaction& tr, const std::string& section, const std::string& name) {
  TIBSQL s(db, tr);
  s.SQL.Add("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES (:S, :N, 'v')");
  s.ParamByName("S").SetString(section);
  s.ParamByName("N").SetString(name);
  s.ExecQuery();
}

TEST(DbErrors, MissingFileAndUniqueKeyCarryFirebirdCodes) {
  TempDir dir;
  TIBDatabase missing;
  missing.DatabaseName = dir.File("does-not-exist.fdb");
  try {
    missing.Open();
    FAIL() << "opened a missing file";
  } catch (const EIBError& e) {
    EXPECT_EQ(e.IBErrorCode, 335544344);
    EXPECT_NE(std::string(e.what()).find("does-not-exist.fdb"), std::string::npos);
  }
  EXPECT_FALSE(missing.Connected());

  TestDb t;
  InsertConfig(t.db, t.tr, "S", "dup");
  try {
    InsertConfig(t.db, t.tr, "S", "dup");
    FAIL() << "duplicate key accepted";
  } catch (const EIBError& e) {
    EXPECT_EQ(e.IBErrorCode, 335544665);
    EXPECT_EQ(e.SQLCode, -803);
    EXPECT_NE(std::string(e.what()).find("PK_CONFIG"), std::string::npos);
  }
  // The transaction is still usable after a failed statement.
  EXPECT_EQ(CountConfig(t.db, t.tr, "S"), 1);

  auto q = t.Query();
  q->SQL.Add("SELECT NO_SUCH_COLUMN FROM CONFIG");
  EXPECT_THROW(q->Open(), EIBError);
}

// A statement whose cursor the server left when it went away ends with a
// "request synchronization error": a lost connection when the attachment
// does not answer either, else the statement's own error, the attachment
// still in use.
TEST(DbErrors, ARequestSynchronizationErrorIsALostConnectionOnlyWhenTheAttachmentIsGone) {
  for (const bool apagada : {false, true}) {
    SCOPED_TRACE(apagada ? "the database is shut down" : "the database answers");
    TestDb t;
    // Under way when the server goes: its transaction started, its statement prepared.
    t.tr.StartTransaction();
    TIBQuery q(t.db, t.tr);
    q.SQL.Add("SELECT COUNT(*) FROM CONFIG");
    q.Prepare();
    if (apagada) ApagarBaseDatos(t.fichero);
    FailNextStatementForTesting(t.path, isc_req_sync);
    try {
      q.Open();
      ADD_FAILURE() << "the statement ran";
    } catch (const EIBError& e) {
      EXPECT_EQ(e.IBErrorCode, isc_req_sync);
      EXPECT_NE(std::string(e.what()).find("request synchronization error"), std::string::npos) << e.what();
      EXPECT_EQ(e.IsConnectionLost(), apagada);
      EXPECT_FALSE(e.IsBugcheck());
    }
    EXPECT_EQ(t.db.Broken(), apagada);
    if (apagada) {
      EncenderBaseDatos(t.fichero);
    } else {
      EXPECT_NO_THROW(q.Open());
      EXPECT_FALSE(q.Eof());
    }
  }
}

TEST(DbTransactions, TransactionStartsItselfAndRollbackDiscards) {
  TestDb t;
  EXPECT_FALSE(t.tr.InTransaction());
  InsertConfig(t.db, t.tr, "R", "a");
  EXPECT_TRUE(t.tr.InTransaction());
  t.tr.Rollback();
  EXPECT_FALSE(t.tr.InTransaction());
  EXPECT_EQ(CountConfig(t.db, t.tr, "R"), 0);
  InsertConfig(t.db, t.tr, "R", "b");
  t.tr.CommitRetaining();
  EXPECT_TRUE(t.tr.InTransaction());
  t.tr.Rollback();  // the retained commit stays
  EXPECT_EQ(CountConfig(t.db, t.tr, "R"), 1);
  EXPECT_THROW(t.tr.StartTransaction(), EDatabaseError);  // already active
}

TEST(DbTransactions, SecondAttachmentSeesRowOnlyAfterCommit) {
  TestDb t;
  TIBDatabase db2;
  db2.DatabaseName = t.path;
  db2.Open();
  TIBTransaction tr2(db2);

  InsertConfig(t.db, t.tr, "C", "x");
  EXPECT_EQ(CountConfig(db2, tr2, "C"), 0);  // not yet committed (and no wait on it)
  t.tr.Commit();
  EXPECT_EQ(CountConfig(db2, tr2, "C"), 1);  // read committed: seen in the running transaction
  tr2.Commit();
}

// A transaction that reads on its attachment's kept read transaction until
// its first write: reads start nothing and see every commit at once; the
// first write starts its own transaction, which holds every write (and sees
// them) until its end, whatever reads came before.
TEST(DbTransactions, ReadsOnTheAttachmentUntilTheFirstWrite) {
  TestDb t;
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction trOtra(otra);
  TIBTransaction lee(t.db);
  lee.SetReadsOnAttachment(true);
  CountConfig(t.db, lee, "L");  // the attachment's kept one starts here
  lee.Commit();

  // Only reads, ended either way: no transaction starts; a commit made
  // elsewhere between two reads shows in the second.
  const uint64_t antes = FirebirdTransactionsStarted();
  for (const bool confirma : {true, false}) {
    SCOPED_TRACE(confirma ? "commit" : "rollback");
    const int vistas = CountConfig(t.db, lee, "L");
    EXPECT_TRUE(lee.InTransaction());
    InsertConfig(otra, trOtra, "L", confirma ? "c" : "r");
    trOtra.Commit();
    EXPECT_EQ(CountConfig(t.db, lee, "L"), vistas + 1);
    if (confirma) lee.Commit();
    else lee.Rollback();
    EXPECT_FALSE(lee.InTransaction());
  }
  EXPECT_EQ(FirebirdTransactionsStarted() - antes, 2u);  // the other attachment's two inserts only

  // Read, write, read again, end: the writes are one transaction that sees
  // them, held from other attachments and from a reader on the kept one
  // until it ends; a rollback keeps none of them.
  struct Caso {
    bool confirma;
    int quedan;
  };
  for (const Caso c : {Caso{false, 0}, Caso{true, 2}}) {
    SCOPED_TRACE(c.confirma ? "commit" : "rollback");
    const std::string seccion = c.confirma ? "W1" : "W0";
    TIBTransaction otroLector(t.db);
    otroLector.SetReadsOnAttachment(true);
    EXPECT_EQ(CountConfig(t.db, lee, seccion), 0);
    InsertConfig(t.db, lee, seccion, "a");
    InsertConfig(t.db, lee, seccion, "b");
    EXPECT_EQ(CountConfig(t.db, lee, seccion), 2);
    EXPECT_EQ(CountConfig(t.db, otroLector, seccion), 0);
    EXPECT_EQ(CountConfig(otra, trOtra, seccion), 0);
    if (c.confirma) lee.Commit();
    else lee.Rollback();
    EXPECT_EQ(CountConfig(otra, trOtra, seccion), c.quedan);
    EXPECT_EQ(CountConfig(t.db, otroLector, seccion), c.quedan);
    EXPECT_EQ(CountConfig(t.db, lee, seccion), c.quedan);
    lee.Commit();
  }
  trOtra.Commit();
}

TEST(DbTransactions, ParametersChooseLockWaitAndIsolation) {
  TestDb t;
  InsertConfig(t.db, t.tr, "L", "row");
  t.tr.Commit();
  TIBDatabase db2;
  db2.DatabaseName = t.path;
  db2.Open();

  // nowait: a write that meets another transaction's lock fails at once.
  TIBSQL lock(t.db, t.tr);
  lock.SQL.Add("UPDATE CONFIG SET OPTIONVALUE = 'mine' WHERE SECTION = 'L'");
  lock.ExecQuery();
  TIBTransaction nowait(db2);
  nowait.Params = {"read_committed", "rec_version", "nowait"};
  TIBSQL other(db2, nowait);
  other.SQL.Add("UPDATE CONFIG SET OPTIONVALUE = 'theirs' WHERE SECTION = 'L'");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(other.ExecQuery(), EIBError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  nowait.Rollback();
  t.tr.Commit();

  // concurrency: a snapshot does not see what was committed after it began.
  TIBTransaction snapshot(db2);
  snapshot.Params = {"concurrency", "nowait"};
  EXPECT_EQ(CountConfig(db2, snapshot, "S"), 0);
  InsertConfig(t.db, t.tr, "S", "later");
  t.tr.Commit();
  EXPECT_EQ(CountConfig(db2, snapshot, "S"), 0);
  snapshot.Commit();
  EXPECT_EQ(CountConfig(db2, snapshot, "S"), 1);
  snapshot.Commit();

  // An unknown word is refused instead of silently changing the locking.
  TIBTransaction typo(db2);
  typo.Params = {"read_commited"};
  EXPECT_THROW(typo.StartTransaction(), EDatabaseError);
}

// no_auto_undo: a transaction without an undo log still takes back all it
// wrote when it rolls back.
TEST(DbTransactions, ATransactionWithoutUndoLogRollsBackWhole) {
  TestDb t;
  TIBTransaction sinDeshacer(t.db);
  sinDeshacer.Params = {"read_committed", "rec_version", "wait", "no_auto_undo"};
  InsertConfig(t.db, sinDeshacer, "U", "gone");
  EXPECT_EQ(CountConfig(t.db, sinDeshacer, "U"), 1);
  sinDeshacer.Rollback();
  EXPECT_EQ(CountConfig(t.db, t.tr, "U"), 0);
}

TEST(DbTransactions, CloseRollsBackAndQueriesSurviveReconnect) {
  TestDb t;
  auto q = t.Query();
  q->SQL.Add("SELECT COUNT(*) AS N FROM CONFIG");
  q->Open();
  TField& n = q->FieldByName("N");
  const int antes = n.AsInteger();
  InsertConfig(t.db, t.tr, "K", "a");
  t.db.Close();
  EXPECT_FALSE(t.db.Connected());
  EXPECT_FALSE(t.tr.InTransaction());
  EXPECT_FALSE(q->Active());
  t.db.Open();
  q->Open();
  EXPECT_EQ(n.AsInteger(), antes);  // a field looked up before the reconnect still reads
}

TEST(DbSql, RowsAffectedAndForwardCursor) {
  TestDb t;
  for (const char* n : {"a", "b", "c"}) InsertConfig(t.db, t.tr, "W", n);
  auto s = t.Sql();
  s->SQL.Add("UPDATE CONFIG SET OPTIONVALUE = :V WHERE SECTION = :S");
  s->ParamByName("V").SetString("new");
  s->ParamByName("S").SetString("W");
  s->ExecQuery();
  EXPECT_EQ(s->RowsAffected(), 3);
  s->ParamByName("S").SetString("none");
  s->ExecQuery();
  EXPECT_EQ(s->RowsAffected(), 0);

  auto d = t.Sql();
  d->SQL.Add("DELETE FROM CONFIG WHERE OPTIONNAME = 'b'");
  d->ExecQuery();
  EXPECT_EQ(d->RowsAffected(), 1);

  // UPDATE OR INSERT reports as an update; a row it inserts still counts.
  auto u = t.Sql();
  u->SQL.Add("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('X', :N, 'v')");
  u->SQL.Add("MATCHING (SECTION, OPTIONNAME)");
  u->ParamByName("N").SetString("fresh");
  u->ExecQuery();
  EXPECT_EQ(u->RowsAffected(), 1);
  u->ExecQuery();
  EXPECT_EQ(u->RowsAffected(), 1);

  auto c = t.Sql();
  c->SQL.Add("SELECT OPTIONNAME, OPTIONVALUE FROM CONFIG WHERE SECTION = 'W' ORDER BY OPTIONNAME");
  c->ExecQuery();
  EXPECT_TRUE(c->Open());
  std::vector<std::string> seen;
  while (!c->Eof()) {
    seen.push_back(c->FieldByName("optionname").AsString() + "=" + c->FieldByName("OPTIONVALUE").AsString());
    c->Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a=new", "c=new"}));
  EXPECT_TRUE(c->FieldByName("OPTIONNAME").IsNull());
  c->Close();
  EXPECT_FALSE(c->Open());

  // A cursor ends with its transaction; running it again starts afresh.
  c->ExecQuery();
  t.tr.Commit();
  EXPECT_FALSE(c->Open());
  c->ExecQuery();
  EXPECT_FALSE(c->Eof());
}

TEST(DbThreads, SeparateAttachmentsWorkOnSeparateThreads) {
  TestDb t;
  t.db.Close();
  std::vector<std::thread> threads;
  std::vector<std::string> errors(4);
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      try {
        TIBDatabase db;
        db.DatabaseName = t.path;
        db.Open();
        TIBTransaction tr(db);
        for (int i = 0; i < 50; ++i) {
          InsertConfig(db, tr, std::string("T").append(std::to_string(k)), std::to_string(i));
          if (i % 10 == 9) tr.Commit();
        }
        if (CountConfig(db, tr, "T" + std::to_string(k)) != 50) errors[size_t(k)] = "wrong count";
        tr.Commit();
      } catch (const std::exception& e) {
        errors[size_t(k)] = e.what();
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const auto& e : errors) EXPECT_EQ(e, "");
}

// Second process: opens the file embedded while the parent holds it open,
// checks the parent's committed row and adds its own.
int ChildOpensSharedFile(const std::vector<std::string>& args) {
  TIBDatabase db;
  db.DatabaseName = args.at(0);
  db.Open();
  TIBTransaction tr(db);
  if (CountConfig(db, tr, "PARENT") != 1) return 3;
  InsertConfig(db, tr, "CHILD", "x");
  tr.Commit();
  return 0;
}
testsupport::ChildRegistrar childOpensSharedFile("db-open-shared-file", ChildOpensSharedFile);

TEST(DbProcesses, TwoProcessesShareOneEmbeddedFile) {
  TestDb t;
  InsertConfig(t.db, t.tr, "PARENT", "x");
  t.tr.Commit();
  EXPECT_EQ(CountConfig(t.db, t.tr, "CHILD"), 0);  // keeps the attachment and a transaction open
  ASSERT_EQ(testsupport::RunChild("db-open-shared-file", {t.path}), 0);
  EXPECT_EQ(CountConfig(t.db, t.tr, "CHILD"), 1);
}

}  // namespace
