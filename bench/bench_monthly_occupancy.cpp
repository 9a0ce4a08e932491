// The booking site's monthly occupancy of one year (GetOcupacionMensual/2027)
// over HTTPS, 16 callers at once, against the same statement run bare through
// fbclient on as many threads. The hotel is the year of bookings of
// bench/hotel_year.h. The bare side runs what the service ran: one call is
// made through the service while this program notes every statement executed
// (text and bound values, at fbclient's isc_dsql_prepare / isc_dsql_execute,
// which it interposes); each bare thread prepares them once on its own
// attachment and, per call, executes them in one transaction, reading every
// row and column. Prints calls per second of both, their ratio and the load
// average at the end.
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "bench/bare_fbclient.h"
#include "bench/bench_context.h"
#include "bench/fbclient_notes.h"
#include "bench/hotel_year.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

constexpr int kThreads = 16;
const char* const kLlamada = "GetOcupacionMensual/2027";

// The database, its context and the server, made once for the whole program.
std::once_flag g_serviceOnce;
std::unique_ptr<bench::ServedHotel> g_service;  // ended by main before the program's statics

bench::ServedHotel& TheService() {
  std::call_once(g_serviceOnce, [] { g_service = std::make_unique<bench::ServedHotel>(bench::kHotelYear, kThreads); });
  return *g_service;
}

std::string g_answer;
int g_statements = 0;

void BM_Service(benchmark::State& state) {
  try {
    bench::SiteCaller site(TheService().served->server->Port());
    std::string answer;
    for (auto _ : state) answer = site.Call(kLlamada);
    if (state.thread_index() == 0) g_answer = answer;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Service)->Threads(kThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

// The statements of one call made through the service, noted once.
const std::vector<bench::Executed>& CallStatements() {
  static const std::vector<bench::Executed> statements = [] {
    bench::SiteCaller site(TheService().served->server->Port());
    site.Call(kLlamada);  // the session and the first preparation out of the way
    return bench::NoteRun([&] { site.Call(kLlamada); });
  }();
  return statements;
}

void BM_BareFbclient(benchmark::State& state) {
  bench::BareBenchmark(state, TheService().path, CallStatements, g_statements);
}
BENCHMARK(BM_BareFbclient)->Threads(kThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RateReporter reporter;
  if (!bench::RunBenchmarks(&argc, argv, &reporter)) return 1;
  g_service.reset();
  if (!g_answer.empty()) std::printf("answer: %s\n", g_answer.c_str());
  if (g_statements > 0) std::printf("one call ran %d statement(s)\n", g_statements);
  bench::PrintServiceVsBare(reporter, "monthly occupancy of one year", "calls");
  bench::Shutdown();
  return 0;
}
