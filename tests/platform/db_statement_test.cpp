// The statement helpers (SetSQL / OpenSQL / ExecSQL / bind lists) on a real
// embedded database.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

const char* const kTable = R"(
CREATE TABLE T_STMT (
  ID      INTEGER NOT NULL PRIMARY KEY,
  NAME    VARCHAR(60),
  BIGV    BIGINT,
  AMOUNT  DOUBLE PRECISION,
  DAY_    DATE,
  MOMENT  TIMESTAMP
);
)";

class DbStatement : public ::testing::Test {
 protected:
  void SetUp() override { t.db.ExecuteScript(kTable); }
  void AddRow(int id, const char* name) {
    auto s = t.Sql();
    ExecSQL(*s, {"INSERT INTO T_STMT (ID, NAME) VALUES (:ID, :NAME)"}, {{"ID", id}, {"NAME", name}});
  }
  TestDb t;
};

// An open query given new text is closed and prepared again; given the same
// text it is still closed, so opening it reads the table afresh instead of
// keeping the old result.
TEST_F(DbStatement, SettingTheTextOfAnOpenQueryClosesIt) {
  AddRow(1, "one");
  auto q = t.Query();
  OpenSQL(*q, {"SELECT ID FROM T_STMT", "ORDER BY ID"});
  ASSERT_TRUE(q->Active());
  EXPECT_EQ(q->RecordCount(), 1);

  SetSQL(*q, {"SELECT NAME FROM T_STMT", "WHERE ID = :ID"});
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(q->Prepared());
  OpenSQL(*q, {"SELECT NAME FROM T_STMT", "WHERE ID = :ID"}, {{"ID", 1}});
  EXPECT_TRUE(q->Prepared());
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");
  EXPECT_EQ(q->FindField("ID"), nullptr);

  // Same text again: the prepared statement is kept, the result is not.
  AddRow(2, "two");
  SetSQL(*q, {"SELECT NAME FROM T_STMT", "WHERE ID = :ID"});
  EXPECT_FALSE(q->Active());
  EXPECT_TRUE(q->Prepared());
  OpenSQL(*q, {"SELECT NAME FROM T_STMT", "WHERE ID = :ID"}, {{"ID", 2}});
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "two");

  // The lines are kept as given, one list entry each.
  ASSERT_EQ(q->SQL.Count(), 2);
  EXPECT_EQ(q->SQL[0], "SELECT NAME FROM T_STMT");
  EXPECT_EQ(q->SQL[1], "WHERE ID = :ID");
}

TEST_F(DbStatement, SettingTheTextOfAStatementClosesItsCursor) {
  AddRow(1, "one");
  AddRow(2, "two");
  auto s = t.Sql();
  SetSQL(*s, {"SELECT ID FROM T_STMT ORDER BY ID"});
  s->ExecQuery();
  ASSERT_TRUE(s->Open());
  SetSQL(*s, {"SELECT COUNT(*) AS N FROM T_STMT"});
  EXPECT_FALSE(s->Open());
  s->ExecQuery();
  EXPECT_EQ(s->FieldByName("N").AsInteger(), 2);
}

// Each kind of value goes in through a bind list and reads back as written.
TEST_F(DbStatement, BindsOfEveryKind) {
  const TDateTime moment = EncodeDateTime(2024, 2, 29, 13, 45, 30);
  const std::string text = "from a string";  // a bind list only refers to its values
  auto sameDay = [](const TField& f) { EXPECT_EQ(f.AsDateTime().Val, EncodeDate(2024, 2, 29).Val); };
  struct Case {
    const char* column;
    SqlParam value;
    std::function<void(const TField&)> check;
  };
  auto isNull = [](const TField& f) { EXPECT_TRUE(f.IsNull()); };
  const std::vector<Case> cases = {
      {"NAME", {"V", "señal 'quoted'"}, [](const TField& f) { EXPECT_EQ(f.AsString(), "señal 'quoted'"); }},
      {"NAME", {"V", text}, [&](const TField& f) { EXPECT_EQ(f.AsString(), text); }},
      // NULL right after a value in the same statement: the value must not stay.
      {"NAME", {"V", SqlNull}, isNull},
      {"BIGV", {"V", int32_t(-7)}, [](const TField& f) { EXPECT_EQ(f.AsInt64(), -7); }},
      {"BIGV", {"V", int64_t(9007199254740993LL)}, [](const TField& f) { EXPECT_EQ(f.AsInt64(), 9007199254740993LL); }},
      {"AMOUNT", {"V", 0.1}, [](const TField& f) { EXPECT_EQ(f.AsFloat(), 0.1); }},
      // Single precision: the column gets the nearest float, not the double.
      {"AMOUNT", {"V", SqlFloat{123456.78}}, [](const TField& f) { EXPECT_EQ(f.AsFloat(), 123456.78125); }},
      {"DAY_", {"V", SqlDate{moment}}, sameDay},
      {"MOMENT", {"V", SqlDate{moment}}, sameDay},  // into a TIMESTAMP: midnight
      {"MOMENT", {"V", SqlTimeStamp{moment}}, [&](const TField& f) { EXPECT_NEAR(f.AsDateTime().Val, moment, 1e-9); }},
      {"MOMENT", {"V", SqlNull}, isNull},
  };
  auto s = t.Sql();
  auto q = t.Query();
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " #" + std::to_string(id));
    ++id;
    const std::string column = c.column;
    ASSERT_EQ(ExecSQL(*s, {"INSERT INTO T_STMT (ID, " + column + ") VALUES (:ID, :V)"}, {{"ID", id}, c.value}), 1);
    OpenSQL(*q, {"SELECT " + column + " FROM T_STMT WHERE ID = :ID"}, {{"id", id}});
    ASSERT_EQ(q->RecordCount(), 1);
    c.check(q->Fields(0));
    // The same value also finds the row when it is compared in a WHERE.
    if (!q->Fields(0).IsNull()) {
      OpenSQL(*q, {"SELECT ID FROM T_STMT WHERE " + column + " = :V AND ID = :ID"}, {c.value, {"ID", id}});
      EXPECT_EQ(q->RecordCount(), 1);
    }
  }
}

TEST_F(DbStatement, BindingANameTheTextDoesNotHaveNamesIt) {
  auto q = t.Query();
  try {
    OpenSQL(*q, {"SELECT ID FROM T_STMT WHERE ID = :ID"}, {{"CODE", 1}});
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("CODE"), std::string::npos) << e.what();
  }
}

TEST_F(DbStatement, ExecReturnsTheRowsAffectedAndClosesTheStatement) {
  for (int i = 1; i <= 3; ++i) AddRow(i, i == 3 ? "other" : "same");
  auto s = t.Sql();
  struct Case {
    const char* sql;
    const char* name;
    int rows;
  };
  const Case cases[] = {
      {"UPDATE T_STMT SET AMOUNT = 1 WHERE NAME = :NAME", "same", 2},
      {"UPDATE T_STMT SET AMOUNT = 2 WHERE NAME = :NAME", "none", 0},
      {"DELETE FROM T_STMT WHERE NAME = :NAME", "other", 1},
      {"DELETE FROM T_STMT WHERE NAME = :NAME", "other", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sql) + " / " + c.name);
    EXPECT_EQ(ExecSQL(*s, {c.sql}, {{"NAME", c.name}}), c.rows);
    EXPECT_FALSE(s->Open());
  }
  // The split form: set, bind by hand, execute.
  SetSQL(*s, {"DELETE FROM T_STMT", "WHERE ID = :ID"});
  s->ParamByName("ID").SetInteger(1);
  EXPECT_EQ(ExecSQL(*s), 1);
}

// A query or statement whose last run failed takes new text and runs it.
TEST_F(DbStatement, ReusedWithNewTextAfterAnError) {
  AddRow(1, "one");
  auto q = t.Query();
  EXPECT_THROW(OpenSQL(*q, {"SELECT NOPE FROM T_STMT"}), EIBError);
  EXPECT_FALSE(q->Active());
  OpenSQL(*q, {"SELECT NAME FROM T_STMT WHERE ID = :ID"}, {{"ID", 1}});
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");

  auto s = t.Sql();
  try {
    ExecSQL(*s, {"INSERT INTO T_STMT (ID, NAME) VALUES (:ID, :NAME)"}, {{"ID", 1}, {"NAME", "again"}});
    FAIL() << "no error";
  } catch (const EIBError& e) {
    EXPECT_EQ(e.IBErrorCode, 335544665) << e.what();  // unique key violation
  }
  EXPECT_EQ(ExecSQL(*s, {"UPDATE T_STMT SET NAME = :NAME", "WHERE ID = :ID"}, {{"NAME", "uno"}, {"ID", 1}}), 1);
  OpenSQL(*q, {"SELECT NAME FROM T_STMT WHERE ID = :ID"}, {{"ID", 1}});
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "uno");
}

}  // namespace
