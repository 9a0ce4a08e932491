// Articles on the seeded hotel database, each against the same statements run
// bare through fbclient (prepared, bound, executed and fetched to the end with
// every column read):
//  - TArticulo::Consultar of a charge article (PARKING, what the booking road
//    reads per charge): the joined article row, its properties, its files;
//  - TArticulo::Consultar of an article with three properties of five values
//    whose first 100 combinations are stored, each in three warehouses, so
//    that 25 are generated: the row, the properties, the variants with their
//    stock, each property with its values, the barcodes and the files;
//  - 10,000 TAlmacen::DescontarStock of one article in one warehouse against
//    the prepared update executed as often.
// Prints each ratio and the load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "platform/db/ibx.h"

namespace {

// VARIOS: properties P1..P3 with values 1..5, the first 100 combinations
// (P1 slowest) stored with stock in A01, A02 and A03.
const char* const kVarios = R"(
INSERT INTO ALMACEN (ALMACEN_, NOMBRE, TALVESK) VALUES ('A03', 'Terraza', 'N');
INSERT INTO ARTICULO (ARTICULO_, NOMBRE, SUBFAMILIA_, IVA_, FECHAALTA, TARIFA1, FACTOR, FACTORCOMPRA, AFECTA_STOCK)
  VALUES ('VARIOS', 'Tres propiedades', 'ROPA', 1, '2024-01-01', 9, 1, 1, 'S');
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE p INTEGER = 1;
  DECLARE v INTEGER;
  DECLARE n INTEGER = 0;
  DECLARE a INTEGER;
  DECLARE b INTEGER;
  DECLARE c INTEGER;
BEGIN
  WHILE (p <= 3) DO BEGIN
    INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESVARIABLES, VALORESDINAMICOS) VALUES ('P' || :p, 'Prop ' || :p, 0, 0);
    INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('VARIOS', 'P' || :p);
    v = 1;
    WHILE (v <= 5) DO BEGIN
      INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE) VALUES ('P' || :p, :v, 'Valor ' || :v, :v, 1);
      v = v + 1;
    END
    p = p + 1;
  END
  a = 1;
  WHILE (a <= 5) DO BEGIN
    b = 1;
    WHILE (b <= 5) DO BEGIN
      c = 1;
      WHILE (c <= 5) DO BEGIN
        n = n + 1;
        IF (n <= 100) THEN BEGIN
          INSERT INTO DESGLOSE (DESGLOSE_, ARTICULO_, TARIFA1, FACTOR, FACTORCOMPRA, VISIBLE) VALUES (:n, 'VARIOS', 9, 1, 1, 1);
          INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('P1', :a, :n, 'VARIOS');
          INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('P2', :b, :n, 'VARIOS');
          INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('P3', :c, :n, 'VARIOS');
          INSERT INTO DESG_ALMACEN (ALMACEN_, DESGLOSE_, ARTICULO_, STOCK, EXMIN, EXMAX) VALUES ('A01', :n, 'VARIOS', 10, 1, 20);
          INSERT INTO DESG_ALMACEN (ALMACEN_, DESGLOSE_, ARTICULO_, STOCK, EXMIN, EXMAX) VALUES ('A02', :n, 'VARIOS', 5, 1, 20);
          INSERT INTO DESG_ALMACEN (ALMACEN_, DESGLOSE_, ARTICULO_, STOCK, EXMIN, EXMAX) VALUES ('A03', :n, 'VARIOS', 1, 0, 5);
        END
        c = c + 1;
      END
      b = b + 1;
    END
    a = a + 1;
  END
END^
SET TERM ; ^
)";

// The database is seeded on the first call and then shared by every benchmark here, so stock
// changed by one of them is seen by those that run later.
bench::SeededHotel& Data() {
  static bench::SeededHotel f(kVarios);
  return f;
}

// Times in nanoseconds, paired as ours and bare. They stay at zero until a benchmark stores its
// result, and Ratio prints nothing for a pair with a zero in it.
double g_cargoNs = 0, g_cargoBareNs = 0, g_variosNs = 0, g_variosBareNs = 0, g_stockNs = 0, g_stockBareNs = 0;
// This is both the length of a batch and the divisor that turns its time into a time per call. The
// label in main repeats the number as text.
constexpr int kDescuentos = 10000;

using bench::Cronometrar;

// Times the full read of one article and checks it against the expected number of variants. The
// result goes out through `ns`, so one body serves both articles.
void Consultar(benchmark::State& state, const char* codigo, int variantes, double& ns) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  bool bien = true;
  ns = Cronometrar(state, [&] {
    // A fresh article in each iteration means nothing loaded earlier can shorten the next read.
    // Its construction and destruction are therefore part of the time.
    TArticulo a;
    a.SetCodigo(codigo);
    // `bien` stays false after the first mismatch. A read passes only if it returns exactly 1 and
    // yields the expected number of variants.
    bien = bien && a.Consultar(q) == 1 && a.GetDesgloses().GetNumElementos() == variantes;
  });
  tr.Commit();
  if (!bien) state.SkipWithError("the article or its variants were not read");
}

void BM_ConsultarCargo(benchmark::State& state) { Consultar(state, "PARKING", 0, g_cargoNs); }
BENCHMARK(BM_ConsultarCargo)->Unit(benchmark::kMicrosecond);

// Three properties of five values give 5 x 5 x 5 = 125 combinations. The seed stores 100 of them,
// so the count is reached only if the other 25 are generated.
void BM_ConsultarVariantes(benchmark::State& state) { Consultar(state, "VARIOS", 125, g_variosNs); }
BENCHMARK(BM_ConsultarVariantes)->Unit(benchmark::kMicrosecond);

// Neither this benchmark nor its bare counterpart puts the stock back, so the quantity in A01
// keeps falling by 10,000 with each iteration.
void BM_DescontarStock(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  TArticulo a;
  a.SetCodigo("CAMISETA");
  TAlmacen w;
  w.SetCodigo("A01");
  // The warehouse is given the address of the article, which is declared first and so outlives it.
  w.Articulo = &a;
  int filas = 0;
  g_stockNs = Cronometrar(state,
                          [&] {
                            for (int i = 0; i < kDescuentos; ++i) filas += w.DescontarStock(sql, 1);
                            // There is one commit per batch, inside the timed body, so each call
                            // carries a ten-thousandth of its cost.
                            tr.Commit();
                          }) /
              kDescuentos;
  // `filas` adds up over all iterations: three of them must give 30,000. A smaller total means
  // some update matched no row, which would make the timing meaningless.
  if (filas != kDescuentos * int(state.iterations())) state.SkipWithError("a decrement touched no row");
}
BENCHMARK(BM_DescontarStock)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- bare

struct Sentencia {
  // The text keeps its named parameters, which Bare fills in by name after preparing it.
  std::string sql;
  // Text values are enough because the parameters of these statements are all codes or names. The
  // names are in capitals even where the SQL writes them in small letters, as with :articulo_.
  std::vector<std::pair<std::string, std::string>> textos;  // parameter names upper-cased
};

// A group or position set for the profile wins over that of the article, which COALESCE falls back
// on. All the joins are outer ones, so an article without tax, magnitude, charge or profile rows
// is still returned. IVA is joined four times: twice from the article and twice from its TASAS
// row.
const char* const kArticulo =
    "SELECT COALESCE(AP.GRUPO_,A.GRUPO_) AS GRUPO_,COALESCE(AP.POSICION,A.POSICION) AS POSICION, "
    "A.*,I.*,IC.*,M.*,T.*,ICT.*,IVT.*\nFROM ARTICULO A\nLEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ \n"
    "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ \nLEFT OUTER JOIN magnitud m on a.magnitud_ = m. magnitud_ \n"
    "LEFT OUTER JOIN TASAS T ON T.TASA_=A.TASA_ \nLEFT OUTER JOIN IVA ICT ON ICT.IVA_=T.IVACOMPRA_TASA_ \n"
    "LEFT OUTER JOIN IVA IVT ON IVT.IVA_=T.IVAVENTA_TASA_ \n"
    "LEFT OUTER JOIN ART_PERFIL AP ON A.ARTICULO_=AP.ARTICULO_ AND AP.PERFIL_=:PERFIL_\n"
    "WHERE A.articulo_ = :articulo_";
const char* const kPropiedades =
    "SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, P.VALORESNUMERICOS, "
    "P.VALORESFECHA, P.VALORESFECHACAD, P.IMAGEN, P.CONTADOR_GA, P.MASCARA_GA, P.NUMDIGITCONTADOR\n"
    "FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P ON AP.PROPIEDAD_=P.PROPIEDAD_ \n"
    "WHERE AP.ARTICULO_ = :ARTICULO_\nORDER BY P.PROPIEDAD_ ASC;";
const char* const kFicheros =
    "SELECT PATH,DESCRIPCION, DOCUMENTO, FECHA FROM FICHERO_ARTICULO F\nWHERE F.ARTICULO_=:KEYVALUE";

// Builds the variant query as a union of two halves. The first returns variants with warehouse
// rows, one row per variant, property and warehouse: for VARIOS, 100 x 3 x 3 = 900. The second
// returns variants that have no warehouse row, which the first would lose through its inner join.
std::string Desgloses() {
  // Both halves start with these 23 columns, so they share one string. A margin left null on the
  // variant is taken from the article.
  const std::string margenes =
      "SELECT D.DESGLOSE_,D.ARTICULO_,D.TARIFA1,D.TARIFA1S,D.TARIFA2,D.TARIFA2S,D.TARIFA3,D.TARIFA3S,D.FACTOR,"
      "D.FACTORCOMPRA,D.IMAGEN,\n"
      "COALESCE(D.MARGENT1,A.MARGENT1) AS MARGENT1,COALESCE(D.MARGENT2,A.MARGENT2) AS MARGENT2,COALESCE(D.MARGENT3,"
      "A.MARGENT3) AS MARGENT3,\nCOALESCE(D.MARGENT1S,A.MARGENT1S) AS MARGENT1S,COALESCE(D.MARGENT2S,A.MARGENT2S) AS "
      "MARGENT2S,COALESCE(D.MARGENT3S,A.MARGENT3S) AS MARGENT3S,\nCOALESCE(D.MARGENCOMT1,A.MARGENCOMT1) AS "
      "MARGENCOMT1,COALESCE(D.MARGENCOMT2,A.MARGENCOMT2) AS MARGENCOMT2,COALESCE(D.MARGENCOMT3,A.MARGENCOMT3) AS "
      "MARGENCOMT3,\nCOALESCE(D.MARGENCOMT1S,A.MARGENCOMT1S) AS MARGENCOMT1S,COALESCE(D.MARGENCOMT2S,A.MARGENCOMT2S) "
      "AS MARGENCOMT2S,COALESCE(D.MARGENCOMT3S,A.MARGENCOMT3S) AS MARGENCOMT3S,";
  // Each variant is repeated once per property value here, which is why its properties arrive as
  // separate rows.
  const std::string valores =
      "\nFROM DESGLOSE D\nJOIN DESG_PROP_VAL DPV ON (D.DESGLOSE_=DPV.DESGLOSE_ AND D.ARTICULO_ = DPV.ARTICULO_)\n"
      "JOIN VALOR_PROP VP ON (VP.PROPIEDAD_ = DPV.PROPIEDAD_ AND VP.VALOR = DPV.VALOR_)\n";
  // The halves of a union must agree in number and type of columns, hence the typed nulls standing
  // in for warehouse and stock figures in the second. The closing ORDER BY goes by position: 1 is
  // the variant, 30 the warehouse and 24 the property. Adding or removing a column before those
  // positions changes the sort without any error.
  return margenes +
         "\nDPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,DA.ALMACEN_ AS ALMACEN_,"
         "CAST(DA.STOCK AS DOUBLE PRECISION) AS STOCK,DA.EXMIN AS EXMIN,DA.EXMAX AS EXMAX, D.PRECIOCOSTE, D.PORTASA, "
         "D.IMPTASA, D.DTO_COMPRA, D.COSTE_BRUTO, D.FECHACAD, D.VISIBLE" +
         valores +
         "JOIN DESG_ALMACEN DA ON (D.DESGLOSE_=DA.DESGLOSE_ AND D.ARTICULO_ = DA.ARTICULO_)\n"
         "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_\nWHERE D.ARTICULO_ = :articulo_\nUNION\n" +
         margenes +
         "\nDPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,CAST(NULL AS VARCHAR(3)) AS "
         "ALMACEN_,CAST(NULL AS DOUBLE PRECISION) AS STOCK,CAST(NULL AS DOUBLE PRECISION) AS EXMIN ,CAST(NULL AS "
         "DOUBLE PRECISION) AS EXMAX, D.PRECIOCOSTE, D.PORTASA, D.IMPTASA, D.DTO_COMPRA, D.COSTE_BRUTO, D.FECHACAD, "
         "D.VISIBLE" +
         valores +
         "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_\nWHERE D.ARTICULO_ = :articulo_ AND D.DESGLOSE_ NOT IN (SELECT "
         "DG.DESGLOSE_ FROM DESGLOSE DG JOIN DESG_ALMACEN DAL ON (DG.DESGLOSE_=DAL.DESGLOSE_ AND DG.ARTICULO_ = "
         "DAL.ARTICULO_) WHERE DG.ARTICULO_=:articulo_)\nORDER BY 1 ASC, 30 ASC, 24;";
}

// The statements Consultar runs for `codigo`, in its order; with
// `propiedades`, those of its variants too.
std::vector<Sentencia> Sentencias(const std::string& codigo, int propiedades) {
  // These two run for any article. With `propiedades` at 0 only the file query follows, making
  // three statements in all.
  std::vector<Sentencia> v = {{kArticulo, {{"PERFIL_", ""}, {"ARTICULO_", codigo}}},
                              {kPropiedades, {{"ARTICULO_", codigo}}}};
  // The count also acts as the switch for the variant queries. With 3 the list has 2 + 1 + 3 x 2 +
  // 1 + 1 = 11 statements.
  if (propiedades > 0) {
    v.push_back({Desgloses(), {{"ARTICULO_", codigo}}});
    // Property codes are made up as P1, P2 and so on, which matches the seeded VARIOS article. An
    // article whose properties have other codes would get look-ups that find nothing of its own.
    for (int p = 1; p <= propiedades; ++p) {
      const std::string propiedad = std::string("P").append(std::to_string(p));
      v.push_back({"SELECT PROPIEDAD_, NOMBRE, DESCRIPCION, VALORESVARIABLES, VALORESNUMERICOS, VALORESDINAMICOS, "
                   "VALORESFECHA, VALORESFECHACAD, IMAGEN, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR\nFROM PROPIEDAD\n"
                   "WHERE PROPIEDAD_ = :PROPIEDAD_",
                   {{"PROPIEDAD_", propiedad}}});
      v.push_back({"SELECT PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE\nFROM VALOR_PROP\n"
                   "WHERE PROPIEDAD_=:PROPIEDAD_\nORDER BY ORDEN ASC;",
                   {{"PROPIEDAD_", propiedad}}});
    }
    // The outer join keeps variants without a barcode, so each stored variant gives at least one
    // row.
    v.push_back({"SELECT D.DESGLOSE_,D.ARTICULO_,CB.CODIGO_, CB.TIPO\nFROM DESGLOSE D LEFT JOIN CODIGOBARRAS CB ON "
                 "(D.DESGLOSE_=CB.DESGLOSE_ AND D.ARTICULO_ = CB.ARTICULO_)\nWHERE D.ARTICULO_ = :articulo_\n"
                 "ORDER BY D.DESGLOSE_ ASC;",
                 {{"ARTICULO_", codigo}}});
  }
  v.push_back({kFicheros, {{"KEYVALUE", codigo}}});
  return v;
}

// Runs a list of statements in order as one timed iteration. All iterations share a single
// transaction, which is committed after timing because the lists passed in only read.
void Bare(benchmark::State& state, const std::vector<Sentencia>& sentencias, double& ns) {
  bench::BareConnection con(Data().path);
  con.Start();
  uint64_t suma = 0;
  try {
    ns = Cronometrar(state, [&] {
      for (const Sentencia& s : sentencias) {
        // Preparation happens inside the timed loop, once per statement and iteration, unlike the
        // stock benchmark below, where it is done once beforehand.
        bench::BareStatement st(con, s.sql);
        for (const auto& [nombre, valor] : s.textos) st.SetText(nombre, valor);
        st.Execute();
        while (st.Fetch()) suma += st.TouchRow();
        st.Close();
      }
    });
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  // Using the sum afterwards stops the compiler from dropping the reads of the columns as work
  // without effect.
  benchmark::DoNotOptimize(suma);
  con.Commit();
}

void BM_BareCargo(benchmark::State& state) { Bare(state, Sentencias("PARKING", 0), g_cargoBareNs); }
BENCHMARK(BM_BareCargo)->Unit(benchmark::kMicrosecond);

void BM_BareVariantes(benchmark::State& state) { Bare(state, Sentencias("VARIOS", 3), g_variosBareNs); }
BENCHMARK(BM_BareVariantes)->Unit(benchmark::kMicrosecond);

void BM_BareDescontarStock(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    // Prepared once outside the timer, so the 10,000 runs pay only for binding and execution.
    bench::BareStatement st(con,
                            "UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado WHERE "
                            "(almacen_ = :almacen_ AND articulo_ = :articulo_);");
    // The result is divided by the batch size, as on the TAlmacen side, so both stored figures are
    // per call.
    g_stockBareNs = Cronometrar(state,
                                [&] {
                                  for (int i = 0; i < kDescuentos; ++i) {
                                    st.SetDouble("CANTIDAD", 1);
                                    st.SetText("SINCRONIZADO", "N");
                                    st.SetText("ALMACEN_", "A01");
                                    st.SetText("ARTICULO_", "CAMISETA");
                                    st.Execute();
                                  }
                                  con.Commit();
                                  // The commit ends the transaction the updates ran in, so another
                                  // is started for the next batch. The last one started is closed
                                  // by the commit after the try block.
                                  con.Start();
                                }) /
                    kDescuentos;
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareDescontarStock)->Unit(benchmark::kMillisecond);

// `escala` is the number of nanoseconds in the printed unit: with 1e3, 2,500 ns prints as 2.5 us.
// The ratio is taken from the unscaled times and does not depend on it.
void Ratio(const char* que, double nuestro, double bare, const char* unidad, double escala) {
  if (nuestro > 0 && bare > 0)
    std::printf("%s / bare statements: %.1f %s / %.1f %s = %.2fx\n", que, nuestro / escala, unidad, bare / escala,
                unidad, nuestro / bare);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  Ratio("TArticulo::Consultar, charge article", g_cargoNs, g_cargoBareNs, "us", 1e3);
  Ratio("TArticulo::Consultar, 100 stored + 25 generated variants", g_variosNs, g_variosBareNs, "us", 1e3);
  // The benchmark itself reports whole batches in milliseconds, while this line shows one call. A
  // batch timed at 200 ms was stored as 20,000 ns and prints as 20.0 us.
  Ratio("TAlmacen::DescontarStock, per call of 10,000", g_stockNs, g_stockBareNs, "us", 1e3);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
