#pragma once
// A seeded hotel database for the rate, offer, board, supplement and season
// tests, with a query and a statement on one transaction.
#include <memory>
#include <string>

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

class RatesDbTest : public ::testing::Test {
 protected:
  RatesDbTest() : q(db.Query()), sql(db.Sql()) {}
  ~RatesDbTest() override {
    q->Close();
    sql->Close();
    if (db.tr.InTransaction()) db.tr.Rollback();
  }

  static TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

  // The first column of the first row of a SELECT, as text ("" when no row).
  std::string Scalar(const std::string& select) {
    TIBQuery s(db.db, db.tr);
    s.SQL.Add(select);
    s.Open();
    std::string v = s.Eof() ? std::string() : s.Fields(0).AsString();
    s.Close();
    return v;
  }
  int Count(const std::string& fromWhere) { return std::stoi(Scalar("SELECT COUNT(*) " + fromWhere)); }

  TestDb db;
  std::unique_ptr<TIBQuery> q;
  std::unique_ptr<TIBSQL> sql;
};
