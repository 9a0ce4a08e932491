// One booking-site search over HTTPS against the same statements run bare
// through fbclient, on as many threads. A search is what the site asks when a
// guest looks for a seven-night stay: the room types with their free rooms
// (GetTiposHabitacionConLibresJSON), the availability calendar
// (GetDatosCalendarioJSON) and the final price of the stay for every listed
// type (CalcularPrecioFinalDetalle), each call over a kept-alive TLS
// connection of its thread to the real TCorvanaSvc served in this process.
//
// The hotel is the season hotel of bench/hotel_year.h (100 rooms in five
// types, 2,000 stays over nine months from next week, each booked night with
// the stay price row a web save writes) plus a web rate with a price for
// every night of the coming year. The bare side runs what the service
// ran: one search is made through the service first while this program
// notes every statement executed (text and bound values, taken at fbclient's
// isc_dsql_prepare / isc_dsql_execute, which this program interposes); each
// bare thread then prepares those texts once on its own attachment and, per
// search, executes them all in one transaction, reading every row and column.
// Prints searches per second of both and their ratio at the end; with
// BENCH_LIST_STATEMENTS set in the environment, also how often each text ran
// in one search and how long its runs take bare.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "bench/bare_fbclient.h"
#include "bench/bench_context.h"
#include "bench/booking_site.h"
#include "bench/fbclient_notes.h"
#include "platform/db/ibx.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

constexpr int kMaxThreads = 4;

// The database, its context and the server, made once for the whole program.
std::once_flag g_serviceOnce;
std::unique_ptr<bench::ServedHotel> g_service;  // ended by main before the program's statics

bench::ServedHotel& TheService() {
  std::call_once(g_serviceOnce,
                 [] { g_service = std::make_unique<bench::ServedHotel>(bench::HotelBusquedaWeb(), kMaxThreads); });
  return *g_service;
}

int g_priced = -1, g_statements = 0;
long long g_transactions = -1;

void BM_Service(benchmark::State& state) {
  try {
    bench::BookingSite site(TheService().served->server->Port());
    // As the bare side prepares its texts before it is timed: the session,
    // the pooled attachments' statements and the calendar out of the way.
    int priced = site.Search();
    for (auto _ : state) priced = site.Search();
    if (state.thread_index() == 0) g_priced = priced;
    if (priced == 0) state.SkipWithError("the search priced no room type");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Service)->Threads(1)->Threads(kMaxThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

// The statements of one search made through the service, noted once.
const std::vector<bench::Executed>& SearchStatements() {
  static const std::vector<bench::Executed> statements = [] {
    bench::BookingSite site(TheService().served->server->Port());
    site.Search();  // the session and the first preparations out of the way
    const uint64_t before = FirebirdTransactionsStarted();
    site.Search();
    g_transactions = static_cast<long long>(FirebirdTransactionsStarted() - before);
    return bench::NoteRun([&] { site.Search(); });
  }();
  return statements;
}

void BM_BareFbclient(benchmark::State& state) {
  bench::BareBenchmark(state, TheService().path, SearchStatements, g_statements);
}
BENCHMARK(BM_BareFbclient)->Threads(1)->Threads(kMaxThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RateReporter reporter;
  if (!bench::RunBenchmarks(&argc, argv, &reporter)) return 1;
  const bool listar = std::getenv("BENCH_LIST_STATEMENTS") && g_statements > 0;
  const auto msPorTexto =
      listar ? bench::BareMsPerText(TheService().path, SearchStatements()) : std::map<std::string, double>{};
  g_service.reset();
  if (g_priced >= 0) std::printf("one search priced %d room type(s)\n", g_priced);
  if (g_statements > 0) std::printf("one search ran %d statements\n", g_statements);
  if (g_transactions >= 0) std::printf("one search started %lld transactions\n", g_transactions);
  bench::PrintServiceVsBare(reporter, "booking search", "searches");
  if (listar) bench::PrintStatementsPerText(SearchStatements(), msPorTexto);
  bench::Shutdown();
  return 0;
}
