/*
 * Stores and reads due dates for collections and payments, in particular the point-of-sale kind,
 * which belongs to a TPV invoice or a ticket. TVencimientoCobroPago has the shared steps: saving
 * one letter column, reading a row from a view and finding a free number. TVencimientoTPV supplies
 * the SQL and its own columns. Insertar needs FacturaTPV or Ticket set beforehand, while
 * SiguienteNumeroLibre needs FacturaTPV itself.
 */
#include "erp/receivables/vencimientocobro.h"

#include <string>
#include <string_view>
#include <utility>

#include "erp/documents/documentoventa.h"
#include "foundation/codigolibre.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

// Instalment numbers never pass this.
constexpr int32_t kUltimoNumero = 2147483647;

// The first letter of a text; 'N' (open) for an empty one.
char PrimeraLetra(const std::string& texto) { return texto.empty() ? 'N' : texto[0]; }

// The till document of a point-of-sale row: its number from `columnaNumero`
// (FACTURA_ or TICKET_), its till, series, closing date and customer.
std::unique_ptr<TVencimientoTPV::TOrigen> LeerOrigen(TDataSet& ds, const char* columnaNumero) {
  auto d = std::make_unique<TVencimientoTPV::TOrigen>();
  // FECHAFACTURA is the alias that the SELECT gives to the closing date, already cut to a date
  // without time.
  d->FechaCierre = ds.FieldByName("FECHAFACTURA").AsDateTime();
  d->Numero = ds.FieldByName(columnaNumero).AsInteger();
  d->Serie = ds.FieldByName("SERIE_").AsInteger();
  d->Caja = ds.FieldByName("CAJA_").AsInteger();
  // Cliente is still unfilled here; Consultar completes it with LeerClienteVista.
  return d;
}

// Makes a separate document, so that two due dates never own the same one. Null stays null.
std::unique_ptr<TVencimientoTPV::TOrigen> CopiarOrigen(const TVencimientoTPV::TOrigen* origen) {
  if (!origen) return nullptr;
  auto d = std::make_unique<TVencimientoTPV::TOrigen>();
  d->Caja = origen->Caja;
  d->Serie = origen->Serie;
  d->Numero = origen->Numero;
  d->FechaCierre = origen->FechaCierre;
  d->FechaApertura = origen->FechaApertura;
  d->Cliente.Copiar(origen->Cliente);
  return d;
}

}  // namespace

// ---- TVencimientoCobroPago ----

int TVencimientoCobroPago::GuardarLetra(TIBSQL& sql) {
  // The statement, its parameter name and the letter come from the constructor of the kind; for
  // TVencimientoTPV they update COBRADO. The letter is read through letra_ at this moment, so the
  // current value is saved.
  const int filas = ExecSQL(sql, {guardar_}, {SqlLetter(columna_, *letra_), {"VENCIMIENTO_", Vencimiento}});
  MarcarGuardado();
  return filas;
}

// Runs the kind's SELECT and fills the object: first the common columns, then COBRO_PAGO, then
// whatever resto reads. If no row is found, nothing is changed and the result is 0.
int TVencimientoCobroPago::ConsultarVista(TIBQuery& query, SqlLines lineas,
                                          const std::function<void(TDataSet&)>& resto) {
  OpenSQL(query, lineas, {{"VENCIMIENTO_", Vencimiento}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    CargarDeDataSet(query);
    // An empty COBRO_PAGO is taken as 'N', and of a longer text only the first letter counts.
    SetCobroPago(PrimeraLetra(query.FieldByName("COBRO_PAGO").AsString()));
    // Has to run before Close, as it reads further columns of the same row.
    resto(query);
    // Comes last so that the object ends up marked as saved, whatever the setters did before.
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

void LeerClienteVista(TDataSet& ds, TCliente& cliente) {
  cliente.SetCliente(ds.FieldByName("TERCERO_").AsInteger());
  cliente.SetNombre(ds.FieldByName("NOMTERCERO").AsString());
  cliente.SetCtaContable(ds.FieldByName("CTACONTABLE").AsString());
}

// Zero and negative values mean that there is no such code and become NULL: 7 is bound as 7, 0 as
// NULL.
SqlParam TVencimientoCobroPago::Positivo(const char* nombre, int32_t valor) {
  return valor > 0 ? SqlParam(nombre, valor) : SqlParam(nombre, SqlNull);
}

int32_t TVencimientoCobroPago::NumeroLibre(TIBQuery& query, std::string_view select, SqlParams params) {
  return PrimerCodigoLibre(query, {select}, params, kUltimoNumero);
}

// ---- TVencimientoTPV ----

TVencimientoTPV::TVencimientoTPV()
    : TVencimientoCobroPago(kSinFicha, 'T', 'T', Cobrado,
                            "UPDATE VENCIMIENTOTPV SET COBRADO=:COBRADO WHERE VENCIMIENTO_=:VENCIMIENTO_", "COBRADO"),
      cliente_(std::make_unique<TCliente>()) {}

// Builds the origin from a sales document but does not attach it; the caller decides whether it
// becomes FacturaTPV or Ticket. The opening and closing dates are not filled.
std::unique_ptr<TVencimientoTPV::TOrigen> TVencimientoTPV::Origen(TDocumentoVenta& d) {
  auto o = std::make_unique<TOrigen>();
  o->Caja = d.CodigoCaja();
  o->Serie = d.SerieCaja();
  o->Numero = d.GetNumero();
  o->Cliente.Copiar(d.GetClienteDocumento());
  return o;
}

void TVencimientoTPV::CargarDeDataSet(TDataSet& ds) {
  Vencimiento = ds.FieldByName("VENCIMIENTO_").AsInteger();
  Fecha = ds.FieldByName("FECHA").AsDateTime();
  // Numero has 16 bits, so instalment numbers from 0 to 65535 are kept exactly.
  Numero = uint16_t(ds.FieldByName("NUMERO").AsInteger());
  Concepto = ds.FieldByName("CONCEPTO").AsString();
  Importe = ds.FieldByName("IMPORTE").AsFloat();
  ReadIfPresent(ds, "CID", CID);
}

int TVencimientoTPV::Insertar(TIBSQL& sql) {
  // Checked before anything is written: without its document the kind's row
  // cannot be written, and the VENCIMIENTO row and movement alone would be
  // left behind should the caller commit anyway.
  const TOrigen* documento = FacturaTPV ? FacturaTPV.get() : Ticket.get();
  if (!documento) throw Exception("TVencimientoTPV.Insertar: el vencimiento no tiene factura TPV ni ticket");
  // The base row goes first, because the VENCIMIENTOTPV row refers to it through Vencimiento.
  TVencimiento::Insertar(sql);
  // The invoice wins if both documents are set. The two statements differ only in the column for
  // the number, FACTURA_ or TICKET_.
  if (FacturaTPV)
    SetSQL(sql, {"INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, FACTURA_, NUMERO,VENCIMIENTO_,COBRADO) "
                 "VALUES (:CLIENTE_,:SERIE_,:CAJA_,:FACTURA_,:NUMERO,:VENCIMIENTO_,:COBRADO)"});
  else
    SetSQL(sql, {"INSERT INTO VENCIMIENTOTPV (CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO,VENCIMIENTO_,COBRADO) "
                 "VALUES (:CLIENTE_,:SERIE_,:CAJA_,:TICKET_,:NUMERO,:VENCIMIENTO_,:COBRADO)"});
  // The number's parameter is chosen by the same test as the statement, so the names match. Ticket
  // 120 of series 2 with till 0 binds TICKET_ 120, SERIE_ 2 and CAJA_ NULL.
  BindParams(sql, {{"CLIENTE_", documento->Cliente.GetCliente()},
                   Positivo("SERIE_", documento->Serie),
                   Positivo("CAJA_", documento->Caja),
                   Positivo(FacturaTPV ? "FACTURA_" : "TICKET_", documento->Numero),
                   {"NUMERO", int32_t(Numero)},
                   {"VENCIMIENTO_", Vencimiento},
                   SqlLetter("COBRADO", Cobrado)});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TVencimientoTPV::Consultar(TIBQuery& query) {
  // Shared by both halves of the UNION ALL, which need the same columns. F is FACTURA in the first
  // half and TICKET in the second, so FECHACIERRE must exist in both tables.
  constexpr std::string_view kSelect =
      "SELECT VENCIMIENTO_, VTO.FECHA, VTO.CONCEPTO, VTO.IMPORTE, VTO.ESTADO, VTO.REMESADO, VTO.TIPOPAGO, "
      "VTO.REMESA_, VTO.CAJA_, VTO.SERIE_, VTO.FACTURA_, VTO.TICKET_, CAST(F.FECHACIERRE AS DATE) AS FECHAFACTURA, "
      "VTO.NUMERO, VTO.TERCERO_, VTO.NOMTERCERO, VTO.CONTABILIZADO, VTO.COBRO_PAGO, VTO.CTACONTABLE, "
      "VTO.REFERENCIA, VTO.DEVUELTO, VTO.CID";
  return ConsultarVista(
      query,
      {kSelect,
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN FACTURA F ON VTO.CAJA_=F.CAJA_ AND VTO.SERIE_=F.SERIE_ AND "
       "VTO.FACTURA_=F.FACTURA_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_", "UNION ALL ", kSelect,
       "FROM VIEW_VENCIMIENTOS VTO LEFT OUTER JOIN TICKET F ON VTO.CAJA_=F.CAJA_ AND VTO.SERIE_=F.SERIE_ AND "
       "VTO.TICKET_=F.TICKET_",
       "WHERE VTO.VENCIMIENTO_=:VENCIMIENTO_"},
      [this](TDataSet& ds) {
        // Pairs each number column with the member it fills; a NULL number creates no document for
        // that member.
        for (auto [columna, documento] : {std::pair{"FACTURA_", &FacturaTPV}, std::pair{"TICKET_", &Ticket}}) {
          if (ds.FieldByName(columna).IsNull()) continue;
          *documento = LeerOrigen(ds, columna);
          LeerClienteVista(ds, (*documento)->Cliente);
        }
        // The due date's own customer is filled from the same columns, even when neither document
        // is present.
        LeerClienteVista(ds, *cliente_);
      });
}

// Numbers are counted per invoice, that is per till, series and invoice number. A due date with
// only a ticket raises an exception.
int32_t TVencimientoTPV::SiguienteNumeroLibre(TIBQuery& query) {
  if (!FacturaTPV) throw Exception("TVencimientoTPV.SiguienteNumeroLibre: el vencimiento no tiene factura TPV");
  return NumeroLibre(query,
                     "SELECT numero FROM vencimientotpv WHERE caja_=:caja_ and serie_=:serie_ AND "
                     "factura_=:factura_ ORDER BY numero ASC;",
                     {{"caja_", FacturaTPV->Caja}, {"serie_", FacturaTPV->Serie}, {"factura_", FacturaTPV->Numero}});
}

TVencimientoTPV& TVencimientoTPV::Copiar(const TVencimientoTPV& origen) {
  // Copying an object onto itself has to stop here, before its own documents are replaced.
  if (&origen == this) return *this;
  CopiarValores(origen);
  if (origen.FacturaTPV) FacturaTPV = CopiarOrigen(origen.FacturaTPV.get());
  if (origen.Ticket) Ticket = CopiarOrigen(origen.Ticket.get());
  cliente_->Copiar(*origen.cliente_);
  return *this;
}
