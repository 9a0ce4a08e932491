#pragma once
// Temporary folders and fixture databases for the tests.
#include <memory>
#include <string>

#include "platform/db/ibx.h"
#include "schema/fixture.h"

// A fresh folder below $TMPDIR, removed with its contents.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path;
  std::string File(const std::string& name) const;
};

// An embedded database built from schema/ in its own folder.
struct TestDb {
  explicit TestDb(schema::Kind kind = schema::Kind::Hotel, bool seed = true);
  TempDir dir;
  std::string path;
  TIBDatabase db;       // connected
  TIBTransaction tr;    // not started
  std::unique_ptr<TIBQuery> Query();
  std::unique_ptr<TIBSQL> Sql();
  void Exec(const std::string& sql);  // runs one statement in tr (auto-started), no commit
  // Runs one statement in a transaction of its own and commits it: a row that
  // another connection already sees, or that tr can then lock.
  void ExecCommitted(const std::string& sql);
  // The first column of the first row of `select`, as committed now, in a
  // transaction of its own ("" without a row).
  std::string Valor(const std::string& select);
};
