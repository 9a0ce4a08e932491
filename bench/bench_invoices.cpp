// Sales invoices on a hotel database whose series 5 already holds 50,000
// invoices: one invoice over 1,000 delivery notes of five lines each, built
// with AnadirAlbaran, totalled (CalcularTotales), the notes marked as
// invoiced (MarcarAlbaranesFacturados) and one due date of the whole total
// stored with the customer's balance (InsertarVencimientos), committed.
// Against it, the very statements that chain ran (noted once through
// fbclient), prepared once and run bare in order. After each run, outside
// the timing, the due date goes again so that every run finds the same
// free code. Prints the ratio and the load average.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bare_fbclient.h"
#include "bench/fbclient_notes.h"
#include "customers/cliente.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/vencimientofactura.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

constexpr int kFacturas = 50000;
constexpr int kAlbaranes = 1000;
constexpr int kLineas = 5;
constexpr int32_t kSerie = 5;
constexpr int32_t kNumero = kFacturas + 1;

bench::SeededHotel& Data() {
  static bench::SeededHotel f(
      "INSERT INTO SERIE (SERIE_, DESCRIPCION, RECTIFICATIVA) VALUES (5, 'Facturas', 'N');\n"
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS\n"
      "  DECLARE i INTEGER = 1;\n"
      "BEGIN\n"
      "  WHILE (i <= " +
      std::to_string(kFacturas) +
      ") DO\n"
      "  BEGIN\n"
      "    INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA) VALUES (5, :i, '2026-01-01');\n"
      "    i = i + 1;\n"
      "  END\n"
      "  i = 1;\n"
      "  WHILE (i <= " +
      std::to_string(kAlbaranes) +
      ") DO\n"
      "  BEGIN\n"
      "    INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FACTURADO, COBRADO, FECHA) "
      "VALUES (10, 5, :i, 1, 'N', 'N', '2026-12-01 10:00:00');\n"
      "    i = i + 1;\n"
      "  END\n"
      "END^\n"
      "SET TERM ; ^\n");
  return f;
}

// The notes to invoice, in memory as a caller holds them.
std::vector<std::unique_ptr<TSalidaAlmacen>> Albaranes() {
  std::vector<std::unique_ptr<TSalidaAlmacen>> notas;
  for (int n = 1; n <= kAlbaranes; ++n) {
    auto d = std::make_unique<TSalidaAlmacen>();
    d->SetTipo(10);
    d->GetSerie()->SetSerie(kSerie);
    d->SetNumero(n);
    d->GetClienteSalida().SetCliente(1);
    d->SetFecha(EncodeDateTime(2026, 12, 1, 10, 0, 0));
    for (int l = 0; l < kLineas; ++l) {
      auto linea = std::make_unique<TLineaAlmacen>();
      linea->IMPORTETOTAL = 10.125 + l;
      linea->CUANTIAIVA = 2.126 + l * 0.21;
      d->AnadirLinea(std::move(linea));
    }
    notas.push_back(std::move(d));
  }
  return notas;
}

// The whole chain on one invoice, committed.
void Facturar(std::vector<std::unique_ptr<TSalidaAlmacen>>& notas, TIBSQL& sql, TIBQuery& query) {
  TFacturaSalidaAlmacen f;
  f.GetSerie()->SetSerie(kSerie);
  for (auto& d : notas) f.AnadirAlbaran(d.get(), query);
  f.CalcularTotales(query);
  f.GetSerie()->Consultar(query);
  f.SetNumero(f.SiguienteNumero(query));
  // Each run is undone, so the series' first free number is the same.
  if (f.GetNumero() != kNumero) throw std::runtime_error("unexpected invoice number " + std::to_string(f.GetNumero()));
  f.SetFechaFactura(EncodeDateTime(2026, 12, 2, 12, 0, 0));
  auto v = std::make_unique<TVencimientoCobro>();
  v->Importe = f.GetTotal();
  v->Numero = 1;
  v->SetFecha(EncodeDate(2027, 1, 2));
  f.GetVencimientos().push_back(std::move(v));
  f.Insertar(sql);  // the row, the notes marked, the due date
  sql.Transaction().Commit();
}

// The invoice's due date gone (the notes' rows stay marked: marking them
// again writes the same values).
constexpr const char* kDeshacerVencimiento =
    "DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VENCIMIENTOCOBRO WHERE SERIE_ = 5 AND "
    "FACTURA_ = 50001)";
constexpr const char* kDeshacerFactura = "DELETE FROM FACTURA WHERE SERIE_ = 5 AND FACTURA_ = 50001";

double g_facturarNs = 0, g_facturarBareNs = 0;
int g_sentencias = 0;

using bench::Cronometrar;

void Deshacer(TIBSQL& sql, std::vector<std::unique_ptr<TSalidaAlmacen>>& notas) {
  ExecSQL(sql, {kDeshacerVencimiento});
  ExecSQL(sql, {kDeshacerFactura});
  sql.Transaction().Commit();
  for (auto& d : notas) {
    d->SetFacturado(0);
    d->SetFacturaContenedora(nullptr);
  }
}

void BM_FacturarAlbaranes(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  TIBQuery query(db, tr);
  auto notas = Albaranes();
  g_facturarNs = Cronometrar(
      state, [] {}, [&] { Facturar(notas, sql, query); }, [&] { Deshacer(sql, notas); });
}
BENCHMARK(BM_FacturarAlbaranes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The statements of one run of the chain, noted once (and undone).
const std::vector<bench::Executed>& Noted() {
  static const std::vector<bench::Executed> noted = [] {
    TIBDatabase db;
    db.DatabaseName = Data().path;
    db.Open();
    TIBTransaction tr(db);
    TIBSQL sql(db, tr);
    TIBQuery query(db, tr);
    auto notas = Albaranes();
    auto statements = bench::NoteRun([&] { Facturar(notas, sql, query); });
    Deshacer(sql, notas);
    return statements;
  }();
  return noted;
}

void BM_BareFacturarAlbaranes(benchmark::State& state) {
  try {
    const auto& statements = Noted();
    g_sentencias = int(statements.size());
    bench::BareConnection c(Data().path);
    bench::BarePrepared prepared;  // ends before the connection
    c.Start();
    bench::BareStatement deshacer(c, kDeshacerVencimiento);
    bench::BareStatement deshacerFactura(c, kDeshacerFactura);
    c.Commit();
    bench::PrepareNoted(c, prepared, statements);
    uint64_t checksum = 0;
    g_facturarBareNs = Cronometrar(
        state, [] {}, [&] { bench::RunNoted(c, prepared, statements, checksum); },
        [&] {
          c.Start();
          deshacer.Execute();
          deshacerFactura.Execute();
          c.Commit();
        });
    benchmark::DoNotOptimize(checksum);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareFacturarAlbaranes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  if (g_facturarNs > 0 && g_facturarBareNs > 0)
    std::printf(
        "Sales invoice over 1,000 five-line notes (AnadirAlbaran, CalcularTotales, SiguienteNumero, "
        "Insertar with the notes marked and one due date), series of 50,000 invoices / the same %d statements bare: %.1f ms / %.1f ms = %.2fx\n",
        g_sentencias, g_facturarNs / 1e6, g_facturarBareNs / 1e6, g_facturarNs / g_facturarBareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
