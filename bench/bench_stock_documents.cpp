// Stock documents on the seeded hotel database, against the same statements
// run bare through fbclient (prepared once, bound, executed in the same
// order):
//  - TSalidaAlmacen::ActualizarLineas of a 2,000-line delivery note, each
//    line with a variant value, an Intrastat row and a reference, whose
//    line 1 was removed: the removed line's rows go, the other 1,998 lines
//    move down one place with every row keyed by them, and each line
//    rewrites its row (with its variant values and e-invoice row);
//  - TSalidaAlmacen::InsertarLineas of a new 2,000-line delivery note: each
//    line writes its row (no e-invoice data, so no e-invoice row).
// Each run is rolled back, outside the timing. Prints the ratios and the
// load average at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bench/bare_fbclient.h"
#include "erp/articles/articulo.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "foundation/columnas.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

constexpr int kLineas = 2000;

// Delivery note 7/1 with kLineas lines, each with its dependent rows.
const char* const kNota = R"(
INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_) VALUES (10, 7, 1, 1);
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = 0;
BEGIN
  WHILE (n < 2000) DO BEGIN
    INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, PRECIO)
      VALUES (10, 7, 1, :n, 'CAFE', 'Caf' || :n, 1, 1.5);
    INSERT INTO VAL_PROP_LIN_SAL (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_)
      VALUES (10, 7, 1, :n, 'CAFE', 'TAMANO', 'GRANDE');
    INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, REG_) VALUES ('S', 10, 7, 1, :n, 1);
    INSERT INTO REFERENCIASSALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF)
      VALUES (10, 7, 1, :n, 9, 7, 1, :n, 'S', 'S');
    n = n + 1;
  END
END^
SET TERM ; ^
)";

bench::SeededHotel& Data() {
  static bench::SeededHotel f(kNota);
  return f;
}

double g_actualizarNs = 0, g_actualizarBareNs = 0, g_insertarNs = 0, g_insertarBareNs = 0;

using bench::Cronometrar;

// The stored position of list entry i: line 1 is gone.
int32_t Guardada(int32_t i) { return i == 0 ? 0 : i + 1; }

// Delivery note 7/`numero` of `lineas` lines (each filled by `llenar`) on
// its own connection and transaction.
struct NotaDePrueba {
  template <class F>
  NotaDePrueba(int32_t numero, int32_t lineas, F&& llenar) {
    db.DatabaseName = Data().path;
    db.Open();
    nota.SetTipo(10);
    nota.GetSerie()->SetSerie(7);
    nota.SetNumero(numero);
    for (int32_t i = 0; i < lineas; ++i) llenar(*nota.AnadirLinea(std::make_unique<TLineaAlmacen>()), i);
  }
  TIBDatabase db;
  TIBTransaction tr{db};
  TIBSQL sql{db, tr};
  TSalidaAlmacen nota;
};

void BM_ActualizarLineas(benchmark::State& state) {
  NotaDePrueba n(1, kLineas - 1, [](TLineaAlmacen&, int32_t) {});
  int lineas = 0;
  g_actualizarNs = Cronometrar(
      state,
      [&] {
        for (int32_t i = 0; i < kLineas - 1; ++i) n.nota.GetLinea(i).SetNumLin(Guardada(i));
      },
      [&] { lineas = n.nota.ActualizarLineas(n.sql); }, [&] { n.tr.Rollback(); });
  if (lineas != kLineas - 1) state.SkipWithError("the lines were not all kept");
}
BENCHMARK(BM_ActualizarLineas)->Unit(benchmark::kMillisecond)->Iterations(5);

// Lines of the new note 7/2: 2 coffees at 1.5 each.
void BM_InsertarLineas(benchmark::State& state) {
  NotaDePrueba n(2, kLineas, [](TLineaAlmacen& l, int32_t i) {
    l.GetArticulo().SetCodigo("CAFE");
    l.SetConcepto("Caf" + std::to_string(i));
    l.SetCantidad(2);
    l.SetPrecio(1.5);
    l.SetBase(3);
    l.SetImporteTotal(3);
  });
  int lineas = 0;
  g_insertarNs = Cronometrar(
      state, [] {}, [&] { lineas = n.nota.InsertarLineas(n.sql); }, [&] { n.tr.Rollback(); });
  if (lineas != kLineas) state.SkipWithError("the lines were not all written");
}
BENCHMARK(BM_InsertarLineas)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------- bare

// The tables whose rows hang on a line of an outgoing document, as
// "<table> WHERE <document> AND <line column>".
const char* const kDependientes[] = {
    "LINEASALIDA WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN",
    "INTST_DECLARACION WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND ES='S' AND NUM_LIN",
    "VAL_PROP_LIN_SAL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN",
    "FACE_AMP_LIN_FAC WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN",
    "REFERENCIASSALIDA WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN",
    "REFERENCIASSALIDA WHERE TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_ AND ES_REF='S' AND "
    "NUM_LIN_REF",
    "REFERENCIASENTRADA WHERE TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_ AND ES_REF='S' AND "
    "NUM_LIN_REF",
};

void Documento(bench::BareStatement& st, int32_t numero = 1) {
  st.SetInteger("TIPO_", 10);
  st.SetInteger("SERIE_", 7);
  st.SetInteger("NUMERO_", numero);
}

// The statement of a line's row as the line writes it (insert or update),
// bound as a line holding `concepto`, `cantidad` units of `articulo` at
// `precio` and nothing else does: NULL for an empty code or text of its own,
// 0 for a number.
std::unique_ptr<bench::BareStatement> FilaLinea(bench::BareConnection& con, bool alta, const char* articulo,
                                                const std::string& concepto, double cantidad, double precio) {
  const TColumnas<TLineaAlmacen>& tabla = TLineaAlmacen::Columnas(false);
  auto st = std::make_unique<bench::BareStatement>(
      con, alta ? tabla.TextoAlta("LINEASALIDA") : tabla.TextoCambio("LINEASALIDA"));
  for (const auto& c : tabla.Todas()) {
    if (c.uso & columnas::kUnida) continue;
    const std::string nombre = c.nombre;
    if (std::holds_alternative<std::string TLineaAlmacen::*>(c.campo)) st->SetText(nombre, "");
    else if (std::holds_alternative<std::monostate>(c.campo) ||
             std::holds_alternative<TDateTime TLineaAlmacen::*>(c.campo))
      st->SetNull(nombre);
    else st->SetDouble(nombre, 0);
  }
  if (articulo) st->SetText("ARTICULO_", articulo);
  st->SetText("CONCEPTO", concepto);
  st->SetDouble("CANTIDAD", cantidad);
  st->SetDouble("PRECIO", precio);
  st->SetDouble("BASE", cantidad * precio);
  st->SetDouble("IMPORTETOTAL", cantidad * precio);
  st->SetDouble("PRECIOCOSTE", 0);
  return st;
}

// Times the work `preparar` gives (after preparing its statements) on a bare
// connection to the benchmark's database, each run rolled back outside the
// timing; a database error skips the benchmark. The mean time of a run, ns.
template <class P>
double CronometrarBare(benchmark::State& state, P&& preparar) {
  bench::BareConnection con(Data().path);
  con.Start();
  double ns = 0;
  try {
    auto trabajo = preparar(con);
    ns = Cronometrar(
        state, [] {}, trabajo,
        [&] {
          ISC_STATUS_ARRAY st{};
          if (isc_rollback_transaction(st, con.Tr())) throw bench::IscError(st);
          con.Start();
        });
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
    return 0;
  }
  con.Commit();
  return ns;
}

using Sentencia = std::unique_ptr<bench::BareStatement>;

void BM_BareActualizarLineas(benchmark::State& state) {
  g_actualizarBareNs = CronometrarBare(state, [](bench::BareConnection& con) {
    std::vector<Sentencia> borrar, mover, fila;
    for (const char* d : kDependientes) {
      const std::string tabla = d;
      const std::string nombre = tabla.substr(0, tabla.find(' '));
      const std::string donde = tabla.substr(tabla.find(' '));
      borrar.push_back(
          std::make_unique<bench::BareStatement>(con, "DELETE FROM " + tabla + " BETWEEN :DESDE AND :HASTA"));
      const std::string columna = donde.substr(donde.rfind(' ') + 1);
      mover.push_back(std::make_unique<bench::BareStatement>(
          con, "UPDATE " + nombre + " SET " + columna + "=:NUEVA" + donde + "=:VIEJA"));
    }
    // Each line's row, its variant values, its e-invoice row.
    fila.push_back(FilaLinea(con, false, nullptr, "", 1, 0));
    for (const char* tabla : {"VAL_PROP_LIN_SAL", "FACE_AMP_LIN_FAC"})
      fila.push_back(std::make_unique<bench::BareStatement>(
          con, std::string("DELETE FROM ") + tabla +
                   " WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN"));
    return [borrar = std::move(borrar), mover = std::move(mover), fila = std::move(fila)] {
      const int64_t rangos[][2] = {{INT_MIN, -1}, {1, 1}, {kLineas, INT_MAX}};
      for (const auto& st : borrar)
        for (const auto& r : rangos) {
          Documento(*st);
          st->SetInteger("DESDE", int32_t(r[0]));
          st->SetInteger("HASTA", int32_t(r[1]));
          st->Execute();
        }
      for (int32_t i = 1; i < kLineas - 1; ++i)
        for (const auto& st : mover) {
          st->SetInteger("NUEVA", i);
          Documento(*st);
          st->SetInteger("VIEJA", Guardada(i));
          st->Execute();
        }
      for (int32_t i = 0; i < kLineas - 1; ++i)
        for (const auto& st : fila) {
          Documento(*st);
          st->SetInteger("NUM_LIN", i);
          st->Execute();
        }
    };
  });
}
BENCHMARK(BM_BareActualizarLineas)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareInsertarLineas(benchmark::State& state) {
  g_insertarBareNs = CronometrarBare(state, [](bench::BareConnection& con) {
    return [fila = FilaLinea(con, true, "CAFE", "", 2, 1.5)] {
      for (int32_t i = 0; i < kLineas; ++i) {
        fila->SetText("CONCEPTO", "Caf" + std::to_string(i));
        Documento(*fila, 2);
        fila->SetInteger("NUM_LIN", i);
        fila->Execute();
      }
    };
  });
}
BENCHMARK(BM_BareInsertarLineas)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_actualizarNs > 0 && g_actualizarBareNs > 0)
    std::printf("TSalidaAlmacen::ActualizarLineas, 2,000 lines, line 1 removed / bare statements: %.1f ms / %.1f ms "
                "= %.2fx\n",
                g_actualizarNs / 1e6, g_actualizarBareNs / 1e6, g_actualizarNs / g_actualizarBareNs);
  if (g_insertarNs > 0 && g_insertarBareNs > 0)
    std::printf("TSalidaAlmacen::InsertarLineas, 2,000 new lines / bare statements: %.1f ms / %.1f ms = %.2fx\n",
                g_insertarNs / 1e6, g_insertarBareNs / 1e6, g_insertarNs / g_insertarBareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
