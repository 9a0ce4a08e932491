// A customer's invoices as the booking site asks for them
// (GetFacturasClienteJSON: 200 invoices of 5 lines each) over a kept-alive
// HTTPS connection to the real TCorvanaSvc served in this process, against
// the same two statements run bare through fbclient on one attachment: the
// header query once, then the line query once per invoice, in one
// transaction, every row and column read. Prints calls per second of both
// and their ratio at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "bench/bare_fbclient.h"
#include "bench/bench_context.h"
#include "restclient/https_client.h"

namespace {

// Measures what a web call costs over the database work beneath it. The first benchmark to ask for
// TheService builds the database, loads the invoices and starts the server, and both then read
// that same file. One repeats a GET request under one client and session, the other runs a header
// cursor with a line cursor nested in it. Rates reach main through the reporter and the reply size
// through a global, and main ends the service before printing.
constexpr int kInvoices = 200;
// The script below writes 200 and 5 out as loop bounds, so a change here needs the same change
// there, or the row count check in BM_BareFbclient fails.
constexpr int kLinesPerInvoice = 5;

// Customer 1 of the older-generation fixture gets invoices 1000 to 1199 of
// series 1, each with five lines; the fixture's own invoices go.
const char* const kInvoicesScript = R"SQL(
DELETE FROM LINEAFACTURA_CORVANA;
DELETE FROM FACTURA_CORVANA;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 0;
  DECLARE L INTEGER;
BEGIN
  WHILE (I < 200) DO BEGIN
    INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_, TIPO, FECHA, CLIENTE_, FECHAIN, FECHAOUT, NTARJETA, NUMEROBONO,
                                 FORMAPAGO_, TARIFA_, BASE, IVA, DTO, IMPORTETOTAL, ANTICIPO, PAGADO, VALIDADO,
                                 RECTIFICADA, SERRECTIFICADA, NPERSONAS, CRITERIOCAJA)
      VALUES ('1', 1000 + :I, 'R', DATEADD(:I DAY TO DATE '2025-01-01'), 1, DATE '2025-01-01', DATE '2025-01-04',
              '4111111111111111', 'B' || :I, 2, 1, 300, 30, 0, 330, 50, 'N', 'N', 'N', '1', 2, 'N');
    L = 0;
    WHILE (L < 5) DO BEGIN
      INSERT INTO LINEAFACTURA_CORVANA (SERIE_, FACTURA_, LINEAF_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL,
                                        CC, COMENTARIO)
        VALUES ('1', 1000 + :I, :L, 'Habitación Doble en Alojamiento y desayuno, línea ' || :L, 3, 20, 10, 0, 60,
                '7000000000', IIF(:L = 0, NULL, 'Comentario ' || :L));
      L = L + 1;
    END
    I = I + 1;
  END
END^
SET TERM ; ^
)SQL";

// The two statements of the method, as it sends them.
const char* const kHeaderSql =
    "SELECT F.serie_, f.factura_, f.cliente_, f.base, f.importetotal, c.apellido1, c.apellido2, c.direccion, "
    "c.poblacion, c.tlffijo, c.tlfmovil, \nC.entidad, c.sucursal, c.cuenta_, P.PROVINCIA, PA.PAIS, \nf.fecha, "
    "f.numerobono, f.formapago_, f.tarifa_, f.iva, f.dto, f.anticipo, f.pagado, f.npersonas, c.dni, c.nombre, "
    "c.codpostal, c.ntarjeta\nFROM FACTURA_CORVANA F \nJOIN CLIENTE C ON C.CLIENTE_=F.CLIENTE_\nLEFT JOIN PROVINCIA P "
    "ON P.PROVINCIA_=C.PROVINCIA_\nLEFT JOIN PAIS PA ON PA.PAIS_=C.PAIS_\nWHERE F.CLIENTE_=:CLIENTE_\nORDER BY "
    "F.SERIE_, F.FACTURA_ ASC;";
const char* const kLinesSql =
    "SELECT LINEAF_, CONCEPTO, UNIDADES, PRECIO, IVA, DTO_LIN, SUBTOTAL, COMENTARIO\nFROM LINEAFACTURA_CORVANA L "
    "\nWHERE L.SERIE_=:SERIE_ AND L.FACTURA_=:FACTURA_\nORDER BY LINEAF_ ASC;";

// Members are initialised in the order written, so path can be made from dir, and destroyed in
// reverse, so the server ends before the directory object does.
struct Service {
  bench::BenchDir dir;
  std::string path = dir.path + "/hotel_v4.fdb";
  std::unique_ptr<bench::BenchService> served;

  Service() {
    schema::BuildDatabase(schema::Kind::HotelV4, path, true);
    {
      // The inner block destroys db once the script has run, before the service is started on the
      // same file.
      TIBDatabase db;
      db.DatabaseName = path;
      db.Open();
      db.ExecuteScript(kInvoicesScript);
    }
    served = std::make_unique<bench::BenchService>(dir.path, path, 2);
  }
};

std::once_flag g_once;
std::unique_ptr<Service> g_service;  // ended by main before the program's statics

// Both benchmarks call this ahead of their loops, which keeps the build out of the timing. If the
// constructor throws, call_once leaves the flag unset, so the next caller tries again.
Service& TheService() {
  std::call_once(g_once, [] { g_service = std::make_unique<Service>(); });
  return *g_service;
}

// Stays 0 until a run of BM_Service gets through its loop; main then leaves out the reply line.
size_t g_replyBytes = 0;

void BM_Service(benchmark::State& state) {
  try {
    rest_test::Client client(TheService().served->server->Port());
    std::string session;
    size_t bytes = 0;
    for (auto _ : state) {
      std::vector<std::pair<std::string, std::string>> headers;
      // The first request has no session to send; each later one carries the session read from the
      // reply before it.
      if (!session.empty()) headers.push_back(rest_test::SessionHeader(session));
      const rest_test::Reply r = client.Send("GET", "/cloud/service/TCorvanaSvc/GetFacturasClienteJSON/1", "", headers);
      if (r.status != 200) throw std::runtime_error("status " + std::to_string(r.status) + ": " + r.body);
      session = rest_test::SessionOf(r.pragma);
      bytes = r.body.size();
    }
    g_replyBytes = bytes;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  // One item per iteration makes the item rate the number of calls per second.
  state.SetItemsProcessed(state.iterations());
}
// Wall-clock time, because the calling thread waits for the server during a call and its own CPU
// time would not show that.
BENCHMARK(BM_Service)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BareFbclient(benchmark::State& state) {
  try {
    bench::BareConnection c(TheService().path);
    c.Start();
    bench::BareStatement header(c, kHeaderSql), lines(c, kLinesSql);
    // The statements outlive the transaction they were prepared in; each iteration executes them
    // in a new one.
    c.Commit();
    uint64_t checksum = 0, rows = 0;
    for (auto _ : state) {
      // Reset on each pass, so the check after the loop sees the rows of the last pass alone.
      rows = 0;
      c.Start();
      header.SetInteger("CLIENTE_", 1);
      header.Execute();
      const int serie = header.Column("SERIE_"), factura = header.Column("FACTURA_");
      while (header.Fetch()) {
        checksum += header.TouchRow();
        ++rows;
        lines.SetText("SERIE_", header.Text(serie));
        lines.SetInteger("FACTURA_", int32_t(header.Integer(factura)));
        lines.Execute();
        while (lines.Fetch()) {
          checksum += lines.TouchRow();
          ++rows;
        }
        // The line cursor is closed before the next invoice's key is bound and the statement
        // executed again.
        lines.Close();
      }
      header.Close();
      c.Commit();
    }
    benchmark::DoNotOptimize(checksum);
    // Each invoice counts its header row and its five lines: 200 * (1 + 5) = 1200.
    if (rows != uint64_t(kInvoices) * (1 + kLinesPerInvoice))
      throw std::runtime_error("read " + std::to_string(rows) + " rows");
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareFbclient)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::RateReporter reporter;
  if (!bench::RunBenchmarks(&argc, argv, &reporter)) return 1;
  g_service.reset();
  const double service = reporter.rates["BM_Service"][1], bare = reporter.rates["BM_BareFbclient"][1];
  if (g_replyBytes) std::printf("one reply: %zu bytes of JSON\n", g_replyBytes);
  // Bare over service: 50 service calls and 200 bare ones a second print 4.00x.
  if (service > 0 && bare > 0)
    std::printf("customer invoices (%d x %d lines): HTTPS service / bare fbclient: %.1f / %.1f calls/s "
                "(bare runs %.2fx as many)\n",
                kInvoices, kLinesPerInvoice, service, bare, bare / service);
  bench::Shutdown();
  return 0;
}
