/*
 * Loads the portfolio of one customer or supplier, or of all of them, as a list of movements
 * paired with due dates. Each loader sets one joined SELECT on the caller's query, opens it and
 * passes it to RecorrerFilas, where a lambda fills the due date and the document it belongs to.
 * Anadir stores each pair in two parallel vectors. CargarMovimientos empties the list and then
 * runs the loaders in turn on the same query, which works because each walk closes it. The other
 * loaders only append, so calling one twice lists its movements twice.
 */
#include "erp/invoices/cartera.h"

#include <string>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vencimiento.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TCartera::TCartera() : TObjetoCartera(kSinFicha) {}

// Without this call the members would go in reverse order of declaration, the due dates before the
// movements that point to them. The body must also stay in a file that sees both complete classes,
// since the header only forward-declares them.
TCartera::~TCartera() { LiberarMovimientos(); }

void TCartera::Limpiar() {
  LiberarMovimientos();
  MarcarEliminado();
}

// Movements go first because each holds a plain pointer to a due date owned by the other vector.
// References obtained from GetMovimiento dangle after this.
void TCartera::LiberarMovimientos() {
  movimientos_.clear();
  vencimientos_.clear();
}

TMovimientoCartera& TCartera::GetMovimiento(int32_t index) const {
  // The test is made on the signed index: -1 converted to size_t would become a huge position. On
  // an empty list even index 0 raises.
  if (index < 0 || index >= GetNumMovimientos())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *movimientos_[size_t(index)];
}

// Both vectors grow together, so position i of one belongs to position i of the other. Growth
// moves only the owning pointers, not the objects, so a movement's link to its due date stays
// valid.
void TCartera::Anadir(std::unique_ptr<TMovimientoCartera> m, std::unique_ptr<TVencimiento> v) {
  movimientos_.push_back(std::move(m));
  vencimientos_.push_back(std::move(v));
}

namespace {

// ---- reading a row ----

int32_t Entero(TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsInteger(); }
std::string Texto(TDataSet& ds, const char* campo) { return ds.FieldByName(campo).AsString(); }
// Lets the callers tell a missing reference from a number before they build a document for it.
bool Nulo(TDataSet& ds, const char* campo) { return ds.FieldByName(campo).IsNull(); }
bool Si(TDataSet& ds, const char* campo) { return IsYes(Texto(ds, campo)); }
// The one-letter paid flags (COBRADO, PAGADO): character 0 when empty.
char Letra(TDataSet& ds, const char* campo) {
  const std::string t = Texto(ds, campo);
  return t.empty() ? '\0' : t[0];
}

// Every statement below selects the movement's NUMERO (M.NUMERO) first and
// the due date's (V.NUMERO) later; the database layer names the second one
// NUMERO1. The movement reads NUMERO; the due date takes its instalment
// number from NUMERO1, so that it keeps its own number and not the
// movement's.
constexpr const char* kNumeroVencimiento = "NUMERO1";

// What every kind of due date takes from its row.
void CargarVencimiento(TVencimiento& v, TDataSet& ds) {
  // IMPORTE is the amount of the whole due date, not of the row's movement, which has its own DEBE
  // and HABER.
  v.Vencimiento = Entero(ds, "VENCIMIENTO_");
  v.Numero = uint16_t(Entero(ds, kNumeroVencimiento));
  v.Importe = ds.FieldByName("IMPORTE").AsFloat();
  // Read under an alias because the row also carries the movement's own CONTABILIZADO.
  v.Contabilizado = Si(ds, "VTOCONTABILIZADO");
}

// What the invoice due dates of both sides add.
void CargarDatosPago(TVencimiento& v, TDataSet& ds) {
  // Only the invoice statements select these three columns; the advance and point-of-sale
  // statements do not, so their loaders must not call this.
  v.TipoPago = Texto(ds, "TIPOPAGO");
  v.Remesado = Si(ds, "REMESADO");
  v.Devuelto = Si(ds, "DEVUELTO");
}

// Walks the open query: per row a movement and a due date linked to it,
// the due date filled by `llenar`, the movement loaded from the same row,
// both handed to `anadir`. Rows whose movement TIPO_ is not `soloTipo`
// (when given) are skipped. Closes the query; returns its row count.
template <class Mvto, class Vto, class Llenar, class Anadir>
int RecorrerFilas(TIBQuery& query, Llenar llenar, Anadir anadir, const char* soloTipo = nullptr) {
  // Expects a query just opened. Due dates are not shared between rows: one with three movements
  // gives three TVencimiento objects with the same code and the same Importe, so adding up Importe
  // over the list would count a due date of 100 as 300.
  for (; !query.Eof(); query.Next()) {
    // The loop header still advances the query after this skip, and the row stays in the returned
    // count.
    if (soloTipo && Texto(query, "TIPO_") != soloTipo) continue;
    auto m = std::make_unique<Mvto>();
    auto v = std::make_unique<Vto>();
    // The plain pointer has to be taken before the due date is moved into `anadir`; it remains
    // valid afterwards because the object itself does not move.
    m->Vencimiento = v.get();
    llenar(*v, query);
    // Runs once the due date is linked and filled, so the movement never loads against an empty
    // one.
    m->CargarDeDataSet(query);
    anadir(std::move(m), std::move(v));
  }
  // RecordCount in IBX counts the records fetched so far, so it is the full total only after the
  // walk has reached the end, and it must be read before Close.
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

// ---- the documents the due dates belong to ----

void Identificar(TFacturaSalidaAlmacen& f, int32_t numero, int32_t serie, int32_t cliente) {
  // Sets just the key and the customer, without any query: the invoice serves to identify the
  // document, and nothing here reads its lines or totals.
  f.SetNumero(numero);
  f.GetSerie()->SetSerie(serie);
  f.GetClienteDocumento().SetCliente(cliente);
}

// The sales invoice of the row (FACTURA_ not NULL): a corrective invoice
// hanging the invoice it corrects when its series is a corrective one, else
// an invoice hanging the corrective invoice issued for it, if any.
std::unique_ptr<TFacturaSalidaAlmacen> FacturaVenta(TDataSet& ds) {
  const int32_t cliente = Entero(ds, "CLIENTE_");
  std::unique_ptr<TFacturaSalidaAlmacen> f;
  // The series decides the class, not the presence of a corrected invoice. Example: FACTURA_ 12 in
  // corrective series 5, with 80 and 1 in the RECTIFICADA_ columns, returns corrective invoice
  // 5/12 owning invoice 1/80.
  if (Si(ds, "SERIE_RECTIFICATIVA")) {
    auto rectificativa = std::make_unique<TFacturaSalidaRectificativa>();
    auto rectificada = std::make_unique<TFacturaSalidaAlmacen>();
    Identificar(*rectificada, Entero(ds, "NUMFRA_RECTIFICADA_"), Entero(ds, "SERIEFRA_RECTIFICADA_"), cliente);
    rectificativa->SetRectificada(std::move(rectificada));
    f = std::move(rectificativa);
  } else {
    f = std::make_unique<TFacturaSalidaAlmacen>();
    // NULL when the outer join on F2 found no invoice that corrects this one.
    if (!Nulo(ds, "NUMFRA_RECTIFICATIVA")) {
      auto rectificativa = std::make_unique<TFacturaSalidaRectificativa>();
      Identificar(*rectificativa, Entero(ds, "NUMFRA_RECTIFICATIVA"), Entero(ds, "SERIEFRA_RECTIFICATIVA"), cliente);
      f->SetRectificativa(std::move(rectificativa));
    }
  }
  // Common to both branches: the returned invoice takes the due date's own number and series,
  // whichever other invoice hangs from it.
  Identificar(*f, Entero(ds, "FACTURA_"), Entero(ds, "SERIE_"), cliente);
  f->SetFechaFactura(ds.FieldByName("FECHA_APERTURA").AsDateTime());
  return f;
}

// A point-of-sale invoice or ticket: number from `campoNumero`, its till's
// series and code, customer and, as its opening date, `campoFecha`.
std::unique_ptr<TVencimientoTPV::TOrigen> DocumentoTPV(TDataSet& ds, const char* campoNumero, const char* campoFecha) {
  // The till is part of the key, as in the joins of SetSQLVencimientosTPV, which match till,
  // series and number.
  auto d = std::make_unique<TVencimientoTPV::TOrigen>();
  d->Numero = Entero(ds, campoNumero);
  d->Serie = Entero(ds, "SERIE_");
  d->Caja = Entero(ds, "CAJA_");
  d->FechaApertura = ds.FieldByName(campoFecha).AsDateTime();
  d->Cliente.SetCliente(Entero(ds, "CLIENTE_"));
  return d;
}

// An advance's holder is built only for an order (9) or a delivery note or
// goods receipt (10); a reservation deposit (40) gets none.
bool TieneDocumento(TDataSet& ds, const char* campoNumero) {
  // The type is read as TIPODOC because TIPO_ in these rows is the movement's side, not the
  // holder's type.
  if (Nulo(ds, campoNumero)) return false;
  const int32_t tipo = Entero(ds, "TIPODOC");
  return tipo == 9 || tipo == 10;
}

// Number, series and date of an advance's holder.
void IdentificarDocumento(TDocumento& d, TDataSet& ds, const char* campoNumero) {
  d.SetNumero(Entero(ds, campoNumero));
  d.GetSerie()->SetSerie(Entero(ds, "SERIE_"));
  d.SetFecha(ds.FieldByName("FECHA_DOC").AsDateTime());
}

// ---- the statements ----

constexpr const char* kOrdenVencimientos = "ORDER BY M.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC";

// The inner join with VENCIMIENTOCOBRO limits the movements to customer invoice due dates; the
// outer joins keep those whose concept, series or invoice has no row. The pending filter looks at
// the due date's COBRADO, so an open due date brings all its movements, including partial
// collections. That filter opens the WHERE itself when there is no customer.
void SetSQLVencimientosCobro(TIBQuery& q, const TCliente* cliente, bool soloPendientes) {
  SetSQL(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, "
             "M.CONTABILIZADO, M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, ",
             "V.COBRADO, V.REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, F.SERIEFRA_RECTIFICADA_, "
             "F.NUMFRA_RECTIFICADA_, F2.SERIE_ AS SERIEFRA_RECTIFICATIVA, ",
             "F2.FACTURA_ AS NUMFRA_RECTIFICATIVA, S.RECTIFICATIVA AS SERIE_RECTIFICATIVA, M.SUBTIPO, CAST (NULL AS "
             "INTEGER) AS CAJA_,CAST (NULL AS INTEGER) AS TICKET_, M.USADO, M.VTO_REF, M.NUM_REF, ",
             "M.VENDEDOR_, VTO.TIPOPAGO, VTO.REMESADO, VTO.DEVUELTO, F.FECHA_APERTURA",
             "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOCOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
             "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
             "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
             "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ ",
             "LEFT OUTER JOIN FACTURA F ON V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ ",
             "LEFT OUTER JOIN FACTURA F2 ON F.SERIE_=F2.SERIEFRA_RECTIFICADA_ AND F.FACTURA_=F2.NUMFRA_RECTIFICADA_ ",
             cliente ? "WHERE V.CLIENTE_=:CLIENTE_" : "",
             soloPendientes ? (cliente ? "AND V.COBRADO='N'" : "WHERE V.COBRADO='N'") : "", kOrdenVencimientos});
  // The parameter exists in the text only when a customer was given, so it is bound under the same
  // condition.
  if (cliente) BindParams(q, {{"CLIENTE_", cliente->GetCliente()}});
}

// NUMERO>1 leaves out the opening movement, and as that condition is always there, the optional
// ones can both start with AND. With `soloNoUsados`, a collection with HABER 100 stays while USADO
// is NULL or 40 and drops out at 100; a movement with HABER 0 and nothing used drops out too.
// SALIDAALMACEN is an outer join, so an advance whose holder has no row there is still listed.
void SetSQLAnticiposCobro(TIBQuery& q, const TCliente* cliente, bool soloNoUsados) {
  SetSQL(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, ",
             "M.CONCEPTO, M.DEBE, M.HABER, M.CONTABILIZADO, M.CONTRAPARTIDA,SUBTIPO,USADO,VTO_REF,NUM_REF, ",
             "V.CLIENTE_, CAST(V.CLIENTE_ AS VARCHAR(10)) AS TERCERO, CAST(CL.NOMBRE AS VARCHAR(80)) AS NOMTERCERO, ",
             "CL.CTACONANTICIPOS AS CTACON, V.SERIE_, v.numerosalida_, v.tipo_ as tipodoc, V.NUMERO, VTO.IMPORTE,",
             "C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF,M.NUM_REF, "
             "M.VENDEDOR_, ",
             "S.FECHA AS FECHA_DOC", "FROM ((MOVIMIENTOCARTERA M JOIN VTOANTICOBRO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ ",
             "JOIN VENCIMIENTO VTO ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
             "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_) ",
             "LEFT OUTER JOIN CLIENTE CL ON CL.CLIENTE_=V.CLIENTE_",
             "LEFT OUTER JOIN SALIDAALMACEN S ON S.TIPO_=V.TIPO_ AND S.SERIE_=V.SERIE_ AND "
             "S.NUMEROSALIDA_=V.NUMEROSALIDA_",
             "WHERE M.NUMERO>1", cliente ? " and V.CLIENTE_=:CLIENTE_" : "",
             // A collection movement nothing has used yet may hold a NULL
             // USADO: it counts as nothing used, not as unknown.
             soloNoUsados ? "AND COALESCE(USADO,0) < M.HABER" : "", kOrdenVencimientos});
  if (cliente) BindParams(q, {{"CLIENTE_", cliente->GetCliente()}});
}

// The NULL casts stand in for remittance and corrective invoice columns, keeping the names the
// customer invoice statement uses. Each opening date has its own alias because a due date may
// belong to an invoice or to a ticket, and the loader picks the matching one.
void SetSQLVencimientosTPV(TIBQuery& q, const TCliente* cliente) {
  SetSQL(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, "
             "M.CONTABILIZADO, M.CONTRAPARTIDA, V.CLIENTE_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, V.COBRADO, ",
             "CAST(NULL AS INTEGER) AS REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, ",
             "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICADA_, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICADA_, ",
             "CAST(NULL AS INTEGER) AS SERIEFRA_RECTIFICATIVA, CAST(NULL AS INTEGER) AS NUMFRA_RECTIFICATIVA, "
             "CAST(NULL AS CHAR) AS SERIE_RECTIFICATIVA, ",
             "M.SUBTIPO,V.CAJA_,V.TICKET_, M.USADO, M.VTO_REF,M.NUM_REF, M.VENDEDOR_, F.FECHA_APERTURA AS "
             "FECHA_FACTURA, T.FECHA_APERTURA AS FECHA_TICKET",
             "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOTPV V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
             "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
             "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
             "LEFT OUTER JOIN SERIE S ON S.SERIE_=V.SERIE_ LEFT OUTER JOIN FACTURA F ON V.CAJA_=F.CAJA_ AND "
             "V.SERIE_=F.SERIE_ AND V.FACTURA_=F.FACTURA_ ",
             "LEFT OUTER JOIN TICKET T ON T.CAJA_=V.CAJA_ AND T.SERIE_=V.SERIE_ AND T.TICKET_=V.TICKET_ ",
             cliente ? "WHERE V.CLIENTE_=:CLIENTE_" : "", "ORDER BY V.VENCIMIENTO_ ASC, M.NUMERO ASC, M.FECHA DESC"});
  if (cliente) BindParams(q, {{"CLIENTE_", cliente->GetCliente()}});
}

// FACTURACOMPRA supplies only the invoice date; being an outer join, it does not drop due dates
// without a matching invoice.
void SetSQLVencimientosPago(TIBQuery& q, const TProveedor* proveedor) {
  SetSQL(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, M.CONCEPTO, DEBE, HABER, "
             "M.CONTABILIZADO, M.CONTRAPARTIDA, V.PROVEEDOR_, V.SERIE_, V.FACTURA_, V.NUMERO, VTO.IMPORTE, ",
             "V.PAGADO, V.REMESA_, C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF, "
             "M.NUM_REF, M.VENDEDOR_, VTO.TIPOPAGO, VTO.REMESADO, VTO.DEVUELTO, F.FECHA AS FECHA_DOC",
             "FROM (MOVIMIENTOCARTERA M JOIN VENCIMIENTOPAGO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ JOIN VENCIMIENTO VTO "
             "ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) ",
             "LEFT OUTER JOIN CONCEPTOCARTERA C ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_",
             "LEFT OUTER JOIN FACTURACOMPRA F ON F.SERIEFAC_=V.SERIE_ AND F.FACTURA_=V.FACTURA_",
             proveedor ? "WHERE V.PROVEEDOR_=:PROVEEDOR_" : "", kOrdenVencimientos});
  if (proveedor) BindParams(q, {{"PROVEEDOR_", proveedor->GetCodigo()}});
}

// Unlike the customer side, supplier and goods receipt are inner joins: an advance lacking either
// row is not listed. The order is by movement date, newest first, so the movements of one advance
// need not be adjacent.
void SetSQLAnticiposPago(TIBQuery& q, const TProveedor* proveedor) {
  SetSQL(q, {"SELECT M.FECHA, M.TIPO_, M.CONCEPTO_, M.VENCIMIENTO_, M.NUMERO, ",
             "M.CONCEPTO, M.DEBE, M.HABER, M.CONTABILIZADO, M.CONTRAPARTIDA, SUBTIPO,USADO,VTO_REF,NUM_REF, ",
             "CAST(V.PROVEEDOR_ AS VARCHAR(10)) AS TERCERO, CAST(PR.NOMBRE AS VARCHAR(80)) AS NOMTERCERO, ",
             "PR.CTACONANTICIPOS AS CTACON, V.SERIE_, v.numeroentrada_, v.tipo_ as tipodoc, V.NUMERO, VTO.IMPORTE,",
             "C.PARTIDA, VTO.CONTABILIZADO AS VTOCONTABILIZADO, M.SUBTIPO, M.USADO, M.VTO_REF, M.NUM_REF, "
             "M.VENDEDOR_, e.fecha as fecha_doc ",
             "FROM ((MOVIMIENTOCARTERA M JOIN VTOANTIPAGO V ON M.VENCIMIENTO_=V.VENCIMIENTO_ ",
             "JOIN VENCIMIENTO VTO ON VTO.VENCIMIENTO_=V.VENCIMIENTO_) LEFT OUTER JOIN CONCEPTOCARTERA C ",
             "ON M.CONCEPTO_=C.CONCEPTO_ AND M.TIPO_=C.TIPO_) JOIN PROVEEDOR PR ON PR.PROVEEDOR_=V.PROVEEDOR_ join "
             "entradaalmacen e on e.tipo_=v.tipo_ and e.serie_=v.serie_ and e.numeroentrada_=v.numeroentrada_",
             "WHERE M.NUMERO>1", proveedor ? " and V.PROVEEDOR_=:PROVEEDOR_" : "",
             "ORDER BY M.FECHA DESC, M.VENCIMIENTO_ ASC, M.NUMERO ASC"});
  if (proveedor) BindParams(q, {{"PROVEEDOR_", proveedor->GetCodigo()}});
}

}  // namespace

// ---- receivables ----

int TCarteraCobros::CargarMovimientos(TIBQuery& query, bool soloPendientes) {
  // Emptied before the query opens, so a failure leaves an empty or partly filled list and not the
  // previous one.
  LiberarMovimientos();
  SetSQLVencimientosCobro(query, titular_, soloPendientes);
  query.Open();
  const int filas = RecorrerFilas<TMvtoCarteraCobro, TVencimientoCobro>(
      query,
      [](TVencimientoCobro& v, TDataSet& ds) {
        // A due date without an invoice is still listed, just with no document; its customer is
        // therefore also set directly on the due date below.
        if (!Nulo(ds, "FACTURA_")) v.SetFacturaPropia(FacturaVenta(ds));
        v.GetCliente().SetCliente(Entero(ds, "CLIENTE_"));
        v.Cobrado = Letra(ds, "COBRADO");
        CargarVencimiento(v, ds);
        CargarDatosPago(v, ds);
      },
      [this](auto m, auto v) { Anadir(std::move(m), std::move(v)); });
  // `soloPendientes` narrows the invoice due dates alone: fully used advances and collected
  // point-of-sale due dates are loaded regardless. Their row counts are not added to the result.
  CargarAnticipos(query, false);
  CargarVencimientosTPV(query);
  return filas;
}

int TCarteraCobros::CargarAnticipos(TIBQuery& query, bool soloNoUsados) {
  SetSQLAnticiposCobro(query, titular_, soloNoUsados);
  query.Open();
  return RecorrerFilas<TMvtoCarteraCobro, TVtoAnticipoCobro>(
      query,
      [](TVtoAnticipoCobro& v, TDataSet& ds) {
        // TERCERO is the customer code cast to text in the SELECT, read back here as a number.
        const int32_t cliente = Entero(ds, "TERCERO");
        if (TieneDocumento(ds, "NUMEROSALIDA_")) {
          auto d = std::make_unique<TSalidaAlmacen>();
          // The same class represents an order (9) and a delivery note (10), so the type has to be
          // set to tell them apart.
          d->SetTipo(Entero(ds, "TIPODOC"));
          IdentificarDocumento(*d, ds, "NUMEROSALIDA_");
          d->GetClienteSalida().SetCliente(cliente);
          v.SetDocumentoPropio(std::move(d));
        }
        v.GetCliente().SetCliente(cliente);
        CargarVencimiento(v, ds);
      },
      [this](auto m, auto v) { Anadir(std::move(m), std::move(v)); });
}

int TCarteraCobros::CargarVencimientosTPV(TIBQuery& query) {
  SetSQLVencimientosTPV(query, titular_);
  query.Open();
  return RecorrerFilas<TMvtoCarteraCobro, TVencimientoTPV>(
      query,
      [](TVencimientoTPV& v, TDataSet& ds) {
        // The invoice takes precedence: a row with both numbers gets only the invoice, and one
        // with neither gets no document.
        if (!Nulo(ds, "FACTURA_")) v.FacturaTPV = DocumentoTPV(ds, "FACTURA_", "FECHA_FACTURA");
        else if (!Nulo(ds, "TICKET_")) v.Ticket = DocumentoTPV(ds, "TICKET_", "FECHA_TICKET");
        v.GetCliente().SetCliente(Entero(ds, "CLIENTE_"));
        v.Cobrado = Letra(ds, "COBRADO");
        CargarVencimiento(v, ds);
      },
      [this](auto m, auto v) { Anadir(std::move(m), std::move(v)); });
}

// ---- payables ----

int TCarteraPagos::CargarMovimientos(TIBQuery& query, bool) {
  LiberarMovimientos();
  SetSQLVencimientosPago(query, titular_);
  query.Open();
  const int filas = RecorrerFilas<TMvtoCarteraPago, TVencimientoPago>(
      query,
      [](TVencimientoPago& v, TDataSet& ds) {
        // Supplier codes are handled as text, whereas customer codes are integers.
        const std::string proveedor = Texto(ds, "PROVEEDOR_");
        if (!Nulo(ds, "FACTURA_")) {
          auto f = std::make_unique<TFacturaEntradaAlmacen>();
          f->SetNumero(Entero(ds, "FACTURA_"));
          f->GetSerie()->SetSerie(Entero(ds, "SERIE_"));
          f->GetProveedor().SetCodigo(proveedor);
          f->SetFechaFactura(ds.FieldByName("FECHA_DOC").AsDateTime());
          v.SetFacturaPropia(std::move(f));
        }
        v.GetProveedor().SetCodigo(proveedor);
        v.Pagado = Letra(ds, "PAGADO");
        CargarVencimiento(v, ds);
        CargarDatosPago(v, ds);
      },
      [this](auto m, auto v) { Anadir(std::move(m), std::move(v)); });
  CargarAnticipos(query, false);
  return filas;
}

int TCarteraPagos::CargarAnticipos(TIBQuery& query, bool) {
  SetSQLAnticiposPago(query, titular_);
  query.Open();
  // The final "P" keeps only movements of that TIPO_. With five rows of which two have another
  // type, three pairs are appended and 5 is returned, so the result is not the number of movements
  // added.
  return RecorrerFilas<TMvtoCarteraPago, TVtoAnticipoPago>(
      query,
      [](TVtoAnticipoPago& v, TDataSet& ds) {
        const std::string proveedor = Texto(ds, "TERCERO");
        if (TieneDocumento(ds, "NUMEROENTRADA_")) {
          auto d = std::make_unique<TEntradaAlmacen>();
          IdentificarDocumento(*d, ds, "NUMEROENTRADA_");
          d->GetProveedor().SetCodigo(proveedor);
          v.SetDocumentoPropio(std::move(d));
        }
        v.GetProveedor().SetCodigo(proveedor);
        // Taken from the joined supplier row, so the name is available without another query per
        // advance.
        v.GetProveedor().SetNombre(Texto(ds, "NOMTERCERO"));
        CargarVencimiento(v, ds);
      },
      [this](auto m, auto v) { Anadir(std::move(m), std::move(v)); }, "P");
}
