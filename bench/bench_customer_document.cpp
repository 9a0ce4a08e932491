// The look-up every web save makes for a guest with a document number, the
// customer of that number in any letter case (TCuentasWeb::
// CargarPorDocumentoV5), over 5,000 and 50,000 customers, with the index of
// the number's upper case (schema/hotel/221_customer_document_case.sql) and
// without it (a database from before that script), against the same
// statement with the same bound value run bare through fbclient and its rows
// read. Prints each pair, their ratio and the load average at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bare_fbclient.h"
#include "customers/cliente.h"
#include "customers/cuentasweb.h"
#include "platform/db/statement.h"
#include "schema/fixture.h"

namespace {

constexpr int kConIndice = 1;

// Customers 1..n, customer i with the document "<i in 8 digits>B"; the
// look-ups ask for them in lower case.
struct Base {
  bench::BenchDir dir;
  std::string path;
  bool conIndice = true;
  explicit Base(int clientes) : path(dir.path + "/hotel.fdb") {
    bench::BuildHotelDatabase(path, "SET TERM ^ ;\n"
                                    "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN\n"
                                    "  WHILE (i <= " +
                                        std::to_string(clientes) +
                                        ") DO BEGIN\n"
                                        "    INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF, EMAIL) VALUES (:i,\n"
                                        "      'Cliente ' || :i, LPAD(:i, 8, '0') || 'B', 'c' || :i || '@correo.es');\n"
                                        "    i = i + 1;\n"
                                        "  END\n"
                                        "END^\n"
                                        "SET TERM ; ^\n");
  }
  // The database as it was before the index's script, or after that script
  // ran on it (as on an existing database).
  void Indice(bool con) {
    if (con == conIndice) return;
    TIBDatabase db;
    db.DatabaseName = path;
    db.Open();
    if (con) {
      std::ifstream f(schema::SchemaDir() + "/hotel/221_customer_document_case.sql");
      std::stringstream script;
      script << f.rdbuf();
      db.ExecuteScript(script.str());
    } else {
      db.ExecuteScript("DROP INDEX IX_CLIENTE_NIF_MAYUSCULAS;");
    }
    conIndice = con;
  }
};

Base& TheBase(int clientes) {
  static std::map<int, std::unique_ptr<Base>> bases;
  auto& b = bases[clientes];
  if (!b) b = std::make_unique<Base>(clientes);
  return *b;
}

Base& Preparada(benchmark::State& state) {
  Base& base = TheBase(int(state.range(0)));
  base.Indice(state.range(1) == kConIndice);
  return base;
}

// The document of the n-th look-up, spread over the customers.
std::string Documento(uint64_t n, int clientes) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08db", int(1 + (n * 7919) % uint64_t(clientes)));
  return buf;
}

std::map<std::pair<int64_t, int64_t>, double> g_objetoNs, g_bareNs;

void BM_CustomerByDocument(benchmark::State& state) {
  try {
    Base& base = Preparada(state);
    TIBDatabase db;
    db.DatabaseName = base.path;
    db.Open();
    TIBTransaction tr(db);
    tr.SetReadsOnAttachment(true);
    uint64_t n = 0;
    int hallados = 0;
    const double ns = bench::Cronometrar(state, [&] {
      TCuentasWeb cuentas(db, tr, /*older=*/false);
      TCliente cliente;
      hallados += cuentas.CargarPorDocumentoV5(cliente, Documento(n++, int(state.range(0))));
    });
    tr.Commit();
    if (hallados != int(n)) state.SkipWithError("a customer was not found");
    g_objetoNs[{state.range(0), state.range(1)}] = ns;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void BM_CustomerByDocumentBare(benchmark::State& state) {
  try {
    Base& base = Preparada(state);
    bench::BareConnection conn(base.path);
    conn.Start();
    bench::BareStatement st(conn, "SELECT * FROM CLIENTE WHERE " + UpperUnicodeSql("NIF", 20) + "=UPPER(:NIF)");
    uint64_t n = 0, leido = 0;
    const double ns = bench::Cronometrar(state, [&] {
      st.SetText("NIF", Documento(n++, int(state.range(0))));
      st.Execute();
      while (st.Fetch()) leido += st.TouchRow();
      st.Close();
    });
    benchmark::DoNotOptimize(leido);
    conn.Commit();
    g_bareNs[{state.range(0), state.range(1)}] = ns;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}

void Casos(benchmark::internal::Benchmark* b) {
  for (int indice : {1, 0})
    for (int clientes : {5000, 50000}) b->Args({clientes, indice});
  b->ArgNames({"customers", "index"})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_CustomerByDocument)->Apply(Casos);
BENCHMARK(BM_CustomerByDocumentBare)->Apply(Casos);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  for (const auto& [caso, objeto] : g_objetoNs) {
    const auto bare = g_bareNs.find(caso);
    if (bare == g_bareNs.end() || bare->second <= 0) continue;
    std::printf("%6lld customers, %s: look-up / bare fbclient: %.3f / %.3f ms (look-up %.2fx bare)\n",
                static_cast<long long>(caso.first), caso.second == kConIndice ? "with the index" : "without it",
                objeto / 1e6, bare->second / 1e6, objeto / bare->second);
  }
  bench::PrintLoadAverage();
  return 0;
}
