#pragma once
// What the database benchmarks share: a hotel database built from schema/ in
// a temporary folder (removed with the object), and a bare fbclient
// attachment with the read-committed transaction the platform's TIBDatabase
// uses, for the runs that compare our layer with fbclient alone.
// Ownership: BenchDatabase owns its folder; the bare handles are the
// caller's to free. Threads: the benchmark's own.
#include <ibase.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/db/ibx.h"
#include "schema/fixture.h"

struct BenchDatabase {
  std::string dir, path;
  // Builds the hotel schema (with the seed when asked), then runs `script`
  // (may be empty) on it.
  BenchDatabase(const std::string& file, bool withSeed, const std::string& script = std::string()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string((tmp && *tmp) ? tmp : "/tmp") + "/corvana-bench-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir = templ;
    path = dir + "/" + file;
    schema::BuildDatabase(schema::Kind::Hotel, path, withSeed);
    if (!script.empty()) {
      TIBDatabase db;
      db.DatabaseName = path;
      db.Open();
      db.ExecuteScript(script);
    }
  }
  ~BenchDatabase() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchDatabase(const BenchDatabase&) = delete;
  BenchDatabase& operator=(const BenchDatabase&) = delete;
};

// Firebird's text of a failed call's status.
inline std::string IscText(const ISC_STATUS* st) {
  char buf[512];
  const ISC_STATUS* p = st;
  fb_interpret(buf, sizeof buf, &p);
  return buf;
}

// Attaches to `path` as SYSDBA in UTF8 and starts a read-committed write
// transaction. Returns false with `st` holding the error.
inline bool AttachBare(const std::string& path, ISC_STATUS* st, isc_db_handle& db, isc_tr_handle& tr) {
  PrepareFirebirdClient();
  std::string dpb = "\x01";
  dpb += char(isc_dpb_user_name);
  dpb += char(6);
  dpb += "SYSDBA";
  dpb += char(isc_dpb_lc_ctype);
  dpb += char(4);
  dpb += "UTF8";
  if (isc_attach_database(st, 0, path.c_str(), &db, short(dpb.size()), dpb.data())) return false;
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_wait};
  return isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb) == 0;
}
