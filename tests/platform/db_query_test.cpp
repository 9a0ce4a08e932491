// Reading and binding through TIBQuery on a real embedded database.
#include <gtest/gtest.h>

#include <cmath>

#include "support/testdb.h"

namespace {

// One column for each type the tests read or bind. Only ID is NOT NULL, so a test can insert an ID
// alone and leave the rest NULL.
const char* const kTable = R"(
CREATE TABLE T_ALL (
  ID      INTEGER NOT NULL PRIMARY KEY,
  NAME    VARCHAR(60),
  CODE    CHAR(5),
  AMOUNT  DOUBLE PRECISION,
  PRICE   NUMERIC(15,2),
  SMALLV  SMALLINT,
  BIGV    BIGINT,
  FL      FLOAT,
  DAY_    DATE,
  MOMENT  TIMESTAMP,
  TM      TIME,
  MEMO    BLOB SUB_TYPE TEXT,
  DATA    BLOB SUB_TYPE BINARY,
  FLAG    BOOLEAN
);
)";

// GoogleTest makes a new fixture object for each test, so every test starts with its own TestDb
// and an empty T_ALL, and IDs can start at 1 again.
class DbQuery : public ::testing::Test {
 protected:
  void SetUp() override { t.db.ExecuteScript(kTable); }
  // Inserts (ID, NAME, CODE) rows.
  void AddRows(const std::vector<std::tuple<int, std::string, std::string>>& rows) {
    // One statement serves all the rows: each pass binds the three parameters anew and executes it
    // again.
    auto q = t.Sql();
    q->SQL.Add("INSERT INTO T_ALL (ID, NAME, CODE) VALUES (:ID, :NAME, :CODE)");
    for (const auto& [id, name, code] : rows) {
      q->ParamByName("ID").SetInteger(id);
      q->ParamByName("NAME").SetString(name);
      q->ParamByName("CODE").SetString(code);
      q->ExecQuery();
    }
  }
  TestDb t;
};

TEST_F(DbQuery, ParameterRepeatsAndIsNotSeenInLiteralsOrComments) {
  AddRows({{1, "one", "A"}, {2, "two", "B"}, {3, ":id", "C"}});
  auto q = t.Query();
  // Colons sit here in a literal, a quoted alias and a line comment, and none of them may become a
  // parameter. The comment must also end with this line, or it would swallow the WHERE added next.
  q->SQL.Add("SELECT ID, ':id' AS LIT, '' || ':x' AS \"Odd:y\" FROM T_ALL -- :skip");
  q->SQL.Add("WHERE /* :also ; */ ID = :id OR ID = :ID + 1 OR NAME = ':id'");
  q->SQL.Add("ORDER BY ID");
  // :id and :ID are one parameter, so a single assignment fills both places.
  EXPECT_EQ(q->ParamCount(), 1);
  EXPECT_EQ(q->FindParam("skip"), nullptr);
  EXPECT_EQ(q->FindParam("x"), nullptr);
  q->ParamByName("Id").SetInteger(1);
  q->Open();
  ASSERT_EQ(q->RecordCount(), 3);  // 1, 2 (= :id + 1) and 3 (NAME literal)
  EXPECT_EQ(q->FieldByName("LIT").AsString(), ":id");
  EXPECT_EQ(q->FieldByName("odd:y").AsString(), ":x");
  EXPECT_THROW(q->ParamByName("nope"), EDatabaseError);
}

// A parameter holds its value across Close and Open until it is cleared. The counts trace this: 2
// rows while NULL, 1 row with ID = 2, and 2 rows again after Clear.
TEST_F(DbQuery, UnassignedOrClearedParameterIsNull) {
  AddRows({{1, "one", "A"}, {2, "two", "B"}});
  auto q = t.Query();
  q->SQL.Add("SELECT COUNT(*) AS N FROM T_ALL WHERE (:ID IS NULL OR ID = :ID)");
  q->Open();
  EXPECT_EQ(q->FieldByName("N").AsInteger(), 2);
  q->Close();
  q->ParamByName("ID").SetInteger(2);
  q->Open();
  EXPECT_EQ(q->FieldByName("N").AsInteger(), 1);
  q->Close();
  q->ParamByName("ID").Clear();
  q->Open();
  EXPECT_EQ(q->FieldByName("N").AsInteger(), 2);
}

TEST_F(DbQuery, NullOfEveryTypeReadsAsDefaults) {
  t.Exec("INSERT INTO T_ALL (ID) VALUES (1)");
  auto q = t.Query();
  q->SQL.Add("SELECT NAME, CODE, AMOUNT, PRICE, SMALLV, BIGV, FL, DAY_, MOMENT, TM, MEMO, DATA, FLAG FROM T_ALL");
  q->Open();
  // Every column except ID. The exact count also keeps the loop below from passing with no fields
  // to check.
  ASSERT_EQ(q->FieldCount(), 13);
  for (int i = 0; i < q->FieldCount(); ++i) {
    TField& f = q->Fields(i);
    SCOPED_TRACE(f.FieldName());
    EXPECT_TRUE(f.IsNull());
    EXPECT_EQ(f.AsString(), "");
    EXPECT_EQ(f.AsInteger(), 0);
    EXPECT_EQ(f.AsInt64(), 0);
    EXPECT_EQ(f.AsFloat(), 0.0);
    EXPECT_EQ(f.AsDateTime().Val, 0.0);
    EXPECT_FALSE(f.AsBoolean());
    // The typed readers turn NULL into "", 0 or false, so only IsNull and the variant can tell a
    // NULL from a stored zero or empty text.
    EXPECT_TRUE(f.AsVariant().IsNull());
  }
}

TEST_F(DbQuery, ValuesOfEveryTypeRoundTrip) {
  auto ins = t.Sql();
  ins->SQL.Add("INSERT INTO T_ALL (ID, NAME, AMOUNT, PRICE, SMALLV, BIGV, FL, MOMENT, TM, FLAG)");
  ins->SQL.Add("VALUES (:ID, :NAME, :AMOUNT, :PRICE, :SMALLV, :BIGV, :FL, :MOMENT, :TM, :FLAG)");
  ins->ParamByName("ID").SetString("42");   // text into INTEGER: the engine converts
  ins->ParamByName("NAME").SetInteger(-7);  // integer into VARCHAR
  ins->ParamByName("AMOUNT").SetDouble(0.1);
  ins->ParamByName("PRICE").SetDouble(-0.05);  // double into NUMERIC
  ins->ParamByName("SMALLV").SetInteger(-300);
  // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double
  // anywhere would read back as ...992.
  ins->ParamByName("BIGV").SetInt64(9007199254740993LL);
  // 1.5 is exact in binary, so the float column can be compared for equality after widening to
  // double.
  ins->ParamByName("FL").SetFloat(1.5f);
  ins->ParamByName("MOMENT").SetDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 30, 250));
  ins->ParamByName("TM").SetTime(EncodeDateTime(2000, 1, 1, 8, 5, 0));
  ins->ParamByName("FLAG").SetBoolean(true);
  ins->ExecQuery();

  auto q = t.Query();
  q->SQL.Add("SELECT * FROM T_ALL");
  q->Open();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 42);
  EXPECT_EQ(q->FieldByName("ID").DataType(), TFieldType::Integer);
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "-7");
  EXPECT_EQ(q->FieldByName("NAME").AsInteger(), -7);
  EXPECT_EQ(q->FieldByName("AMOUNT").AsFloat(), 0.1);
  EXPECT_EQ(q->FieldByName("AMOUNT").AsString(), "0.1");
  EXPECT_EQ(q->FieldByName("PRICE").DataType(), TFieldType::Numeric);
  EXPECT_EQ(q->FieldByName("PRICE").AsFloat(), -0.05);
  EXPECT_EQ(q->FieldByName("PRICE").AsString(), "-0.05");
  EXPECT_EQ(q->FieldByName("SMALLV").AsInteger(), -300);
  EXPECT_EQ(q->FieldByName("BIGV").AsInt64(), 9007199254740993LL);
  EXPECT_EQ(q->FieldByName("BIGV").AsString(), "9007199254740993");
  EXPECT_EQ(q->FieldByName("FL").AsFloat(), 1.5);
  // The text stops at whole seconds, although the stored value has 250 ms.
  EXPECT_EQ(q->FieldByName("MOMENT").AsString(), "29/02/2024 13:45:30");
  // The tolerance is in days: 1e-9 is about 0.09 ms, so losing the 250 ms would fail here.
  EXPECT_NEAR(q->FieldByName("MOMENT").AsDateTime().Val, EncodeDateTime(2024, 2, 29, 13, 45, 30, 250).Val, 1e-9);
  EXPECT_EQ(q->FieldByName("TM").AsString(), "08:05:00");
  EXPECT_TRUE(q->FieldByName("FLAG").AsBoolean());
  EXPECT_EQ(q->FieldByName("FLAG").AsVariant(), Variant(true));
  // A timestamp has no reading as a boolean, and asking for one raises an error instead of
  // returning false.
  EXPECT_THROW(q->FieldByName("MOMENT").AsBoolean(), EConvertError);
}

// NUMERIC(15,2) is stored as a whole number of hundredths, so 0.07 is held as 7. Reading it must
// give the double nearest to the decimal, which is why the values are compared with EXPECT_EQ and
// no tolerance. The text drops trailing zeros: 1234.50 reads "1234.5" and 100 reads "100".
TEST_F(DbQuery, NumericReadsExactlyAsDoubleAndText) {
  struct Case {
    const char* literal;
    double value;
    const char* text;
  } cases[] = {
      {"1234.50", 1234.5, "1234.5"}, {"0.07", 0.07, "0.07"},
      {"-12.3", -12.3, "-12.3"},     {"9999999999999.99", 9999999999999.99, "9999999999999.99"},
      {"100", 100.0, "100"},
  };
  int id = 0;
  // IDs run from 1 in the order of the array, so ORDER BY ID returns the rows in step with the
  // cases.
  for (const auto& c : cases)
    t.Exec("INSERT INTO T_ALL (ID, PRICE) VALUES (" + std::to_string(++id) + ", " + c.literal + ")");
  auto q = t.Query();
  q->SQL.Add("SELECT PRICE FROM T_ALL ORDER BY ID");
  q->Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // Stops the test if a row is missing; past the end the last row would be compared again.
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName("PRICE").AsFloat(), c.value);
    EXPECT_EQ(q->FieldByName("PRICE").AsString(), c.text);
    q->Next();
  }
  // A double bound to NUMERIC(15,2) is rounded by the engine.
  auto u = t.Sql();
  u->SQL.Add("UPDATE T_ALL SET PRICE = :P WHERE ID = 1");
  // A plain 2.675 is held in a double as slightly less than that and could round either way; the
  // added 0.000000001 puts it clearly above the half, so 2.68 is the only right answer.
  u->ParamByName("P").SetDouble(2.675000001);
  u->ExecQuery();
  // The open result still holds the old price. Reopening runs the SELECT again and starts on ID 1,
  // the row just updated.
  q->Close();
  q->Open();
  EXPECT_EQ(q->FieldByName("PRICE").AsString(), "2.68");
}

TEST_F(DbQuery, DateParameterDropsTheTime) {
  auto ins = t.Sql();
  ins->SQL.Add("INSERT INTO T_ALL (ID, DAY_, MOMENT) VALUES (1, :D, :M)");
  // One second before midnight, so rounding to the nearest day instead of cutting the time off
  // would give 1 January.
  TDateTime when = EncodeDateTime(2023, 12, 31, 23, 59, 59);
  ins->ParamByName("D").SetDate(when);
  ins->ParamByName("M").SetDate(when);  // a timestamp column gets midnight
  ins->ExecQuery();
  auto q = t.Query();
  q->SQL.Add("SELECT DAY_, MOMENT FROM T_ALL");
  q->Open();
  EXPECT_EQ(q->FieldByName("DAY_").AsDateTime().Val, EncodeDate(2023, 12, 31).Val);
  EXPECT_EQ(q->FieldByName("DAY_").AsString(), "31/12/2023");
  EXPECT_EQ(q->FieldByName("MOMENT").AsDateTime().Val, EncodeDate(2023, 12, 31).Val);
  // A timestamp at exactly midnight is written without its time part.
  EXPECT_EQ(q->FieldByName("MOMENT").AsString(), "31/12/2023");
  // And a date parameter compares against a DATE column.
  q->Close();
  q->SQL.Clear();
  q->SQL.Add("SELECT COUNT(*) FROM T_ALL WHERE DAY_ = :D");
  // The 08:00 must be dropped here as well, or the value would not equal the stored date and the
  // count would be 0.
  q->ParamByName("D").SetDate(EncodeDateTime(2023, 12, 31, 8, 0, 0));
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
}

TEST_F(DbQuery, BlobsRoundTripBinaryAndText) {
  std::string binary;
  // A blob segment holds at most 65535 bytes, so 100000 bytes cannot travel in one. The zero bytes
  // would cut the data short if it were ever treated as a C string.
  for (int i = 0; i < 100000; ++i) binary += char(i % 256);  // zero bytes and a multi-segment size
  std::string text = "Habitación con baño — 25 € / noche\nsegunda línea";
  auto ins = t.Sql();
  ins->SQL.Add("INSERT INTO T_ALL (ID, DATA, MEMO) VALUES (:ID, :DATA, :MEMO)");
  ins->ParamByName("ID").SetInteger(1);
  ins->ParamByName("DATA").SetBlob(binary);
  ins->ParamByName("MEMO").SetString(text);
  ins->ExecQuery();
  ins->ParamByName("ID").SetInteger(2);
  // An empty string is bound as a blob of length zero, not as NULL; the second row checks that the
  // difference survives.
  ins->ParamByName("DATA").SetBlob(std::string());
  // SetBlob on a text column must read back the same text as SetString did on the first row.
  ins->ParamByName("MEMO").SetBlob(text);
  ins->ExecQuery();

  auto q = t.Query();
  q->SQL.Add("SELECT ID, DATA, MEMO, OCTET_LENGTH(MEMO) AS BYTES FROM T_ALL ORDER BY ID");
  q->Open();
  EXPECT_EQ(q->FieldByName("DATA").DataType(), TFieldType::Blob);
  EXPECT_EQ(q->FieldByName("MEMO").DataType(), TFieldType::Memo);
  EXPECT_EQ(q->FieldByName("DATA").AsBytes(), binary);
  EXPECT_EQ(q->FieldByName("MEMO").AsString(), text);
  // The same text takes 55 bytes in UTF-8, since the accented letters, the dash and the euro sign
  // need two or three bytes each, so 48 shows that it was converted on the way in.
  EXPECT_EQ(q->FieldByName("BYTES").AsInteger(), 48);  // stored as WIN1252, one byte a character
  q->Next();
  EXPECT_FALSE(q->FieldByName("DATA").IsNull());
  EXPECT_EQ(q->FieldByName("DATA").AsBytes(), "");
  EXPECT_EQ(q->FieldByName("MEMO").AsString(), text);
}

TEST_F(DbQuery, Win1252TextRoundTripsThroughUtf8Connection) {
  AddRows({{1, "año ñ €", "ñ€"}});
  auto q = t.Query();
  q->SQL.Add("SELECT NAME, CODE, CAST(NAME AS VARCHAR(60) CHARACTER SET OCTETS) AS RAW FROM T_ALL");
  q->SQL.Add("WHERE NAME = :N");
  // The bound text is converted too: in UTF-8 form it would not match the stored single-byte name.
  q->ParamByName("N").SetString("año ñ €");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "año ñ €");
  // "ñ€" already takes five bytes in UTF-8, so padding counted in bytes would add no blanks;
  // counted in characters it adds three.
  EXPECT_EQ(q->FieldByName("CODE").AsString(), "ñ€   ");            // CHAR(5) keeps its padding, in characters
  EXPECT_EQ(q->FieldByName("RAW").AsString(), "a\xF1o \xF1 \x80");  // one byte each in the file

  // A character that WIN1252 cannot hold is refused by the engine.
  auto ins = t.Sql();
  ins->SQL.Add("INSERT INTO T_ALL (ID, NAME) VALUES (2, :N)");
  ins->ParamByName("N").SetString("日本");
  // The error comes when the statement runs, not when the parameter is set.
  EXPECT_THROW(ins->ExecQuery(), EIBError);
}

TEST_F(DbQuery, NavigationAndRecordCount) {
  AddRows({{1, "a", "A"}, {2, "b", "B"}, {3, "c", "C"}, {4, "d", "D"}});
  auto q = t.Query();
  q->SQL.Add("SELECT ID FROM T_ALL ORDER BY ID");
  q->Open();
  // The full count is known straight after Open, while the cursor is still on the first row.
  EXPECT_EQ(q->RecordCount(), 4);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->RecNo(), 1);

  std::vector<int> forward, backward;
  // Eof turns true only when Next is called on the last row, not on reaching it, so the loop still
  // handles row 4.
  for (q->First(); !q->Eof(); q->Next()) forward.push_back(q->FieldByName("ID").AsInteger());
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(q->RecNo(), 4);  // Next past the end stays on the last row

  // Last sets Eof at once even though a row is current, so a loop written as while not Eof would
  // read nothing from here.
  q->Last();
  EXPECT_TRUE(q->Eof());
  EXPECT_FALSE(q->Bof());
  // The mirror of the forward loop: Bof turns true when Prior is called on row 1, after that row
  // has been read.
  for (; !q->Bof(); q->Prior()) backward.push_back(q->FieldByName("ID").AsInteger());
  EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(q->RecNo(), 1);

  // The backward loop left the cursor on row 1, so two steps reach row 3.
  q->Next();
  q->Next();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
  q->Prior();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
  EXPECT_FALSE(q->Bof());

  // Empty result.
  q->Close();
  q->SQL.Clear();
  q->SQL.Add("SELECT ID FROM T_ALL WHERE ID < 0");
  q->Open();
  EXPECT_TRUE(q->Active());
  // With no rows Bof and Eof are both true, RecNo is 0, and a field can still be asked for and
  // reads as NULL.
  EXPECT_TRUE(q->IsEmpty());
  EXPECT_TRUE(q->Eof());
  EXPECT_TRUE(q->Bof());
  EXPECT_EQ(q->RecNo(), 0);
  EXPECT_TRUE(q->FieldByName("ID").IsNull());
}

TEST_F(DbQuery, LocateOnTwoColumns) {
  AddRows({{1, "Ana", "X"}, {2, "Ana", "Y"}, {3, "Ñoño", "Y"}, {4, "Bea", "Y"}});
  auto q = t.Query();
  q->SQL.Add("SELECT ID, NAME, CODE FROM T_ALL ORDER BY ID");
  q->Open();
  // Columns are separated by semicolons and paired with the values by position, and all must
  // match: row 1 is also "Ana" but has code X, so row 2 is found. CODE is a CHAR(5), and its
  // padding does not get in the way of "Y".
  EXPECT_TRUE(q->Locate("NAME;CODE", {Variant("Ana"), Variant("Y")}));
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
  // The third argument ignores case, also for letters outside ASCII such as Ñ. Blanks after the
  // semicolon in the column list are accepted.
  EXPECT_TRUE(q->Locate("name; code", {Variant("ñOÑO"), Variant("y")}, true));
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
  // The fourth argument accepts a value that is only the start of the column, so "Be" finds "Bea".
  EXPECT_TRUE(q->Locate("NAME", {Variant("Be")}, false, true));
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 4);
  // The search covers the whole result, not just the rows after the cursor: it goes from row 4
  // back to row 1.
  EXPECT_TRUE(q->Locate("ID", {Variant(1)}));
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_FALSE(q->Locate("NAME;CODE", {Variant("Bea"), Variant("X")}));
  EXPECT_EQ(q->RecNo(), 1);  // stays put
  // A value that cannot be converted to the column's type simply matches nothing, while an unknown
  // column name is an error.
  EXPECT_FALSE(q->Locate("ID", {Variant("not a number")}));
  EXPECT_THROW(q->Locate("MISSING", {Variant(1)}), EDatabaseError);
}

TEST_F(DbQuery, RepeatedColumnNamesGetNumbered) {
  AddRows({{1, "parent", "P"}, {2, "child", "C"}});
  auto q = t.Query();
  // The first column of a name keeps it and later ones get a number from 1 upwards, so the three
  // NAME columns become NAME, NAME1 and NAME2. The plain name therefore reads from a, the parent.
  q->SQL.Add("SELECT a.ID, a.NAME, b.ID, b.NAME, b.NAME");
  // With IDs 1 and 2 the join gives one row, a = 1 and b = 2.
  q->SQL.Add("FROM T_ALL a JOIN T_ALL b ON b.ID = a.ID + 1");
  q->Open();
  ASSERT_EQ(q->FieldCount(), 5);
  EXPECT_EQ(q->Fields(2).FieldName(), "ID1");
  EXPECT_EQ(q->Fields(3).FieldName(), "NAME1");
  EXPECT_EQ(q->Fields(4).FieldName(), "NAME2");
  EXPECT_EQ(q->FieldByName("name").AsString(), "parent");
  EXPECT_EQ(q->FieldByName("Name1").AsString(), "child");
  EXPECT_EQ(q->FieldByName("ID1").AsInteger(), 2);
  EXPECT_EQ(q->FindField("NOPE"), nullptr);
  EXPECT_THROW(q->FieldByName("NOPE"), EDatabaseError);
}

TEST_F(DbQuery, ChangedSqlIsPreparedAgainWithItsOwnParameters) {
  AddRows({{1, "one", "A"}, {2, "two", "B"}});
  auto q = t.Query();
  q->SQL.Add("SELECT NAME FROM T_ALL WHERE ID = :A");
  q->ParamByName("A").SetInteger(1);
  q->Open();
  EXPECT_EQ(q->FieldByName("NAME").AsString(), "one");
  q->Close();

  q->SQL.Clear();
  q->SQL.Add("SELECT ID");
  q->SQL.Add("FROM T_ALL WHERE NAME = :N");  // lines are joined with a line break
  // Changing the text drops the prepared state and the old parameter list, so A is gone before the
  // new statement is opened.
  EXPECT_FALSE(q->Prepared());
  EXPECT_EQ(q->FindParam("A"), nullptr);
  q->ParamByName("N").SetString("two");
  q->Open();
  EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
  // The field list is rebuilt as well: the column of the earlier statement can no longer be found.
  EXPECT_EQ(q->FindField("NAME"), nullptr);

  // Editing a line in place is noticed too; same-named parameters start NULL.
  q->Close();
  q->SQL[1] = "FROM T_ALL WHERE NAME = :N OR :N IS NULL";
  q->Open();
  // Had N kept "two" only one row would match; both rows come back because it is NULL again.
  EXPECT_EQ(q->RecordCount(), 2);
}

TEST_F(DbQuery, OpenRejectsStatementsWithoutRows) {
  auto q = t.Query();
  q->SQL.Add("INSERT INTO T_ALL (ID) VALUES (1)");
  // Open must refuse before anything is inserted: had the row gone in, the ExecSQL below would
  // fail on the duplicate primary key.
  EXPECT_THROW(q->Open(), EDatabaseError);
  q->ExecSQL();
  EXPECT_EQ(q->RowsAffected(), 1);
}

}  // namespace
