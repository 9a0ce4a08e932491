// Fetching 10,000 rows: through TIBQuery (Open, walk, read every field through
// a TField& looked up once) against a bare fbclient isc_dsql_fetch loop doing
// the same reads. Prints the ratio at the end. TIBQuery runs without a limit
// on a wait for the database and with the service's (30 s), which watches
// every fetch (platform/db/reachability.h: SetDatabaseWaitLimit).
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_fbclient.h"
#include "platform/db/ibx.h"
#include "platform/db/reachability.h"

namespace {

constexpr int kRows = 10000;
// The bare loop binds its buffers by position, so this column order must match bufs in
// BM_BareFetch.
const char* const kSelect = "SELECT ID, NAME, AMOUNT, DAY_ FROM BENCH_ROWS";

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/bench.fdb";
  // IDs run from 0 to 9,999 and no column is null. Row 365, for example, has amount 456.25 and the
  // day 2024-01-01 again, as MOD(365, 365) is 0.
  Fixture() {
    bench::BuildHotelDatabase(
        path,
        "CREATE TABLE BENCH_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40),"
        " AMOUNT DOUBLE PRECISION, DAY_ DATE);\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
        "  WHILE (I < " +
            std::to_string(kRows) +
            ") DO BEGIN\n"
            "    INSERT INTO BENCH_ROWS VALUES (:I, 'Guest ' || :I, :I * 1.25, DATE '2024-01-01' + MOD(:I, 365));\n"
            "    I = I + 1;\n"
            "  END\n"
            "END^\n"
            "SET TERM ; ^\n");
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double g_queryNs = 0, g_watchedNs = 0, g_bareNs = 0;

// Both sides add up every field here, so that each value is really read and the work is the same.
struct Sums {
  int64_t ids = 0;
  size_t chars = 0;
  double amount = 0;
  double days = 0;
};

// Argument: the wait limit in seconds (0: none).
void BM_TIBQuery(benchmark::State& state) {
  SetDatabaseWaitLimit(std::chrono::seconds(state.range(0)));
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add(kSelect);
  q.Open();
  // The references are taken once and used after every later Close and Open, so the loop relies on
  // the query keeping the same field objects.
  TField& id = q.FieldByName("ID");
  TField& name = q.FieldByName("NAME");
  TField& amount = q.FieldByName("AMOUNT");
  TField& day = q.FieldByName("DAY_");
  q.Close();
  Sums s;
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // Closing is timed here as the cursor's close is in the bare loop.
    q.Close();
    q.Open();
    for (; !q.Eof(); q.Next()) {
      s.ids += id.AsInteger();
      s.chars += name.AsString().size();
      s.amount += amount.AsFloat();
      s.days += day.AsDateTime().Val;
    }
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(s);
  // Checks the last walk only; the bare side counts its rows in every iteration.
  if (q.RecordCount() != kRows) state.SkipWithError("wrong row count");
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
  (state.range(0) > 0 ? g_watchedNs : g_queryNs) = totalNs / double(state.iterations());
  tr.Commit();
  // The limit is not tied to this database object, so it is put back to none before anything else
  // runs.
  SetDatabaseWaitLimit(std::chrono::milliseconds(0));
}
BENCHMARK(BM_TIBQuery)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

void Fail(benchmark::State& state, const ISC_STATUS* st) {
  char buf[512];
  const ISC_STATUS* p = st;
  // fb_interpret moves the pointer it is given along the status vector, hence the copy; one call
  // yields the first message only.
  fb_interpret(buf, sizeof buf, &p);
  state.SkipWithError(buf);
}

void BM_BareFetch(benchmark::State& state) {
  ISC_STATUS_ARRAY st;
  isc_stmt_handle stmt = 0;
  std::unique_ptr<bench::BareConnection> c;
  try {
    c = std::make_unique<bench::BareConnection>(Data().path);
    c->Start();
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  // References, not copies: the commit at the end clears the handle through tr, so the
  // connection's own handle shows the transaction as ended.
  isc_db_handle& db = *c->Db();
  isc_tr_handle& tr = *c->Tr();
  if (isc_dsql_allocate_statement(st, &db, &stmt)) return Fail(state, st);
  // An XSQLDA is a header followed by one entry per column, so its memory is sized for four; sqln
  // tells the client that capacity.
  std::vector<char> daMem(XSQLDA_LENGTH(4));
  auto* da = reinterpret_cast<XSQLDA*>(daMem.data());
  da->version = SQLDA_VERSION1;
  da->sqln = 4;
  // Length 0 means the text ends at its null character. Preparing also describes the four output
  // columns in da.
  if (isc_dsql_prepare(st, &tr, &stmt, 0, kSelect, 3, da)) return Fail(state, st);
  int32_t idv = 0;
  // A VARCHAR arrives as a two-byte length and then its text; 160 bytes hold 40 characters of up
  // to four bytes each.
  char namev[2 + 160];
  double amountv = 0;
  ISC_DATE dayv = 0;
  short ind[4];
  void* bufs[4] = {&idv, namev, &amountv, &dayv};
  for (int i = 0; i < 4; ++i) {
    // Only the addresses are set; types and lengths stay as the prepare described them, so each
    // buffer must match its column's SQL type.
    da->sqlvar[i].sqldata = static_cast<char*>(bufs[i]);
    da->sqlvar[i].sqlind = &ind[i];
  }
  Sums s;
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (isc_dsql_execute(st, &tr, &stmt, 3, nullptr)) return Fail(state, st);
    int rows = 0;
    // Any non-zero return ends the loop, whether the rows ran out or the fetch failed; the row
    // count below catches a walk cut short.
    while (isc_dsql_fetch(st, &stmt, 3, da) == 0) {
      ++rows;
      s.ids += ind[0] < 0 ? 0 : idv;
      short len;
      std::memcpy(&len, namev, 2);
      // Builds a string only to take its size, to match the string AsString gives on the other
      // side.
      s.chars += ind[1] < 0 ? 0 : std::string(namev + 2, size_t(len)).size();
      s.amount += ind[2] < 0 ? 0 : amountv;
      // ISC_DATE counts days from 1858-11-17 and TDateTime from 1899-12-30, 15,018 days later:
      // 2024-01-01 is 60310 here and becomes 45292.
      s.days += ind[3] < 0 ? 0 : double(dayv - 15018);
    }
    // DSQL_close ends the cursor but keeps the prepared statement, so the next iteration can
    // execute it again; DSQL_drop after the loop frees it.
    isc_dsql_free_statement(st, &stmt, DSQL_close);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    if (rows != kRows) return state.SkipWithError("wrong row count");
  }
  benchmark::DoNotOptimize(s);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
  g_bareNs = totalNs / double(state.iterations());
  isc_dsql_free_statement(st, &stmt, DSQL_drop);
  isc_commit_transaction(st, &tr);
}
BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  // A benchmark left out by a filter leaves its time at zero, and the ratios that need it are not
  // printed.
  if (g_queryNs > 0 && g_bareNs > 0) {
    std::printf("TIBQuery / bare isc_dsql_fetch: %.3f ms / %.3f ms = %.2fx\n", g_queryNs / 1e6, g_bareNs / 1e6,
                g_queryNs / g_bareNs);
  }
  if (g_queryNs > 0 && g_watchedNs > 0)
    std::printf("TIBQuery with the waits watched / without: %.3f ms / %.3f ms = %.3fx\n", g_watchedNs / 1e6,
                g_queryNs / 1e6, g_watchedNs / g_queryNs);
  bench::Shutdown();
  return 0;
}
