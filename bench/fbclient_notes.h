#pragma once
// Noting the statements that the service runs through fbclient (text and
// bound values, taken where isc_dsql_prepare / isc_dsql_execute /
// isc_dsql_execute2 are entered), so that a benchmark can run the very same
// statements bare: prepared once on its own attachment, executed in order in
// one transaction, every row and column read. The commits of transactions
// that wrote (isc_commit_transaction, isc_commit_retaining) are noted too,
// for a run that commits where the service did (RunNotedCommitting).
//
// Include this header in exactly one file of a benchmark program (it defines
// those fbclient functions, each handing on to the library's own found
// with dlsym(RTLD_NEXT); link with ${CMAKE_DL_LIBS}).
// Ownership and lifetime: what is noted lives in this program's statics until
// it ends; StopNoting hands a copy over. BarePrepared belongs to the caller
// and must end before the connection its statements were prepared on.
// Threads: noting may run beside calls on any thread (a mutex guards it);
// RunNoted runs on the thread of its connection, RunNotedLoop on the
// benchmark thread that calls it (each thread its own attachment).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"

namespace bench {

struct Executed {
  std::string sql;
  bool procedure = false;  // executed with its output row (isc_dsql_execute2)
  std::vector<RawValue> parameters;
  bool commit = false;  // no statement: a transaction that wrote committed here
};

namespace notes_detail {

inline std::mutex mutex;
inline std::unordered_map<isc_stmt_handle, std::string> prepared;  // the last text prepared on each handle
inline std::atomic<bool> noting{false};
inline std::vector<Executed> executed;
inline std::unordered_map<isc_tr_handle, bool> wrote;  // transactions that ran a statement other than a query

// A statement that may write: its first word is neither SELECT nor WITH.
inline bool MayWrite(const std::string& sql) {
  size_t i = sql.find_first_not_of(" \t\r\n(");
  if (i == std::string::npos) return false;
  size_t end = i;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  std::string word = sql.substr(i, end - i);
  for (char& ch : word) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return word != "SELECT" && word != "WITH";
}

template <class F>
F Next(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (!f) {
    std::fprintf(stderr, "benchmark: fbclient has no %s\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}

// fbclient's isc_dsql_execute calls its isc_dsql_execute2, which is ours
// too: a call is noted where it enters, not again inside.
inline thread_local bool inside = false;

struct Inside {
  Inside() { inside = true; }
  ~Inside() { inside = false; }
};

inline void Note(isc_tr_handle* tr, isc_stmt_handle* stmt, const XSQLDA* in, bool procedure) {
  if (inside || !noting.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(mutex);
  const auto it = prepared.find(*stmt);
  if (it == prepared.end()) return;
  if (tr && MayWrite(it->second)) wrote[*tr] = true;
  Executed e{it->second, procedure, {}};
  for (int i = 0; in && i < in->sqld; ++i) {
    const XSQLVAR& v = in->sqlvar[i];
    e.parameters.push_back(RawOf(v, (v.sqltype & 1) && v.sqlind && *v.sqlind < 0));
  }
  executed.push_back(std::move(e));
}

// A commit of `tr`: noted when the transaction wrote since it began or last
// committed.
inline void NoteCommit(isc_tr_handle tr) {
  if (!noting.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(mutex);
  const auto it = wrote.find(tr);
  if (it == wrote.end()) return;
  wrote.erase(it);
  Executed e;
  e.commit = true;
  executed.push_back(std::move(e));
}

// A transaction rolled back: its writes are gone.
inline void Forget(isc_tr_handle tr) {
  std::lock_guard lock(mutex);
  wrote.erase(tr);
}

}  // namespace notes_detail

// Notes every statement executed from now on (forgetting those noted before).
inline void StartNoting() {
  std::lock_guard lock(notes_detail::mutex);
  notes_detail::executed.clear();
  notes_detail::wrote.clear();
  notes_detail::noting = true;
}

// Stops noting; the statements executed since StartNoting, in order.
inline std::vector<Executed> StopNoting() {
  notes_detail::noting = false;
  std::lock_guard lock(notes_detail::mutex);
  return notes_detail::executed;
}

// The statements executed while `run` runs.
template <class Run>
std::vector<Executed> NoteRun(Run&& run) {
  StartNoting();
  run();
  return StopNoting();
}

// Prints how often each text ran among `statements` and, with `msPerRun`,
// the milliseconds its executions of one run took bare, most frequent
// first, with the total: where a run's statements and time come from. The
// text is shown on one line, cut at `width` characters.
inline void PrintStatementsPerText(const std::vector<Executed>& statements,
                                   const std::map<std::string, double>& msPerRun = {}, size_t width = 140) {
  std::map<std::string, int> count;
  for (const Executed& e : statements)
    if (!e.commit) ++count[e.sql];
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& [sql, n] : count) rows.emplace_back(n, sql);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("%zu statements, %zu texts (count, bare ms per run, text)\n", statements.size(), rows.size());
  for (const auto& [n, sql] : rows) {
    std::string line;
    for (char c : sql) line += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    if (line.size() > width) line = line.substr(0, width) + "...";
    const auto ms = msPerRun.find(sql);
    std::printf("%5d %7.2f  %s\n", n, ms == msPerRun.end() ? 0.0 : ms->second, line.c_str());
  }
}

// The noted statements prepared on one bare connection, by text.
using BarePrepared = std::map<std::string, std::unique_ptr<BareStatement>>;

// Prepares every text of `statements` not prepared yet (in a transaction of its own).
inline void PrepareNoted(BareConnection& c, BarePrepared& prepared, const std::vector<Executed>& statements) {
  c.Start();
  for (const Executed& e : statements)
    if (!e.commit && !prepared[e.sql]) prepared[e.sql] = std::make_unique<BareStatement>(c, e.sql);
  c.Commit();
}

// One noted statement with its values on the open transaction; rows and
// columns all read into `checksum`. Returns the rows read.
inline uint64_t RunOneNoted(BareConnection& c, BarePrepared& prepared, const Executed& e, uint64_t& checksum) try {
  uint64_t rows = 0;
  if (e.commit) return 0;
  auto& s = prepared[e.sql];
  if (!s) s = std::make_unique<BareStatement>(c, e.sql);
  for (size_t i = 0; i < e.parameters.size(); ++i) {
    const RawValue& p = e.parameters[i];
    s->SetParameter(int(i), p.type, p.subtype, p.scale, p.len, p.bytes, p.null);
  }
  if (e.procedure) {
    s->Execute2();
    checksum += s->TouchRow();
    return 1;
  }
  s->Execute();
  if (!s->HasColumns()) return 0;
  while (s->Fetch()) {
    checksum += s->TouchRow();
    ++rows;
  }
  s->Close();
  return rows;
} catch (const std::exception& x) {
  throw std::runtime_error(std::string(x.what()) + " in: " + e.sql);
}

// Every statement, in order, with its noted values, in one transaction; rows
// and columns all read into `checksum`. Returns the rows read.
inline uint64_t RunNoted(BareConnection& c, BarePrepared& prepared, const std::vector<Executed>& statements,
                         uint64_t& checksum) {
  uint64_t rows = 0;
  c.Start();
  for (const Executed& e : statements) rows += RunOneNoted(c, prepared, e, checksum);
  c.Commit();
  return rows;
}

// As RunNoted, but committing (and starting anew) at every noted commit, as
// the service did. Returns the rows read.
inline uint64_t RunNotedCommitting(BareConnection& c, BarePrepared& prepared, const std::vector<Executed>& statements,
                                   uint64_t& checksum) {
  uint64_t rows = 0;
  c.Start();
  for (const Executed& e : statements) {
    if (e.commit) {
      c.Commit();
      c.Start();
    }
    rows += RunOneNoted(c, prepared, e, checksum);
  }
  c.Commit();
  return rows;
}

// The noted commits among `statements`.
inline size_t NotedCommits(const std::vector<Executed>& statements) {
  return size_t(std::count_if(statements.begin(), statements.end(), [](const Executed& e) { return e.commit; }));
}

// The loop of a bare benchmark: `statements` prepared on an attachment of
// its own to the database at `path`, then run once per iteration; the
// counter "rows" holds the rows of one run (averaged over threads).
inline void RunNotedLoop(benchmark::State& state, const std::string& path, const std::vector<Executed>& statements) {
  BareConnection c(path);
  BarePrepared prepared;  // ends before the connection
  uint64_t checksum = 0, rows = 0;
  PrepareNoted(c, prepared, statements);
  for (auto _ : state) rows = RunNoted(c, prepared, statements, checksum);
  benchmark::DoNotOptimize(checksum);
  state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgThreads);
}

// The milliseconds each text's executions of one run of `statements` take
// bare on the database at `path` (prepared first, `runs` runs averaged), as
// RunNoted executes them.
inline std::map<std::string, double> BareMsPerText(const std::string& path, const std::vector<Executed>& statements,
                                                   int runs = 20) {
  BareConnection c(path);
  BarePrepared prepared;
  PrepareNoted(c, prepared, statements);
  std::map<std::string, double> ms;
  uint64_t checksum = 0;
  c.Start();
  for (int r = 0; r < runs; ++r)
    for (const Executed& e : statements) {
      const auto t0 = std::chrono::steady_clock::now();
      RunOneNoted(c, prepared, e, checksum);
      ms[e.sql] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / runs;
    }
  c.Commit();
  benchmark::DoNotOptimize(checksum);
  return ms;
}

// A bare benchmark's body: the statements `noted` gives (noted once through
// the service), run by RunNotedLoop on the database at `path`; their number
// goes to `count` (thread 0). Any failure, none noted included, marks the
// run failed.
template <class Noted>
void BareBenchmark(benchmark::State& state, const std::string& path, Noted&& noted, int& count) {
  try {
    const std::vector<Executed>& statements = noted();
    if (statements.empty()) throw std::runtime_error("no statement was noted");
    if (state.thread_index() == 0) count = int(statements.size());
    RunNotedLoop(state, path, statements);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}

// The load average of the machine, then the rates of BM_Service and
// BM_BareFbclient per thread count and their ratio: "<what>, <n> thread(s):
// HTTPS service / bare fbclient: ...".
inline void PrintServiceVsBare(RateReporter& reporter, const char* what, const char* unit) {
  bench::PrintLoadAverage();
  const auto& bareRates = reporter.rates["BM_BareFbclient"];
  for (const auto& [threads, service] : reporter.rates["BM_Service"]) {
    const auto bare = bareRates.find(threads);
    if (bare == bareRates.end() || bare->second <= 0) continue;
    std::printf("%s, %d thread(s): HTTPS service / bare fbclient: %.1f / %.1f %s/s (bare runs %.2fx as many)\n", what,
                threads, service, bare->second, unit, bare->second / service);
  }
}

}  // namespace bench

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short len,
                                       const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const ISC_SCHAR*,
                            unsigned short, XSQLDA*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_dsql_prepare");
  const ISC_STATUS r = next(st, tr, stmt, len, sql, dialect, out);
  if (!r) {
    std::lock_guard lock(bench::notes_detail::mutex);
    bench::notes_detail::prepared[*stmt] = len ? std::string(sql, len) : std::string(sql);
  }
  return r;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short dialect,
                                       const XSQLDA* in) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_dsql_execute");
  bench::notes_detail::Note(tr, stmt, in, false);
  const bench::notes_detail::Inside inside;
  return next(st, tr, stmt, dialect, in);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt,
                                        unsigned short dialect, const XSQLDA* in, const XSQLDA* out) {
  using Fn =
      ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*, const XSQLDA*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_dsql_execute2");
  bench::notes_detail::Note(tr, stmt, in, true);
  const bench::notes_detail::Inside inside;
  return next(st, tr, stmt, dialect, in, out);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* st, isc_tr_handle* tr) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_commit_transaction");
  const isc_tr_handle handle = tr ? *tr : 0;  // cleared by the commit
  const ISC_STATUS r = next(st, tr);
  if (!r) bench::notes_detail::NoteCommit(handle);
  return r;
}

ISC_STATUS ISC_EXPORT isc_commit_retaining(ISC_STATUS* st, isc_tr_handle* tr) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_commit_retaining");
  const ISC_STATUS r = next(st, tr);
  if (!r && tr) bench::notes_detail::NoteCommit(*tr);
  return r;
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* st, isc_tr_handle* tr) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*);
  static const Fn next = bench::notes_detail::Next<Fn>("isc_rollback_transaction");
  if (tr) bench::notes_detail::Forget(*tr);  // what it wrote is undone: no commit to note
  return next(st, tr);
}

}  // extern "C"
