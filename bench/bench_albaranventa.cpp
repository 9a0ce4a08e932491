// Sales delivery notes on the seeded hotel database, against the same
// statements run bare through fbclient (prepared once, bound and executed):
//  - TAlbaranVenta::AplicarStock then RevertirStock of a stored note of
//    10,000 lines of one article that moves stock: the note's existence
//    check, one stock update per line, the note's stock flags, both ways.
// Prints the ratio and the load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/bare_fbclient.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "schema/fixture.h"

namespace {

constexpr int kLineas = 10000;

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/bench.fdb";
  Fixture() {
    schema::BuildDatabase(schema::Kind::Hotel, path, true);
    TIBDatabase db;
    db.DatabaseName = path;
    db.Open();
    db.ExecuteScript("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, STOCK) "
                     "VALUES (10, 1, 900, 1, 'A01', 'N');");
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double g_stockNs = 0, g_stockBareNs = 0;

template <class F>
double Cronometrar(benchmark::State& state, F&& iteracion) {
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    iteracion();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  return totalNs / double(state.iterations());
}

void BM_AplicarRevertirStock(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  TAlbaranVenta nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(900);
  nota.GetAlmacen().SetCodigo("A01");
  for (int i = 0; i < kLineas; ++i) {
    auto l = std::make_unique<TLineaAlmacen>();
    l->GetArticulo().SetCodigo("CAMISETA");
    l->CANTIDAD = 1;
    l->SetSalidaAlmacen(&nota);
    nota.AnadirLinea(std::move(l));
  }
  g_stockNs = Cronometrar(state, [&] {
    nota.AplicarStock(sql);
    nota.RevertirStock(sql);
    tr.Commit();
  });
}
BENCHMARK(BM_AplicarRevertirStock)->Unit(benchmark::kMillisecond);

void BM_BareAplicarRevertirStock(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    bench::BareStatement existe(con,
                                "SELECT numerosalida_ FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND "
                                "SERIE_ = :SERIE_ AND TIPO_ = :TIPO_");
    bench::BareStatement stock(con,
                               "UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado "
                               "WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);");
    bench::BareStatement estado(con,
                                "UPDATE SALIDAALMACEN SET STOCK = :STOCK, SINCRONIZADO = :SINCRONIZADO WHERE "
                                "NUMEROSALIDA_ =:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_");
    uint64_t suma = 0;
    g_stockBareNs = Cronometrar(state, [&] {
      for (double signo : {1.0, -1.0}) {
        existe.SetInteger("NUMEROSALIDA_", 900);
        existe.SetInteger("SERIE_", 1);
        existe.SetInteger("TIPO_", 10);
        existe.Execute();
        while (existe.Fetch()) suma += existe.TouchRow();
        existe.Close();
        for (int i = 0; i < kLineas; ++i) {
          stock.SetDouble("CANTIDAD", signo);
          stock.SetText("SINCRONIZADO", "N");
          stock.SetText("ALMACEN_", "A01");
          stock.SetText("ARTICULO_", "CAMISETA");
          stock.Execute();
        }
        estado.SetText("STOCK", signo > 0 ? "S" : "N");
        estado.SetText("SINCRONIZADO", "N");
        estado.SetInteger("NUMEROSALIDA_", 900);
        estado.SetInteger("SERIE_", 1);
        estado.SetInteger("TIPO_", 10);
        estado.Execute();
      }
      con.Commit();
      con.Start();
    });
    benchmark::DoNotOptimize(suma);
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareAplicarRevertirStock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_stockNs > 0 && g_stockBareNs > 0)
    std::printf("TAlbaranVenta::AplicarStock + RevertirStock, 10,000 lines / bare statements: %.1f ms / %.1f ms = %.2fx\n",
                g_stockNs / 1e6, g_stockBareNs / 1e6, g_stockNs / g_stockBareNs);
  double carga[3];
  if (getloadavg(carga, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", carga[0], carga[1], carga[2]);
  benchmark::Shutdown();
  return 0;
}
