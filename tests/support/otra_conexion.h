#pragma once
// A second connection to a test's database with its own transaction, as
// another program (or another service instance) working at the same time:
// what it writes and has not committed holds its keys against the test's
// own transaction.
//
// Ownership: owns its attachment, transaction, query and statement; they
// live as long as it. Threads: one at a time (a test may commit it from
// another thread while its own thread waits on its rows).
#include <string>

#include "platform/db/ibx.h"

struct OtraConexion {
  explicit OtraConexion(const std::string& path) {
    db.DatabaseName = path;
    db.Open();
  }
  TIBDatabase db;
  TIBTransaction tr{db};
  TIBQuery q{db, tr};
  TIBSQL s{db, tr};
};
