#pragma once
// The bare-client side of the benchmarks: the same statements as the
// business code, run straight through fbclient (isc_dsql_*) so that a
// benchmark can print what the object layer costs on top of them. Also the
// temporary folder a benchmark builds its databases in, the build of such a
// database and the reading of its major version.
//
// Ownership and lifetime: a BareConnection owns its attachment and its
// current transaction (rolled back when still open at its end, then
// detached). A BareStatement belongs to one connection, must end before it,
// and runs in whatever transaction the connection holds at Execute.
// BenchDir removes its folder with itself. RunBenchmarks is the start of
// every benchmark program's main.
// Threads: one thread at a time per connection and its statements.
// Errors: fbclient errors raise IscError with Firebird's message.
#include <benchmark/benchmark.h>
#include <ibase.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "schema/fixture.h"

namespace bench {

struct IscError : std::runtime_error {
  explicit IscError(const ISC_STATUS* st) : std::runtime_error(Text(st)) {}
  static std::string Text(const ISC_STATUS* st) {
    char buf[512];
    const ISC_STATUS* p = st;
    fb_interpret(buf, sizeof buf, &p);
    return buf;
  }
};

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it.
struct BenchDir {
  std::string path;
  BenchDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string((tmp && *tmp) ? tmp : "/tmp") + "/corvana-bench-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed for " + templ);
    path = templ;
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
};

// Prints "load average: a b c" (1, 5 and 15 minutes) under a benchmark's
// ratios, so a figure taken on a busy machine shows it.
inline void PrintLoadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// A seeded hotel database in a folder of its own, then filled by `script`
// (ExecuteScript syntax); removed with its folder. A benchmark program keeps
// one in a function-local static.
struct SeededHotel {
  BenchDir dir;
  std::string path = dir.path + "/bench.fdb";
  explicit SeededHotel(const std::string& script) {
    schema::BuildDatabase(schema::Kind::Hotel, path, true);
    TIBDatabase db;
    db.DatabaseName = path;
    db.Open();
    db.ExecuteScript(script);
  }
};

// Mean nanoseconds of one `trabajo` over the benchmark's iterations;
// `antes` and `despues` run around each one, outside the timing.
template <class A, class T, class D>
double Cronometrar(benchmark::State& state, A&& antes, T&& trabajo, D&& despues) {
  double totalNs = 0;
  for (auto _ : state) {
    antes();
    auto t0 = std::chrono::steady_clock::now();
    trabajo();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    despues();
  }
  return totalNs / double(state.iterations());
}

template <class T>
double Cronometrar(benchmark::State& state, T&& trabajo) {
  return Cronometrar(
      state, [] {}, trabajo, [] {});
}

// A hotel database (schema only, no seed) at `path`, filled by `script`
// (ExecuteScript syntax: "SET TERM" and EXECUTE BLOCK allowed).
inline void BuildHotelDatabase(const std::string& path, const std::string& script) {
  schema::BuildDatabase(schema::Kind::Hotel, path, false);
  TIBDatabase db;
  db.DatabaseName = path;
  db.Open();
  db.ExecuteScript(script);
}

// The major version of the hotel database at `path` (its APP_VERSION row; 0
// without one), which decides the schema generation the service serves.
inline int MajorVersion(const std::string& path) {
  TIBDatabase db;
  db.DatabaseName = path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add("SELECT V_MAYOR FROM APP_VERSION");
  q.Open();
  const int version = q.Eof() ? 0 : q.FieldByName("V_MAYOR").AsInteger();
  q.Close();
  tr.Commit();
  return version;
}

// One attachment as SYSDBA with UTF8, and one transaction at a time (read
// committed, record version, wait, write: what the object layer uses).
class BareConnection {
 public:
  explicit BareConnection(const std::string& path) {
    PrepareFirebirdClient();
    std::string dpb = "\x01";
    dpb += char(isc_dpb_user_name);
    dpb += char(6);
    dpb += "SYSDBA";
    dpb += char(isc_dpb_lc_ctype);
    dpb += char(4);
    dpb += "UTF8";
    if (isc_attach_database(st_, 0, path.c_str(), &db_, short(dpb.size()), dpb.data())) throw IscError(st_);
  }
  ~BareConnection() {
    if (tr_) isc_rollback_transaction(st_, &tr_);
    isc_detach_database(st_, &db_);
  }
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;

  void Start() {
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    if (isc_start_transaction(st_, &tr_, 1, &db_, short(sizeof tpb), tpb)) throw IscError(st_);
  }
  void Commit() {
    if (isc_commit_transaction(st_, &tr_)) throw IscError(st_);
  }

  isc_db_handle* Db() { return &db_; }
  isc_tr_handle* Tr() { return &tr_; }

 private:
  ISC_STATUS_ARRAY st_{};
  isc_db_handle db_ = 0;
  isc_tr_handle tr_ = 0;
};

// A value as an XSQLVAR holds it, in the form BareStatement::SetParameter
// takes: type (nullable bit dropped), subtype, scale, length and the bytes of
// its data (for VARYING the length word and the text), or NULL.
struct RawValue {
  short type = 0, subtype = 0, scale = 0, len = 0;
  std::string bytes;
  bool null = false;
};
inline RawValue RawOf(const XSQLVAR& v, bool null) {
  RawValue r{short(v.sqltype & ~1), v.sqlsubtype, v.sqlscale, v.sqllen, {}, null};
  if (null || !v.sqldata) return r;
  size_t n = size_t(v.sqllen);
  if (r.type == SQL_VARYING) {
    int16_t len;
    std::memcpy(&len, v.sqldata, 2);
    n = 2 + size_t(len);
  }
  r.bytes.assign(v.sqldata, n);
  return r;
}

// One statement: ":NAME" markers become "?" (names remembered in order; one
// value for every occurrence of a name), inputs are bound by name, outputs
// land in buffers sized from the described columns. Prepared once, in the
// transaction the connection holds (a started one is needed); executed in
// the one it holds then. Every input must be bound before the first Execute.
class BareStatement {
 public:
  BareStatement(BareConnection& c, const std::string& sql) : BareStatement(c.Db(), c.Tr(), sql) {}
  BareStatement(isc_db_handle* db, isc_tr_handle* tr, const std::string& sql) : db_(db), tr_(tr) {
    const std::string text = Rewrite(sql);
    if (isc_dsql_allocate_statement(st_, db_, &h_)) throw IscError(st_);
    out_ = Sqlda(outMem_, 1);
    if (isc_dsql_prepare(st_, tr_, &h_, 0, text.c_str(), 3, out_)) throw IscError(st_);
    if (out_->sqld > out_->sqln) {
      out_ = Sqlda(outMem_, out_->sqld);
      if (isc_dsql_describe(st_, &h_, 1, out_)) throw IscError(st_);
    }
    outBufs_.resize(size_t(out_->sqld));
    outInd_.resize(size_t(out_->sqld));
    for (int i = 0; i < out_->sqld; ++i) {
      XSQLVAR& v = out_->sqlvar[i];
      outBufs_[size_t(i)].resize(size_t(v.sqllen) + 2);
      v.sqldata = outBufs_[size_t(i)].data();
      v.sqlind = &outInd_[size_t(i)];
      v.sqltype |= 1;
    }
    in_ = Sqlda(inMem_, int(names_.size()) ? int(names_.size()) : 1);
    if (isc_dsql_describe_bind(st_, &h_, 1, in_)) throw IscError(st_);
    if (in_->sqld > in_->sqln) {  // "?" markers already in the text
      in_ = Sqlda(inMem_, in_->sqld);
      if (isc_dsql_describe_bind(st_, &h_, 1, in_)) throw IscError(st_);
    }
    inBufs_.resize(size_t(in_->sqld));
    inInd_.assign(size_t(in_->sqld), 0);
  }
  ~BareStatement() { isc_dsql_free_statement(st_, &h_, DSQL_drop); }
  BareStatement(const BareStatement&) = delete;
  BareStatement& operator=(const BareStatement&) = delete;

  void SetDate(const std::string& name, TDateTime d) {
    const ISC_DATE v = ISC_DATE(int(d.Val) + 15018);
    SetRaw(name, SQL_TYPE_DATE + 1, &v, sizeof v);
  }
  void SetText(const std::string& name, const std::string& s) {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] != name) continue;
      inBufs_[i].assign(s.begin(), s.end());
      inBufs_[i].push_back(0);
      Bind(i, SQL_TEXT + 1, s.size());
    }
  }
  void SetTimeStamp(const std::string& name, TDateTime d) {
    const int dias = int(std::floor(d.Val));
    const ISC_TIMESTAMP v{ISC_DATE(dias + 15018), ISC_TIME(std::llround((d.Val - dias) * 86400.0 * 10000.0))};
    SetRaw(name, SQL_TIMESTAMP + 1, &v, sizeof v);
  }
  void SetInteger(const std::string& name, int32_t v) { SetRaw(name, SQL_LONG + 1, &v, sizeof v); }
  void SetDouble(const std::string& name, double v) { SetRaw(name, SQL_DOUBLE + 1, &v, sizeof v); }
  void SetNull(const std::string& name) {
    const int32_t none = 0;
    SetRaw(name, SQL_LONG + 1, &none, sizeof none);
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) inInd_[i] = -1;
  }

  // The i-th "?" of the text as an XSQLVAR describes it: type, subtype,
  // scale, length and the bytes of its data (for VARYING, the length word and
  // the text), or NULL.
  int Parameters() const { return in_->sqld; }
  void SetParameter(int i, short type, short subtype, short scale, short len, const std::string& bytes, bool null) {
    inBufs_[size_t(i)].assign(bytes.begin(), bytes.end());
    inBufs_[size_t(i)].resize(std::max<size_t>(bytes.size(), 1));
    Bind(size_t(i), short(type | 1), 0);
    in_->sqlvar[i].sqllen = len;
    in_->sqlvar[i].sqlsubtype = subtype;
    in_->sqlvar[i].sqlscale = scale;
    if (null) inInd_[size_t(i)] = -1;
  }
  bool HasColumns() const { return out_->sqld > 0; }

  void Execute() {
    if (isc_dsql_execute(st_, tr_, &h_, 3, in_->sqld ? in_ : nullptr)) throw IscError(st_);
  }
  // A procedure call with its single row of outputs.
  void Execute2() {
    if (isc_dsql_execute2(st_, tr_, &h_, 3, in_->sqld ? in_ : nullptr, out_)) throw IscError(st_);
  }
  bool Fetch() {
    const ISC_STATUS r = isc_dsql_fetch(st_, &h_, 3, out_);
    if (r == 100) return false;
    if (r) throw IscError(st_);
    return true;
  }
  void Close() { isc_dsql_free_statement(st_, &h_, DSQL_close); }

  int Column(const char* name) const {
    for (int i = 0; i < out_->sqld; ++i)
      if (std::string(out_->sqlvar[i].sqlname, size_t(out_->sqlvar[i].sqlname_length)) == name) return i;
    throw std::runtime_error(std::string("no column ") + name);
  }
  bool IsNull(int i) const { return outInd_[size_t(i)] < 0; }
  int64_t Integer(int i) const {
    const XSQLVAR& v = out_->sqlvar[i];
    switch (v.sqltype & ~1) {
      case SQL_SHORT: {
        int16_t x;
        std::memcpy(&x, v.sqldata, 2);
        return x;
      }
      case SQL_LONG: {
        int32_t x;
        std::memcpy(&x, v.sqldata, 4);
        return x;
      }
      case SQL_INT64: {
        int64_t x;
        std::memcpy(&x, v.sqldata, 8);
        return x;
      }
      default: return 0;
    }
  }
  double Double(int i) const {
    const XSQLVAR& v = out_->sqlvar[i];
    if ((v.sqltype & ~1) != SQL_DOUBLE) return double(Integer(i));
    double d;
    std::memcpy(&d, v.sqldata, 8);
    return d;
  }
  std::string Text(int i) const {
    const XSQLVAR& v = out_->sqlvar[i];
    if ((v.sqltype & ~1) == SQL_VARYING) {
      int16_t len;
      std::memcpy(&len, v.sqldata, 2);
      return std::string(v.sqldata + 2, size_t(len));
    }
    return std::string(v.sqldata, size_t(v.sqllen));
  }
  // The i-th column of the current row, to store it elsewhere unchanged.
  RawValue Raw(int i) const { return RawOf(out_->sqlvar[i], IsNull(i)); }
  int Columns() const { return out_->sqld; }
  std::string ColumnName(int i) const {
    return std::string(out_->sqlvar[i].sqlname, size_t(out_->sqlvar[i].sqlname_length));
  }

  // Reads every column of the current row, as a reader of the row would.
  uint64_t TouchRow() const {
    uint64_t sum = 0;
    for (int i = 0; i < out_->sqld; ++i) {
      if (IsNull(i)) continue;
      const XSQLVAR& v = out_->sqlvar[i];
      switch (v.sqltype & ~1) {
        case SQL_VARYING:
        case SQL_TEXT: sum += Text(i).size(); break;
        case SQL_DOUBLE: sum += uint64_t(Double(i)); break;
        case SQL_TYPE_DATE: {
          ISC_DATE d;
          std::memcpy(&d, v.sqldata, 4);
          sum += uint64_t(d);
          break;
        }
        case SQL_TIMESTAMP: {
          ISC_TIMESTAMP t;
          std::memcpy(&t, v.sqldata, 8);
          sum += uint64_t(t.timestamp_date);
          break;
        }
        default: sum += uint64_t(Integer(i)); break;
      }
    }
    return sum;
  }

 private:
  static XSQLDA* Sqlda(std::vector<char>& mem, int n) {
    mem.assign(XSQLDA_LENGTH(n), 0);
    auto* da = reinterpret_cast<XSQLDA*>(mem.data());
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
  }
  void SetRaw(const std::string& name, short type, const void* p, size_t len) {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] != name) continue;
      inBufs_[i].assign(static_cast<const char*>(p), static_cast<const char*>(p) + len);
      Bind(i, type, len);
    }
  }
  void Bind(size_t i, short type, size_t len) {
    XSQLVAR& v = in_->sqlvar[i];
    v.sqltype = type;
    v.sqllen = short(len);
    v.sqlsubtype = 0;
    v.sqlscale = 0;
    v.sqldata = inBufs_[i].data();
    v.sqlind = &inInd_[i];
    inInd_[i] = 0;
  }
  // ":NAME" outside string literals becomes "?".
  std::string Rewrite(const std::string& sql) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < sql.size(); ++i) {
      const char c = sql[i];
      if (c == '\'') quoted = !quoted;
      if (!quoted && c == ':' && i + 1 < sql.size() && (std::isalpha(uint8_t(sql[i + 1])) || sql[i + 1] == '_')) {
        size_t j = i + 1;
        while (j < sql.size() && (std::isalnum(uint8_t(sql[j])) || sql[j] == '_')) ++j;
        std::string n = sql.substr(i + 1, j - i - 1);
        for (auto& ch : n) ch = char(std::toupper(uint8_t(ch)));
        names_.push_back(n);
        out += '?';
        i = j - 1;
        continue;
      }
      out += c;
    }
    return out;
  }

  isc_db_handle* db_;
  isc_tr_handle* tr_;
  isc_stmt_handle h_ = 0;
  ISC_STATUS_ARRAY st_{};
  std::vector<std::string> names_;
  std::vector<char> inMem_, outMem_;
  XSQLDA* in_ = nullptr;
  XSQLDA* out_ = nullptr;
  std::vector<std::vector<char>> inBufs_, outBufs_;
  std::vector<short> inInd_, outInd_;
};

// Runs the benchmarks the command line selects, through `reporter` when one
// is given (the console's otherwise); false when the command line holds an
// argument that is not the library's (reported). The caller prints its
// figures and calls Shutdown.
// The end of a benchmark program: the library's, then the database engine's
// (platform/db/ibx.h), once no database object is left.
inline void Shutdown() {
  benchmark::Shutdown();
  EndFirebirdClient();
}

inline bool RunBenchmarks(int* argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
  if (reporter) benchmark::RunSpecifiedBenchmarks(reporter);
  else benchmark::RunSpecifiedBenchmarks();
  return true;
}

// Keeps the items per second of every run (all threads together), or of the
// mean of repeated runs, by benchmark (its name before the first "/") and
// thread count, and prints the runs as the console does.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<int, double>> rates;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto rate = r.counters.find("items_per_second");
      // With repetitions, their mean comes last and stands for them.
      const bool figure = r.run_type == Run::RT_Iteration || r.aggregate_name == "mean";
      if (r.error_occurred || !figure || rate == r.counters.end()) continue;
      const std::string name = r.benchmark_name();
      rates[name.substr(0, name.find('/'))][int(r.threads)] = rate->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace bench
