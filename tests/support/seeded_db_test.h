#pragma once
// Base of the test fixtures that work on the seeded hotel database: one
// database per test, a query and a statement on its one transaction, which is
// rolled back at the end of each test, and readers for checking what a test
// wrote.
//
// Ownership: the fixture owns the database, the query and the statement; they
// live as long as the test. Threads: the test's own.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

class SeededDbTest : public ::testing::Test {
 protected:
  explicit SeededDbTest(schema::Kind kind = schema::Kind::Hotel) : db(kind), q(db.Query()), sql(db.Sql()) {}
  ~SeededDbTest() override {
    q->Close();
    sql->Close();
    if (db.tr.InTransaction()) db.tr.Rollback();
  }

  static TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

  // The first column of the first row of a SELECT, as text ("" without a row;
  // "<null>" for NULL).
  std::string Scalar(const std::string& select) {
    TIBQuery s(db.db, db.tr);
    s.SQL.Add(select);
    s.Open();
    std::string v = s.Eof() ? std::string() : (s.Fields(0).IsNull() ? "<null>" : s.Fields(0).AsString());
    s.Close();
    return v;
  }
  int Count(const std::string& fromWhere) { return std::stoi(Scalar("SELECT COUNT(*) " + fromWhere)); }

  TestDb db;
  std::unique_ptr<TIBQuery> q;
  std::unique_ptr<TIBSQL> sql;
};
