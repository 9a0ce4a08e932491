// The configuration program's customer search over 50,000 customers, typed
// as three keystrokes ("a", "an", "ana": each one a new search listing every
// match into the grid), against the same three statements with the same
// bound values run bare through fbclient and every row read. Prints both,
// their ratio and the load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdio>

#include "bare_fbclient.h"
#include "config_app/buscarcliente.h"
#include "config_app/datagrid.h"

namespace {

// MOD(:i, 7) = 0 below gives 7,142 of these customers a name starting with "Ana"; the others start
// with "Luis".
constexpr int kClientes = 50000;
// Each entry is the whole text of the box after a keystroke, not the letter added.
const char* const kTeclas[] = {"a", "an", "ana"};

// Mean nanoseconds for one round of three keystrokes. Zero means that side did not finish, and
// main then prints no ratio.
double g_formNs = 0, g_bareNs = 0;

struct Base {
  bench::BenchDir dir;
  std::string path = dir.path + "/hotel.fdb";
  Base() {
    bench::BuildHotelDatabase(
        path,
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN\n"
        "  WHILE (i <= " +
            std::to_string(kClientes) +
            ") DO BEGIN\n"
            "    INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, DIRECCION, POBLACION, EMAIL) VALUES (:i,\n"
            "      IIF(MOD(:i, 7) = 0, 'Ana ', 'Luis ') || 'Cliente ' || :i, 'X' || :i, 'Calle Mayor ' || MOD(:i, 300),\n"
            "      IIF(MOD(:i, 5) = 0, 'Granada', 'Teruel'), 'c' || :i || '@correo.es');\n"
            "    i = i + 1;\n"
            "  END\n"
            "END^\n"
            "SET TERM ; ^\n");
  }
};

// Built on the first call, which both benchmarks make before their timed loops, so filling the
// table is never measured.
Base& TheBase() {
  static Base base;
  return base;
}

// The statements and values of the three keystrokes, as the window ran them.
struct Busqueda {
  std::string sql;
  std::vector<std::pair<std::string, std::string>> valores;
};
// Filled by the form's benchmark and read by the bare one, so the form's must be registered and
// run first.
std::vector<Busqueda> g_busquedas;

void BM_CustomerSearchForm(benchmark::State& state) {
  try {
    TIBDatabase db;
    db.DatabaseName = TheBase().path;
    db.Open();
    TIBTransaction tr(db);
    TFBuscarCliente form(db, tr);
    form.show();
    double totalNs = 0;
    for (auto _ : state) {
      // Emptying the box stays outside the clock: every iteration starts from the same state and
      // only the three keystrokes count.
      form.EBusqueda->clear();
      const auto t0 = std::chrono::steady_clock::now();
      for (const char* tecla : kTeclas) form.EBusqueda->setText(tecla);
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetItemsProcessed(state.iterations());
    // The library may call this function several times while it settles on an iteration count; the
    // last call's mean is the one kept.
    g_formNs = totalNs / double(state.iterations());
    // What the last keystroke ran, for the bare side.
    g_busquedas.clear();
    for (const char* tecla : kTeclas) {
      // QLineEdit signals a change only when the text differs. The box still holds "ana" from the
      // timed loop, so "a", "an" and "ana" each differ from what was there before. The query is
      // read straight after, with no event loop in between, so this relies on the search running
      // inside setText.
      form.EBusqueda->setText(tecla);
      Busqueda b{form.QueryLista->SQL.Text(), {}};
      // Values are taken as text because the bare side binds them all with SetText.
      for (int i = 0; i < form.QueryLista->ParamCount(); ++i)
        b.valores.emplace_back(form.QueryLista->Params(i).Name(), form.QueryLista->Params(i).Value().AsString());
      g_busquedas.push_back(b);
    }
    if (form.dbgBusqueda->Modelo().rowCount() == 0) state.SkipWithError("nothing found");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_CustomerSearchForm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CustomerSearchBare(benchmark::State& state) {
  // A filter on the command line can leave the form's benchmark out; without its statements the
  // loop below would time nothing.
  if (g_busquedas.empty()) {
    state.SkipWithError("run with the form's benchmark first");
    return;
  }
  try {
    bench::BareConnection conn(TheBase().path);
    conn.Start();
    double totalNs = 0;
    uint64_t leido = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      for (const Busqueda& b : g_busquedas) {
        // A new statement for every search, inside the clock, so its set-up counts in the bare
        // time.
        bench::BareStatement st(conn, b.sql);
        for (const auto& [nombre, valor] : b.valores) st.SetText(nombre, valor);
        st.Execute();
        while (st.Fetch()) leido += st.TouchRow();
        st.Close();
      }
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    // Keeps the compiler from dropping the row reads whose sum is otherwise unused.
    benchmark::DoNotOptimize(leido);
    state.SetItemsProcessed(state.iterations());
    g_bareNs = totalNs / double(state.iterations());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_CustomerSearchBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Widgets need a live QApplication, and the form is created inside RunBenchmarks. The platform
  // variable must be set before this line; its last argument, 0, leaves a value already in the
  // environment alone.
  QApplication app(argc, argv);
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  bench::PrintLoadAverage();
  if (g_formNs > 0 && g_bareNs > 0)
    std::printf("%d customers, three keystrokes: search window / bare fbclient: %.2f / %.2f ms (window %.2fx bare)\n",
                kClientes, g_formNs / 1e6, g_bareNs / 1e6, g_formNs / g_bareNs);
  return 0;
}
