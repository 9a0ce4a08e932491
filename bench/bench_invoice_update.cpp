// Updating a sales invoice over 1,000 delivery notes on the seeded hotel
// database, against the same statements run bare through fbclient
// (prepared once, bound and executed): the FACTURA row, its collected flag,
// the release of every note pointing at it, one mark per held note, the
// FACe header's delete. The bare header update binds the key and NULL for
// every other value. Prints the ratio and the load average at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "bench/bare_fbclient.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen_columnas.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

// Times the update of invoice 900 of series 1 with the notes it holds, first through the invoice
// object and then through five prepared statements. Both work on the one database that Data
// builds, and both commit inside the measured step. A bare run releases the notes and marks them
// again, so it leaves the rows ready for the next run without an undo step. Each benchmark leaves
// its time in a global, from which main prints the ratio.
constexpr int kNotas = 1000;

// Built at the first call and shared by both benchmarks. The notes are numbered 5000 + i, so 5001
// to 6000, and already point at invoice 900, which gives the very first run notes to release.
bench::SeededHotel& Data() {
  static bench::SeededHotel f(
      "INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_) VALUES (1, 900, 1);\n"
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS\n"
      "  DECLARE i INTEGER = 1;\n"
      "BEGIN\n"
      "  WHILE (i <= " +
      std::to_string(kNotas) +
      ") DO\n"
      "  BEGIN\n"
      "    INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, COBRADO, FACTURADO, SERIEFAC_, "
      "NUMEROFAC_) VALUES (10, 1, 5000 + :i, 1, '2026-03-04 10:00:00', 'S', 'S', 1, 900);\n"
      "    i = i + 1;\n"
      "  END\n"
      "END^\n"
      "SET TERM ; ^\n");
  return f;
}

// Nanoseconds; 0 means the benchmark left no time, and main then prints no ratio.
double g_ns = 0, g_bareNs = 0;
// A TDateTime counts days, with the time of day as a fraction, so date and time can simply be
// added. It equals the FECHA given to the seeded notes.
const TDateTime kFecha = EncodeDate(2026, 3, 4) + EncodeTime(10, 0, 0, 0);

using bench::Cronometrar;

void BM_ActualizarFactura(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  TFacturaSalidaAlmacen f;
  f.GetSerie()->SetSerie(1);
  f.SetNumero(900);
  f.MarcarGuardado();
  f.SetCobrado(1);
  f.GetClienteDocumento().SetCliente(1);
  f.SetFechaFactura(kFecha);
  // Type, series and number must match the seeded rows: i = 1 gives note 5001, i = 1000 gives
  // 6000. This loop runs before the timing starts.
  for (int i = 1; i <= kNotas; ++i) {
    auto a = std::make_unique<TSalidaAlmacen>();
    a->SetTipo(10);
    a->GetSerie()->SetSerie(1);
    a->SetNumero(5000 + i);
    a->SetFecha(kFecha);
    a->SetCobrado(1);
    f.GetAlbaranes().push_back(std::move(a));
  }
  int filas = 0;
  g_ns = Cronometrar(state, [&] {
    filas = f.Actualizar(sql);
    tr.Commit();
  });
  // The key names a single invoice, so the last run must report exactly one row.
  if (filas != 1) state.SkipWithError("the invoice was not updated");
}
BENCHMARK(BM_ActualizarFactura)->Unit(benchmark::kMillisecond);

void BM_BareActualizarFactura(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    const std::string texto = ColumnasFacturaVenta::Todas().TextoCambio("FACTURA");
    bench::BareStatement cabecera(con, texto);
    std::set<std::string> nombres;
    const std::regex parametro(":([A-Za-z0-9_]+)");
    // Group 1 leaves out the colon, so \":SERIE_\" yields \"SERIE_\", and the set keeps a name
    // once even if the text repeats it.
    for (std::sregex_iterator i(texto.begin(), texto.end(), parametro), fin; i != fin; ++i) nombres.insert((*i)[1]);
    bench::BareStatement cobrado(con,
                                 "UPDATE FACTURA SET COBRADO=:COBRADO WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_");
    bench::BareStatement liberar(
        con, "update SALIDAALMACEN set SERIEFAC_=NULL, NUMEROFAC_=NULL, FECHAFAC=NULL, FACTURADO=:FACTURADO, "
             "FINALIZADO='N' where NUMEROFAC_=:NUMEROFAC_ and SERIEFAC_=:SERIEFAC_");
    bench::BareStatement marcar(
        con, "update SALIDAALMACEN set SERIEFAC_=:SERIEFAC_, NUMEROFAC_=:NUMEROFAC_, FECHAFAC=:FECHAFAC, "
             "FACTURADO=:FACTURADO, COBRADO=:COBRADO, fecha=:fecha where NUMEROSALIDA_=:NUMEROSALIDA_ and "
             "SERIE_=:SERIE_ and TIPO_=:TIPO_");
    bench::BareStatement face(con, "DELETE FROM FACE_AMP_CABE_FAC WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_");
    g_bareNs = Cronometrar(state, [&] {
      // NULL goes in first and the key after it; the other way round the loop would blank the key,
      // and the UPDATE would match no row.
      for (const std::string& n : nombres) cabecera.SetNull(n);
      cabecera.SetInteger("SERIE_", 1);
      cabecera.SetInteger("FACTURA_", 900);
      cabecera.Execute();
      cobrado.SetText("COBRADO", "S");
      cobrado.SetInteger("SERIE_", 1);
      cobrado.SetInteger("FACTURA_", 900);
      cobrado.Execute();
      // The release has to precede the marks: it finds notes by their invoice number and would
      // otherwise clear the marks just written.
      liberar.SetText("FACTURADO", "N");
      liberar.SetInteger("NUMEROFAC_", 900);
      liberar.SetInteger("SERIEFAC_", 1);
      liberar.Execute();
      for (int i = 1; i <= kNotas; ++i) {
        marcar.SetInteger("SERIEFAC_", 1);
        marcar.SetInteger("NUMEROFAC_", 900);
        marcar.SetDate("FECHAFAC", kFecha);
        marcar.SetText("FACTURADO", "S");
        marcar.SetText("COBRADO", "S");
        marcar.SetDate("FECHA", kFecha);
        marcar.SetInteger("NUMEROSALIDA_", 5000 + i);
        marcar.SetInteger("SERIE_", 1);
        marcar.SetInteger("TIPO_", 10);
        marcar.Execute();
      }
      face.SetInteger("SERIE_", 1);
      face.SetInteger("FACTURA_", 900);
      face.Execute();
      con.Commit();
      // The next pass expects an open transaction, so one is started at once; the one left over
      // after the last pass is ended by the Commit below.
      con.Start();
    });
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
  con.Commit();
}
BENCHMARK(BM_BareActualizarFactura)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  // Object time over bare time: 30 ms against 20 ms prints 1.50x.
  if (g_ns > 0 && g_bareNs > 0)
    std::printf("TFacturaSalidaAlmacen::Actualizar, 1,000 notes / bare statements: %.1f ms / %.1f ms = %.2fx\n",
                g_ns / 1e6, g_bareNs / 1e6, g_ns / g_bareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
