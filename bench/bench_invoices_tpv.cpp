// A point-of-sale invoice on the seeded hotel database, against the same
// statements run bare through fbclient (prepared once, bound, executed in the
// same order):
//  - TFacturaTPV::Insertar of a 20-line invoice of an anonymous customer
//    paid by two payment methods (the FACTURA row, one LINEAFACTURA row a
//    line, the two FACTURA_FP rows), then TFacturaTPV::Cargar of it into a
//    fresh object: the header, the customer look-up, the lines with their
//    VAT, kit and property look-ups per line, the due date and the payment
//    split. Each run is rolled back, outside the timing.
// Prints the ratio and the load average at the end.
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
#include "erp/invoices/facturatpv.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/turno.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Times the saving and rereading of point-of-sale invoice 500, once through TFacturaTPV and once
// through the prepared statements held by Bare. Each run writes the invoice and reads it back in
// the same open transaction, so the read sees rows that were never committed. The undo step after
// the run takes them away again, which leaves the number free for the next run and for the other
// benchmark. Each benchmark leaves its time in a global, and main divides the two.
constexpr int kLineas = 20;

// Built at the first call and kept until the program ends. The benchmarks can share it because
// neither commits an invoice to it.
bench::SeededHotel& Data() {
  static bench::SeededHotel f("");
  return f;
}

// Nanoseconds, set by the benchmark that ran; main divides them by 1e6 to print milliseconds.
double g_objetoNs = 0, g_bareNs = 0;

// Invoice 500 of till 1, series 2, with kLineas lines of soft drinks and a
// split of cash and transfer.
void Preparar(TFacturaTPV& f, TIBQuery& query) {
  // Each pair is a payment method and its amount: 50 by method 1 and 60 by method 2, the same
  // split that Bare::Guardar writes.
  bench::PrepararVenta(f, query, 500, kLineas, {{1, 50.0}, {2, 60.0}});
  // Matches the amount paid by method 1 in the split above.
  f.CONTADO = 50;
}

// Cronometrar gets three steps here: one that prepares a new invoice, the measured one that saves
// and loads it, and one that rolls back. Both sql and query are opened on tr, which is why Cargar
// can find the uncommitted rows and why a single Rollback removes them.
void BM_GuardarYCargar(benchmark::State& state) {
  TIBDatabase db;
  db.DatabaseName = Data().path;
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  TIBQuery query(db, tr);
  // Declared outside the steps because one step fills it and the next one uses it.
  std::unique_ptr<TFacturaTPV> factura;
  // Carries the line count out of the measured step, since the loaded invoice is gone when that
  // step ends.
  size_t leidas = 0;
  g_objetoNs = bench::Cronometrar(
      state,
      [&] {
        // A new object for every run, so that nothing an earlier Insertar left in it is carried
        // over.
        factura = std::make_unique<TFacturaTPV>();
        Preparar(*factura, query);
      },
      [&] {
        factura->Insertar(sql);
        // Starts out without the saved data and is given just the number, till and series to load
        // by. It is a local of the measured step, so its destruction is timed as well.
        TFacturaTPV leida;
        leida.SetNumero(500);
        leida.GetTurno().GetCaja().SetCodigo(1);
        leida.GetTurno().GetCaja().GetSerie().SetSerie(2);
        leida.Cargar(query);
        leidas = leida.GetLineas().size();
      },
      [&] { tr.Rollback(); });
  // Looks at the last run alone: it must have read back all 20 lines, or the time would stand for
  // less work than the bare statements do.
  if (leidas != size_t(kLineas)) state.SkipWithError("the invoice did not load its lines");
}
BENCHMARK(BM_GuardarYCargar)->Unit(benchmark::kMillisecond);

// The FACTURA columns of the insert, in its order.
const char* const kColumnasFactura[] = {"FACTURA_",
                                        "CAJA_",
                                        "TURNO",
                                        "VENDEDOR_",
                                        "NOMVENDEDOR",
                                        "ALMACEN_",
                                        "SERIE_",
                                        "FECHA_APERTURA",
                                        "CLIENTE_",
                                        "LOCALIZADOR",
                                        "TIPOLOCALIZADOR",
                                        "NCOMENSALES",
                                        "FECHACIERRE",
                                        "NUMLINEAS",
                                        "NOMCLI",
                                        "APELLIDOSCLI",
                                        "NIF",
                                        "PORDTO",
                                        "IMPORTEDTO",
                                        "PORCOMI_VENDEDOR",
                                        "BASE",
                                        "CUANTIAIVA",
                                        "CUANTIARECARGO",
                                        "IMPORTETOTAL",
                                        "CONTADO",
                                        "CUENTA",
                                        "TARJETA",
                                        "VALE",
                                        "OTRASFP",
                                        "BASE1",
                                        "BASE2",
                                        "BASE3",
                                        "BASEEXENTA",
                                        "IMPORTEIVA1",
                                        "IMPORTEIVA2",
                                        "IMPORTEIVA3",
                                        "RECARGO1",
                                        "RECARGO2",
                                        "RECARGO3",
                                        "CAMBIO",
                                        "VALIDADO",
                                        "TIPO_FACTURA",
                                        "BONIFICACION",
                                        "APAGAR",
                                        "SINCRONIZADO",
                                        "OBSERVACIONES",
                                        "NUMCOMANDA",
                                        "REFERENCIA",
                                        "ID_TERMINAL",
                                        "HORAIMPCUENTA",
                                        "ID",
                                        "TFIDE_NUMERO_",
                                        "TFIDE_MOV_PUNTOS",
                                        "TPVPC_CECABANK",
                                        "TPVPC_REDSYS",
                                        "TICKETBAI_ID",
                                        "ENVIADO_EMAIL"};

// The LINEAFACTURA columns a plain line writes, in its order.
const char* const kColumnasLinea[] = {"FACTURA_",
                                      "CAJA_",
                                      "SERIE_",
                                      "VENDEDOR_",
                                      "ARTICULO_",
                                      "MAGNITUD_",
                                      "IVA_",
                                      "SUBFAMILIA_",
                                      "FAMILIA_",
                                      "PROVEEDOR_",
                                      "COMENTARIO",
                                      "PARTEDEMENU",
                                      "GRUPO",
                                      "CODIGOMENU",
                                      "CONCEPTO",
                                      "DTO",
                                      "CANTIDAD",
                                      "INVITACION",
                                      "PRECIO",
                                      "BASE",
                                      "PRECIOCOSTE",
                                      "IVA",
                                      "CUANTIAIVA",
                                      "HORA",
                                      "RECARGO",
                                      "ENOFERTA",
                                      "CUANTIADTO",
                                      "COMISION",
                                      "NUM_LIN",
                                      "PORCOMISION",
                                      "CODBARRAS",
                                      "CAJAS",
                                      "SERIE_TICKET",
                                      "NUM_TICKET",
                                      "LORDART",
                                      "POSCOMENSAL",
                                      "FACTORV",
                                      "LIN_ANULADA",
                                      "NUM_LIN_ANULADA",
                                      "COMBINADO_",
                                      "UDS_COMANDA",
                                      "NUM_LIN_ART",
                                      "ID_TERMINAL_LIN",
                                      "OFERTA_",
                                      "TFIDE_PUNTOS_CANJEADOS",
                                      "CITA_",
                                      "ARTCARGAUTO",
                                      "ESTADO_ART",
                                      "CODTARIFA"};

// The bare counterpart of the object: the constructor prepares every statement once, and Guardar
// and Cargar then bind and execute them on each run. It starts no transaction itself, so the
// connection needs an open one before this is built and again before each run. The statements are
// tied to that connection, which therefore has to outlive them.
struct Bare {
  // The two column arrays make the insert texts here and are passed again when the values are
  // bound, so text and binding follow one list. A column added to an array thereby reaches both.
  explicit Bare(bench::BareConnection& con)
      : factura(con, bench::Insercion("FACTURA", kColumnasFactura)),
        linea(con, bench::Insercion("LINEAFACTURA", kColumnasLinea)),
        pago(con,
             "INSERT INTO FACTURA_FP (SERIE_, FACTURA_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (:SERIE_, :FACTURA_, :NUMERO, :FORMAPAGO_, :DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)"),
        cabecera(con, "SELECT * FROM FACTURA WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"),
        cliente(con, bench::kSqlCliente),
        lineas(con, "SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, "
                    "O.TIPO_ AS TIPO_OFERTA FROM LINEAFACTURA L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ "
                    "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON "
                    "AGE.ARTICULO_=A.ARTICULO_ LEFT OUTER JOIN VAL_PROP_LINEAFACTURA V ON (L.SERIE_=V.SERIE_ AND "
                    "L.FACTURA_=V.FACTURA_ AND L.NUM_LIN=V.NUM_LIN) LEFT OUTER JOIN VENDEDOR EMP ON "
                    "L.VENDEDOR_=EMP.VENDEDOR_ LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_ WHERE L.FACTURA_ = "
                    ":FACTURA_ AND L.SERIE_ = :SERIE_ ORDER BY L.NUM_LIN ASC;"),
        lecturas(con),
        vencimiento(con, "SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON V.VENCIMIENTO_=C.VENCIMIENTO_ WHERE "
                         "c.caja_=:CAJA_ and C.SERIE_=:SERIE_ AND C.FACTURA_=:FACTURA_ ORDER BY NUMERO ASC;"),
        pagos(con,
              "SELECT FFP.FORMAPAGO_,FFP.DESCFORMAPAGO AS DESCRIPCION, FFP.IMPORTE, COALESCE(FFP.CTACONTABLEFP, "
              "FP.CTACONTABLE) AS CTACONTABLE, FP.* FROM FACTURA_FP FFP JOIN FORMAPAGO FP ON "
              "FFP.FORMAPAGO_=FP.FORMAPAGO_ WHERE FFP.SERIE_=:SERIE_ AND FFP.FACTURA_=:FACTURA_ ORDER BY FFP.NUMERO "
              "ASC;") {}

  // The caller binds the parameters first; the figure returned goes into the checksum. The line
  // query is not read this way, because Cargar needs the article code of every row.
  static uint64_t Leer(bench::BareStatement& st) { return bench::LeerTodo(st); }

  // Writes the invoice as one FACTURA row, then 20 lines, then two payments, all under number 500.
  // Nothing is committed here, so the caller decides when the rows go.
  void Guardar() {
    // Each name in the two short lists is also in kColumnasFactura, from which the insert was
    // built; a name outside it would have no parameter to bind.
    bench::EnlazarFila(factura, kColumnasFactura,
                       {"LOCALIZADOR", "TIPOLOCALIZADOR", "NCOMENSALES", "TFIDE_NUMERO_", "TFIDE_MOV_PUNTOS",
                        "ID_TERMINAL", "HORAIMPCUENTA", "ID"},
                       {{"VENDEDOR_", "0001"},
                        {"ALMACEN_", "A01"},
                        {"VALIDADO", "N"},
                        {"SINCRONIZADO", "N"},
                        {"ENVIADO_EMAIL", "N"},
                        {"NOMVENDEDOR", ""},
                        {"NOMCLI", ""},
                        {"APELLIDOSCLI", " "},
                        {"NIF", ""},
                        {"OBSERVACIONES", ""},
                        {"REFERENCIA", ""},
                        {"TPVPC_CECABANK", ""},
                        {"TPVPC_REDSYS", ""},
                        {"FECHA_APERTURA", "2026-05-02 08:00:00"},
                        {"FECHACIERRE", "2026-05-02 13:30:00"}});
    // These four columns are in the array passed to EnlazarFila but in neither of its short lists.
    // They are set after that call so that these values are the ones that stand when the row is
    // executed.
    factura.SetInteger("FACTURA_", 500);
    factura.SetInteger("CAJA_", 1);
    factura.SetInteger("SERIE_", 2);
    factura.SetInteger("TIPO_FACTURA", 1);
    factura.Execute();
    // One prepared insert is executed once per line, with i running from 0 to 19 as the line's
    // position.
    for (int i = 0; i < kLineas; ++i) bench::InsertarLineaVenta(linea, kColumnasLinea, "FACTURA_", 500, i);
    // Positions count from 0: payment 0 is method 1 for 50 and payment 1 is method 2 for 60,
    // together 110.
    bench::InsertarPago(pago, "FACTURA_", 500, 0, 1, "Contado", "5700000000", 50);
    bench::InsertarPago(pago, "FACTURA_", 500, 1, 2, "Transferencia", "", 60);
  }

  // Repeats the reads of a load in order: header, customer, lines, look-ups per line, due dates,
  // payments. It depends on Guardar having run in the same transaction. What each read returns is
  // added up, so that no result goes unused.
  uint64_t Cargar() {
    uint64_t suma = 0;
    cabecera.SetInteger("FACTURA_", 500);
    cabecera.SetInteger("SERIE_", 2);
    suma += Leer(cabecera);
    // The invoice has an anonymous customer, yet the look-up is still part of the load, so it is
    // sent with code 0.
    cliente.SetInteger("CLIENTE_", 0);
    suma += Leer(cliente);
    lineas.SetInteger("FACTURA_", 500);
    lineas.SetInteger("SERIE_", 2);
    lineas.Execute();
    // The article codes are gathered while the line cursor is open, and the look-ups that need
    // them run after it is closed.
    std::vector<std::string> articulos;
    while (lineas.Fetch()) {
      suma += lineas.TouchRow();
      articulos.push_back(lineas.Text(lineas.Column("ARTICULO_")));
    }
    lineas.Close();
    // Works per line and not per distinct article: 20 line rows make 20 calls of each look-up,
    // even where lines share an article.
    for (const std::string& articulo : articulos) suma += lecturas.Propias(articulo) + lecturas.Propiedades(articulo);
    // This query also asks for the till, unlike the header and line queries, which go by number
    // and series. Guardar stores no due date, but the query is run all the same because a load
    // includes it.
    vencimiento.SetInteger("CAJA_", 1);
    vencimiento.SetInteger("SERIE_", 2);
    vencimiento.SetInteger("FACTURA_", 500);
    suma += Leer(vencimiento);
    pagos.SetInteger("SERIE_", 2);
    pagos.SetInteger("FACTURA_", 500);
    // Adding the number of lines makes the line count part of the checksum too.
    return suma + Leer(pagos) + articulos.size();
  }

  // C++ builds members in the order declared here, whatever the initialiser list says, so the two
  // are kept in the same order. A new statement belongs at the same place in both.
  bench::BareStatement factura, linea, pago, cabecera, cliente, lineas;
  bench::LecturasLinea lecturas;
  bench::BareStatement vencimiento, pagos;
};

void BM_BareGuardarYCargar(benchmark::State& state) {
  bench::BareConnection con(Data().path);
  // Opened before Bare is built, because its statements are prepared in this transaction and the
  // first run writes in it.
  con.Start();
  try {
    // Declared after con and inside the try block, so the statements are released before the
    // connection ends, also when an error is thrown.
    Bare bare(con);
    uint64_t suma = 0;
    // The preparing step is empty because Guardar binds its values anew each time. Neither Guardar
    // nor Cargar starts a transaction, so the undo step has to leave one open for the next run.
    g_bareNs = bench::Cronometrar(
        state, [] {},
        [&] {
          // Writing and reading are measured together, as in the object's benchmark, and Cargar
          // finds the rows because both use the same transaction.
          bare.Guardar();
          suma += bare.Cargar();
        },
        [&] { bench::Deshacer(con); });
    // Gives the checksum a use, so that the compiler cannot drop the work that produces it.
    benchmark::DoNotOptimize(suma);
  } catch (const bench::IscError& e) {
    return state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_BareGuardarYCargar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  // The bare time is the divisor, so the line is printed only if that benchmark left one. With 9
  // ms for the object and 6 ms bare it shows 1.50x.
  if (g_bareNs > 0)
    std::printf("TFacturaTPV::Insertar + Cargar, %d lines / bare statements: %.2f ms / %.2f ms = %.2fx\n", kLineas,
                g_objetoNs / 1e6, g_bareNs / 1e6, g_objetoNs / g_bareNs);
  bench::PrintLoadAverage();
  bench::Shutdown();
  return 0;
}
