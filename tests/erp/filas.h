#pragma once
// What an article test works on: a fresh seeded hotel database with a query
// and a statement of its transaction, and what it reads back of its own
// uncommitted writes (the rows of a select in that transaction).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/filas.h"
#include "support/otra_conexion.h"
#include "support/testdb.h"

class PruebaConBase : public ::testing::Test {
 protected:
  // The rows of `select` in the test's transaction joined by "|" ("" without
  // a row).
  std::string Filas(const std::string& select) { return Unidas(::Filas(t, select), "|"); }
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
