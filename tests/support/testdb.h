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

// The tests' own Firebird server, when $CORVANA_TEST_FBSERVER names it
// ("host/port", as tests/scripts/fbserver_test.sh sets it together with
// ISC_USER and ISC_PASSWORD, which fbclient takes for an attachment that names
// no password). Without it every fixture database is opened in-process.
struct ServidorPruebas {
  std::string ip;  // "" without a server
  int puerto = 0;
  std::string password;  // the server's SYSDBA password ($ISC_PASSWORD)
  bool Activo() const { return !ip.empty(); }
  // The name a database file is opened by: "host/port:file" through the
  // server, else the file itself.
  std::string Nombre(const std::string& fichero) const;
};
const ServidorPruebas& ServidorDePruebas();

// A database built from schema/ in its own folder, opened in-process or,
// with the tests' server, through it (file and folder then readable and
// writable by the server's user).
struct TestDb {
  explicit TestDb(schema::Kind kind = schema::Kind::Hotel, bool seed = true);
  TempDir dir;
  std::string fichero;  // the database file
  std::string path;     // the name it is opened by (the file, or "host/port:file")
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
