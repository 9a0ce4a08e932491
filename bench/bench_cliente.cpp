// Looking up the seeded customer 1: TCliente::Consultar on a fresh customer
// (the joined customer row, its administrative centres with their provinces
// and countries and proposing bodies, its province and two countries, its
// delivery addresses, contacts, follow-up notes and attached files) against
// the same statements run on bare fbclient: each prepared, bound, executed
// and fetched to the end with every column read (blob contents are not), per
// lookup (Consultar switches its one query between texts, so it prepares
// each of them every time too).
// Prints the ratio at the end. Also times building an empty customer and
// copying a loaded one, which the price engine does per night.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"
#include "customers/cliente.h"
#include "platform/db/ibx.h"
#include "schema/fixture.h"

namespace {

struct Fixture {
  bench::BenchDir dir;
  std::string path = dir.path + "/bench.fdb";
  Fixture() { schema::BuildDatabase(schema::Kind::Hotel, path, true); }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double g_clienteNs = 0, g_bareNs = 0;

void BM_TClienteConsultar(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  double totalNs = 0;
  size_t leidos = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TCliente c;
    c.SetCliente(1);
    if (c.Consultar(q) != 1) return state.SkipWithError("customer 1 not found");
    leidos += c.DireccionesEnvio.size() + c.Contactos.size() + c.ObservacionesSeguimiento.size();
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(leidos);
  g_clienteNs = totalNs / double(state.iterations());
  tr.Commit();
}
BENCHMARK(BM_TClienteConsultar)->Unit(benchmark::kMicrosecond);

// What the price engine does per night with an offer's customers: a new
// customer copied from a loaded one (no database work).
void BM_TClienteCopiar(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  TCliente cargado;
  cargado.SetCliente(1);
  if (cargado.Consultar(q) != 1) return state.SkipWithError("customer 1 not found");
  tr.Commit();
  for (auto _ : state) {
    TCliente c;
    c.Copiar(cargado);
    benchmark::DoNotOptimize(c.DireccionesEnvio.data());
  }
}
BENCHMARK(BM_TClienteCopiar)->Unit(benchmark::kMicrosecond);

// Building and destroying an empty customer.
void BM_TClienteNuevo(benchmark::State& state) {
  for (auto _ : state) {
    TCliente c;
    benchmark::DoNotOptimize(&c);
  }
}
BENCHMARK(BM_TClienteNuevo)->Unit(benchmark::kNanosecond);

// ---------------------------------------------------------------- bare

struct Sentencia {
  std::string sql;
  std::vector<std::pair<std::string, std::string>> textos;  // name, value
  std::vector<std::pair<std::string, int32_t>> enteros;
};

// The statements Consultar runs for customer 1, in its order.
std::vector<Sentencia> Sentencias() {
  const std::string pais =
      "SELECT P.PAIS_, P.ISO3166_3, P.ISO3166_2, PAIS, R.PROVINCIA_, R.PROVINCIA, R.AUTONOMIA_, R.NUT_III, "
      "A.AUTONOMIA\nFROM PAIS P \nLEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_\nLEFT OUTER JOIN AUTONOMIA A ON "
      "A.AUTONOMIA_=R.AUTONOMIA_\nWHERE P.PAIS_=:PAIS_\nORDER BY P.PAIS ASC, R.PROVINCIA_ ASC;";
  const std::string provincia =
      "SELECT PR.PROVINCIA_, PR.PROVINCIA, A.AUTONOMIA_, A.AUTONOMIA, P.PAIS_, P.PAIS, PR.NUT_III\nFROM PROVINCIA "
      "PR LEFT OUTER JOIN AUTONOMIA A ON PR.AUTONOMIA_=A.AUTONOMIA_ LEFT OUTER JOIN PAIS P ON P.PAIS_=A.PAIS_\n"
      "WHERE PR.PROVINCIA_=:PROVINCIA_ AND PR.PAIS_=:PAIS_\nORDER BY PR.PROVINCIA_ ASC";
  const std::vector<std::pair<std::string, std::string>> centros = {
      {"OC_CODIGO", "L01290001"}, {"OG_CODIGO", "L01290002"}, {"UT_CODIGO", "L01290003"}};
  const std::string where = "WHERE OC_CODIGO=:OC_CODIGO AND OG_CODIGO=:OG_CODIGO AND UT_CODIGO=:UT_CODIGO";
  std::vector<Sentencia> v = {
      {"SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID\n"
       "FROM CLIENTE C \n"
       "LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ \n"
       "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ \n"
       "LEFT OUTER JOIN CUENTABANCARIA CB ON C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND "
       "C.SUCURSAL=CB.SUCURSAL \n"
       "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL \n"
       "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO\n"
       "LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_\n"
       "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_\n"
       "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_\n"
       "LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON A3I.CLIENTE_=C.CLIENTE_\n"
       "WHERE C.cliente_ = :cliente_",
       {},
       {{"CLIENTE_", 1}}},
      {"SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS\n" + where, centros, {}},
  };
  for (int i = 0; i < 3; ++i) {
    v.push_back({provincia, {}, {{"PROVINCIA_", 29}, {"PAIS_", 724}}});
    v.push_back({pais, {}, {{"PAIS_", 724}}});
  }
  v.push_back({"SELECT O.*, P.PAIS, PR.PROVINCIA\nFROM FACE_ORG_PROPONENTE O LEFT OUTER JOIN PAIS P ON "
               "O.OP_PAIS=P.PAIS_ LEFT OUTER JOIN PROVINCIA PR ON O.OP_PROVINCIA=PR.PROVINCIA_\n" +
                   where,
               centros,
               {}});
  v.push_back({provincia, {}, {{"PROVINCIA_", 28}, {"PAIS_", 724}}});
  v.push_back({pais, {}, {{"PAIS_", 724}}});
  v.push_back({pais, {}, {{"PAIS_", 724}}});
  for (const char* lista : {"DIRECCIONENVIO\nWHERE CLIENTE_ = :CLIENTE_\nORDER BY NUMERO ASC",
                            "CONTACTOCLI\nWHERE CLIENTE_ = :CLIENTE_\nORDER BY NUMEROCONT_ ASC",
                            "OBSERVACIONES\nWHERE CLIENTE_ = :CLIENTE_\nORDER BY FECHA DESC"})
    v.push_back({std::string("SELECT *\nFROM ") + lista, {}, {{"CLIENTE_", 1}}});
  v.push_back({"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM FICHERO_CLIENTE F\nWHERE F.CLIENTE_=:KEYVALUE",
               {},
               {{"KEYVALUE", 1}}});
  return v;
}

void BM_BareStatements(benchmark::State& state) {
  const std::vector<Sentencia> sentencias = Sentencias();
  bench::BareConnection con(Data().path);
  con.Start();
  uint64_t suma = 0;
  double totalNs = 0;
  try {
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      for (const Sentencia& s : sentencias) {
        bench::BareStatement st(con, s.sql);
        for (const auto& [nombre, valor] : s.textos) st.SetText(nombre, valor);
        for (const auto& [nombre, valor] : s.enteros) st.SetInteger(nombre, valor);
        st.Execute();
        while (st.Fetch()) suma += st.TouchRow();
        st.Close();
      }
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  benchmark::DoNotOptimize(suma);
  g_bareNs = totalNs / double(state.iterations());
  con.Commit();
}
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_clienteNs > 0 && g_bareNs > 0) {
    std::printf("TCliente::Consultar / bare statements: %.1f us / %.1f us = %.2fx\n", g_clienteNs / 1e3, g_bareNs / 1e3,
                g_clienteNs / g_bareNs);
  }
  bench::Shutdown();
  return 0;
}
