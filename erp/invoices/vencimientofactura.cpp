/*
 * Stores, loads, numbers and deletes the due dates that belong to sales and purchase invoices. One
 * template holds the logic for both kinds; a constant TClase per kind supplies the SQL and the
 * texts, and overloaded helpers choose how a customer or a supplier, and its invoice, is read from
 * the row. Storing writes the general due date first and then the row that ties it to its invoice.
 * A look-up builds a small invoice object that the due date owns, whereas an invoice set by the
 * caller stays the caller's.
 */
#include "erp/invoices/vencimientofactura.h"

#include <string>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/movimientocartera.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/pos/caja.h"
#include "erp/pos/turno.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// The invoice of an instalment row (FACTURA_, SERIE_, FECHAFACTURA); nullptr
// when FACTURA_ is NULL.
template <class F>
std::unique_ptr<F> FacturaDeLaFila(TDataSet& ds) {
  // FACTURA_ and SERIE_ come from the due date's side of the outer join, so a due date whose
  // invoice row is gone still gets an object with the right number and series. The object is a
  // reference to the invoice: its lines and amounts are not loaded.
  if (ds.FieldByName("FACTURA_").IsNull()) return nullptr;
  auto f = std::make_unique<F>();
  f->SetFechaFactura(ds.FieldByName("FECHAFACTURA").AsDateTime());
  f->SetNumero(ds.FieldByName("FACTURA_").AsInteger());
  f->GetSerie()->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  return f;
}

// The customer or supplier of a row of VIEW_VENCIMIENTOS: TERCERO_,
// NOMTERCERO and CTACONTABLE.
void LeerTercero(TDataSet& ds, TCliente& cliente) { LeerClienteVista(ds, cliente); }

// Overloaded with the customer's version so that Consultar can make the same call for both kinds.
// Both rely on the view giving customer and supplier the same column names.
void LeerTercero(TDataSet& ds, TProveedor& proveedor) {
  proveedor.SetCodigo(ds.FieldByName("TERCERO_").AsString());
  proveedor.SetNombre(ds.FieldByName("NOMTERCERO").AsString());
  proveedor.SetCtaCon(ds.FieldByName("CTACONTABLE").AsString());
}

// What the invoice takes from the row besides its number, series and date:
// the sales invoice its customer and till (CAJA_), the purchase invoice its
// reference (FACREF) and supplier.
void LeerFactura(TDataSet& ds, TFacturaSalidaAlmacen& f) {
  // Fills the invoice's own customer, a separate object from the one the due date holds, which
  // Consultar fills from the same row.
  LeerClienteVista(ds, f.GetClienteDocumento());
  f.GetTurno().GetCaja().SetCodigo(ds.FieldByName("CAJA_").AsInteger());
}

void LeerFactura(TDataSet& ds, TFacturaEntradaAlmacen& f) {
  // The row carries two references; FACREF is the alias of the purchase invoice's, while
  // REFERENCIA is the due date's.
  f.SetReferencia(ds.FieldByName("FACREF").AsString());
  LeerTercero(ds, f.GetProveedor());
}

// The customer's or supplier's code under `columna`.
SqlParam CodigoTercero(const char* columna, const TCliente& cliente) { return {columna, cliente.GetCliente()}; }
// The overload picks the accessor for each type, so Insertar binds either code with one call.
SqlParam CodigoTercero(const char* columna, const TProveedor& proveedor) { return {columna, proveedor.GetCodigo()}; }

}  // namespace

// The class description is kept by reference and must outlive the object, which the constants
// below do. The customer or supplier is created here, so Tercero() has an object to return before
// anything is loaded.
template <class F, class T>
TVencimientoDeFactura<F, T>::TVencimientoDeFactura(const TClase& clase, char& letra)
    : TVencimientoCobroPago({"", "", clase.nombre, clase.tag, TFichaObjeto::kSinCodigo}, clase.tipo, '\0', letra,
                            clase.guardarLetra, clase.columnaLetra),
      clase_(clase),
      tercero_(std::make_unique<T>()) {}

// Defined here because the header only declares the invoice, customer and supplier classes, and
// deleting them through unique_ptr needs their full definitions.
template <class F, class T>
TVencimientoDeFactura<F, T>::~TVencimientoDeFactura() = default;

template <class F, class T>
int TVencimientoDeFactura<F, T>::Insertar(TIBSQL& sql) {
  // The general row goes in first, since the kind's row refers to it by VENCIMIENTO_. The
  // statement is reused, so its text and parameters are set after this call.
  TVencimiento::Insertar(sql);
  SetSQL(sql, {clase_.insertar});
  // SERIE_ and FACTURA_, each NULL when not positive or when there is no
  // invoice.
  BindParams(sql, {Positivo("SERIE_", Factura ? Factura->GetSerie()->GetSerie() : 0),
                   Positivo("FACTURA_", Factura ? Factura->GetNumero() : 0)});
  const char letra = GetCobroPago();
  BindParams(sql, {CodigoTercero(clase_.columnaTercero, *tercero_),
                   {"NUMERO", int32_t(Numero)},
                   {"VENCIMIENTO_", Vencimiento},
                   SqlLetter(clase_.columnaLetra, letra)});
  const int filas = ExecSQL(sql);
  // Reached when both inserts have gone through; a database error leaves before the object is
  // marked as stored.
  MarcarGuardado();
  return filas;
}

template <class F, class T>
int TVencimientoDeFactura<F, T>::Consultar(TIBQuery& query) {
  return ConsultarVista(query, {clase_.columnas, clase_.desde, "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
                        [this](TDataSet& ds) {
                          if (auto f = FacturaDeLaFila<F>(ds)) {
                            LeerFactura(ds, *f);
                            // Takes the new invoice over and frees one that an earlier look-up
                            // created, so a pointer copied from Factura does not outlive the next
                            // look-up.
                            SetFacturaPropia(std::move(f));
                          }
                          // Read from the due date's own columns, so it is filled for a due date
                          // without an invoice too.
                          LeerTercero(ds, *tercero_);
                        });
}

template <class F, class T>
int TVencimientoDeFactura<F, T>::Eliminar(TIBSQL& sql) {
  std::string texto;
  // The paid letter is tested first, so a paid due date of an invoice gets the paid notice and not
  // the invoice one. The numbers are padded with zeros: due date 125 shows as 0000125, and invoice
  // 45 of series 3 as 0003/0000045. With neither condition, the base class decides.
  if (GetCobroPago() == 'S') texto = Format(clase_.textoPagado, Vencimiento);
  else if (Factura)
    texto = Format("No se puede eliminar el vencimiento %0.7d.", Vencimiento) + "\r\n" +
            Format("Está asociado a la factura %0.4d/%0.7d", Factura->GetSerie()->GetSerie(), Factura->GetNumero());
  else return TVencimiento::Eliminar(sql);
  MessageBox(texto, clase_.tituloEliminar, MsgKind::Warning);
  return 0;
}

template <class F, class T>
int32_t TVencimientoDeFactura<F, T>::SiguienteNumeroLibre(TIBQuery& query) {
  // Checked first because the parameters below are read through Factura.
  if (!Factura) throw Exception(std::string(clase_.nombreSiguiente) + ": el vencimiento no tiene factura");
  return NumeroLibre(query, clase_.numerosDeFactura,
                     {{"serie_", Factura->GetSerie()->GetSerie()}, {"factura_", Factura->GetNumero()}});
}

// The member functions are defined in this source file, so other sources can link to them just for
// the kinds instantiated here. A new kind needs its own line, and overloads of LeerTercero,
// LeerFactura and CodigoTercero for its types.
template class TVencimientoDeFactura<TFacturaSalidaAlmacen, TCliente>;
template class TVencimientoDeFactura<TFacturaEntradaAlmacen, TProveedor>;

namespace {

// The values are matched to TClase by position, and nearly all are plain strings, so two swapped
// entries would still compile. The column names given for the customer and the paid letter must
// equal the parameter names in the insert. The outer join keeps due dates without an invoice in
// the result, and the invoice date is the day of FECHACIERRE without its time.
constexpr TVencimientoCobro::TClase kClaseCobro{
    'C',
    "Vencimiento cobro",
    "VTOCOB",
    "INSERT INTO VENCIMIENTOCOBRO (CLIENTE_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,COBRADO) "
    "VALUES (:CLIENTE_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:COBRADO)",
    "CLIENTE_",
    "UPDATE VENCIMIENTOCOBRO SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_",
    "COBRADO",
    "SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
    "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
    "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
    "VTO.REFERENCIA, F.CAJA_, VTO.DEVUELTO, VTO.CID",
    "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.SERIE_=F.SERIE_ AND VTO.FACTURA_=F.FACTURA_",
    "No se puede eliminar un vencimiento cobrado (%0.7d)",
    "Eliminar vencimiento de cobro",
    "SELECT numero FROM vencimientocobro WHERE serie_=:serie_ AND factura_=:factura_ ORDER BY numero ASC;",
    "TVencimientoCobro.SiguienteNumeroLibre"};

// Differs from the sales kind in the look-up: the invoice table names its series SERIEFAC_, the
// date comes from FECHA, and F.REFERENCIA needs the alias FACREF because the due date has a
// REFERENCIA too.
constexpr TVencimientoPago::TClase kClasePago{
    'P',
    "Vencimiento pago",
    "VTOPAG",
    "INSERT INTO VENCIMIENTOPAGO (PROVEEDOR_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,PAGADO) "
    "VALUES (:PROVEEDOR_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:PAGADO)",
    "PROVEEDOR_",
    "UPDATE VENCIMIENTOPAGO SET PAGADO=:PAGADO WHERE VENCIMIENTO_=:VENCIMIENTO_",
    "PAGADO",
    "SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
    "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHA AS DATE) AS FECHAFACTURA, VTO.NUMERO, "
    "VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
    "F.REFERENCIA AS FACREF, VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID",
    "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURACOMPRA F ON VTO.SERIE_=F.SERIEFAC_ AND "
    "VTO.FACTURA_=F.FACTURA_",
    "No se puede eliminar un vencimiento pagado (%0.7d)",
    "Eliminar vencimiento de pago",
    "SELECT numero FROM vencimientopago WHERE serie_=:serie_ AND factura_=:factura_ ORDER BY numero ASC;",
    "TVencimientoPago.SiguienteNumeroLibre"};

}  // namespace

// Cobrado is initialised after the base class, so the base constructor may keep the reference but
// must not read the letter yet. The same holds for Pagado.
TVencimientoCobro::TVencimientoCobro() : TVencimientoDeFactura(kClaseCobro, Cobrado) {}

TVencimientoPago::TVencimientoPago() : TVencimientoDeFactura(kClasePago, Pagado) {}
