// Point-of-sale tickets on the seeded hotel database, each against the same
// statements run bare through fbclient (prepared once, bound, executed in
// the same order):
//  - TTicket::Guardar of a new 10-line ticket paid by two payment methods:
//    the totals in memory, the parked copy's three deletes, the TICKET row,
//    one LINEAVENTA row a line and the two TICKET_FP rows. Each run is rolled
//    back, outside the timing.
//  - TTicket::Cargar of a stored 40-line ticket into a fresh object: plain
//    lines, lines of a sized and coloured variant, set menus of two courses
//    and lines with an extra. The header, the customer look-up, the joined
//    line rows with the look-ups of each line (VAT, kits, properties, the
//    variant's stock), the due date and the payment split.
// Prints both ratios and the load average at the end.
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
#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/receivables/importesfp.h"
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

double g_guardarNs = 0, g_guardarBareNs = 0, g_cargarNs = 0, g_cargarBareNs = 0;

// Ticket 800 of kLineasGuardar lines paid in cash and by card.
void Preparar(TTicket& t, TIBQuery& query) {
  bench::PrepararVenta(t, query, 800, kLineasGuardar, {{1, 25.0}, {4, 30.0}});
  t.CONTADO = 25;
  t.TARJETA = 30;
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
      state,
      [](TTicket& t, TIBQuery&) {
        t.SetNumero(700);
        t.GetTurno().GetCaja().SetCodigo(1);
        t.GetTurno().GetCaja().GetSerie().SetSerie(2);
      },
      [](TTicket& t, Conexion& c) { t.Cargar(c.query); },
      [](TTicket& t) { return t.GetLineas()->size() == size_t(kLineasCargar); }, "the ticket did not load its lines");
}
BENCHMARK(BM_Cargar)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- bare statements

// The LINEAVENTA columns a plain line writes.
const char* const kColumnasLinea[] = {
    "TICKET_", "CAJA_", "SERIE_", "VENDEDOR_", "ARTICULO_", "MAGNITUD_", "IVA_", "SUBFAMILIA_", "FAMILIA_",
    "PROVEEDOR_", "COMENTARIO", "PARTEDEMENU", "GRUPO", "CODIGOMENU", "CONCEPTO", "DTO", "CANTIDAD", "INVITACION",
    "PRECIO", "BASE", "PRECIOCOSTE", "IVA", "CUANTIAIVA", "HORA", "RECARGO", "ENOFERTA", "CUANTIADTO", "COMISION",
    "NUM_LIN", "PORCOMISION", "CODBARRAS", "CAJAS", "LORDART", "POSCOMENSAL", "FACTORV", "LIN_ANULADA",
    "NUM_LIN_ANULADA", "COMBINADO_", "UDS_COMANDA", "NUM_LIN_ART", "ID_TERMINAL_LIN", "OFERTA_",
    "TFIDE_PUNTOS_CANJEADOS", "CITA_", "ARTCARGAUTO", "ESTADO_ART", "CODTARIFA"};

// The TICKET columns of the insert (the ticket's own column table).
std::vector<std::string> ColumnasTicket() {
  std::vector<std::string> r;
  for (const auto& c : TTicket::Columnas().Todas())
    if (!(c.uso & columnas::kUnida)) r.push_back(c.nombre);
  return r;
}

struct Bare {
  explicit Bare(bench::BareConnection& con)
      : valoresAparcado(con,
                        "DELETE FROM VAL_PROP_LINEAVENTA_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_"),
        lineasAparcado(con, "DELETE FROM LINEAVENTA_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_;"),
        aparcado(con, "DELETE FROM TICKET_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_"),
        ticket(con, TTicket::Columnas().TextoAlta("TICKET")),
        linea(con, bench::Insercion("LINEAVENTA", kColumnasLinea)),
        pago(con,
             "INSERT INTO TICKET_FP (SERIE_, TICKET_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (:SERIE_, :TICKET_, :NUMERO, :FORMAPAGO_, :DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)"),
        cabecera(con, "SELECT * FROM TICKET WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"),
        cliente(con, bench::kSqlCliente),
        lineas(con,
               "SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, "
               "O.TIPO_ AS TIPO_OFERTA FROM LINEAVENTA L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ "
               "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON "
               "AGE.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN VAL_PROP_LINEAVENTA V ON (L.CAJA_=V.CAJA_ AND "
               "L.SERIE_=V.SERIE_ AND L.TICKET_=V.TICKET_ AND L.NUM_LIN=V.NUM_LIN) LEFT OUTER JOIN VENDEDOR EMP ON "
               "L.VENDEDOR_=EMP.VENDEDOR_ LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_ WHERE L.TICKET_ = "
               ":TICKET_ AND L.SERIE_ = :SERIE_ ORDER BY L.NUM_LIN ASC;"),
        lecturas(con),
        stock(con, "SELECT * FROM DESG_ALMACEN WHERE ARTICULO_ = :ARTICULO_ AND DESGLOSE_ = :DESGLOSE_"),
        vencimiento(con,
                    "SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON V.VENCIMIENTO_=C.VENCIMIENTO_ WHERE "
                    "c.caja_=:CAJA_ and C.SERIE_=:SERIE_ AND C.TICKET_=:TICKET_ ORDER BY NUMERO ASC;"),
        pagos(con,
              "SELECT TFP.FORMAPAGO_,TFP.DESCFORMAPAGO AS DESCRIPCION, TFP.IMPORTE, COALESCE(TFP.CTACONTABLEFP, "
              "FP.CTACONTABLE) AS CTACONTABLE, FP.* FROM TICKET_FP TFP JOIN FORMAPAGO FP ON "
              "TFP.FORMAPAGO_=FP.FORMAPAGO_ WHERE TFP.SERIE_=:SERIE_ AND TFP.TICKET_=:TICKET_ ORDER BY TFP.NUMERO "
              "ASC;") {}

  static uint64_t Leer(bench::BareStatement& st) { return bench::LeerTodo(st); }

  void Guardar() {
    for (bench::BareStatement* st : {&valoresAparcado, &lineasAparcado, &aparcado}) {
      st->SetInteger("TICKET_", 0);
      st->SetInteger("SERIE_", 0);
      st->Execute();
    }
    bench::EnlazarFila(ticket, ColumnasTicket(),
            {"LOCALIZADOR", "TIPOLOCALIZADOR", "NCOMENSALES", "TFIDE_NUMERO_", "TFIDE_MOV_PUNTOS", "ID_TERMINAL",
             "HORAIMPCUENTA", "ID", "SERIE_TICKET_RECT", "NUMERO_TICKET_RECT"},
            {{"VENDEDOR_", "0001"}, {"ALMACEN_", "A01"}, {"IMPRESO", "S"}, {"VALIDADO", "N"}, {"SINCRONIZADO", "N"},
             {"ENVIADO_EMAIL", "N"}, {"NOMVENDEDOR", ""}, {"NOMCLI", ""}, {"HABITACION_CORVANA", ""},
             {"OBSERVACIONES", ""}, {"REFERENCIA", ""}, {"TPVPC_CECABANK", ""}, {"TPVPC_REDSYS", ""},
             {"FECHA_APERTURA", "2026-05-02 08:00:00"}, {"FECHAAPERTURA", "1899-12-30 00:00:00"},
             {"FECHACIERRE", "2026-05-02 13:30:00"}});
    ticket.SetInteger("TICKET_", 800);
    ticket.SetInteger("CAJA_", 1);
    ticket.SetInteger("SERIE_", 2);
    ticket.SetInteger("TURNO", 3);
    ticket.SetInteger("NUMLINEAS", kLineasGuardar);
    ticket.Execute();
    for (int i = 0; i < kLineasGuardar; ++i) bench::InsertarLineaVenta(linea, kColumnasLinea, "TICKET_", 800, i);
    bench::InsertarPago(pago, "TICKET_", 800, 0, 1, "Contado", "5700000000", 25);
    bench::InsertarPago(pago, "TICKET_", 800, 1, 4, "Tarjeta TPV", "5720000001", 30);
  }

  uint64_t Cargar() {
    uint64_t suma = 0;
    cabecera.SetInteger("TICKET_", 700);
    cabecera.SetInteger("SERIE_", 2);
    suma += Leer(cabecera);
    cliente.SetInteger("CLIENTE_", 1);
    suma += Leer(cliente);
    lineas.SetInteger("TICKET_", 700);
    lineas.SetInteger("SERIE_", 2);
    lineas.Execute();
    // The look-ups of each line row: the line's own (VAT and kits) and, for
    // every article, its properties; a variant's stock.
    std::vector<std::tuple<std::string, bool, bool>> filas;  // article, own line, variant
    int32_t ultima = -1;
    while (lineas.Fetch()) {
      suma += lineas.TouchRow();
      const int32_t numLin = int32_t(lineas.Integer(lineas.Column("NUM_LIN")));
      const bool propia = lineas.Text(lineas.Column("PARTEDEMENU")) != "S" && lineas.Integer(lineas.Column("ESEXTRA")) == 0;
      if (numLin == ultima) continue;  // a second property row of the same line
      ultima = numLin;
      filas.emplace_back(lineas.Text(lineas.Column("ARTICULO_")), propia,
                         !lineas.IsNull(lineas.Column("DESGLOSE_")));
    }
    lineas.Close();
    for (const auto& [articulo, propia, variante] : filas) {
      if (propia) suma += lecturas.Propias(articulo);
      suma += lecturas.Propiedades(articulo);
      if (variante) {
        stock.SetText("ARTICULO_", articulo);
        stock.SetInteger("DESGLOSE_", 1);
        suma += Leer(stock);
      }
    }
    vencimiento.SetInteger("CAJA_", 1);
    vencimiento.SetInteger("SERIE_", 2);
    vencimiento.SetInteger("TICKET_", 700);
    suma += Leer(vencimiento);
    pagos.SetInteger("SERIE_", 2);
    pagos.SetInteger("TICKET_", 700);
    return suma + Leer(pagos) + filas.size();
  }

  bench::BareStatement valoresAparcado, lineasAparcado, aparcado, ticket, linea, pago, cabecera, cliente, lineas;
  bench::LecturasLinea lecturas;
  bench::BareStatement stock, vencimiento, pagos;
};

// Runs `trabajo` on the bare statements, each run rolled back outside the timing.
template <class F>
double Desnudo(benchmark::State& state, F&& trabajo) {
  bench::BareConnection con(Data().path);
  con.Start();
  try {
    Bare bare(con);
    uint64_t suma = 0;
    const double ns = bench::Cronometrar(
        state, [] {}, [&] { suma += trabajo(bare); },
        [&] { bench::Deshacer(con); });
    benchmark::DoNotOptimize(suma);
    return ns;
  } catch (const bench::IscError& e) {
    state.SkipWithError(e.what());
    return 0;
  }
}

void BM_BareGuardar(benchmark::State& state) {
  g_guardarBareNs = Desnudo(state, [](Bare& b) -> uint64_t {
    b.Guardar();
    return 1;
  });
}
BENCHMARK(BM_BareGuardar)->Unit(benchmark::kMillisecond);

void BM_BareCargar(benchmark::State& state) {
  g_cargarBareNs = Desnudo(state, [](Bare& b) { return b.Cargar(); });
}
BENCHMARK(BM_BareCargar)->Unit(benchmark::kMillisecond);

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
  bench::PrintLoadAverage();
  benchmark::Shutdown();
  return 0;
}
