// Sales delivery notes on the seeded hotel database, against the same
// statements run bare through fbclient (prepared once, bound and executed):
//  - TAlbaranVenta::AplicarStock then RevertirStock of a stored note of
//    10,000 lines of one article that moves stock: the note's existence
//    check, one stock update per line, the note's stock flags, both ways.
//  - TAlbaranVenta::CargarLineas of a stored note of 2,000 lines of an
//    article with variants, two property rows a line: the note's articles
//    read once, the line select, then per line the pack check, the
//    article's properties and the variant's stock.
// Prints the ratios and the load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bare_documentos.h"
#include "bench/bare_fbclient.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

// The stock benchmarks handle this many lines per pass. The label printed by main spells the
// figure out as text, so the two have to change together.
constexpr int kLineas = 10000;
// This goes into the seed script as the loop limit and into the row check after loading. Two
// property rows a line make 4,000 joined rows for 2,000 lines.
constexpr int kLineasVariante = 2000;

// The local static seeds the database on the first call and every later call returns the same one,
// so all four benchmarks share its data. Note 900 is stored as a header only, while note 901 gets
// its lines and property rows. The block reads the colour and size of variant 1 from the database
// instead of fixing them. SET TERM is needed because the block contains semicolons of its own.
bench::SeededHotel& Data() {
  static bench::SeededHotel f(
      "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, STOCK) "
      "VALUES (10, 1, 900, 1, 'A01', 'N');\n"
      "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, STOCK) "
      "VALUES (10, 1, 901, 1, 'A01', 'N');\n"
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS\n"
      "  DECLARE i INTEGER = 0;\n"
      "  DECLARE c VARCHAR(60);\n"
      "  DECLARE t VARCHAR(60);\n"
      "BEGIN\n"
      "  SELECT VALOR_ FROM DESG_PROP_VAL WHERE ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 1 AND PROPIEDAD_ = 'COLOR' "
      "INTO :c;\n"
      "  SELECT VALOR_ FROM DESG_PROP_VAL WHERE ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 1 AND PROPIEDAD_ = 'TALLA' "
      "INTO :t;\n"
      "  WHILE (i < " +
      std::to_string(kLineasVariante) +
      ") DO\n"
      "  BEGIN\n"
      "    INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD) "
      "VALUES (10, 1, 901, :i, 'CAMISETA', 1);\n"
      "    INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_, VALOR_LIN, "
      "DESGLOSE_) VALUES (10, 1, 901, :i, 'CAMISETA', 'COLOR', :c, :c, 1);\n"
      "    INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_, VALOR_LIN, "
      "DESGLOSE_) VALUES (10, 1, 901, :i, 'CAMISETA', 'TALLA', :t, :t, 1);\n"
      "    i = i + 1;\n"
      "  END\n"
      "END^\n"
      "SET TERM ; ^\n");
  return f;
}

// Each benchmark leaves its nanoseconds here for main. A zero means that side produced no time,
// for instance when a filter left it out.
double g_stockNs = 0, g_stockBareNs = 0, g_cargarNs = 0, g_cargarBareNs = 0;

using bench::Cronometrar;

// The note takes the key of stored note 900, but its lines exist only in memory. Building them
// before the timer starts keeps that work out of the figure.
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
    // The line must be given its note before the move below, because `l` is null afterwards. The
    // note is held by plain address.
    l->SetSalidaAlmacen(&nota);
    nota.AnadirLinea(std::move(l));
  }
  // The commit is inside the timed body, as on the bare side, so both figures include making the
  // changes permanent.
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
    // All three statements are prepared before timing starts, so the loop measures only binding,
    // execution and fetching.
    bench::BareStatement existe(con, "SELECT numerosalida_ FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND "
                                     "SERIE_ = :SERIE_ AND TIPO_ = :TIPO_");
    bench::BareStatement stock(con, bench::kMoverStock);
    bench::BareStatement estado(con, "UPDATE SALIDAALMACEN SET STOCK = :STOCK, SINCRONIZADO = :SINCRONIZADO WHERE "
                                     "NUMEROSALIDA_ =:NUMEROSALIDA_ AND SERIE_ =:SERIE_ AND TIPO_ =:TIPO_");
    uint64_t suma = 0;
    g_stockBareNs = Cronometrar(state, [&] {
      // The first pass applies and the second reverts. Each pass runs one check, 10,000 updates
      // and one flag update, so an iteration executes 2 x 10,002 = 20,004 statements.
      for (double signo : {1.0, -1.0}) {
        existe.SetInteger("NUMEROSALIDA_", 900);
        existe.SetInteger("SERIE_", 1);
        existe.SetInteger("TIPO_", 10);
        existe.Execute();
        while (existe.Fetch()) suma += existe.TouchRow();
        // The cursor has to be closed before the second pass can execute the same select again.
        existe.Close();
        for (int i = 0; i < kLineas; ++i) {
          // Only the sign changes between passes, yet all four parameters are bound for each line
          // so that the cost of binding is counted per line.
          stock.SetDouble("CANTIDAD", signo);
          stock.SetText("SINCRONIZADO", "N");
          stock.SetText("ALMACEN_", "A01");
          stock.SetText("ARTICULO_", "CAMISETA");
          stock.Execute();
        }
        // The flag goes to 'S' and then back to 'N', the value it was seeded with, so the next
        // iteration starts from the same header.
        estado.SetText("STOCK", signo > 0 ? "S" : "N");
        estado.SetText("SINCRONIZADO", "N");
        estado.SetInteger("NUMEROSALIDA_", 900);
        estado.SetInteger("SERIE_", 1);
        estado.SetInteger("TIPO_", 10);
        estado.Execute();
      }
      con.Commit();
      // A new transaction is opened for the next iteration. After the last one it is the
      // transaction that the commit at the end of the function closes.
      con.Start();
    });
    benchmark::DoNotOptimize(suma);
  } catch (const bench::IscError& e) {
    // An exception leaves before the timing result is assigned, so a failed run stores no figure
    // of its own.
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareAplicarRevertirStock)->Unit(benchmark::kMillisecond);

void BM_CargarLineasVariantes(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery query(db, tr);
  TAlbaranVenta nota;
  nota.GetSerie()->SetSerie(1);
  nota.SetNumero(901);
  nota.GetAlmacen().SetCodigo("A01");
  int filas = 0;
  // The same note object is loaded again in each iteration. `filas` keeps the result of the last
  // load only.
  g_cargarNs = Cronometrar(state, [&] {
    filas = nota.CargarLineas(query);
    query.Close();
  });
  // The line count must still be 2,000 after several loads, so this also catches lines piling up
  // from one iteration to the next. The returned count is of joined rows, hence twice the lines.
  if (nota.GetNumLineas() != kLineasVariante || filas != 2 * kLineasVariante)
    state.SkipWithError("the note did not load its lines");
  tr.Commit();
}
BENCHMARK(BM_CargarLineasVariantes)->Unit(benchmark::kMillisecond);

void BM_BareCargarLineasVariantes(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    bench::LecturasArticulos lecturas(con, "LINEASALIDA");
    // The outer joins keep a line that has no property, variant, extension or offer row. Ordering
    // by line and then property puts the two rows of a line next to each other, which the loop
    // below depends on.
    bench::BareStatement lineas(
        con, "SELECT L.*, V.*,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS FACTOR_DESG_C, "
             "D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG,F.*, O.TIPO_ AS TIPO_OFERTA "
             "FROM LINEASALIDA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ "
             "LEFT OUTER JOIN VAL_PROP_LIN_SAL V ON "
             "(L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
             "L.ARTICULO_=V.ARTICULO_) "
             "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
             "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_) "
             "LEFT OUTER JOIN FACE_AMP_LIN_FAC F ON (L.TIPO_=F.TIPO_ AND L.SERIE_=F.SERIE_ AND L.NUMERO_=F.NUMERO_ AND "
             "L.NUM_LIN=F.NUM_LIN) "
             "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_ "
             "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ "
             "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;");
    bench::BareStatement stock(con,
                               "SELECT almacen_, stock, exmin, exmax FROM DESG_ALMACEN WHERE articulo_=:articulo_ AND "
                               "desglose_=:desglose_");
    uint64_t suma = 0;
    g_cargarBareNs = Cronometrar(state, [&] {
      // The note's articles once, then its lines.
      lecturas.DelDocumento(901, suma);
      bench::PorDocumento(lineas, 901);
      lineas.Execute();
      // The rows come two a line (one per property): one round of look-ups
      // for each line, as the loader does.
      for (int fila = 0; lineas.Fetch(); ++fila) {
        suma += lineas.TouchRow();
        // Rows 0 and 1 belong to the first line, 2 and 3 to the second. Skipping odd rows gives
        // 2,000 rounds of look-ups for 4,000 rows. With a different number of properties per line
        // this test would no longer match the lines.
        if (fila % 2) continue;
        lecturas.DeLinea("CAMISETA", suma);
        stock.SetText("ARTICULO_", "CAMISETA");
        stock.SetInteger("DESGLOSE_", 1);
        bench::Recorrer(stock, suma);
      }
      lineas.Close();
    });
    benchmark::DoNotOptimize(suma);
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareCargarLineasVariantes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  // A ratio needs both sides. Nanoseconds become milliseconds on division by 1e6: 50 ms against 25
  // ms prints as 2.00x, meaning the class took twice as long.
  if (g_stockNs > 0 && g_stockBareNs > 0)
    std::printf(
        "TAlbaranVenta::AplicarStock + RevertirStock, 10,000 lines / bare statements: %.1f ms / %.1f ms = %.2fx\n",
        g_stockNs / 1e6, g_stockBareNs / 1e6, g_stockNs / g_stockBareNs);
  if (g_cargarNs > 0 && g_cargarBareNs > 0)
    std::printf("TAlbaranVenta::CargarLineas, 2,000 lines with variants / bare statements: %.1f ms / %.1f ms = %.2fx\n",
                g_cargarNs / 1e6, g_cargarBareNs / 1e6, g_cargarNs / g_cargarBareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
