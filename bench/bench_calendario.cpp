// The booking site's calendar (GetDatosCalendarioJSON's business part) over the
// season hotel of bench/hotel_year.h (100 rooms in five types, 2,000 stays
// over nine months from next week) with the stay price row of every booked
// night a web save writes and one web price per room type and day of the
// coming year, seen from today:
//
//  - read: TCalendarioWeb::Cargar, every statement every call;
//  - kept: CalendarioWeb, the calendar kept for the database while its change
//    counter stays put, all iterations in one transaction (the counter read
//    once);
//  - kept, a call each: the same, each iteration a transaction of its own as
//    a call is (the counter read every time), over a counter of 5,000 changes;
//  - bare: the statements Cargar runs, through fbclient (isc_dsql_*), every
//    row and column read.
//
// Prints read / bare and kept / bare with the absolute times and the load
// average around each measurement.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bare_fbclient.h"
#include "bench/hotel_year.h"
#include "hotel/calendarioweb.h"
#include "platform/db/ibx.h"

namespace {

using bench::BareConnection;
using bench::BareStatement;

TDateTime Hoy() { return Date(); }

// A web rate with a price per room type and day of the coming year, and the
// stay VAT.
const char* const kTarifaWeb = R"SQL(
INSERT INTO IVA (IVA_, IVA, REC) VALUES (2, 10, 1.4);
INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'IVAEstancia', '2');
INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('WEB', 'Web', 'S');
INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)
  WITH RECURSIVE D (DIA) AS (
    SELECT CURRENT_DATE FROM RDB$DATABASE
    UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CURRENT_DATE + 364)
  SELECT 'WEB', T.TIPOHABITACION_, 'AD', D.DIA, 80 + MOD(EXTRACT(DAY FROM D.DIA), 7) FROM D CROSS JOIN TIPOHABITACION T;
)SQL";

// The changes of a hotel that has been running a while: 5,000 committed
// values of the change counter.
const char* const kCambios = R"SQL(
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN
  WHILE (I < 5000) DO BEGIN
    INSERT INTO CALENDARIO_CAMBIOS (CAMBIO_) VALUES (NEXT VALUE FOR SEQ_CALENDARIO_CAMBIOS);
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL";

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/calendar.fdb";
  Fixture() {
    bench::BuildHotelDatabase(path, std::string(bench::kHotelTemporada) + bench::kNochesPrecio + kTarifaWeb + kCambios);
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double LoadAverage() {
  double l[1];
  return getloadavg(l, 1) == 1 ? l[0] : -1;
}

struct Figure {
  double ns = 0;
  double loadBefore = 0, loadAfter = 0;
};
Figure g_read, g_kept, g_keptEachCall, g_bare;
std::string g_readText, g_keptText;
size_t g_bareRows = 0;

std::string Texto(const TCalendarioWeb& c) {
  std::string s = c.fechaMax + "|" + std::to_string(c.deshabilitados.size()) + "|";
  for (const auto& [tipo, dias] : c.llenosPorTipo) s += tipo + ":" + std::to_string(dias.size()) + ",";
  return s + "|" + std::to_string(c.precios.size());
}

// Times `call` once per iteration on one attachment of the hotel, after one
// untimed call: all in one transaction, or (cadaLlamada) each ending its
// transaction as a call does, so that the next one reads the change
// counter again.
template <class Call>
void Measure(benchmark::State& state, Figure& f, Call call, bool cadaLlamada = false) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  tr.SetReadsOnAttachment(true);  // as the service's calls read: what is kept serves them
  TIBQuery q(db, tr);
  const auto llamar = [&] {
    call(q);
    if (cadaLlamada) tr.Commit();
  };
  llamar();
  f.loadBefore = LoadAverage();
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    llamar();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  f.loadAfter = LoadAverage();
  f.ns = totalNs / double(state.iterations());
  if (tr.InTransaction()) tr.Commit();
}

void BM_CalendarRead(benchmark::State& state) {
  Measure(state, g_read, [](TIBQuery& q) {
    TCalendarioWeb c;
    c.Cargar(q, Hoy());
    g_readText = Texto(c);
  });
}
BENCHMARK(BM_CalendarRead)->Unit(benchmark::kMillisecond);

void BM_CalendarKept(benchmark::State& state) {
  Measure(state, g_kept, [](TIBQuery& q) { g_keptText = Texto(*CalendarioWeb(q, Hoy())); });
}
BENCHMARK(BM_CalendarKept)->Unit(benchmark::kMillisecond);

void BM_CalendarKeptEachCall(benchmark::State& state) {
  Measure(
      state, g_keptEachCall, [](TIBQuery& q) { g_keptText = Texto(*CalendarioWeb(q, Hoy())); }, true);
}
BENCHMARK(BM_CalendarKeptEachCall)->Unit(benchmark::kMicrosecond);

// The statements of TCalendarioWeb::Cargar, as it writes them.
const char* const kHabitaciones =
    "SELECT H.TIPOHABITACION_, COUNT(*) AS HABS,\n"
    "SUM(IIF(H.HABVENTAENWEB='S' OR T.TIPOVENTAENWEB='S', 1, 0)) AS WEB\n"
    "FROM HABITACION H LEFT JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_\n"
    "GROUP BY H.TIPOHABITACION_";
const char* const kBloqueos =
    "SELECT H.TIPOHABITACION_, B.FECHA_INI, B.FECHA_FIN,\n"
    "IIF(T.TIPOHABITACION_ IS NOT NULL AND (H.HABVENTAENWEB='S' OR T.TIPOVENTAENWEB='S'), 1, 0) AS WEB\n"
    "FROM BLOQUEO_HABITACION B JOIN HABITACION H ON B.HABITACION_=H.HABITACION_\n"
    "LEFT JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_\n"
    "WHERE B.FECHA_FIN>:HOY AND B.FECHA_INI IS NOT NULL";
const char* const kNoches =
    "SELECT TH.TIPOHABITACION_, DRP.DIA, COUNT(*) AS NOCHES\n"
    "FROM DETALLERESERVA_HOTEL DRH\n"
    "INNER JOIN DETALLERESERVA_PRECIODIAEST DRP ON DRP.TIPO_=DRH.TIPO_ AND DRP.SERIE_=DRH.SERIE_ AND "
    "DRP.RESERVAHOTEL_=DRH.RESERVAHOTEL_ AND DRP.NUMERO_DETALLE_=DRH.NUMERO_DETALLE_\n"
    "INNER JOIN RESERVA_HOTEL RES ON RES.TIPO_=DRH.TIPO_ AND RES.SERIE_=DRH.SERIE_ AND "
    "RES.RESERVAHOTEL_=DRH.RESERVAHOTEL_\n"
    "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=DRH.TIPOHABITACION_\n"
    "LEFT JOIN HABITACION H ON DRH.HABITACION_=H.HABITACION_\n"
    "WHERE DRP.DIA>=:HOY AND RES.ANULADA='N'\n"
    "AND (TH.TIPOVENTAENWEB='S' OR H.HABVENTAENWEB='S')\n"
    "GROUP BY TH.TIPOHABITACION_, DRP.DIA\nORDER BY TH.TIPOHABITACION_, DRP.DIA";
const char* const kPrecios =
    "SELECT TH.TIPOHABITACION_,DIA,min(PRECIO) as PRECIO_MIN,(SELECT IVA FROM IVA WHERE IVA_=(SELECT "
    "OPTIONVALUE FROM CONFIG WHERE SECTION='Corvana' and OPTIONNAME='IVAEstancia')) AS IVA FROM "
    "PRECIODIA_ESTANCIA P \n"
    "INNER JOIN TARIFA_HOTEL T on T.TARIFAHOTEL_=P.TARIFAHOTEL_\n"
    "INNER JOIN TIPOHABITACION TH ON TH.TIPOHABITACION_=P.TIPOHABITACION_\n"
    "WHERE dia>=:HOY AND  T.VISIBLE_WEB='S' AND PRECIO>0 \n"
    "AND (TH.TIPOVENTAENWEB='S' OR TH.TIPOHABITACION_ IN (SELECT TIPOHABITACION_ FROM HABITACION WHERE "
    "HABVENTAENWEB='S'))\n"
    "group by TH.TIPOHABITACION_,dia\norder by dia asc, TH.TIPOHABITACION_";

void BM_CalendarBare(benchmark::State& state) {
  BareConnection c(Data().path);
  c.Start();
  uint64_t checksum = 0;
  {
    BareStatement habitaciones(c, kHabitaciones), bloqueos(c, kBloqueos), noches(c, kNoches), precios(c, kPrecios);
    auto leer = [&] {
      size_t filas = 0;
      for (BareStatement* s : {&habitaciones, &bloqueos, &noches, &precios}) {
        if (s != &habitaciones) s->SetDate("HOY", Hoy());
        s->Execute();
        while (s->Fetch()) {
          checksum += s->TouchRow();
          ++filas;
        }
        s->Close();
      }
      g_bareRows = filas;
    };
    leer();
    g_bare.loadBefore = LoadAverage();
    double totalNs = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      leer();
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    g_bare.loadAfter = LoadAverage();
    g_bare.ns = totalNs / double(state.iterations());
  }
  c.Commit();
  benchmark::DoNotOptimize(checksum);
  state.counters["rows"] = double(g_bareRows);
}
BENCHMARK(BM_CalendarBare)->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const Figure& ours) {
  if (ours.ns <= 0 || g_bare.ns <= 0) return;
  std::printf("calendar, %s / bare = %.3f ms / %.3f ms = %.2fx (load average %.1f..%.1f / %.1f..%.1f)\n", what,
              ours.ns / 1e6, g_bare.ns / 1e6, ours.ns / g_bare.ns, ours.loadBefore, ours.loadAfter, g_bare.loadBefore,
              g_bare.loadAfter);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  PrintRatio("read", g_read);
  PrintRatio("kept", g_kept);
  PrintRatio("kept, a call each", g_keptEachCall);
  if (!g_readText.empty() && !g_keptText.empty() && g_readText != g_keptText)
    std::printf("warning: the kept calendar differs from the one read (%s / %s)\n", g_keptText.c_str(),
                g_readText.c_str());
  bench::Shutdown();
  return 0;
}
