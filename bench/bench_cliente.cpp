// Looking up the seeded customer 1: TCliente::Consultar on a fresh customer
// (the joined customer row, its administrative centres with their provinces
// and countries and proposing bodies, its province and two countries, its
// delivery addresses, contacts, follow-up notes and attached files) against
// the same statements run on bare fbclient: each prepared, bound, executed
// and fetched to the end, text blobs read, per lookup (Consultar switches
// its one query between texts, so it prepares each of them every time too).
// Prints the ratio at the end. Also times building an empty customer and
// copying a loaded one, which the price engine does per night.
#include <benchmark/benchmark.h>
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "customers/cliente.h"
#include "bench_support.h"
#include "platform/db/ibx.h"

namespace {

BenchDatabase& Data() {
  static BenchDatabase d("bench.fdb", true);
  return d;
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

using Valor = std::variant<int32_t, std::string>;
struct Sentencia {
  std::string sql;
  std::vector<Valor> params;  // in parameter order
};

// The statements Consultar runs for customer 1, in its order.
std::vector<Sentencia> Sentencias() {
  const std::string pais =
      "SELECT P.PAIS_, P.ISO3166_3, P.ISO3166_2, PAIS, R.PROVINCIA_, R.PROVINCIA, R.AUTONOMIA_, R.NUT_III, "
      "A.AUTONOMIA\nFROM PAIS P \nLEFT OUTER JOIN PROVINCIA R ON P.PAIS_=R.PAIS_\nLEFT OUTER JOIN AUTONOMIA A ON "
      "A.AUTONOMIA_=R.AUTONOMIA_\nWHERE P.PAIS_=?\nORDER BY P.PAIS ASC, R.PROVINCIA_ ASC;";
  const std::string provincia =
      "SELECT PR.PROVINCIA_, PR.PROVINCIA, A.AUTONOMIA_, A.AUTONOMIA, P.PAIS_, P.PAIS, PR.NUT_III\nFROM PROVINCIA "
      "PR LEFT OUTER JOIN AUTONOMIA A ON PR.AUTONOMIA_=A.AUTONOMIA_ LEFT OUTER JOIN PAIS P ON P.PAIS_=A.PAIS_\n"
      "WHERE PR.PROVINCIA_=? AND PR.PAIS_=?\nORDER BY PR.PROVINCIA_ ASC";
  const std::vector<Valor> centros = {std::string("L01290001"), std::string("L01290002"), std::string("L01290003")};
  const std::string where = "WHERE OC_CODIGO=? AND OG_CODIGO=? AND UT_CODIGO=?";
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
       "WHERE C.cliente_ = ?",
       {int32_t(1)}},
      {"SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS\n" + where, centros},
  };
  for (int i = 0; i < 3; ++i) {
    v.push_back({provincia, {int32_t(29), int32_t(724)}});
    v.push_back({pais, {int32_t(724)}});
  }
  v.push_back({"SELECT O.*, P.PAIS, PR.PROVINCIA\nFROM FACE_ORG_PROPONENTE O LEFT OUTER JOIN PAIS P ON "
               "O.OP_PAIS=P.PAIS_ LEFT OUTER JOIN PROVINCIA PR ON O.OP_PROVINCIA=PR.PROVINCIA_\n" + where,
               centros});
  v.push_back({provincia, {int32_t(28), int32_t(724)}});
  v.push_back({pais, {int32_t(724)}});
  v.push_back({pais, {int32_t(724)}});
  v.push_back({"SELECT *\nFROM DIRECCIONENVIO\nWHERE CLIENTE_ = ?\nORDER BY NUMERO ASC", {int32_t(1)}});
  v.push_back({"SELECT *\nFROM CONTACTOCLI\nWHERE CLIENTE_ = ?\nORDER BY NUMEROCONT_ ASC", {int32_t(1)}});
  v.push_back({"SELECT *\nFROM OBSERVACIONES\nWHERE CLIENTE_ = ?\nORDER BY FECHA DESC", {int32_t(1)}});
  v.push_back({"SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM FICHERO_CLIENTE F\nWHERE F.CLIENTE_=?",
               {int32_t(1)}});
  return v;
}

struct Preparada {
  const Sentencia* s = nullptr;
  isc_stmt_handle h = 0;
  std::vector<char> outMem, inMem;
  std::vector<std::vector<char>> bufs;
  std::vector<short> ind, inInd;
  XSQLDA* Out() { return reinterpret_cast<XSQLDA*>(outMem.data()); }
  XSQLDA* In() { return reinterpret_cast<XSQLDA*>(inMem.data()); }
};

bool Falla(benchmark::State& state, const ISC_STATUS* st) {
  state.SkipWithError(IscText(st).c_str());
  return false;
}

// Allocates the statement and sizes its buffers from a first prepare.
bool Preparar(benchmark::State& state, isc_db_handle& db, isc_tr_handle& tr, Preparada& p) {
  ISC_STATUS_ARRAY st;
  if (isc_dsql_allocate_statement(st, &db, &p.h)) return Falla(state, st);
  p.outMem.assign(XSQLDA_LENGTH(1), 0);
  p.Out()->version = SQLDA_VERSION1;
  p.Out()->sqln = 1;
  if (isc_dsql_prepare(st, &tr, &p.h, 0, p.s->sql.c_str(), 3, p.Out())) return Falla(state, st);
  const short n = p.Out()->sqld;
  p.outMem.assign(XSQLDA_LENGTH(n), 0);
  p.Out()->version = SQLDA_VERSION1;
  p.Out()->sqln = n;
  if (isc_dsql_describe(st, &p.h, 3, p.Out())) return Falla(state, st);
  p.bufs.resize(size_t(n));
  p.ind.resize(size_t(n));
  for (short i = 0; i < n; ++i) p.bufs[size_t(i)].resize(size_t(p.Out()->sqlvar[i].sqllen) + 2);
  const short m = short(p.s->params.size());
  p.inMem.assign(XSQLDA_LENGTH(m), 0);
  p.In()->version = SQLDA_VERSION1;
  p.In()->sqln = m;
  p.In()->sqld = m;
  p.inInd.assign(size_t(m), 0);
  for (short i = 0; i < m; ++i) {
    XSQLVAR& v = p.In()->sqlvar[i];
    const Valor& val = p.s->params[size_t(i)];
    if (const auto* n32 = std::get_if<int32_t>(&val)) {
      v.sqltype = SQL_LONG + 1;
      v.sqllen = 4;
      v.sqldata = reinterpret_cast<char*>(const_cast<int32_t*>(n32));
    } else {
      const std::string& t = std::get<std::string>(val);
      v.sqltype = SQL_TEXT + 1;
      v.sqllen = short(t.size());
      v.sqldata = const_cast<char*>(t.data());
    }
    v.sqlind = &p.inInd[size_t(i)];
  }
  return true;
}

// Prepares, executes and fetches to the end, reading text blobs whole.
bool Ejecutar(benchmark::State& state, isc_db_handle& db, isc_tr_handle& tr, Preparada& p, size_t& bytes) {
  ISC_STATUS_ARRAY st;
  if (isc_dsql_prepare(st, &tr, &p.h, 0, p.s->sql.c_str(), 3, p.Out())) return Falla(state, st);
  XSQLDA* out = p.Out();
  for (short i = 0; i < out->sqld; ++i) {
    out->sqlvar[i].sqldata = p.bufs[size_t(i)].data();
    out->sqlvar[i].sqlind = &p.ind[size_t(i)];
  }
  if (isc_dsql_execute(st, &tr, &p.h, 3, p.In())) return Falla(state, st);
  while (isc_dsql_fetch(st, &p.h, 3, out) == 0) {
    for (short i = 0; i < out->sqld; ++i) {
      if (p.ind[size_t(i)] < 0 || (out->sqlvar[i].sqltype & ~1) != SQL_BLOB) continue;
      isc_blob_handle b = 0;
      auto* id = reinterpret_cast<ISC_QUAD*>(out->sqlvar[i].sqldata);
      if (isc_open_blob2(st, &db, &tr, &b, id, 0, nullptr)) return Falla(state, st);
      char seg[8192];
      unsigned short len = 0;
      ISC_STATUS r;
      while ((r = isc_get_segment(st, &b, &len, sizeof seg, seg)) == 0 || st[1] == isc_segment) bytes += len;
      isc_close_blob(st, &b);
    }
  }
  isc_dsql_free_statement(st, &p.h, DSQL_close);
  return true;
}

void BM_BareStatements(benchmark::State& state) {
  ISC_STATUS_ARRAY st;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (!AttachBare(Data().path, st, db, tr)) return (void)Falla(state, st);
  const std::vector<Sentencia> sentencias = Sentencias();
  std::vector<Preparada> prep(sentencias.size());
  for (size_t i = 0; i < sentencias.size(); ++i) {
    prep[i].s = &sentencias[i];
    if (!Preparar(state, db, tr, prep[i])) return;
  }
  size_t bytes = 0;
  double totalNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (Preparada& p : prep)
      if (!Ejecutar(state, db, tr, p, bytes)) return;
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(bytes);
  g_bareNs = totalNs / double(state.iterations());
  for (Preparada& p : prep) isc_dsql_free_statement(st, &p.h, DSQL_drop);
  isc_commit_transaction(st, &tr);
  isc_detach_database(st, &db);
}
BENCHMARK(BM_BareStatements)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (g_clienteNs > 0 && g_bareNs > 0) {
    std::printf("TCliente::Consultar / bare statements: %.1f us / %.1f us = %.2fx\n", g_clienteNs / 1e3,
                g_bareNs / 1e3, g_clienteNs / g_bareNs);
  }
  benchmark::Shutdown();
  return 0;
}
