// Point-of-sale tickets on the seeded hotel database, each against the very
// statements it runs, noted at fbclient and run bare (prepared once, bound
// with the noted values, executed in the same order, every row read):
//  - TTicket::Guardar of a new 10-line ticket paid by two payment methods
//    (totals in memory, the parked copy's deletes, the TICKET row, its lines
//    and its split). Each run is rolled back, outside the timing.
//  - TTicket::Cargar of a stored 40-line ticket into a fresh object: plain
//    lines, lines of a sized and coloured variant, set menus of two courses
//    and lines with an extra, with every look-up the loader makes.
//  - TTicket::Actualizar of that ticket, loaded beforehand (outside the
//    timing), with 20 put on the customer's account: the stored due dates
//    read, the row, its lines and split rewritten, the due date made and the
//    customer's balance moved.
// Prints the ratios and the load average at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"
#include "bench/bare_venta.h"
#include "bench/fbclient_notes.h"
#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/documents/lineaventa.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

constexpr int kLineasGuardar = 10;
constexpr int kLineasCargar = 40;

// Ticket 700 of till 1, series 2 (customer 1), with kLineasCargar lines in
// turn: a soft drink, a red M T-shirt (variant 1, two property rows), the
// menu of the day (a salad and a fish) and a coffee with a double shot.
const char* const kTicketCargado = R"SQL(
INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, FECHA_APERTURA, CLIENTE_,
  FECHAAPERTURA, FECHACIERRE, NUMLINEAS, NOMCLI, IMPORTETOTAL, CONTADO, TARJETA, OTRASFP, IMPRESO, VALIDADO,
  SINCRONIZADO, OBSERVACIONES)
  VALUES (2, 700, 1, 3, '0001', 'Barra', 'A01', '2026-05-02 08:00:00', 1, '2026-05-02 12:00:00',
  '2026-05-02 13:30:00', 40, 'Cliente habitual', 200, 100, 100, 200, 'S', 'N', 'N', '');
INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE)
  VALUES (2, 700, 0, 1, 'Contado', '5700000000', 100);
INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE)
  VALUES (2, 700, 1, 4, 'Tarjeta TPV', NULL, 100);
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE n INTEGER = 0;
BEGIN
  WHILE (i < 40) DO
  BEGIN
    IF (MOD(i, 4) = 0) THEN
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, IVA_, CONCEPTO,
        CANTIDAD, PRECIO, BASE, IVA, CUANTIAIVA, CODIGOMENU, PARTEDEMENU, INVITACION, ENOFERTA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'REFRESCO', 10, 'Refresco', 2, 2.5, 5, 10, 0.5, '0', 'N', 'N', 'N', 1);
    IF (MOD(i, 4) = 1) THEN
    BEGIN
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, IVA_, CONCEPTO,
        CANTIDAD, PRECIO, BASE, IVA, CUANTIAIVA, CODIGOMENU, PARTEDEMENU, INVITACION, ENOFERTA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'CAMISETA', 21, 'Camiseta', 1, 15, 15, 21, 3.15, '0', 'N', 'N', 'N', 1);
      INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_,
        VALOR_LIN) VALUES (1, 2, 700, :n, 'COLOR', 1, 'CAMISETA', 'R', 'Rojo');
      INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_,
        VALOR_LIN) VALUES (1, 2, 700, :n, 'TALLA', 1, 'CAMISETA', 'M', 'M');
    END
    IF (MOD(i, 4) = 2) THEN
    BEGIN
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, IVA_, CONCEPTO,
        CANTIDAD, PRECIO, BASE, IVA, CUANTIAIVA, CODIGOMENU, PARTEDEMENU, INVITACION, ENOFERTA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'MENUDIA', 10, 'Menú del día', 1, 12, 12, 10, 1.2, 'MENUDIA', 'N', 'N',
        'N', 1);
      n = n + 1;
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, CONCEPTO, CANTIDAD,
        GRUPO, CODIGOMENU, PARTEDEMENU, LORDART, INCEXTRA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'ENSALADA', 'Ensalada', 1, 'Primeros', 'MENUDIA', 'S', 1, 0, 1);
      n = n + 1;
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, CONCEPTO, CANTIDAD,
        GRUPO, CODIGOMENU, PARTEDEMENU, LORDART, INCEXTRA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'PESCADO', 'Pescado', 1, 'Segundos', 'MENUDIA', 'S', 2, 2.5, 1);
    END
    IF (MOD(i, 4) = 3) THEN
    BEGIN
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, IVA_, CONCEPTO,
        CANTIDAD, PRECIO, BASE, IVA, CUANTIAIVA, CODIGOMENU, PARTEDEMENU, INVITACION, ENOFERTA, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'CAFE', 10, 'Café', 1, 1.5, 1.5, 10, 0.15, '0', 'N', 'N', 'N', 1);
      n = n + 1;
      INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, NUM_LIN_ART, VENDEDOR_, ARTICULO_, CONCEPTO, CANTIDAD,
        CODIGOMENU, PARTEDEMENU, ESEXTRA, NUM_LIN_REF, INCEXTRA, GRUPOEXTRA_, FACTORV)
        VALUES (700, 1, 2, :n, :i, '0001', 'CAFE', 'Doble de café', 1, '0', 'N', 1, :n - 1, 0.5, 'CAFE', 1);
    END
    n = n + 1;
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
)SQL";

bench::SeededHotel& Data() {
  static bench::SeededHotel f(kTicketCargado);
  return f;
}

double g_guardarNs = 0, g_guardarBareNs = 0, g_cargarNs = 0, g_cargarBareNs = 0, g_actualizarNs = 0,
       g_actualizarBareNs = 0;

// Ticket 800 of kLineasGuardar lines paid in cash and by card.
void Preparar(TTicket& t, TIBQuery& query) {
  bench::PrepararVenta(t, query, 800, kLineasGuardar, {{1, 25.0}, {4, 30.0}});
  t.CONTADO = 25;
  t.TARJETA = 30;
}

// Ticket 700 of till 1, series 2, to be loaded.
void PrepararCarga(TTicket& t, TIBQuery&) {
  t.SetNumero(700);
  t.GetTurno().GetCaja().SetCodigo(1);
  t.GetTurno().GetCaja().GetSerie().SetSerie(2);
}

// Ticket 700 loaded, then 20 of it put on the customer's account.
void PrepararCambio(TTicket& t, TIBQuery& query) {
  PrepararCarga(t, query);
  t.Cargar(query);
  t.CUENTA = 20;
  t.OBSERVACIONES = "Mesa 4";
}

struct Conexion {
  Conexion() {
    db.DatabaseName = Data().path;
    db.Open();
  }
  TIBDatabase db;
  TIBTransaction tr{db};
  TIBSQL sql{db, tr};
  TIBQuery query{db, tr};
};

// Times `trabajo` on a fresh ticket from `preparar`, each run rolled back
// outside the timing; `hecho` says whether the last run did its work. A run
// that fails or raises leaves no time (and so no ratio).
template <class P, class T, class H>
double Objeto(benchmark::State& state, P&& preparar, T&& trabajo, H&& hecho, const char* fallo) {
  Conexion c;
  std::unique_ptr<TTicket> ticket;
  try {
    const double ns = bench::Cronometrar(
        state,
        [&] {
          ticket = std::make_unique<TTicket>();
          preparar(*ticket, c.query);
        },
        [&] { trabajo(*ticket, c); }, [&] { c.tr.Rollback(); });
    if (hecho(*ticket)) return ns;
    state.SkipWithError(fallo);
  } catch (const Exception& e) {
    state.SkipWithError(e.what());
  }
  return 0;
}

void BM_Guardar(benchmark::State& state) {
  g_guardarNs = Objeto(
      state, Preparar, [](TTicket& t, Conexion& c) { t.Guardar(c.sql); }, [](TTicket& t) { return !t.GetNuevo(); },
      "the ticket was not inserted");
}
BENCHMARK(BM_Guardar)->Unit(benchmark::kMillisecond);

void BM_Cargar(benchmark::State& state) {
  g_cargarNs = Objeto(
      state, PrepararCarga, [](TTicket& t, Conexion& c) { t.Cargar(c.query); },
      [](TTicket& t) { return t.GetLineas().size() == size_t(kLineasCargar); }, "the ticket did not load its lines");
}
BENCHMARK(BM_Cargar)->Unit(benchmark::kMillisecond);

void BM_Actualizar(benchmark::State& state) {
  g_actualizarNs = Objeto(
      state, PrepararCambio, [](TTicket& t, Conexion& c) { t.Actualizar(c.sql); },
      [](TTicket& t) { return t.GetVencimiento() != nullptr; }, "the ticket's due date was not made");
}
BENCHMARK(BM_Actualizar)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- bare statements

// The statements one run of `trabajo` makes through fbclient (noted once, on
// a ticket from `preparar`, then rolled back).
template <class P, class T>
std::vector<bench::Executed> Anotadas(P&& preparar, T&& trabajo) {
  Conexion c;
  TTicket ticket;
  preparar(ticket, c.query);
  auto statements = bench::NoteRun([&] { trabajo(ticket, c); });
  c.tr.Rollback();
  return statements;
}

// The noted statements run bare in the same order with the same values, each
// run rolled back outside the timing.
double Desnudo(benchmark::State& state, const std::vector<bench::Executed>& statements) {
  try {
    if (statements.empty()) throw std::runtime_error("no statement was noted");
    bench::BareConnection con(Data().path);
    bench::BarePrepared prepared;  // ends before the connection
    bench::PrepareNoted(con, prepared, statements);
    con.Start();
    uint64_t suma = 0;
    const double ns = bench::Cronometrar(
        state, [] {},
        [&] {
          for (const bench::Executed& e : statements) bench::RunOneNoted(con, prepared, e, suma);
        },
        [&] { bench::Deshacer(con); });
    benchmark::DoNotOptimize(suma);
    state.counters["statements"] = double(statements.size());
    return ns;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return 0;
  }
}

void BM_BareGuardar(benchmark::State& state) {
  static const auto statements = Anotadas(Preparar, [](TTicket& t, Conexion& c) { t.Guardar(c.sql); });
  g_guardarBareNs = Desnudo(state, statements);
}
BENCHMARK(BM_BareGuardar)->Unit(benchmark::kMillisecond);

void BM_BareCargar(benchmark::State& state) {
  static const auto statements = Anotadas(PrepararCarga, [](TTicket& t, Conexion& c) { t.Cargar(c.query); });
  g_cargarBareNs = Desnudo(state, statements);
}
BENCHMARK(BM_BareCargar)->Unit(benchmark::kMillisecond);

void BM_BareActualizar(benchmark::State& state) {
  static const auto statements = Anotadas(PrepararCambio, [](TTicket& t, Conexion& c) { t.Actualizar(c.sql); });
  g_actualizarBareNs = Desnudo(state, statements);
}
BENCHMARK(BM_BareActualizar)->Unit(benchmark::kMillisecond);

void Ratio(const char* que, double objetoNs, double bareNs) {
  if (objetoNs > 0 && bareNs > 0)
    std::printf("%s / bare statements: %.2f ms / %.2f ms = %.2fx\n", que, objetoNs / 1e6, bareNs / 1e6,
                objetoNs / bareNs);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  Ratio("TTicket::Guardar, 10 lines and a two-item split", g_guardarNs, g_guardarBareNs);
  Ratio("TTicket::Cargar, 40 lines with menus, variants and extras", g_cargarNs, g_cargarBareNs);
  Ratio("TTicket::Actualizar, 40 lines and 20 on account", g_actualizarNs, g_actualizarBareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
