#pragma once
// The seeded hotel database behind a pool of attachments, as the service
// runs its calls: each step of a test takes its own lease (attachment and
// read-committed nowait transaction), works, and commits or lets the lease
// roll back. Checks read the committed state through a lease of their own.
//
// Ownership: the fixture owns the database and the pool; leases, queries and
// statements taken from it must end before the test does. Threads: leases
// may be taken and used on any thread, one thread per lease.
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "support/filas.h"
#include "support/testdb.h"

class PoolDbTest : public ::testing::Test {
 protected:
  static TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

  // One call's lease with a query and a statement on its transaction.
  struct Llamada {
    explicit Llamada(TIBConnectionPool& pool)
        : lease(pool.Acquire()),
          q(lease->Database(), lease->Transaction()),
          sql(lease->Database(), lease->Transaction()) {}
    ~Llamada() {
      q.Close();
      sql.Close();
    }
    void Commit() {
      q.Close();
      sql.Close();
      lease->Transaction().Commit();
    }
    std::unique_ptr<TIBLease> lease;
    TIBQuery q;
    TIBSQL sql;
  };

  // Runs statements in a transaction of their own and commits them.
  void Exec(std::initializer_list<std::string> statements) {
    Llamada c(pool);
    for (const std::string& s : statements) ExecSQL(c.sql, {s});
    c.Commit();
  }

  // The committed rows of a SELECT of one text column, as a sorted
  // multiset ("<null>" for NULL).
  std::multiset<std::string> Consulta(const std::string& select) {
    Llamada c(pool);
    c.q.SQL.Add(select);
    c.q.Open();
    const std::vector<std::string> filas = ::Filas(c.q);
    return {filas.begin(), filas.end()};
  }
  // The first column of the first committed row ("" without a row).
  std::string Escalar(const std::string& select) {
    const auto filas = Consulta(select);
    return filas.empty() ? std::string() : *filas.begin();
  }

  TestDb db;
  TIBConnectionPool pool{db.path, "SYSDBA", ""};
};
