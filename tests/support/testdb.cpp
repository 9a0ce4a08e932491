/*
 * Gives each test a database of its own: a fresh folder, a file built there from the schema, and a
 * connection to it, either direct or through the server named in the environment. Statements run
 * either in the fixture's shared transaction, which stays open, or in a short one that is
 * committed before the call returns.
 */
#include "support/testdb.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string((tmp && *tmp) ? tmp : "/tmp") + "/corvana-test-XXXXXX";
  // mkdtemp replaces the X's in place, so templ holds the real folder name afterwards.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
  path = templ;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string TempDir::File(const std::string& name) const { return path + "/" + name; }

std::string ServidorPruebas::Nombre(const std::string& fichero) const {
  return Activo() ? ip + "/" + std::to_string(puerto) + ":" + fichero : fichero;
}

const ServidorPruebas& ServidorDePruebas() {
  // The environment is read once, on the first call; later changes to it have no effect.
  static const ServidorPruebas servidor = [] {
    ServidorPruebas s;
    const char* host = std::getenv("CORVANA_TEST_FBSERVER");
    if (!host || !*host) return s;
    const std::string h = host;
    const size_t barra = h.find('/');
    // An empty host is refused because an empty ip means no server. "localhost/3050" gives
    // "localhost" and 3050.
    if (barra == std::string::npos || barra == 0)
      throw std::runtime_error("CORVANA_TEST_FBSERVER is not host/port: " + h);
    s.ip = h.substr(0, barra);
    s.puerto = std::stoi(h.substr(barra + 1));
    const char* password = std::getenv("ISC_PASSWORD");
    s.password = password ? password : "";
    return s;
  }();
  return servidor;
}

TestDb::TestDb(schema::Kind kind, bool seed)
    : fichero(dir.File("test.fdb")), path(ServidorDePruebas().Nombre(fichero)), tr(db) {
  // Built through the plain file name; the permissions must be widened before Open reaches it
  // through the server.
  schema::BuildDatabase(kind, fichero, seed);
  if (ServidorDePruebas().Activo()) {
    // The server runs as a user of its own: it walks into the folder and
    // reads and writes the file.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(fichero, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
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
  // Copied out before the query closes.
  const std::string v = q.Eof() ? "" : q.Fields(0).AsString();
  q.Close();
  propia.Commit();
  return v;
}
