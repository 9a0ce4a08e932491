// Transactions, attachments, errors, TIBSQL cursors and sharing one file
// between threads and processes.
#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/db/ibx_testing.h"
#include "platform/db/reachability.h"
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

// A statement whose cursor the server left when it went away ends with its
// cursor out of step ("request synchronization error", "Attempt to reopen
// an open cursor", "Cursor is not open"): a lost connection when the
// attachment does not answer either (raised as the connection's own error),
// or when an outage of the database is under way (another attachment found
// it lost), else the statement's own error, the attachment still in use and
// the statement prepared anew. An I/O error on the file belongs to an outage
// under way too, and is the statement's own without one.
TEST(DbErrors, ACursorOutOfStepIsALostConnectionOnlyWhenTheAttachmentIsGoneOrItsDatabaseIsOut) {
  enum class Estado { Responde, Apagada, EnCaida };
  struct Caso {
    long codigo;
    const char* texto;
    Estado estado;
    bool perdida;
  };
  const Caso casos[] = {
      {isc_req_sync, "request synchronization error", Estado::Responde, false},
      {isc_req_sync, "request synchronization error", Estado::Apagada, true},
      {isc_req_sync, "request synchronization error", Estado::EnCaida, true},
      {isc_dsql_cursor_open_err, "Attempt to reopen an open cursor", Estado::Responde, false},
      {isc_dsql_cursor_open_err, "Attempt to reopen an open cursor", Estado::Apagada, true},
      {isc_dsql_cursor_open_err, "Attempt to reopen an open cursor", Estado::EnCaida, true},
      {isc_cursor_not_open, "Cursor is not open", Estado::Responde, false},
      {isc_cursor_not_open, "Cursor is not open", Estado::EnCaida, true},
      {isc_io_read_err, "Error while trying to read from file", Estado::Responde, false},
      {isc_io_read_err, "Error while trying to read from file", Estado::EnCaida, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + (c.estado == Estado::Responde  ? ", the database answers"
                                         : c.estado == Estado::Apagada ? ", the database is shut down"
                                                                       : ", an outage of the database under way"));
    TestDb t;
    // Under way when the server goes: its transaction started, its statement prepared.
    t.tr.StartTransaction();
    TIBQuery q(t.db, t.tr);
    q.SQL.Add("SELECT COUNT(*) FROM CONFIG");
    q.Prepare();
    if (c.estado == Estado::Apagada) ApagarBaseDatos(t.fichero);
    if (c.estado == Estado::EnCaida) {
      TIBDatabase otra;
      otra.DatabaseName = t.path;
      otra.Open();
      TIBTransaction tr(otra);
      TIBQuery lost(otra, tr);
      lost.SQL.Add("SELECT 1 FROM RDB$DATABASE");
      FailNextStatementForTesting(t.path, isc_net_read_err);
      EXPECT_THROW(lost.Open(), EIBError);
      ASSERT_FALSE(DatabaseReachable(t.path));
    }
    FailNextStatementForTesting(t.path, c.codigo);
    try {
      q.Open();
      ADD_FAILURE() << "the statement ran";
    } catch (const EIBError& e) {
      // The connection's own error when it was asked, else the statement's.
      if (c.estado == Estado::Apagada) {
        EXPECT_EQ(e.IBErrorCode, isc_att_shutdown) << e.what();
      } else {
        EXPECT_EQ(e.IBErrorCode, c.codigo);
        EXPECT_NE(std::string(e.what()).find(c.texto), std::string::npos) << e.what();
      }
      EXPECT_EQ(e.IsConnectionLost(), c.perdida);
      EXPECT_FALSE(e.IsBugcheck());
    }
    EXPECT_EQ(t.db.Broken(), c.perdida);
    if (c.estado == Estado::Apagada) EncenderBaseDatos(t.fichero);
    if (!c.perdida) {
      EXPECT_NO_THROW(q.Open());
      EXPECT_FALSE(q.Eof());
    }
    q.Close();
    TIBDatabase nueva;  // the database answers again: its outage is over for the process
    nueva.DatabaseName = t.path;
    nueva.Open();
    EXPECT_TRUE(DatabaseReachable(t.path));
  }
}

// A forward-only cursor whose close fails (the connection went meanwhile:
// the client library still counts the cursor open) is never run again: the
// statement prepares anew when it runs next, and the failure counts as the
// lost connection it is. Here the attachment still answers, so the
// statement runs; it never meets "Attempt to reopen an open cursor".
TEST(DbErrors, ACursorThatDidNotCloseIsNeverRunAgain) {
  struct Caso {
    const char* nombre;
    std::function<void(TestDb&, TIBSQL&)> cerrar;  // what closes the cursor, and fails
  };
  const Caso casos[] = {
      {"the statement run again", [](TestDb&, TIBSQL&) {}},
      {"the end of its transaction", [](TestDb& t, TIBSQL&) { t.tr.Commit(); }},
      {"its close", [](TestDb&, TIBSQL& s) { s.Close(); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb t;
    for (const char* n : {"a", "b", "c"}) InsertConfig(t.db, t.tr, "R", n);
    t.tr.Commit();
    TIBSQL s(t.db, t.tr);
    s.SQL.Add("SELECT OPTIONNAME FROM CONFIG WHERE SECTION = 'R' ORDER BY OPTIONNAME");
    s.ExecQuery();
    ASSERT_TRUE(s.Open());
    FailNextCursorCloseForTesting(t.path, isc_net_read_err);
    c.cerrar(t, s);
    try {
      s.ExecQuery();
      EXPECT_EQ(s.FieldByName("OPTIONNAME").AsString(), "a");
    } catch (const EIBError& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(t.db.Broken()) << "the failed close was not taken for a lost connection";
    s.Close();
    t.tr.Rollback();
    t.db.Close();
    t.db.Open();  // the database answers again: its outage is over for the process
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
