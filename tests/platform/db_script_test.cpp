// Scripts: splitting rules and running DDL with procedures.
#include <gtest/gtest.h>

#include "platform/db/script_splitter.h"
#include "support/testdb.h"

namespace {

using ibx_detail::ScriptStatement;

// Eleven lines of script come out as seven statements. Each SET TERM changes the terminator and
// yields no entry, and the lone semicolon yields none either.
TEST(ScriptSplit, TerminatorsQuotesCommentsAndSetTerm) {
  const std::string script = "-- header; with a semicolon\n"
                             "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b');\n"
                             "/* block ; comment */ INSERT INTO A VALUES ('it''s; fine');\n"
                             "SET TERM ^ ;\n"
                             "CREATE PROCEDURE P AS BEGIN EXIT; END^\n"
                             "SET TERM ; ^\n"
                             "SET AUTODDL ON;\n"
                             "commit work;\n"
                             "SELECT \"odd;name\" FROM A;\n"
                             "   ;  \n"
                             "ROLLBACK";
  auto st = ibx_detail::SplitScript(script);
  ASSERT_EQ(st.size(), 7u);
  // The header comment is gone from the text, and its semicolon ended nothing. The semicolon
  // inside the quoted default stays, while the terminator itself is cut off.
  EXPECT_EQ(st[0].text, "CREATE TABLE A (X VARCHAR(10) DEFAULT 'a;b')");
  EXPECT_EQ(st[1].text, "INSERT INTO A VALUES ('it''s; fine')");
  // With ^ as the terminator, the semicolon after EXIT is part of the body.
  EXPECT_EQ(st[2].text, "CREATE PROCEDURE P AS BEGIN EXIT; END");
  EXPECT_EQ(st[3].kind, ScriptStatement::Kind::Ignored);
  // Keywords match in lower case too, and the optional WORK is accepted.
  EXPECT_EQ(st[4].kind, ScriptStatement::Kind::Commit);
  EXPECT_EQ(st[5].text, "SELECT \"odd;name\" FROM A");
  EXPECT_EQ(st[5].kind, ScriptStatement::Kind::Sql);
  // The last statement has no terminator; the end of the script closes it.
  EXPECT_EQ(st[6].kind, ScriptStatement::Kind::Rollback);
}

// Named parameters become positional question marks, so the order of the names is what ties each
// value to its place. Names keep their case and lose their quotes; a colon inside a literal, a
// quoted identifier or a comment is left alone.
TEST(ScriptSplit, ParameterRewrite) {
  struct Case {
    const char* sql;
    const char* rewritten;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b"}},
      {"SELECT ':A', \":B\" FROM T -- :C\nWHERE X = :D", "SELECT ':A', \":B\" FROM T -- :C\nWHERE X = ?", {"D"}},
      {"SELECT 1 /* :A */ FROM T WHERE X=:\"Mixed Case\"", "SELECT 1 /* :A */ FROM T WHERE X=?", {"Mixed Case"}},
      {"SELECT 'it''s :x' FROM T WHERE Y = :Y_1$", "SELECT 'it''s :x' FROM T WHERE Y = ?", {"Y_1$"}},
      {"SELECT a:b FROM T", "SELECT a? FROM T", {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::string> names;
    EXPECT_EQ(ibx_detail::RewriteParams(c.sql, names), c.rewritten);
    EXPECT_EQ(names, c.names);
  }
}

TEST(DbScript, RunsDdlProceduresAndData) {
  TestDb t(schema::Kind::Hotel, false);
  // The colons in :PID and :LABEL belong to the procedure body and must reach the server as
  // written, not be rewritten as parameters.
  t.db.ExecuteScript(R"(
    /* tables; then a procedure that uses them */
    CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, LABEL VARCHAR(40));
    INSERT INTO ITEMS VALUES (1, 'semi;colon');
    INSERT INTO ITEMS VALUES (2, 'caret ^ and -- dashes');
    CREATE GENERATOR GEN_ITEMS;
    SET GENERATOR GEN_ITEMS TO 10;

    SET TERM ^ ;
    CREATE PROCEDURE ITEM_LABEL (PID INTEGER)
    RETURNS (LABEL VARCHAR(40), NEXT_ID INTEGER)
    AS
    BEGIN
      /* a statement; inside the body */
      SELECT LABEL FROM ITEMS WHERE ID = :PID INTO :LABEL;
      NEXT_ID = GEN_ID(GEN_ITEMS, 1);
      SUSPEND;
    END^
    SET TERM ; ^
    COMMIT;
    EXECUTE PROCEDURE POST_CUSTOM_EVENT('script');
  )");

  auto q = t.Query();
  q->SQL.Add("SELECT LABEL, NEXT_ID FROM ITEM_LABEL(:ID)");
  q->ParamByName("ID").SetInteger(1);
  q->Open();
  EXPECT_EQ(q->FieldByName("LABEL").AsString(), "semi;colon");
  // The generator was set to 10, so the first run of the procedure returns 11.
  EXPECT_EQ(q->FieldByName("NEXT_ID").AsInteger(), 11);
  q->Close();
  q->ParamByName("ID").SetInteger(2);
  q->Open();
  EXPECT_EQ(q->FieldByName("LABEL").AsString(), "caret ^ and -- dashes");

  // EXECUTE PROCEDURE with outputs returns its row through TIBSQL and TIBQuery.
  auto s = t.Sql();
  s->SQL.Add("EXECUTE PROCEDURE ITEM_LABEL(2)");
  s->ExecQuery();
  EXPECT_FALSE(s->Eof());
  EXPECT_EQ(s->FieldByName("LABEL").AsString(), "caret ^ and -- dashes");
  auto p = t.Query();
  p->SQL.Add("EXECUTE PROCEDURE ITEM_LABEL(1)");
  p->Open();
  EXPECT_EQ(p->RecordCount(), 1);
  // Each run takes one generator value: the two opens above took 11 and 12, the TIBSQL call 13, so
  // this one gets 14. An extra hidden execution would show up here as a higher number.
  EXPECT_EQ(p->FieldByName("NEXT_ID").AsInteger(), 14);
}

TEST(DbScript, FailingStatementRollsBackAndNamesIt) {
  TestDb t(schema::Kind::Hotel, false);
  try {
    t.db.ExecuteScript("CREATE TABLE OK1 (ID INTEGER);\n"
                       "INSERT INTO OK1 VALUES (1);\n"
                       "INSERT INTO MISSING_TABLE VALUES (1);\n");
    FAIL() << "script with a bad statement succeeded";
  } catch (const EIBError& e) {
    EXPECT_NE(std::string(e.what()).find("MISSING_TABLE"), std::string::npos);
    EXPECT_NE(e.IBErrorCode, 0);
  }
  auto q = t.Query();
  q->SQL.Add("SELECT COUNT(*) FROM OK1");  // the DDL was committed, the insert was not
  q->Open();
  // Zero proves both halves: the SELECT would raise an error if OK1 did not exist, and a count of
  // 1 would mean the insert before the failure survived.
  EXPECT_EQ(q->Fields(0).AsInteger(), 0);
}

}  // namespace
