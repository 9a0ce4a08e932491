// Throughput of saving new bookings, each save as a REST call runs it: a
// pooled lease, the booking write lock on the room type and the series, the
// stay priced from the rate (one line of three nights, board AD, one extra
// bed), the totals, the insertion and the commit. One client, then four
// clients at once each on a room type and a series of its own (the saves
// share no lock), then four clients on their own room types but one series
// (the series lock makes them take turns). Prints saves per second and the
// ratio of four clients to one at the end.
//
// The database is the seeded hotel with a fourth room type and series 2-4
// added, on the folder's disk with the engine's defaults (forced writes as
// the file says, printed with the figures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bare_fbclient.h"
#include "foundation/serie.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "schema/fixture.h"

namespace {

// Saves per client in each run: fixed, so that every configuration is one
// timed run of the same work per client.
constexpr int kGuardadosPorCliente = 150;

// Room type FAM (rooms 401-404) priced on rate STD like DOB for every night
// of 2027 with every board, and series 2, 3 and 4 with their counters.
const char* const kData = R"SQL(
INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, PRECIO_DEFECTO,
  TIPOVENTAENWEB) VALUES ('FAM', 'Familiar', 4, 3, 0, 120, 'S');
INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES ('FAM', 'CAMA', 1);
INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO)
  SELECT TARIFAHOTEL_, 'FAM', REGIMEN_, DIA, PRECIO + 30 FROM PRECIODIA_ESTANCIA
  WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB';
INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO)
  SELECT TARIFAHOTEL_, 'FAM', REGIMEN_, SUPLEMENTO_, DIA, PRECIO FROM PRECIODIA_SUPLEMENTO
  WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='DOB' AND SUPLEMENTO_='CAMA';
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= 4) DO BEGIN
    INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, NUM_CAMAS, NUM_PLAZAS, PLANTA, DISPONIBLE,
      INE, HABVENTAENWEB, FECHAALTA) VALUES ('40' || :I, 'Familiar 40' || :I, 'FAM', 3, 4, '4', 'S', 'S', 'N',
      TIMESTAMP '2020-01-01 00:00:00');
    I = I + 1;
  END
  I = 2;
  WHILE (I <= 4) DO BEGIN
    INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGRESERVAHOTEL, INIRESERVAHOTEL) VALUES (:I, 'Serie ' || :I, 1, 1);
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL";

// The room types the clients book, one each; DOB, IND and SUI are priced
// for AD and take the extra bed only where the rate prices it.
const char* const kTipos[] = {"DOB", "IND", "SUI", "FAM"};

struct Datos {
  bench::BenchDir dir;
  std::string path = dir.path + "/save.fdb";
  std::unique_ptr<TIBConnectionPool> pool;
  std::string forcedWrites;
  Datos() {
    schema::BuildDatabase(schema::Kind::Hotel, path, true);
    {
      TIBDatabase db;
      db.DatabaseName = path;
      db.Open();
      db.ExecuteScript(kData);
    }
    pool = std::make_unique<TIBConnectionPool>(path, "SYSDBA", "");
    auto lease = pool->Acquire();
    TIBQuery q(lease->Database(), lease->Transaction());
    q.SQL.Add("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    q.Open();
    forcedWrites = q.Fields(0).AsInteger() ? "on" : "off";
  }
};

Datos& Data() {
  static Datos d;
  return d;
}

// One save on its own lease; `n` spreads the stays over the spring. Returns
// how long it waited for the booking write lock.
std::chrono::nanoseconds Guardar(TIBConnectionPool& pool, const std::string& tipo, int32_t serie, int n) {
  auto lease = pool.Acquire();
  TIBQuery q(lease->Database(), lease->Transaction());
  TIBSQL sql(lease->Database(), lease->Transaction());
  TReservaHotel r;
  r.GetSerie()->SetSerie(serie);
  r.SetTitular("Cliente de prueba");
  r.SetFecha(EncodeDate(2027, 1, 10));
  r.Procedencia->SetCodigo("WEB");
  r.EstadoReserva->SetCodigo("CONF");
  r.Tarifa->SetCodigo("STD");
  r.Tarifa->Consultar(q);
  r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  TDetalleReservaHotel& l = *r.Detalles.back();
  l.Reserva = &r;
  l.TipoHabitacion->SetCodigo(tipo);
  l.Regimen->SetCodigo("AD");
  l.SetFechaIn(EncodeDate(2027, 4, 1).Val + n % 60);
  l.SetFechaOut(l.FECHAIN_DETALLE.Val + 3);
  l.SetNumAdultos(2);
  l.Suplementos.push_back(std::make_unique<TSuplemento>());
  l.Suplementos.back()->SetCodigo("CAMA");
  l.Suplementos.back()->SetCantidad(1);
  l.Suplementos.back()->DetalleReserva = &l;

  const auto antes = std::chrono::steady_clock::now();
  BloquearReserva(sql, {tipo}, serie);
  const auto espera = std::chrono::steady_clock::now() - antes;
  l.CalcularDias();
  l.CalcularPreciosDia(q, nullptr);
  r.CalcularFechas();
  r.CalcularTotales(q);
  if (r.Insertar(sql) != 1) throw std::runtime_error("the booking was not inserted");
  q.Close();
  sql.Close();
  lease->Transaction().Commit();
  return espera;
}

// Saves per second of the last run of each configuration: all clients'
// saves over the longest client's wall time.
enum Config { kUnCliente, kCuatroDistintas, kCuatroMismaSerie, kConfigs };
std::atomic<int64_t> g_guardados[kConfigs];
std::atomic<int64_t> g_ns[kConfigs];
// A save of the configuration failed (its error is in the benchmark's row).
std::atomic<bool> g_fallo[kConfigs];
// The longest wait of a save for the booking write lock.
std::atomic<int64_t> g_esperaMaxNs[kConfigs];

void Maximo(std::atomic<int64_t>& m, int64_t v) {
  int64_t previo = m.load();
  while (previo < v && !m.compare_exchange_weak(previo, v)) {
  }
}

void Registrar(Config c, int64_t guardados, int64_t ns) {
  g_guardados[c] += guardados;
  Maximo(g_ns[c], ns);
}

// range(0): 1 when the clients share series 1, else each has its own.
void BM_GuardarReserva(benchmark::State& state) {
  Datos& d = Data();
  const int cliente = int(state.thread_index());
  const bool mismaSerie = state.range(0) == 1;
  const Config config = state.threads() == 1 ? kUnCliente : mismaSerie ? kCuatroMismaSerie : kCuatroDistintas;
  const std::string tipo = kTipos[cliente % 4];
  const int32_t serie = mismaSerie ? 1 : 1 + cliente % 4;
  int n = 0;
  bool fallo = false;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    try {
      Maximo(g_esperaMaxNs[config], Guardar(*d.pool, tipo, serie, n++).count());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      fallo = true;
      break;
    }
  }
  if (fallo) {
    g_fallo[config] = true;
    return;
  }
  Registrar(config, int64_t(state.iterations()),
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count());
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GuardarReserva)
    ->ArgName("mismaSerie")
    ->Arg(0)
    ->Threads(1)
    ->Threads(4)
    ->Iterations(kGuardadosPorCliente)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardarReserva)
    ->ArgName("mismaSerie")
    ->Arg(1)
    ->Threads(4)
    ->Iterations(kGuardadosPorCliente)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 0 when the configuration did not run or a save of it failed.
double PorSegundo(Config c) { return g_ns[c] > 0 && !g_fallo[c] ? double(g_guardados[c]) * 1e9 / double(g_ns[c]) : 0; }

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  const double uno = PorSegundo(kUnCliente), distintas = PorSegundo(kCuatroDistintas),
               misma = PorSegundo(kCuatroMismaSerie);
  std::printf("\nsaves per second (forced writes %s; 0: not run or a save failed): 1 client %.1f; 4 clients, own "
              "types and series %.1f; 4 clients, one series %.1f\n",
              Data().forcedWrites.c_str(), uno, distintas, misma);
  if (uno > 0)
    std::printf("4 clients / 1 client: %.2f (own series), %.2f (one series)\n", distintas / uno, misma / uno);
  std::printf("longest wait for the booking write lock: %.0f ms, %.0f ms, %.0f ms\n",
              double(g_esperaMaxNs[kUnCliente]) / 1e6, double(g_esperaMaxNs[kCuatroDistintas]) / 1e6,
              double(g_esperaMaxNs[kCuatroMismaSerie]) / 1e6);
  return 0;
}
