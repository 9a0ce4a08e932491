#include "support/testdb.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string((tmp && *tmp) ? tmp : "/tmp") + "/corvana-test-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
  path = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string TempDir::File(const std::string& name) const { return path + "/" + name; }

TestDb::TestDb(schema::Kind kind, bool seed) : path(dir.File("test.fdb")), tr(db) {
  schema::BuildDatabase(kind, path, seed);
  db.DatabaseName = path;
  db.Open();
}

std::unique_ptr<TIBQuery> TestDb::Query() { return std::make_unique<TIBQuery>(db, tr); }
std::unique_ptr<TIBSQL> TestDb::Sql() { return std::make_unique<TIBSQL>(db, tr); }

void TestDb::Exec(const std::string& sql) {
  TIBSQL q(db, tr);
  q.SQL.Add(sql);
  q.ExecQuery();
}

void TestDb::ExecCommitted(const std::string& sql) {
  TIBTransaction propia(db);
  propia.StartTransaction();
  TIBSQL q(db, propia);
  q.SQL.Add(sql);
  q.ExecQuery();
  q.Close();
  propia.Commit();
}

std::string TestDb::Valor(const std::string& select) {
  TIBTransaction propia(db);
  TIBQuery q(db, propia);
  q.SQL.Add(select);
  q.Open();
  const std::string v = q.Eof() ? "" : q.Fields(0).AsString();
  q.Close();
  propia.Commit();
  return v;
}
