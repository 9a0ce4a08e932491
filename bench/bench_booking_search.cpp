// One booking-site search over HTTPS against the same statements run bare
// through fbclient, on as many threads. A search is what the site asks when a
// guest looks for a seven-night stay: the room types with their free rooms
// (GetTiposHabitacionConLibresJSON), the availability calendar
// (GetDatosCalendarioJSON) and the final price of the stay for every listed
// type (CalcularPrecioFinalDetalle), each call over a kept-alive TLS
// connection of its thread to the real TCorvanaSvc served in this process.
//
// The hotel is the season hotel of bench/hotel_year.h (100 rooms in five
// types, 2,000 stays from March to November 2027, each booked night with the
// stay price row a web save writes) plus a web rate with a price for every
// night of 2027. The bare side runs what the service
// ran: one search is made through the service first while this program
// notes every statement executed (text and bound values, taken at fbclient's
// isc_dsql_prepare / isc_dsql_execute, which this program interposes); each
// bare thread then prepares those texts once on its own attachment and, per
// search, executes them all in one transaction, reading every row and column.
// Prints searches per second of both and their ratio at the end.
#include <chrono>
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
#include "platform/db/ibx.h"
#include "platform/rest/server.h"
#include "platform/rest_test_support.h"

namespace {

// The stay searched, seven nights in June 2027 (ahead of today until then:
// the site finds no free room for a stay that has begun).
const char* const kLlegada = "2027-06-10";
const char* const kSalida = "2027-06-17";
const char* const kTarifa = "WEB";
const char* const kRegimen = "SA";
const char* const kFechaReserva = "2027-01-01";

// The web rate WEB, room only: 80, 90, 100, 110 and 120 a night for T1..T5 on
// every night of 2027, 20 more in July and August; the stay VAT 10 %; the
// site offers room types (not single rooms).
const char* const kTarifaWeb = R"SQL(
INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) VALUES ('SA', 'Solo alojamiento', 'N', 'N', 'N');
INSERT INTO IVA (IVA_, IVA, REC) VALUES (10, 10, 0);
INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CorvanaWS', 'AsignarHabReservasHotelWeb', 'FALSE');
INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, REEMBOLSABLE, VISIBLE_WEB, FECHA_ALTA, FECHA_BAJA,
    IMPORTE_DEPOSITO, PORCENTAJE_DEPOSITO, PLAZO_CANCELACION, IMPORTE_CANCELACION, PORCENTAJE_CANCELACION)
  VALUES ('WEB', 'Tarifa web', 'S', 'S', '2026-01-01', NULL, 0, 20, 2, 0, 50);
INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)
  WITH RECURSIVE D (DIA) AS (
    SELECT CAST('2027-01-01' AS DATE) FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-12-31' AS DATE))
  SELECT 'WEB', T.TIPOHABITACION_, 'SA', D.DIA,
    70 + 10 * CAST(SUBSTRING(T.TIPOHABITACION_ FROM 2) AS INTEGER) + IIF(EXTRACT(MONTH FROM D.DIA) IN (7, 8), 20, 0)
  FROM D CROSS JOIN TIPOHABITACION T;
)SQL";

constexpr int kMaxThreads = 4;

// The database, its context and the server, made once for the whole program.
std::once_flag g_serviceOnce;
std::unique_ptr<bench::ServedHotel> g_service;  // ended by main before the program's statics

bench::ServedHotel& TheService() {
  std::call_once(g_serviceOnce, [] {
    g_service = std::make_unique<bench::ServedHotel>(std::string(bench::kHotelTemporada) + bench::kNochesPrecio + kTarifaWeb, kMaxThreads);
  });
  return *g_service;
}

// One thread's session: its TLS connection and REST session.
class Site : public bench::SiteCaller {
 public:
  using bench::SiteCaller::SiteCaller;

  // One search; the number of types priced at more than 0. Throws when the
  // stay has no free room at all (a search that has nothing to show).
  int Search() {
    const auto tipos = nlohmann::json::parse(Call(std::string("GetTiposHabitacionConLibresJSON/") + kLlegada + "/" +
                                                  kSalida))
                           .at("TIPOS_HABITACIONES");
    int libres = 0;
    for (const auto& t : tipos) libres += std::stoi(t.at("LIBRES").get<std::string>());
    if (libres <= 0) throw std::runtime_error(std::string("no free room for the stay from ") + kLlegada);
    Call("GetDatosCalendarioJSON");
    int priced = 0;
    for (const auto& t : tipos) {
      std::string path = std::string("CalcularPrecioFinalDetalle/") + t.at("TIPOHAB_").get<std::string>() + "/" +
                         kRegimen + "/" + kLlegada + "/" + kSalida;
      for (int i = 0; i < 7; ++i) path += "/N";
      path += std::string("/0/0/2/") + kTarifa + "/" + kFechaReserva;
      if (Call(path).rfind("0,00--", 0) != 0) ++priced;
    }
    return priced;
  }
};

int g_priced = -1, g_statements = 0;
long long g_transactions = -1;

void BM_Service(benchmark::State& state) {
  try {
    Site site(TheService().served->server->Port());
    int priced = 0;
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
    Site site(TheService().served->server->Port());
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
  g_service.reset();
  if (g_priced >= 0) std::printf("one search priced %d room type(s)\n", g_priced);
  if (g_statements > 0) std::printf("one search ran %d statements\n", g_statements);
  if (g_transactions >= 0) std::printf("one search started %lld transactions\n", g_transactions);
  bench::PrintServiceVsBare(reporter, "booking search", "searches");
  benchmark::Shutdown();
  return 0;
}
