#pragma once
// What an article test works on: a fresh seeded hotel database with a query
// and a statement of its transaction, and what it reads back of its own
// uncommitted writes (the rows of a select in that transaction).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/otra_conexion.h"
#include "support/testdb.h"

// The first column of every row, joined by "|", NULL as "<null>" ("" without
// a row).
inline std::string Filas(TestDb& t, const std::string& select) {
  auto q = t.Query();
  q->SQL.Add(select);
  q->Open();
  std::string r;
  for (; !q->Eof(); q->Next()) r += (r.empty() ? "" : "|") + (q->Fields(0).IsNull() ? "<null>" : q->Fields(0).AsString());
  q->Close();
  return r;
}

class PruebaConBase : public ::testing::Test {
 protected:
  std::string Filas(const std::string& select) { return ::Filas(t, select); }
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};


// Whether `escribir` fails on a key or lock conflict (any other failure
// passes through).
template <class F>
bool ChocaConLaClave(F&& escribir) {
  try {
    escribir();
  } catch (const EIBError& e) {
    return e.IsKeyOrLockConflict();
  }
  return false;
}
