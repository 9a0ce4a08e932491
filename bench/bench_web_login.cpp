// The booking site's log-in check of a web account (TCuentasWeb::Entrar), as
// every HacerLogin and CambioPass pays it: the account's own password, a wrong
// one (what a guesser's attempt costs: the own password's look-up, then the
// recoveries of the e-mail's customers), a wrong one while a recovery is
// pending for the account (its salted digest computed and compared), and a
// wrong one on a database made before the recoveries' table
// (schema/hotel/222_web_password_recoveries.sql), each in a transaction of
// its own, rolled back. Prints each figure, the wrong password's cost over
// that of a database without the table, and the load average at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bare_fbclient.h"
#include "customers/cuentasweb.h"
#include "platform/db/ibx.h"

namespace {

constexpr const char* kEmail = "marta@example.com";

// The seeded hotel (customer 900, marta@example.com, password "marta2026"),
// with or without the recoveries' table, and with a recovery pending or not.
struct Base {
  bench::SeededHotel hotel;
  TIBDatabase db;
  explicit Base(const std::string& script) : hotel(script) {
    db.DatabaseName = hotel.path;
    db.Open();
  }
};

double Entradas(benchmark::State& state, Base& base, const std::string& clave, int esperado) {
  TIBTransaction tr(base.db);
  return bench::Cronometrar(state, [&] {
    tr.StartTransaction();
    const int32_t codigo = TCuentasWeb(base.db, tr, false).Entrar(kEmail, clave);
    tr.Rollback();
    if (codigo != esperado) throw std::runtime_error("unexpected log-in result");
  });
}

double g_propiaNs = 0, g_malaNs = 0, g_pendienteNs = 0, g_sinTablaNs = 0;

struct Caso {
  const char* script;  // run on the seeded hotel first
  bool pendiente;      // a recovery of the account pending
  const char* clave;
  int esperado;
  double* ns;  // the figure printed at the end
};

void BM_Entrar(benchmark::State& state, Caso c) {
  Base base(c.script);
  if (c.pendiente) {
    TIBTransaction tr(base.db);
    tr.StartTransaction();
    TCuentasWeb(base.db, tr, false).Recuperar(900);
    tr.Commit();
  }
  *c.ns = Entradas(state, base, c.clave, c.esperado);
}
BENCHMARK_CAPTURE(BM_Entrar, Propia, Caso{"", false, "marta2026", 900, &g_propiaNs})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Entrar, Mala, Caso{"", false, "mala", 0, &g_malaNs})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Entrar, MalaConRecuperacion, Caso{"", true, "mala", 0, &g_pendienteNs})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Entrar, MalaSinTabla, Caso{"DROP TABLE RECUPERACIONES_WEB;", false, "mala", 0, &g_sinTablaNs})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  std::printf("own password %.1f us; wrong one %.1f us, with a recovery pending %.1f us\n", g_propiaNs / 1e3,
              g_malaNs / 1e3, g_pendienteNs / 1e3);
  if (g_malaNs > 0 && g_sinTablaNs > 0)
    std::printf("wrong password / on a database without the recoveries' table: %.1f us / %.1f us = %.2fx\n",
                g_malaNs / 1e3, g_sinTablaNs / 1e3, g_malaNs / g_sinTablaNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
