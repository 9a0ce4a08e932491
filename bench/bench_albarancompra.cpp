// A goods receipt (number 100) of 10,000 lines (100 articles that move stock, 100 lines
// each, every article stocked in A01) on the seeded hotel database:
// TAlbaranCompra::AplicarStock then RevertirStock, against the statements
// they run, bare through fbclient, each prepared once: the receipt's
// existence, per line the stock row's existence (apply) and the relative
// stock update, then the receipt's STOCK flag.
// And TAlbaranCompra::CargarLineas of a stored receipt (number 101) of 2,000
// lines of those articles in turns: the receipt's articles read once, the
// line select, then per line both VAT rates of its article, the pack check
// and the article's properties.
// Prints the ratios and the load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bare_documentos.h"
#include "bench/bare_fbclient.h"
#include "erp/documents/albarancompra.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

// Times the same stock and line-loading work twice, once through the receipt object and once as
// bare statements, so that dividing the two means gives the cost of the object layer. The four
// benchmarks share one database, built by whichever runs first, and each leaves its mean in a
// global that main reads after the run. The stock pair applies and then reverts within one
// iteration, so every iteration starts from the same stock. Both sides must do equal work, so the
// line counts and article codes here have to match the script.
constexpr int kLineas = 10000;
// Must equal the second line loop of kRecepcion (receipt 101), as kLineas must equal the first
// (receipt 100).
constexpr int kLineasCarga = 2000;

const char* const kRecepcion = R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
BEGIN
  WHILE (i < 100) DO BEGIN
    INSERT INTO ARTICULO (ARTICULO_, NOMBRE, AFECTA_STOCK, FACTORCOMPRA)
      VALUES ('B' || LPAD(:i, 3, '0'), 'Bench ' || :i, 'S', 1);
    INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('B' || LPAD(:i, 3, '0'), 'A01', 0);
    i = i + 1;
  END
  INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, STOCK)
    VALUES (10, 1, 100, 'PROV0001', 'A01', 'N');
  i = 0;
  WHILE (i < 10000) DO BEGIN
    INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, FACTORC)
      VALUES (10, 1, 100, :i, 'B' || LPAD(MOD(:i, 100), 3, '0'), 'Linea', 2, 3);
    i = i + 1;
  END
  INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, STOCK)
    VALUES (10, 1, 101, 'PROV0001', 'A01', 'N');
  i = 0;
  WHILE (i < 2000) DO BEGIN
    INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, FACTORC)
      VALUES (10, 1, 101, :i, 'B' || LPAD(MOD(:i, 100), 3, '0'), 'Linea', 2, 3);
    i = i + 1;
  END
END^
SET TERM ; ^
)";

bench::SeededHotel& Data() {
  // Built on the first call, which each benchmark makes before its timed loop, so the build is in
  // no figure.
  static bench::SeededHotel f(kRecepcion);
  return f;
}

// Mean nanoseconds per iteration. The library may call a benchmark several times while it settles
// the iteration count, and the last call's mean stays; 0 means that benchmark did not run.
double g_objetoNs = 0, g_bareNs = 0, g_cargarNs = 0, g_cargarBareNs = 0;

using bench::Cronometrar;

void BM_AplicarRevertirStock(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  TIBSQL sql(db, tr);
  TAlbaranCompra nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(100);
  // With any other line count the object would do different work from the bare pass, which always
  // runs kLineas lines, and the ratio would mean nothing.
  if (nota.Cargar(q) != 1 || nota.GetNumLineas() != kLineas) return state.SkipWithError("the receipt did not load");
  // Ends the load's transaction, so the timed commit covers only stock work.
  tr.Commit();
  bool bien = true;
  g_objetoNs = Cronometrar(state, [&] {
    nota.AplicarStock(sql);
    bien = bien && nota.GetStock();
    nota.RevertirStock(sql);
    bien = bien && !nota.GetStock();
    tr.Commit();
  });
  if (!bien) state.SkipWithError("the stock flag did not move");
}
BENCHMARK(BM_AplicarRevertirStock)->Unit(benchmark::kMillisecond);

// One pass of the receipt's stock statements; signo -1 applies, +1 reverts.
void Pasada(bench::BareStatement& existe, bench::BareStatement& fila, bench::BareStatement& mover,
            bench::BareStatement& marca, double signo) {
  existe.SetInteger("NUMEROENTRADA_", 100);
  existe.SetInteger("SERIE_", 1);
  existe.SetInteger("TIPO_", 10);
  existe.Execute();
  // Fetches to the end without reading columns: only the row's existence matters here. The cursor
  // must then be closed before the statement can execute again.
  while (existe.Fetch()) {
  }
  existe.Close();
  char codigo[8];
  for (int i = 0; i < kLineas; ++i) {
    std::snprintf(codigo, sizeof codigo, "B%03d", i % 100);
    // Only applying looks up the stock row first; reverting goes straight to the update.
    if (signo < 0) {
      fila.SetText("ARTICULO_", codigo);
      fila.SetText("ALMACEN_", "A01");
      fila.Execute();
      while (fila.Fetch()) {
      }
      fila.Close();
    }
    // kMoverStock subtracts its parameter, so applying binds -1 * 2 * 3 = -6 and the stock rises
    // by 6; reverting binds +6 and takes it back. Names are bound in upper case because
    // BareStatement stores them so, and a name that doesn't match binds nothing.
    mover.SetDouble("CANTIDAD", signo * 2 * 3);
    mover.SetText("SINCRONIZADO", "N");
    mover.SetText("ALMACEN_", "A01");
    mover.SetText("ARTICULO_", codigo);
    mover.Execute();
  }
  marca.SetText("STOCK", signo < 0 ? "S" : "N");
  marca.SetInteger("NUMEROENTRADA_", 100);
  marca.SetInteger("SERIE_", 1);
  marca.SetInteger("TIPO_", 10);
  marca.Execute();
}

void BM_BareAplicarRevertirStock(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    // Prepared after Start, since preparing needs a transaction, and inside the try block, so the
    // statements end before the connection does.
    bench::BareStatement existe(con, "SELECT numeroentrada_ FROM entradaalmacen WHERE numeroentrada_ = :NUMEROENTRADA_ "
                                     "AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_");
    bench::BareStatement fila(
        con, "SELECT articulo_ FROM ARTALMACEN AA WHERE AA.ARTICULO_ = :articulo_ AND AA.ALMACEN_ = :almacen_");
    bench::BareStatement mover(con, bench::kMoverStock);
    bench::BareStatement marca(con,
                               "UPDATE ENTRADAALMACEN SET STOCK = :STOCK WHERE NUMEROENTRADA_ =:NUMEROENTRADA_ AND "
                               "SERIE_ =:SERIE_ AND TIPO_ =:TIPO_");
    g_bareNs = Cronometrar(state, [&] {
      Pasada(existe, fila, mover, marca, -1);
      Pasada(existe, fila, mover, marca, +1);
      // The commit is timed, as on the object side. Start gives the next pass its transaction; the
      // prepared statements follow it because they keep a pointer to the connection's handle.
      con.Commit();
      con.Start();
    });
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareAplicarRevertirStock)->Unit(benchmark::kMillisecond);

void BM_CargarLineas(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery query(db, tr);
  TAlbaranCompra nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(101);
  int filas = 0;
  // The same object reloads in every iteration, so the check below also shows that a reload
  // replaces the lines: adding to them would give 4000 after two.
  g_cargarNs = Cronometrar(state, [&] { filas = nota.CargarLineas(query); });
  if (nota.GetNumLineas() != kLineasCarga || filas != kLineasCarga)
    state.SkipWithError("the receipt did not load its lines");
  tr.Commit();
}
BENCHMARK(BM_CargarLineas)->Unit(benchmark::kMillisecond);

void BM_BareCargarLineas(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    // The extra columns are appended to the select list as they stand, hence the leading comma.
    bench::LecturasArticulos lecturas(con, "LINEAENTRADA", ",I.IVA_ AS ARTIVAVENTA_,IC.IVA_ AS ARTIVACOMPRA_");
    bench::BareStatement lineas(
        con, "SELECT ROUND(L.CANT_SERVIDA,10) AS CANT_SERVIDA, L.*, V.*,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS "
             "FACTOR_DESG_C, D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG "
             "FROM LINEAENTRADA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ "
             "LEFT OUTER JOIN VAL_PROP_LIN_ENT V ON "
             "(L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
             "L.ARTICULO_=V.ARTICULO_) "
             "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
             "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_) "
             "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ "
             "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;");
    bench::BareStatement iva(con, "SELECT * FROM iva WHERE iva_ = :iva_");
    uint64_t suma = 0;
    char codigo[8];
    g_cargarBareNs = Cronometrar(state, [&] {
      // The receipt's articles once, then its lines, one row a line, each
      // with the loader's look-ups (the articles have no VAT codes: 0).
      lecturas.DelDocumento(101, suma);
      bench::PorDocumento(lineas, 101);
      // This cursor stays open while the look-ups run on their own statements, so nothing may
      // commit inside the loop.
      lineas.Execute();
      // The row number stands for NUM_LIN: the query orders by it, and the script stores no
      // property values that would split a line into several rows. Row 250 is therefore article
      // B050.
      for (int fila = 0; lineas.Fetch(); ++fila) {
        suma += lineas.TouchRow();
        std::snprintf(codigo, sizeof codigo, "B%03d", fila % 100);
        for (int vez = 0; vez < 2; ++vez) {
          iva.SetInteger("IVA_", 0);
          bench::Recorrer(iva, suma);
        }
        lecturas.DeLinea(codigo, suma);
      }
      lineas.Close();
    });
    // Keeps the sum in use, so the compiler can't drop the reads that feed it.
    benchmark::DoNotOptimize(suma);
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareCargarLineas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  // Prints only when both sides ran, which also avoids dividing by zero when the command line
  // selects just one.
  if (g_objetoNs > 0 && g_bareNs > 0)
    std::printf("TAlbaranCompra::AplicarStock + RevertirStock, %d lines / bare statements: %.1f ms / %.1f ms = %.2fx\n",
                kLineas, g_objetoNs / 1e6, g_bareNs / 1e6, g_objetoNs / g_bareNs);
  if (g_cargarNs > 0 && g_cargarBareNs > 0)
    std::printf("TAlbaranCompra::CargarLineas, %d lines / bare statements: %.1f ms / %.1f ms = %.2fx\n", kLineasCarga,
                g_cargarNs / 1e6, g_cargarBareNs / 1e6, g_cargarNs / g_cargarBareNs);
  bench::PrintLoadAverage();
  // The benchmarks' database objects were local to them and are gone by now; the static hotel that
  // remains holds only a path and its folder.
  bench::Shutdown();
  return 0;
}
