/*
 * Numbers, stores and deletes sales invoices in FACTURA, keeping the delivery notes, due dates and
 * FACe header that hang from them in step. One column table drives both the insert and the update
 * text; what has no member there is bound by hand in GrabarCabecera, which both operations share.
 * Series and number key every statement, so Serie must be set, and Numero too, before anything is
 * stored. The writes run one after another on the caller's statement, so a failure halfway is
 * undone only if the caller rolls back.
 */
#include "erp/invoices/facturasalidaalmacen.h"

#include <cmath>
#include <limits>

#include "customers/cliente.h"
#include "erp/articles/tipoventa.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/facturasalidaalmacen_columnas.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/pos/caja.h"
#include "erp/pos/turno.h"
#include "foundation/codigolibre.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// A date bound as a DATE, NULL when its whole-day part is 0.
SqlParam FechaONulo(std::string_view nombre, TDateTime v) {
  // Only the day counts: 45000.5 is bound as its date, while 0.75, a time without a day, becomes
  // NULL.
  return SqlNullIf(std::trunc(v.Val) == 0, nombre, SqlDate{v});
}

}  // namespace

// Entries without a member are bound (and read) by hand from the objects
// that hold them.
const TColumnas<TFacturaSalidaAlmacen>& ColumnasFacturaVenta::Todas() {
  using namespace columnas;
  using F = TFacturaSalidaAlmacen;
  // Built once, on the first call. A column with neither a member nor a fixed text needs a
  // matching bind in GrabarCabecera, or its parameter stays unset. Columns with a fixed text, such
  // as the 2 of TIPO_FACTURA, are not bound there; PORRETENCION is read into its member yet stored
  // as 0. Columns marked kSoloAlta are left out of the update.
  static const TColumnas<F> columnas{
      {"CAJA_", {}, kSoloAlta},
      {"SERIE_", {}, kClave},
      {"FACTURA_", &F::Numero, kLeer | kGrabar | kClave},
      {"CLIENTE_"},
      {"VENDEDOR_"},
      {"NOMVENDEDOR"},
      {"FECHACIERRE", &F::Fecha, kLeer | kGrabar | kHora},
      {"NUMLINEAS"},
      {"NOMCLI"},
      {"PORDTO", &F::PORDTO, kLeer | kGrabar},
      {"IMPORTEDTO", &F::IMPORTEDTO, kLeer | kGrabar},
      {"PORRECFINANCIERO", &F::PorRecFinanciero, kLeer | kGrabar},
      {"IMPORTERECFINANCIERO", &F::ImporteRecFinanciero, kLeer | kGrabar},
      {"BASE1", &F::BASE1, kLeer | kGrabar},
      {"BASE2", &F::BASE2, kLeer | kGrabar},
      {"BASE3", &F::BASE3, kLeer | kGrabar},
      {"BASEEXENTA", &F::BASEEXENTA, kLeer | kGrabar},
      {"IMPORTEIVA1", &F::IMPORTEIVA1, kLeer | kGrabar},
      {"IMPORTEIVA2", &F::IMPORTEIVA2, kLeer | kGrabar},
      {"IMPORTEIVA3", &F::IMPORTEIVA3, kLeer | kGrabar},
      {"RECARGO1", &F::RECARGO1, kLeer | kGrabar},
      {"RECARGO2", &F::RECARGO2, kLeer | kGrabar},
      {"RECARGO3", &F::RECARGO3, kLeer | kGrabar},
      {"BASE", &F::BASE, kLeer | kGrabar},
      {"CUANTIAIVA", &F::CUANTIAIVA, kLeer | kGrabar},
      {"CUANTIARECARGO", &F::CUANTIARECARGO, kLeer | kGrabar},
      {"IMPORTETOTAL", &F::Total, kLeer | kGrabar},
      {"REFERENCIA", &F::REFERENCIA, kLeer | kGrabar},
      {"VALIDADO", &F::Validado, kLeer | kGrabar},
      {"SUBTOTAL", &F::SUBTOTAL, kLeer | kGrabar},
      {"PORTES", &F::PORTES, kLeer | kGrabar},
      {"CODIVAPORTES"},
      {"TIPO_FACTURA", {}, 0, {}, "2"},
      {"ALMACEN_", {}, 0, {}, "0"},
      {"TURNO", {}, 0, {}, "0"},
      {"FECHA_APERTURA"},
      // Written by the insert; the update writes it only without due dates
      // and advances (Actualizar).
      {"COBRADO", &F::Cobrado, kLeer | kGrabar | kSoloAlta},
      {"OBSERVACIONES", &F::ObservacionesFactura, kLeer | kGrabar},
      {"NOMCOMERCIALCLI"},
      {"NIF"},
      {"DIRECCIONCLI"},
      {"CPOSTALCLI"},
      {"POBLACIONCLI"},
      {"PROVINCIACLI"},
      {"PORRETENCION", &F::PORRETENCION, kLeer, {}, "0"},
      {"IMPRETENCION", &F::IMPRETENCION, kLeer | kGrabar},
      {"TOTALTASAS", &F::TOTALTASAS, kLeer | kGrabar},
      {"ANTICIPOFAC", &F::ANTICIPOFAC, kGrabar},
      {"ANTICIPOTOTAL", &F::ANTICIPOTOTAL, kLeer | kGrabar},
      {"CCARTANTICIPO"},
      {"EFACTURADO", &F::EFacturado, kLeer | kGrabar},
      {"TOTALIVA_TASAS", &F::TOTALIVA_TASAS, kLeer | kGrabar},
      {"TOTALRECARGO_TASAS", &F::TOTALRECARGO_TASAS, kLeer | kGrabar},
      {"CRITERIOCAJA", &F::CRITERIOCAJA, kLeer | kGrabar},
      {"EFAC_ENVIADA", &F::EFacEnviada, kLeer | kGrabar},
      {"NUM_REG_FACE", &F::NUM_REG_FACE, kLeer | kGrabar},
      {"FECHA_RECEP_FACE", &F::FECHA_RECEP_FACE, kLeer | kGrabar | kHora | kNulo},
      {"ERROR_ENVIO_FACE", &F::ERROR_ENVIO_FACE, kLeer | kGrabar},
      {"ENTIDAD_COBRO"},
      {"SUCURSAL_COBRO"},
      {"CUENTA_COBRO"},
      {"FV_FIRMA"},
      {"FV_FECHAFIRMA"},
      {"NUMEROCONT_"},
      {"ID_TERMINAL"},
      {"ENVIADO_EMAIL", &F::EnviadoEmail, kLeer | kGrabar},
      {"TIPOVENTA_"},
      {"DESCTIPOVENTA"},
      {"TICKETBAI_ID", &F::TicketBaiId, kLeer | kGrabar | kSoloAlta},
      {"FDIRECTA", &F::FDIRECTA, kLeer | kGrabar | kSoloAlta},
      {"SINCRONIZADO", &F::Sincronizado, kLeer},
      {"CID", &F::CID, kLeer | kUnida},
  };
  return columnas;
}

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen()
    : TFacturaAlmacen({"Factura de Venta",
                       "UPDATE FACTURA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_",
                       TLibroFacturas::Ventas}),
      cuenta_(std::make_unique<TCuentaBancaria>()),
      banco_(std::make_unique<TBanco>()),
      ivaPortes_(std::make_unique<TIva>()),
      tipoVenta_(std::make_unique<TTipoVenta>()),
      contacto_(std::make_unique<TContactoCliente>()) {
  // The document type of a sales invoice, the TIPO_ 11 named in the header.
  Tipo = 11;
  Cobrado = 0;
  NombreClase = "TFacturaSalidaAlmacen";
  // Cliente points at the same object whose data GrabarCabecera writes, so a change made through
  // either one reaches the stored row.
  Cliente = &ClienteDoc;
  // The account gets a plain pointer and banco_ stays the owner; replacing banco_ would require
  // calling SetBanco again.
  cuenta_->SetBanco(banco_.get());
  // GrabarCabecera binds this code as it is, so an invoice whose shipping VAT is never chosen
  // stores -1, not NULL.
  ivaPortes_->SetCodigo(-1);
}

// Placed here because the header only forward-declares the owned types, and deleting them needs
// their full definitions.
TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;

// Not to be confused with the overload taking a uint8_t, which sets the FRARECTIFICATIVA flag;
// this one replaces the owned invoice and leaves the flag alone.
void TFacturaSalidaAlmacen::SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f) {
  rectificativa_ = std::move(f);
}

// ---------------------------------------------------------------- numbering

int32_t TFacturaSalidaAlmacen::SiguienteNumero(TIBQuery& query) {
  // The larger counter wins: next 120 and start 100 search from 120, while next 1 and start 500
  // search from 500.
  const int32_t desde =
      std::max(Serie->GetContador(TSerie::SiguienteFactura), Serie->GetContador(TSerie::IniFacturaVenta));
  // The ascending order lets gaps show up: from 120, with 120, 121 and 123 in use, the result is
  // 122. Numbers below the starting point are not considered, even if free.
  Numero = PrimerCodigoLibre(
      query, {"select FACTURA_ from FACTURA where SERIE_=:SERIE_ AND FACTURA_ >= :NUMEROFACINI order by FACTURA_ ASC"},
      {{"SERIE_", Serie->GetSerie()}, {"NUMEROFACINI", desde}}, std::numeric_limits<int32_t>::max(), desde);
  return Numero;
}

// ---------------------------------------------------------------- storing

int TFacturaSalidaAlmacen::GrabarCabecera(TIBSQL& sql, bool alta) {
  const auto& columnas = ColumnasFacturaVenta::Todas();
  // Both texts depend only on the column table, so they are built once and reused by every
  // invoice.
  static const std::string insertar = columnas.TextoAlta("FACTURA");
  static const std::string cambiar = columnas.TextoCambio("FACTURA");
  SetSQL(sql, {alta ? insertar : cambiar});
  // Binds the columns that have a member; the rest follow by hand and must all be bound before
  // ExecSQL.
  columnas.Enlazar(sql, *this, alta);
  const TCliente& c = ClienteDoc;
  // Turno is followed on updates too, although the till is bound only on insert, so both
  // operations need a shift.
  const int32_t caja = Turno->GetCaja().GetCodigo();
  const std::string& vendedor = Vendedor.GetVendedor();
  const int32_t entidad = banco_->GetEntidad(), sucursal = banco_->GetSucursal();
  const int64_t cuenta = cuenta_->GetCuenta();
  const int32_t contacto = contacto_->GetNumero();
  const std::string terminal = Trim(IdTerminal);
  const std::string tipoVenta = Trim(tipoVenta_->Codigo);
  const std::string concepto = std::to_string(CCARTANTICIPO);
  // CAJA_ exists only in the insert text, so binding it on an update would name a parameter that
  // is not there.
  if (alta) BindParams(sql, {SqlNullIf(caja == 0, "CAJA_", caja)});
  // Customer data is copied into the row, so the invoice keeps what it was issued with. NUMLINEAS
  // counts the held notes, not their article lines. FECHA_APERTURA drops the time: 45000.75 is
  // stored as 45000. A zero or blank code becomes NULL, and DESCTIPOVENTA follows the sale type's
  // code, not its own text. SINCRONIZADO keeps its value only on insert; an update resets it to
  // no.
  BindParams(sql, {
                      {"SERIE_", Serie->GetSerie()},
                      {"CLIENTE_", c.GetCliente()},
                      SqlNullIf(vendedor.empty(), "VENDEDOR_", vendedor),
                      {"NOMVENDEDOR", Vendedor.GetNombre()},
                      {"NUMLINEAS", int32_t(albaranes_.size())},
                      {"NOMCLI", c.GetNombre()},
                      {"CODIVAPORTES", ivaPortes_->GetCodigo()},
                      {"FECHA_APERTURA", SqlTimeStamp{TDateTime(std::trunc(Fecha.Val))}},
                      {"NOMCOMERCIALCLI", c.NOMCOMERCIAL},
                      {"NIF", c.NIF},
                      {"DIRECCIONCLI", c.DIRECCION},
                      {"CPOSTALCLI", c.CPOSTAL},
                      {"POBLACIONCLI", c.POBLACION},
                      {"PROVINCIACLI", c.NombreProvincia},
                      {"CCARTANTICIPO", concepto},
                      SqlNullIf(entidad == 0, "ENTIDAD_COBRO", entidad),
                      SqlNullIf(sucursal == 0, "SUCURSAL_COBRO", sucursal),
                      SqlNullIf(cuenta == 0, "CUENTA_COBRO", cuenta),
                      SqlNullIf(contacto < 1, "NUMEROCONT_", contacto),
                      SqlNullIf(terminal.empty(), "ID_TERMINAL", terminal),
                      SqlNullIf(tipoVenta.empty(), "TIPOVENTA_", tipoVenta),
                      SqlNullIf(tipoVenta.empty(), "DESCTIPOVENTA", tipoVenta_->Descripcion),
                      {"SINCRONIZADO", YesNo(alta && Sincronizado)},
                  });
  // The two signature columns are part of the statement and have no member in the table, so they
  // are handled before it runs.
  GuardarFirma(sql, "FV_FIRMA", "FV_FECHAFIRMA");
  return ExecSQL(sql);
}

int TFacturaSalidaAlmacen::Insertar(TIBSQL& sql) {
  // Comes first so that a refusal leaves the database untouched.
  ExigirVencimientos(ANTICIPOTOTAL);
  // Must precede GrabarCabecera, which binds COBRADO from this member; a value set by the caller
  // is overwritten.
  Cobrado = AlbaranesCobrados();
  // Only the header's row count is returned; notes and due dates written afterwards do not add to
  // it.
  const int filas = GrabarCabecera(sql, true);
  MarcarAlbaranesFacturados(sql);
  InsertarVencimientos(sql, true);
  GuardarDatosFace(sql);
  // Reached only when every write above succeeded, since database errors leave as exceptions.
  // OnCambio therefore never announces a failed insert, but it does run before the caller commits.
  MarcarGuardado();
  if (OnCambio) OnCambio(*this);
  return filas;
}

// Unlike the insert, this leaves the due dates as stored and does not call OnCambio.
int TFacturaSalidaAlmacen::Actualizar(TIBSQL& sql) {
  MarcarGuardado();
  const int filas = GrabarCabecera(sql, false);
  // Checked against the header's row count before any note is released or marked.
  ExigirCabecera(filas, GetDescripcion());
  // The general update text leaves COBRADO out, so it is written here on its own. With a due date
  // held, or an ANTICIPOTOTAL of 50, say, the stored value stays.
  if (vencimientos_.empty() && ANTICIPOTOTAL == 0)
    ExecSQL(sql, {"UPDATE FACTURA SET COBRADO=:COBRADO WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"},
            {{"COBRADO", YesNo(Cobrado)}, {"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}});
  // Releasing first and marking second drops the notes taken off the invoice: if A and B were
  // stored and B and C are held now, all stored links are cleared, then B and C are marked and A
  // stays free. The reverse order would release the held notes as well.
  EliminarLineas(sql);
  MarcarAlbaranesFacturados(sql);
  GuardarDatosFace(sql);
  return filas;
}

void TFacturaSalidaAlmacen::EliminarLineas(TIBSQL& sql) {
  // FINALIZADO goes back to N whatever it was before invoicing. Matching on both number and series
  // matters, because another series can use the same number.
  ExecSQL(
      sql,
      {"update SALIDAALMACEN set SERIEFAC_=NULL, NUMEROFAC_=NULL, FECHAFAC=NULL, FACTURADO=:FACTURADO, FINALIZADO='N'",
       " where NUMEROFAC_=:NUMEROFAC_ and SERIEFAC_=:SERIEFAC_"},
      {{"FACTURADO", "N"}, {"NUMEROFAC_", Numero}, {"SERIEFAC_", Serie->GetSerie()}});
}

// The short circuit means the user is asked only about a direct invoice. Being virtual, it lets a
// corrective invoice decide differently.
bool TFacturaSalidaAlmacen::EliminaSusAlbaranes() const { return FDIRECTA == 1 && QuiereEliminarAlbaranes(); }

int TFacturaSalidaAlmacen::Eliminar(TIBSQL& sql) {
  // A separate query on the same database and transaction, so the check below also sees changes
  // the caller has not committed yet.
  TIBQuery consulta(sql.Database(), sql.Transaction());
  const bool borrarAlbaranes = EliminaSusAlbaranes();
  const SqlParams clave = {{"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}};
  // One due date that is collected or remitted is enough to block the deletion, so only the
  // presence of a row matters.
  OpenSQL(consulta,
          {"SELECT VC.VENCIMIENTO_", "FROM VENCIMIENTOCOBRO VC", "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VC.VENCIMIENTO_",
           "WHERE (VC.SERIE_=:SERIE_ AND VC.FACTURA_=:FACTURA_) AND (VC.COBRADO='S' OR V.REMESADO='S')"},
          clave);
  const bool bloqueada = !consulta.Eof();
  consulta.Close();
  // Returns before the first write. Series 3 and number 125 appear in the message as 0003/0000125.
  if (bloqueada) {
    MessageBox(Format("No se puede eliminar la factura %0.4d/%0.7d ya que tiene vencimientos cobrados y/o remesados",
                      Serie->GetSerie(), Numero),
               "Eliminar factura", MsgKind::Warning);
    return 0;
  }
  if (borrarAlbaranes) EliminarAlbaranes(sql, consulta);
  // EliminarLineas changes rows only, so the held objects are reset here. Their OnCambio runs
  // while the rows still point at the invoice; a handler that reads the database sees the old
  // link.
  for (auto& a : albaranes_) {
    a->SetSerieFactura(0);
    a->SetNumeroFactura(0);
    a->SetFechaFactura(0);
    if (a->OnCambio) a->OnCambio(*a);
  }
  MarcarGuardado();
  // What refers to the invoice goes first and the FACTURA row last.
  EliminarVencimientos(sql);
  EliminarReferenciasAnticipos(sql);
  // The notes kept go back to uninvoiced, and the FACe header goes with the
  // invoice: neither may point at a number that a later invoice takes.
  EliminarLineas(sql);
  ExecSQL(sql, {"DELETE FROM FACE_AMP_CABE_FAC WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"}, clave);
  // A 0 here means that no such row existed, the same value a refusal gives.
  return ExecSQL(sql, {"delete from FACTURA where FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"}, clave);
}

int TFacturaSalidaAlmacen::GuardarEnviadoEmail(TIBSQL& sql) {
  // Writes this one flag without rewriting the header or touching the notes; 0 when the invoice is
  // not stored yet.
  return ExecSQL(sql, {"UPDATE FACTURA SET ENVIADO_EMAIL=:ENVIADO_EMAIL WHERE FACTURA_=:FACTURA_ AND SERIE_=:SERIE_"},
                 {{"ENVIADO_EMAIL", YesNo(EnviadoEmail)}, {"FACTURA_", Numero}, {"SERIE_", Serie->GetSerie()}});
}

int TFacturaSalidaAlmacen::GuardarDatosFace(TIBSQL& sql) {
  const SqlParams clave = {{"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}};
  // Deleting before inserting keeps at most one row per invoice, and a header emptied since the
  // last save loses its old row.
  ExecSQL(sql, {"DELETE FROM FACE_AMP_CABE_FAC WHERE SERIE_=:SERIE_ AND FACTURA_=:FACTURA_"}, clave);
  // The same day test as FechaONulo; if the two differed, a row with nothing but NULLs could be
  // stored.
  const auto sinDia = [](TDateTime d) { return std::trunc(d.Val) == 0; };
  // One filled field is enough to keep the row: a SUBVEN_DESC with SUBVEN_IMP at 0 is inserted
  // with a NULL amount.
  if (sinDia(FECHA_OPERACION) && sinDia(PERIODO_FAC_INI) && sinDia(PERIODO_FAC_FIN) && LITERAL_LEGAL.empty() &&
      OP_CODIGO.empty() && SUBVEN_IMP == 0 && SUBVEN_DESC.empty())
    return 0;
  SetSQL(sql, {"INSERT INTO FACE_AMP_CABE_FAC (SERIE_, FACTURA_, FECHA_OPERACION, PERIODO_FAC_INI, PERIODO_FAC_FIN, "
               "LITERAL_LEGAL, OP_CODIGO, SUBVEN_DESC, SUBVEN_IMP)",
               "VALUES (:SERIE_, :FACTURA_, :FECHA_OPERACION, :PERIODO_FAC_INI, :PERIODO_FAC_FIN, :LITERAL_LEGAL, "
               ":OP_CODIGO, :SUBVEN_DESC, :SUBVEN_IMP)"});
  // The key is bound separately because the delete above uses the same pair.
  BindParams(sql, clave);
  BindParams(
      sql,
      {FechaONulo("FECHA_OPERACION", FECHA_OPERACION), FechaONulo("PERIODO_FAC_INI", PERIODO_FAC_INI),
       FechaONulo("PERIODO_FAC_FIN", PERIODO_FAC_FIN), SqlNullIf(LITERAL_LEGAL.empty(), "LITERAL_LEGAL", LITERAL_LEGAL),
       SqlNullIf(OP_CODIGO.empty(), "OP_CODIGO", OP_CODIGO), SqlNullIf(SUBVEN_DESC.empty(), "SUBVEN_DESC", SUBVEN_DESC),
       SqlNullIf(SUBVEN_IMP == 0, "SUBVEN_IMP", SUBVEN_IMP)});
  return ExecSQL(sql);
}
