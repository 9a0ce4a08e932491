// The free-room search of a booking-site request (one room type, three
// nights, blocks respected, web rooms only) over a 100-room hotel with a year
// of bookings (20,000 room lines), through TConjuntoHabitaciones against the
// same statements run bare through fbclient (isc_dsql_*): the units of every
// night in one statement, the free rooms with their characteristics, and the
// rooms' type supplements in one. Then the same search answered from what is
// kept of the database (LeerGuardado, on a transaction that only reads, as
// the service's calls are: one read of the change counter a search). Prints
// both ratios at the end, with the load average.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bare_fbclient.h"
#include "bench/hotel_year.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"

namespace {

constexpr int kLines = 20000;
const char* const kTipo = "T2";

// The stay searched: 2027-06-10 .. 2027-06-13.
TDateTime Desde() { return EncodeDate(2027, 6, 10); }
TDateTime Hasta() { return EncodeDate(2027, 6, 13); }

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/rooms.fdb";
  Fixture() { bench::BuildHotelDatabase(path, bench::kHotelYear); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double g_objectsNs = 0, g_keptNs = 0, g_bareNs = 0;
int g_objectsUnits = -1, g_keptUnits = -3, g_bareUnits = -2;
size_t g_objectsRooms = 0, g_keptRooms = 2, g_bareRooms = 1;

// The search through the room collection, read from the database or from
// what is kept of it; the average time of one.
double Search(benchmark::State& state, bool kept, int& units, size_t& rooms) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  tr.SetReadsOnAttachment(kept);
  TIBQuery q(db, tr);
  TTipoHabitacion tipo;
  tipo.SetCodigo(kTipo);
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TConjuntoHabitaciones libres;
    libres.LeerGuardado = kept;
    units = libres.BuscarHabitacionesLibres(q, &tipo, Desde(), Hasta(), nullptr, false, true);
    rooms = size_t(libres.GetNumElementos());
    benchmark::DoNotOptimize(libres);
    if (kept) tr.Commit();  // a call's end: nothing to end on the server
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  if (rooms == 0) state.SkipWithError("the search found no free room");
  state.counters["units"] = units;
  state.counters["rooms"] = double(rooms);
  if (tr.InTransaction()) tr.Commit();
  return totalNs / double(state.iterations());
}

void BM_TConjuntoHabitaciones(benchmark::State& state) {
  g_objectsNs = Search(state, false, g_objectsUnits, g_objectsRooms);
}
BENCHMARK(BM_TConjuntoHabitaciones)->Unit(benchmark::kMillisecond);

void BM_Kept(benchmark::State& state) { g_keptNs = Search(state, true, g_keptUnits, g_keptRooms); }
BENCHMARK(BM_Kept)->Unit(benchmark::kMillisecond);

// ---- the same statements through the bare client ----

// The statements of the search as the room collection builds them (lines
// joined with line breaks), for one room type, no line, blocks respected
// and the web filter on.
const char* const kNoches =
    "with recursive D (F) as (select cast(:DESDE as date) from rdb$database "
    "union all select F + 1 from D where F < cast(:ULTIMO as date)),\n"
    "T as (select th.TIPOHABITACION_, th.MAXIMO from tipohabitacion th where th.tipohabitacion_=:tipohabitacion_),\n"
    "V as (select drh.HABITACION_, drh.TIPOHABITACION_, drh.FECHAIN_DETALLE I, drh.FECHAOUT_DETALLE O "
    "from DETALLERESERVA_HOTEL drh join reserva_hotel rh on rh.tipo_=drh.tipo_ and rh.serie_=drh.serie_ and "
    "rh.reservahotel_=drh.reservahotel_ where (rh.anulada='N' or rh.anulada is null) and "
    "drh.FECHAIN_DETALLE<=cast(:ULTIMO as date) and drh.FECHAOUT_DETALLE>cast(:DESDE as date) ),\n"
    "K as (select b.HABITACION_, b.FECHA_INI I, b.FECHA_FIN O from BLOQUEO_HABITACION b "
    "where b.FECHA_INI<=cast(:ULTIMO as date) and b.FECHA_FIN>cast(:DESDE as date))\n"
    "select F, sum(N) as disp_real_dia from (\n"
    "select D.F, (select sum(iif(T.MAXIMO>0, T.MAXIMO, (select count(*) from habitacion h "
    "where h.TIPOHABITACION_=T.TIPOHABITACION_ and (h.FECHABAJA IS NULL OR h.FECHABAJA>D.F)))) from T) N from D\n"
    "union all select D.F, -1 from V join T on T.TIPOHABITACION_=V.TIPOHABITACION_ "
    "left join D on V.I<=D.F and V.O>D.F where D.F is not null\n"
    "union all select D.F, -1 from K join habitacion h on h.HABITACION_=K.HABITACION_ "
    "join T on T.TIPOHABITACION_=h.TIPOHABITACION_ left join D on K.I<=D.F and K.O>D.F where D.F is not null\n"
    "union all select D.F, -1 from habitacion h join T on T.TIPOHABITACION_=h.TIPOHABITACION_ "
    "left join D on (h.FECHABAJA IS NULL OR h.FECHABAJA>D.F) where D.F is not null and h.DISPONIBLE='N' "
    "and not exists (select 1 from V where V.HABITACION_=h.HABITACION_ and V.I<=D.F and V.O>D.F)"
    " and not exists (select 1 from K where K.HABITACION_=h.HABITACION_ and K.I<=D.F and K.O>D.F)"
    "\n) group by F order by F";

const char* const kLibres =
    "SELECT H.*, T.*, EH.*, CAR.* \n"
    "FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ \n"
    "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ \n"
    "LEFT OUTER JOIN HABITACION_CARACTERISTICAS HCAR ON HCAR.HABITACION_=H.HABITACION_ \n"
    "LEFT OUTER JOIN CARACTERISTICA_HABITACION CAR ON CAR.CARACTERISTICA_=HCAR.CARACTERISTICA_ \n"
    "WHERE (H.FECHABAJA IS NULL OR H.FECHABAJA>=:F2) AND H.DISPONIBLE IS DISTINCT FROM 'N' AND NOT EXISTS \n"
    "(SELECT 1 FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND "
    "R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ \n"
    "WHERE D.HABITACION_=H.HABITACION_ AND TRIM(D.HABITACION_)<>'' AND D.FECHAIN_DETALLE<:F2 AND "
    "D.FECHAOUT_DETALLE>:F1 AND (R.ANULADA='N' OR R.ANULADA IS NULL) \n"
    ")\n"
    " AND H.TIPOHABITACION_=:TIPOHABITACION_\n"
    " AND (H.habVENTAENWEB='S' or t.TIPOVentaEnWeb='S')\n"
    " AND NOT EXISTS (SELECT 1 FROM BLOQUEO_HABITACION B \n"
    "WHERE B.HABITACION_=H.HABITACION_ AND B.FECHA_INI<:F2 AND B.FECHA_FIN>:F1)\n"
    " ORDER BY H.HABITACION_ ASC, HCAR.CARACTERISTICA_ ASC";

const char* const kSuplementos =
    "SELECT * FROM TIPOHAB_SUPLEMENTOS T JOIN SUPLEMENTO S ON S.SUPLEMENTO_=T.SUPLEMENTO_ \n"
    "ORDER BY T.TIPOHABITACION_, T.SUPLEMENTO_ ASC;";

using bench::BareConnection;
using bench::BareStatement;

struct BareResult {
  int units = 0;
  std::vector<std::string> rooms;
  uint64_t checksum = 0;
};

BareResult BareSearch(isc_db_handle* db, isc_tr_handle* tr) {
  BareResult r;
  {
    BareStatement noches(db, tr, kNoches);
    noches.SetText("TIPOHABITACION_", kTipo);
    noches.SetDate("DESDE", Desde());
    noches.SetDate("ULTIMO", Hasta().Val - 1);
    noches.Execute();
    while (noches.Fetch()) {
      const int unidades = noches.IsNull(1) ? 0 : int(noches.Integer(1));
      if (unidades < 1) return BareResult{};
      if (r.units == 0 || r.units > unidades) r.units = unidades;
    }
    noches.Close();
  }
  BareStatement libres(db, tr, kLibres);
  BareStatement suplementos(db, tr, kSuplementos);
  libres.SetText("TIPOHABITACION_", kTipo);
  libres.SetDate("F1", Desde());
  libres.SetDate("F2", Hasta());
  libres.Execute();
  const int colHabitacion = libres.Column("HABITACION_");
  std::string actual;
  while (libres.Fetch()) {
    r.checksum += libres.TouchRow();
    const std::string codigo = libres.Text(colHabitacion);
    if (!r.rooms.empty() && codigo == actual) continue;  // another characteristic of the same room
    actual = codigo;
    r.rooms.push_back(codigo);
  }
  libres.Close();
  // The listed rooms' type supplements, every type's in one statement.
  if (!r.rooms.empty()) {
    suplementos.Execute();
    while (suplementos.Fetch()) r.checksum += suplementos.TouchRow();
    suplementos.Close();
  }
  return r;
}

void BM_BareFbclient(benchmark::State& state) {
  double totalNs = 0;
  BareResult r;
  try {
    BareConnection c(Data().path);
    c.Start();
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      r = BareSearch(c.Db(), c.Tr());
      benchmark::DoNotOptimize(r);
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    c.Commit();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  g_bareNs = totalNs / double(state.iterations());
  g_bareUnits = r.units;
  g_bareRooms = r.rooms.size();
  state.counters["units"] = r.units;
  state.counters["rooms"] = double(r.rooms.size());
}
BENCHMARK(BM_BareFbclient)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_objectsNs > 0 && g_bareNs > 0) {
    std::printf("free-room search: TConjuntoHabitaciones / bare fbclient: %.3f ms / %.3f ms = %.2fx\n",
                g_objectsNs / 1e6, g_bareNs / 1e6, g_objectsNs / g_bareNs);
    if (g_keptNs > 0)
      std::printf("free-room search kept / bare fbclient: %.3f ms / %.3f ms = %.3fx\n", g_keptNs / 1e6, g_bareNs / 1e6,
                  g_keptNs / g_bareNs);
    if (g_objectsUnits != g_bareUnits || g_objectsRooms != g_bareRooms || g_keptUnits != g_bareUnits ||
        g_keptRooms != g_bareRooms)
      std::printf("warning: the searches disagree (units %d / %d / %d, rooms %zu / %zu / %zu)\n", g_objectsUnits,
                  g_keptUnits, g_bareUnits, g_objectsRooms, g_keptRooms, g_bareRooms);
  }
  double carga[3];
  if (getloadavg(carga, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
  bench::Shutdown();
  return 0;
}
