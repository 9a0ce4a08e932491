#include "erp/receivables/vencimientocobro.h"

#include <string>
#include <string_view>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/movimientocartera.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/codigolibre.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// Instalment numbers never pass this.
constexpr int32_t kUltimoNumero = 2147483647;

// A reference column: NULL unless the code is positive.
SqlParam Positivo(const char* nombre, int32_t valor) {
  return valor > 0 ? SqlParam(nombre, valor) : SqlParam(nombre, SqlNull);
}

// The first letter of a text; 'N' (open) for an empty one.
char PrimeraLetra(const std::string& texto) { return texto.empty() ? 'N' : texto[0]; }

// SERIE_ and FACTURA_ of an invoice's instalment, each NULL when not positive
// or when there is no invoice. Goes between SetSQL and ExecSQL.
void BindFactura(TIBSQL& sql, const TDocumento* factura) {
  BindParams(sql, {Positivo("SERIE_", factura ? factura->GetSerie()->GetSerie() : 0),
                   Positivo("FACTURA_", factura ? factura->GetNumero() : 0)});
}

// The invoice kinds' instalment row, written after the base's VENCIMIENTO
// row and opening movement: `insert` with SERIE_ and FACTURA_ of `factura`
// and the other values. Clears the flags; returns the rows inserted.
int InsertarFilaFactura(TVencimiento& v, TIBSQL& sql, std::string_view insert, const TDocumento* factura,
                        SqlParams otros) {
  SetSQL(sql, {insert});
  BindFactura(sql, factura);
  BindParams(sql, otros);
  const int filas = ExecSQL(sql);
  v.MarcarGuardado();
  return filas;
}

// Reads the due date of its present code with the kind's `lineas`: on a row,
// the kind's CargarDeDataSet, then `resto` for what the kind takes besides;
// the flags are cleared. Returns the rows; none leaves the object as it was.
template <class F>
int ConsultarVencimiento(TVencimiento& v, TIBQuery& query, SqlLines lineas, F resto) {
  OpenSQL(query, lineas, {{"VENCIMIENTO_", v.Vencimiento}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    v.CargarDeDataSet(query);
    resto(query);
    v.MarcarGuardado();
  }
  query.Close();
  return filas;
}

// The invoice of an instalment row (FACTURA_, SERIE_, FECHAFACTURA); nullptr
// when FACTURA_ is NULL.
template <class F>
std::unique_ptr<F> FacturaDeLaFila(TDataSet& ds) {
  if (ds.FieldByName("FACTURA_").IsNull()) return nullptr;
  auto f = std::make_unique<F>();
  f->SetFechaFactura(ds.FieldByName("FECHAFACTURA").AsDateTime());
  f->SetNumero(ds.FieldByName("FACTURA_").AsInteger());
  f->GetSerie()->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  return f;
}

// The first free instalment number of an invoice by `select` (parameters
// serie_ and factura_). `quien` names the operation when there is no invoice.
int32_t NumeroLibreDeFactura(TIBQuery& query, const TDocumento* factura, std::string_view select, const char* quien) {
  if (!factura) throw Exception(std::string(quien) + ": el vencimiento no tiene factura");
  return PrimerCodigoLibre(query, {select},
                           {{"serie_", factura->GetSerie()->GetSerie()}, {"factura_", factura->GetNumero()}},
                           kUltimoNumero);
}

// Stores a paid letter with `update` (parameters `columna` and VENCIMIENTO_);
// clears the flags and returns the rows updated.
int GuardarLetra(TVencimiento& v, TIBSQL& sql, std::string_view update, const char* columna, const char& letra) {
  const int filas = ExecSQL(sql, {update}, {SqlLetter(columna, letra), {"VENCIMIENTO_", v.Vencimiento}});
  v.MarcarGuardado();
  return filas;
}

// The customer or supplier of a row of VIEW_VENCIMIENTOS: TERCERO_,
// NOMTERCERO and CTACONTABLE.
void LeerTercero(TDataSet& ds, TCliente& cliente) {
  cliente.SetCliente(ds.FieldByName("TERCERO_").AsInteger());
  cliente.SetNombre(ds.FieldByName("NOMTERCERO").AsString());
  cliente.SetCtaContable(ds.FieldByName("CTACONTABLE").AsString());
}

void LeerTercero(TDataSet& ds, TProveedor& proveedor) {
  proveedor.SetCodigo(ds.FieldByName("TERCERO_").AsString());
  proveedor.SetNombre(ds.FieldByName("NOMTERCERO").AsString());
  proveedor.SetCtaCon(ds.FieldByName("CTACONTABLE").AsString());
}

// The refusals of the invoice kinds, before the base's: a collected or paid
// due date, then one that belongs to an invoice. Shows the notice and returns
// true when refused.
bool RehusarEliminar(const TVencimiento& v, char pagado, const TDocumento* factura, const char* textoPagado,
                     const char* titulo) {
  std::string texto;
  if (pagado == 'S') texto = Format(textoPagado, v.Vencimiento);
  else if (factura)
    texto = Format("No se puede eliminar el vencimiento %0.7d.", v.Vencimiento) + "\r\n" +
            Format("Está asociado a la factura %0.4d/%0.7d", factura->GetSerie()->GetSerie(), factura->GetNumero());
  else return false;
  MessageBox(texto, titulo, MsgKind::Warning);
  return true;
}

// Point-of-sale invoices and tickets are read, built and copied alike.
void LeerDocumentoTPV(TDataSet& ds, TDocumentoCaja& d, const char* columnaNumero) {
  d.FECHACIERRE = ds.FieldByName("FECHAFACTURA").AsDateTime();
  d.SetNumero(ds.FieldByName(columnaNumero).AsInteger());
  d.GetTurno().GetCaja().GetSerie().SetSerie(ds.FieldByName("SERIE_").AsInteger());
  d.GetTurno().GetCaja().SetCodigo(ds.FieldByName("CAJA_").AsInteger());
  LeerTercero(ds, d.GetClienteDocumento());
}

void CopiarDocumentoTPV(TDocumentoCaja& d, TDocumentoCaja& origen) {
  d.SetNumero(origen.GetNumero());
  d.GetClienteDocumento().Copiar(origen.GetClienteDocumento());
  d.GetTurno().GetCaja().GetSerie().SetSerie(origen.GetTurno().GetCaja().GetSerie().GetSerie());
  d.GetTurno().GetCaja().SetCodigo(origen.GetTurno().GetCaja().GetCodigo());
}

}  // namespace

// ---- the invoice kinds ----

template <class F>
int TVencimientoDeFactura<F>::Eliminar(TIBSQL& sql) {
  if (RehusarEliminar(*this, GetCobroPago(), Factura, clase_.textoPagado, clase_.tituloEliminar)) return 0;
  return TVencimiento::Eliminar(sql);
}

template <class F>
int32_t TVencimientoDeFactura<F>::SiguienteNumeroLibre(TIBQuery& query) {
  return NumeroLibreDeFactura(query, Factura, clase_.numerosDeFactura, clase_.nombreSiguiente);
}

template class TVencimientoDeFactura<TFacturaSalidaAlmacen>;
template class TVencimientoDeFactura<TFacturaEntradaAlmacen>;

// ---- TVencimientoCobro ----

namespace {
constexpr TVencimientoCobro::TClase kClaseCobro{
    'C', "No se puede eliminar un vencimiento cobrado (%0.7d)", "Eliminar vencimiento de cobro",
    "SELECT numero FROM vencimientocobro WHERE serie_=:serie_ AND factura_=:factura_ ORDER BY numero ASC;",
    "TVencimientoCobro.SiguienteNumeroLibre"};
}  // namespace

TVencimientoCobro::TVencimientoCobro() : TVencimientoDeFactura(kClaseCobro), cliente_(std::make_unique<TCliente>()) {
  NombreEntidad = "Vencimiento cobro";
  Tag = "VTOCOB";
}

TVencimientoCobro::~TVencimientoCobro() = default;

int TVencimientoCobro::Insertar(TIBSQL& sql) {
  TVencimiento::Insertar(sql);
  return InsertarFilaFactura(*this, sql,
                             "INSERT INTO VENCIMIENTOCOBRO (CLIENTE_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,COBRADO) "
                             "VALUES (:CLIENTE_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:COBRADO)",
                             Factura,
                             {{"CLIENTE_", cliente_->GetCliente()},
                              {"NUMERO", int32_t(Numero)},
                              {"VENCIMIENTO_", Vencimiento},
                              SqlLetter("COBRADO", Cobrado)});
}

int TVencimientoCobro::Consultar(TIBQuery& query) {
  return ConsultarVencimiento(
      *this, query,
      {"SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
       "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
       "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
       "VTO.REFERENCIA, F.CAJA_, VTO.DEVUELTO, VTO.CID",
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.SERIE_=F.SERIE_ AND VTO.FACTURA_=F.FACTURA_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
      [this](TDataSet& ds) {
        Cobrado = PrimeraLetra(ds.FieldByName("COBRO_PAGO").AsString());
        if (auto f = FacturaDeLaFila<TFacturaSalidaAlmacen>(ds)) {
          LeerTercero(ds, f->GetClienteDocumento());
          f->GetTurno().GetCaja().SetCodigo(ds.FieldByName("CAJA_").AsInteger());
          SetFacturaPropia(std::move(f));
        }
        LeerTercero(ds, *cliente_);
      });
}

int TVencimientoCobro::GuardarCobrado(TIBSQL& sql) {
  return GuardarLetra(*this, sql, "UPDATE VENCIMIENTOCOBRO SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_",
                      "COBRADO", Cobrado);
}

// ---- TVencimientoPago ----

namespace {
constexpr TVencimientoPago::TClase kClasePago{
    'P', "No se puede eliminar un vencimiento pagado (%0.7d)", "Eliminar vencimiento de pago",
    "SELECT numero FROM vencimientopago WHERE serie_=:serie_ AND factura_=:factura_ ORDER BY numero ASC;",
    "TVencimientoPago.SiguienteNumeroLibre"};
}  // namespace

TVencimientoPago::TVencimientoPago() : TVencimientoDeFactura(kClasePago), proveedor_(std::make_unique<TProveedor>()) {
  NombreEntidad = "Vencimiento pago";
  Tag = "VTOPAG";
}

TVencimientoPago::~TVencimientoPago() = default;

int TVencimientoPago::Insertar(TIBSQL& sql) {
  TVencimiento::Insertar(sql);
  return InsertarFilaFactura(*this, sql,
                             "INSERT INTO VENCIMIENTOPAGO (PROVEEDOR_, SERIE_,FACTURA_,NUMERO,VENCIMIENTO_,PAGADO) "
                             "VALUES (:PROVEEDOR_,:SERIE_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:PAGADO)",
                             Factura,
                             {{"PROVEEDOR_", proveedor_->GetCodigo()},
                              {"NUMERO", int32_t(Numero)},
                              {"VENCIMIENTO_", Vencimiento},
                              SqlLetter("PAGADO", Pagado)});
}

int TVencimientoPago::Consultar(TIBQuery& query) {
  return ConsultarVencimiento(
      *this, query,
      {"SELECT VTO.VENCIMIENTO_, VTO.TIPO, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, "
       "VTO.TIPOPAGO, VTO.REMESA_, VTO.SERIE_, VTO.FACTURA_, CAST(F.FECHA AS DATE) AS FECHAFACTURA, VTO.NUMERO, "
       "VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
       "F.REFERENCIA AS FACREF, VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID",
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURACOMPRA F ON VTO.SERIE_=F.SERIEFAC_ AND "
       "VTO.FACTURA_=F.FACTURA_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
      [this](TDataSet& ds) {
        Pagado = PrimeraLetra(ds.FieldByName("COBRO_PAGO").AsString());
        if (auto f = FacturaDeLaFila<TFacturaEntradaAlmacen>(ds)) {
          f->SetReferencia(ds.FieldByName("FACREF").AsString());
          LeerTercero(ds, f->GetProveedor());
          SetFacturaPropia(std::move(f));
        }
        LeerTercero(ds, *proveedor_);
      });
}

int TVencimientoPago::GuardarPagado(TIBSQL& sql) {
  return GuardarLetra(*this, sql, "UPDATE VENCIMIENTOPAGO SET PAGADO=:PAGADO WHERE VENCIMIENTO_=:VENCIMIENTO_",
                      "PAGADO", Pagado);
}

// ---- TVencimientoTPV ----

TVencimientoTPV::TVencimientoTPV() : TVencimiento('T', 'T'), cliente_(std::make_unique<TCliente>()) {}

TVencimientoTPV::~TVencimientoTPV() = default;

void TVencimientoTPV::SetFacturaTPVPropia(std::unique_ptr<TFacturaTPV> f) {
  facturaPropia_ = std::move(f);
  FacturaTPV = facturaPropia_.get();
}

void TVencimientoTPV::SetTicketPropio(std::unique_ptr<TTicket> t) {
  ticketPropio_ = std::move(t);
  Ticket = ticketPropio_.get();
}

void TVencimientoTPV::CargarDeDataSet(TDataSet& ds) {
  Vencimiento = ds.FieldByName("VENCIMIENTO_").AsInteger();
  Fecha = ds.FieldByName("FECHA").AsDateTime();
  Numero = uint16_t(ds.FieldByName("NUMERO").AsInteger());
  Concepto = ds.FieldByName("CONCEPTO").AsString();
  Importe = ds.FieldByName("IMPORTE").AsFloat();
  ReadIfPresent(ds, "CID", CID);
}

int TVencimientoTPV::Insertar(TIBSQL& sql) {
  // Checked before anything is written: without its document the kind's row
  // cannot be written, and the VENCIMIENTO row and movement alone would be
  // left behind should the caller commit anyway.
  TDocumentoCaja* documento = FacturaTPV ? static_cast<TDocumentoCaja*>(FacturaTPV) : Ticket;
  if (!documento) throw Exception("TVencimientoTPV.Insertar: el vencimiento no tiene factura TPV ni ticket");
  TVencimiento::Insertar(sql);
  if (FacturaTPV)
    SetSQL(sql, {"INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, FACTURA_, NUMERO,VENCIMIENTO_,COBRADO) "
                 "VALUES (:CLIENTE_,:SERIE_,:CAJA_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:COBRADO)"});
  else
    SetSQL(sql, {"INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO,VENCIMIENTO_,COBRADO) "
                 "VALUES (:CLIENTE_,:SERIE_,:CAJA_,:TICKET_,:NUMERO,:VENCIMIENTO_,:COBRADO)"});
  const TCaja& caja = documento->GetTurno().GetCaja();
  BindParams(sql, {{"CLIENTE_", documento->GetClienteDocumento().GetCliente()},
                   Positivo("SERIE_", caja.GetSerie().GetSerie()),
                   Positivo("CAJA_", caja.GetCodigo()),
                   Positivo(FacturaTPV ? "FACTURA_" : "TICKET_", documento->GetNumero()),
                   {"NUMERO", int32_t(Numero)},
                   {"VENCIMIENTO_", Vencimiento},
                   SqlLetter("COBRADO", Cobrado)});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TVencimientoTPV::Consultar(TIBQuery& query) {
  constexpr std::string_view kSelect =
      "SELECT VENCIMIENTO_, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, VTO.TIPOPAGO, "
      "VTO.REMESA_, VTO.CAJA_, VTO.SERIE_, VTO.FACTURA_, VTO.TICKET_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
      "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
      "VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID";
  return ConsultarVencimiento(
      *this, query,
      {kSelect,
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.CAJA_=F.CAJA_ AND VTO.SERIE_=F.SERIE_ AND "
       "VTO.FACTURA_=F.FACTURA_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_", "UNION ALL ", kSelect,
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN TICKET F ON VTO.CAJA_=F.CAJA_ AND VTO.SERIE_=F.SERIE_ AND "
       "VTO.TICKET_=F.TICKET_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
      [this](TDataSet& ds) {
        Cobrado = PrimeraLetra(ds.FieldByName("COBRO_PAGO").AsString());
        if (!ds.FieldByName("FACTURA_").IsNull()) {
          auto f = std::make_unique<TFacturaTPV>();
          LeerDocumentoTPV(ds, *f, "FACTURA_");
          SetFacturaTPVPropia(std::move(f));
        }
        if (!ds.FieldByName("TICKET_").IsNull()) {
          auto t = std::make_unique<TTicket>();
          LeerDocumentoTPV(ds, *t, "TICKET_");
          SetTicketPropio(std::move(t));
        }
        LeerTercero(ds, *cliente_);
      });
}

int32_t TVencimientoTPV::SiguienteNumeroLibre(TIBQuery& query) {
  if (!FacturaTPV) throw Exception("TVencimientoTPV.SiguienteNumeroLibre: el vencimiento no tiene factura TPV");
  const TCaja& caja = FacturaTPV->GetTurno().GetCaja();
  return PrimerCodigoLibre(
      query,
      {"SELECT numero FROM vencimientotpv WHERE caja_=:caja_ and serie_=:serie_ AND "
       "factura_=:factura_ ORDER BY numero ASC;"},
      {{"caja_", caja.GetCodigo()}, {"serie_", caja.GetSerie().GetSerie()}, {"factura_", FacturaTPV->GetNumero()}},
      kUltimoNumero);
}

int TVencimientoTPV::GuardarCobrado(TIBSQL& sql) {
  return GuardarLetra(*this, sql, "UPDATE VENCIMIENTOTPV SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_",
                      "COBRADO", Cobrado);
}

TVencimientoTPV& TVencimientoTPV::Copiar(const TVencimientoTPV& origen) {
  if (&origen == this) return *this;
  CopiarValores(origen);
  if (origen.FacturaTPV) {
    auto f = std::make_unique<TFacturaTPV>();
    CopiarDocumentoTPV(*f, *origen.FacturaTPV);
    SetFacturaTPVPropia(std::move(f));
  }
  if (origen.Ticket) {
    auto t = std::make_unique<TTicket>();
    CopiarDocumentoTPV(*t, *origen.Ticket);
    SetTicketPropio(std::move(t));
  }
  cliente_->Copiar(*origen.cliente_);
  return *this;
}
