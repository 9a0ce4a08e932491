/*
 * Keeps a purchase invoice in FACTURACOMPRA and links it to the receipts in ENTRADAALMACEN that it
 * covers. One column table drives insert, update and load, while Enlazar and LeerRelacionados
 * handle the columns that belong to related objects. Receipts come in through AnadirAlbaran as
 * copies, CalcularTotales sums their lines, and storing writes the invoice's key on each receipt's
 * row, which is how CargarLineas finds them later. Series and Numero form that key, so both must
 * be set before loading, updating or deleting.
 */
#include "erp/invoices/facturaentradaalmacen.h"

#include <algorithm>
#include <exception>

#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/ticketbai.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/masters/banco.h"
#include "erp/masters/cuentabancaria.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "platform/redondeo.h"
#include "platform/stringlist.h"

namespace {

// The largest int32_t, the type of the invoice number, given to the search for a free one.
constexpr int32_t kUltimoNumero = 2147483647;

}  // namespace

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen()
    : TFacturaAlmacen(
          {"Factura de Compra",
           "UPDATE FACTURACOMPRA SET VALIDADO = :VALIDADO WHERE FACTURA_ = :FACTURA_ AND SERIEFAC_ = :SERIE_",
           TLibroFacturas::Compras}),
      ivaPortes_(std::make_unique<TIva>()),
      ivaImpEspecial_(std::make_unique<TIva>()),
      xml_(std::make_unique<TStringList>()),
      cuenta_(std::make_unique<TCuentaBancaria>()),
      banco_(std::make_unique<TBanco>()) {
  // The account gets a bare pointer; the bank object stays owned by the invoice.
  cuenta_->SetBanco(banco_.get());
  // A starting value that loading replaces with the stored date.
  fechaContable_ = Now();
  Tipo = 11;
  // A new purchase invoice is not paid.
  Cobrado = 0;
  NombreClase = "TFacturaEntradaAlmacen";
}

// Defaulted here, where the types behind the unique_ptr members are complete, as deleting them
// requires.
TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() = default;

// ---- the row ----

// The FACTURACOMPRA columns in the order of the insert. The update writes
// them all but the key and those of the insert only (PAGADO is added to it
// by hand when it applies). Entries without a member are bound or read by
// hand: the related objects' codes, the supplier's name, the payment
// account, the signature, the XML text and the TicketBAI id.
const TColumnas<TFacturaEntradaAlmacen>& TFacturaEntradaAlmacen::Columnas() {
  using namespace columnas;
  using F = TFacturaEntradaAlmacen;
  // For plain columns, both read and stored, that must be present on reading. Entries without
  // kLeer are only written from this table, and CID, without kGrabar, is only read.
  constexpr unsigned kValor = kLeer | kGrabar | kRequerida;
  // Built on first use and shared by all invoices. It holds pointers to members, not values, so it
  // carries nothing of a single invoice.
  static const TColumnas<F> columnas{
      {"SERIEFAC_", {}, kGrabar | kClave},
      {"FACTURA_", &F::Numero, kValor | kClave},
      {"PROVEEDOR_", {}, kGrabar},
      {"VENDEDOR_", {}, kGrabar},
      {"NOMVENDEDOR", {}, kGrabar},
      {"FECHA", &F::fechaFactura_, kValor | kHora},
      {"NUMLINEAS", {}, kGrabar},
      {"NOMPROVEEDOR", {}, kGrabar},
      {"PORDTO", &F::PORDTO, kValor},
      {"IMPORTEDTO", &F::IMPORTEDTO, kValor},
      {"PORRECFINANCIERO", &F::PorRecFinanciero, kValor},
      {"IMPORTERECFINANCIERO", &F::ImporteRecFinanciero, kValor},
      {"BASE1", &F::BASE1, kValor},
      {"BASE2", &F::BASE2, kValor},
      {"BASE3", &F::BASE3, kValor},
      {"BASEEXENTA", &F::BASEEXENTA, kValor},
      {"IVA1", &F::IVA1, kValor},
      {"IVA2", &F::IVA2, kValor},
      {"IVA3", &F::IVA3, kValor},
      {"RECARGO1", &F::RECARGO1, kValor},
      {"RECARGO2", &F::RECARGO2, kValor},
      {"RECARGO3", &F::RECARGO3, kValor},
      {"TOTALBASE", &F::totalBase_, kValor},
      {"TOTALIVA", &F::TOTALIVA, kValor},
      {"TOTALRECARGO", &F::TOTALRECARGO, kValor},
      {"TOTAL", &F::Total, kValor},
      {"REFERENCIA", &F::referencia_, kValor},
      {"VALIDADO", &F::Validado, kValor},
      {"SUBTOTAL", &F::SUBTOTAL, kValor},
      {"PORTES", &F::portes_, kValor},
      {"CODIVAPORTES", {}, kGrabar},
      {"PAGADO", &F::Cobrado, kValor | kSoloAlta},
      {"ENTIDAD_PAGO", {}, kGrabar},
      {"SUCURSAL_PAGO", {}, kGrabar},
      {"CUENTA_PAGO", {}, kGrabar},
      {"PORIVAIMPESPECIAL", {}, kGrabar},
      {"IMPIVAIMPESPECIAL", &F::impIvaImpEspecial_, kValor},
      {"RECIMPESPECIAL", &F::recImpEspecial_, kValor},
      {"TOTALIMPESPECIAL", &F::totalImpEspecial_, kValor},
      {"OBSERVACIONES", &F::observaciones_, kValor},
      // Read, but always stored as 0.
      {"PORRETENCION", &F::porRetencion_, kLeer | kRequerida, {}, "0"},
      {"IMPRETENCION", &F::impRetencion_, kValor},
      {"TOTALTASAS", &F::totalTasas_, kValor},
      {"ANTICIPOFAC", {}, kGrabar, {}, "0"},
      {"ANTICIPOTOTAL", &F::anticipoTotal_, kValor},
      {"CCARTANTICIPO", {}, kGrabar, {}, "0"},
      {"TOTALIVA_TASAS", &F::totalIvaTasas_, kValor},
      {"TOTALRECARGO_TASAS", &F::totalRecargoTasas_, kValor},
      {"CRITERIOCAJA", &F::criterioCaja_, kValor},
      {"FECHA_CONTABLE", &F::fechaContable_, kValor | kHora},
      {"FC_FIRMA", {}, kGrabar},
      {"FC_FECHAFIRMA", {}, kGrabar},
      {"FDIRECTA", &F::fDirecta_, kLeer | kGrabar | kSoloAlta},
      {"XMLEFACTURA", {}, kGrabar | kSoloAlta},
      {"TICKETBAI_ID", {}, kGrabar | kSoloAlta},
      {"CID", &F::cid_, kLeer | kUnida},
  };
  return columnas;
}

// The table binds the columns that have a member; the rest are bound below. A new stored entry
// without a member needs either a line here or a fixed text in the table, as the "0" of
// ANTICIPOFAC.
void TFacturaEntradaAlmacen::Enlazar(TIBSQL& sql, bool alta) {
  Columnas().Enlazar(sql, *this, alta);
  const std::string& vendedor = Vendedor.GetVendedor();
  const int32_t entidad = banco_->GetEntidad(), sucursal = banco_->GetSucursal();
  const int64_t cuenta = cuenta_->GetCuenta();
  // An empty seller and a bank, branch or account of 0 are stored as NULL, each judged by itself.
  // NUMLINEAS takes the number of receipts held, not of article lines.
  BindParams(sql, {{"SERIEFAC_", GetSerie()->GetSerie()},
                   {"PROVEEDOR_", Proveedor->GetCodigo()},
                   SqlNullIf(vendedor.empty(), "VENDEDOR_", vendedor),
                   {"NOMVENDEDOR", Vendedor.GetNombre()},
                   {"NUMLINEAS", int32_t(albaranes_.size())},
                   {"NOMPROVEEDOR", Proveedor->GetNombre()},
                   {"CODIVAPORTES", ivaPortes_->GetCodigo()},
                   SqlNullIf(entidad == 0, "ENTIDAD_PAGO", entidad),
                   SqlNullIf(sucursal == 0, "SUCURSAL_PAGO", sucursal),
                   SqlNullIf(cuenta == 0, "CUENTA_PAGO", cuenta),
                   {"PORIVAIMPESPECIAL", ivaImpEspecial_->GetCodigo()}});
  // Both columns are marked kSoloAlta, so the update text has no such parameters to bind.
  if (alta) {
    const std::string xml = xml_->Text();
    BindParams(sql, {{"XMLEFACTURA", xml}, {"TICKETBAI_ID", TicketBaiId}});
  }
  GuardarFirma(sql, "FC_FIRMA", "FC_FECHAFIRMA");
}

// ---- numbering ----

int32_t TFacturaEntradaAlmacen::SiguienteNumero(TIBQuery& query) {
  // The search starts at the higher of the two counters and takes the first gap. With counters 40
  // and 1 and numbers 40, 41 and 43 stored, the result is 42. It also overwrites Numero, but
  // leaves the series' counter where it was; moving that is the caller's part.
  const TSerie& serie = *GetSerie();
  const int32_t inicio =
      std::max(serie.GetContador(TSerie::SigFacturaCompra), serie.GetContador(TSerie::IniFacturaCompra));
  Numero = PrimerCodigoLibre(query,
                             {"select FACTURA_ from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_ >= "
                              ":NUMEROFACINI order by FACTURA_ ASC"},
                             {{"SERIEFAC_", serie.GetSerie()}, {"NUMEROFACINI", inicio}}, kUltimoNumero, inicio);
  return Numero;
}

// ---- the receipts held ----

bool TFacturaEntradaAlmacen::Admite(const TEntradaAlmacen& albaran) const {
  // Further receipts must share the invoice's series, supplier and VAT code for carriage. A
  // negative carriage code on the invoice accepts any.
  return albaran.GetSerie()->GetSerie() == GetSerie()->GetSerie() &&
         albaran.GetProveedor().GetCodigo() == Proveedor->GetCodigo() &&
         (ivaPortes_->GetCodigo() < 0 || ivaPortes_->GetCodigo() == albaran.GetIvaPortes().GetCodigo());
}

int TFacturaEntradaAlmacen::AnadirAlbaran(TEntradaAlmacen* albaran, TIBQuery&) {
  // Refusals change nothing and show only in the result of 0.
  if (!albaran || albaran->GetFacturado()) return 0;
  if (albaranes_.empty()) {
    // The first receipt defines the invoice and marks it as new; later ones must pass Admite.
    // After LimpiarLineas the next receipt counts as the first again, which the direct invoices
    // rely on when they rebuild.
    MarcarPorInsertar();
    GetSerie()->SetSerie(albaran->GetSerie()->GetSerie());
    fechaFactura_ = Now();
    Vendedor.Asignar(albaran->GetVendedor());
    Proveedor->Copiar(albaran->GetProveedor());
    NOMPROVEEDOR = Proveedor->GetNombre();
  } else if (!Admite(*albaran)) {
    return 0;
  }
  // The caller keeps its receipt. The held copy is a plain TEntradaAlmacen even when `albaran` is
  // of a derived class.
  auto copia = std::make_unique<TEntradaAlmacen>();
  copia->Copiar(*albaran);
  // Must come before the move into the list, after which `copia` is null.
  albaran->EntregarAFactura(*copia, this);
  albaranes_.push_back(std::move(copia));
  // Each receipt added replaces both VAT records. For carriage this changes the code only if the
  // invoice's was negative, since Admite otherwise requires it to be equal.
  ivaPortes_->Copiar(albaran->GetIvaPortes());
  ivaImpEspecial_->Copiar(albaran->GetIvaImpEspecial());
  return 1;
}

int TFacturaEntradaAlmacen::CargarLineas(TIBQuery& query) {
  // Finds the receipts by the invoice key that MarcarAlbaranesFacturados wrote on them. Sorting by
  // their own key gives the same list order on each load.
  return CargarAlbaranesDe(query,
                           {"select * from ENTRADAALMACEN where FACTURA_=:FACTURA_ AND SERIEFAC_ = :SERIEFAC_ order by "
                            "TIPO_,SERIE_,NUMEROENTRADA_"},
                           {{"FACTURA_", Numero}, {"SERIEFAC_", GetSerie()->GetSerie()}}, "NUMEROENTRADA_");
}

int TFacturaEntradaAlmacen::MarcarAlbaranesFacturados(TIBSQL& sql) {
  int filas = 0;
  for (const auto& albaran : albaranes_) {
    // One update for each held receipt, found by its own type, series and number; a receipt with
    // no row adds 0 to the result. PAGADO is set as paid when either the invoice or that receipt
    // is, so an unpaid invoice does not reset a paid receipt.
    filas += ExecSQL(sql,
                     {"update ENTRADAALMACEN set SERIEFAC_=:SERIEFAC_, FACTURA_=:FACTURA_, FECHAFAC=:FECHAFAC, "
                      "FACTURADO=:FACTURADO, PAGADO=:PAGADO",
                      " where NUMEROENTRADA_=:NUMEROENTRADA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                     {{"SERIEFAC_", GetSerie()->GetSerie()},
                      {"FACTURA_", Numero},
                      {"FECHAFAC", SqlTimeStamp{fechaFactura_}},
                      {"FACTURADO", "S"},
                      {"PAGADO", YesNo(Cobrado || albaran->GetCobrado())},
                      {"NUMEROENTRADA_", albaran->GetNumero()},
                      {"SERIE_", albaran->GetSerie()->GetSerie()},
                      {"TIPO_", albaran->GetTipo()}});
  }
  return filas;
}

int TFacturaEntradaAlmacen::EliminarLineas(TIBSQL& sql) {
  // Frees the receipts without deleting them. It goes by the key in the table, so it also reaches
  // receipts no longer held in memory. PAGADO stays as it was.
  return ExecSQL(sql,
                 {"update ENTRADAALMACEN set SERIEFAC_=NULL, FACTURA_=NULL, FECHAFAC=NULL, FACTURADO=:FACTURADO",
                  " where FACTURA_=:FACTURA_ and SERIEFAC_=:SERIEFAC_"},
                 {{"FACTURADO", "N"}, {"FACTURA_", Numero}, {"SERIEFAC_", GetSerie()->GetSerie()}});
}

// ---- totals ----

void TFacturaEntradaAlmacen::CalcularTotales(TIBQuery&) {
  // Upward while the totals are computed, whatever a callback raises.
  TRedondeoHaciaArriba redondeo;
  // Runs before the reset, so what it changes in the receipts counts, while anything it writes to
  // the totals below is lost.
  if (OnAntesCalcular) OnAntesCalcular(*this);
  // PORDTO and PorRecFinanciero stay 0, because discounts and finance surcharges are taken from
  // each receipt. Retention and charges enter through the receipts' bases, so the invoice's own
  // fields for them stay 0 too.
  totalBase_ = portes_ = Total = PORDTO = IMPORTEDTO = PorRecFinanciero = ImporteRecFinanciero = 0;
  SUBTOTAL = TOTALIVA = TOTALRECARGO = 0;
  BASE1 = BASE2 = BASE3 = BASEEXENTA = IVA1 = IVA2 = IVA3 = RECARGO1 = RECARGO2 = RECARGO3 = 0;
  impRetencion_ = totalTasas_ = totalIvaTasas_ = totalRecargoTasas_ = 0;
  totalImpEspecial_ = impIvaImpEspecial_ = recImpEspecial_ = 0;
  for (const auto& r : albaranes_) {
    double base = 0, iva = 0, recargo = 0, retencion = 0, tasas = 0;
    for (const auto& l : r->GetLineas()) {
      // Line totals are rounded one by one; VAT and surcharge are summed as they come.
      base += Round2(l->IMPORTETOTAL);
      iva += l->CUANTIAIVA;
      recargo += l->RECARGO;
      retencion += l->IMPRETENCION;
      tasas += l->IMPORTETASAS;
    }
    base = base + retencion - tasas;
    // SUBTOTAL takes off the receipt's discount amount, while base, VAT and surcharge take off its
    // percentage. With base 200, VAT 40, PORDTO 10 and IMPORTEDTO 20, SUBTOTAL gains 180, the base
    // becomes 180 and the VAT 36.
    SUBTOTAL += base;
    SUBTOTAL -= r->IMPORTEDTO;
    base -= Round2(base * r->PORDTO / 100);
    iva -= Round2(iva * r->PORDTO / 100);
    recargo -= Round2(recargo * r->PORDTO / 100);
    IMPORTEDTO += Round2(r->IMPORTEDTO);
    ImporteRecFinanciero += Round2(r->GetImporteRecFinanciero());
    totalBase_ += base;
    TOTALIVA += iva;
    TOTALRECARGO += recargo;
    // Carriage is added after the discount, so it is not reduced by it, and SUBTOTAL leaves it
    // out. With carriage of 10 and 2 of VAT on it, the example reaches a base of 190 and VAT of
    // 38.
    portes_ += Round2(r->PORTES);
    totalBase_ += Round2(r->PORTES);
    TOTALIVA += Round2(r->IVAPORTES);
    TOTALRECARGO += Round2(r->RECPORTES);
  }
  // Sums of doubles pick up small binary residues, so these are brought to cents before they enter
  // Total.
  for (double* v : {&totalBase_, &TOTALIVA, &TOTALRECARGO, &ImporteRecFinanciero, &impRetencion_, &totalTasas_,
                    &totalIvaTasas_, &totalRecargoTasas_})
    *v = Round2(*v);
  // Either condition leaves the invoice without VAT and surcharge, and the finance surcharge joins
  // the base: 190 with 5 of finance surcharge gives 195 for both base and Total. In the other
  // branch the same receipt, with its 38 of VAT, gives 233.
  if (Proveedor->GetCee() == 'S' || Proveedor->GetTipoOper() == "04") {
    Total = totalBase_ + ImporteRecFinanciero;
    totalBase_ = Total;
    TOTALIVA = TOTALRECARGO = 0;
  } else {
    Total = totalBase_ + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero - impRetencion_ + totalTasas_ + totalIvaTasas_ +
            totalRecargoTasas_ + totalImpEspecial_ + impIvaImpEspecial_ + recImpEspecial_;
  }
  // Called last, so the listener sees finished totals.
  if (OnCambio) OnCambio(*this);
}

// ---- storing ----

int TFacturaEntradaAlmacen::Insertar(TIBSQL& sql) {
  ExigirVencimientos(anticipoTotal_);
  // Replaces whatever the flag held. It has to be settled before Enlazar, which binds it as
  // PAGADO, and before the receipts are marked, which use it too.
  Cobrado = AlbaranesCobrados();
  // The text depends on the column table alone, so it is built once for all invoices.
  static const std::string texto = Columnas().TextoAlta("FACTURACOMPRA");
  SetSQL(sql, {texto});
  Enlazar(sql, true);
  const int filas = ExecSQL(sql);
  // Receipts and due dates carry the invoice's key, so its row goes in before them.
  MarcarAlbaranesFacturados(sql);
  InsertarVencimientos(sql);
  MarcarGuardado();
  if (OnCambio) OnCambio(*this);
  return filas;
}

int TFacturaEntradaAlmacen::Actualizar(TIBSQL& sql) {
  MarcarGuardado();
  // PAGADO follows the flag only while no due date or advance decides it.
  static const std::string sinPagado = Columnas().TextoCambio("FACTURACOMPRA");
  // PAGADO is kSoloAlta and so missing from the update text; this copy gets it as the last
  // assignment. It depends on the text holding " WHERE " with both spaces: if it were not found,
  // insert would throw std::out_of_range.
  static const std::string conPagado = [] {
    std::string t = sinPagado;
    return t.insert(t.find(" WHERE "), ", PAGADO = :PAGADO");
  }();
  const bool pagado = vencimientos_.empty() && anticipoTotal_ == 0;
  SetSQL(sql, {pagado ? conPagado : sinPagado});
  Enlazar(sql, false);
  // The parameter exists only in the text chosen for this case.
  if (pagado) BindParams(sql, {{"PAGADO", YesNo(Cobrado)}});
  const int filas = ExecSQL(sql);
  // The count of header rows is checked before any receipt is touched.
  ExigirCabecera(filas, GetDescripcion());
  // All links are released and then set again for the receipts held now, so one taken off the list
  // since the last save does not stay invoiced. In the opposite order the release would undo the
  // new marks.
  EliminarLineas(sql);
  MarcarAlbaranesFacturados(sql);
  return filas;
}

// ---- deleting ----

bool TFacturaEntradaAlmacen::TieneVencimientosCerrados(TIBQuery& trabajo) {
  // One due date that is paid or remitted is enough, so only the presence of a row is tested.
  OpenSQL(trabajo,
          {"SELECT VP.VENCIMIENTO_", "FROM VENCIMIENTOPAGO VP", "JOIN VENCIMIENTO V ON V.VENCIMIENTO_=VP.VENCIMIENTO_",
           "WHERE (VP.SERIE_=:SERIE_ AND VP.FACTURA_=:FACTURA_) AND (VP.PAGADO='S' OR V.REMESADO='S')"},
          {{"SERIE_", GetSerie()->GetSerie()}, {"FACTURA_", Numero}});
  const bool cerrados = !trabajo.Eof();
  trabajo.Close();
  return cerrados;
}

int TFacturaEntradaAlmacen::Eliminar(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  // Only a direct invoice raises the question, as && stops at the first false. The answer is kept
  // and acted on only once no closed due date stands in the way.
  const bool conAlbaranes = fDirecta_ == 1 && QuiereEliminarAlbaranes();
  if (TieneVencimientosCerrados(trabajo)) {
    MessageBox(Format("No se puede eliminar la factura %0.4d/%0.7d ya que tiene vencimientos pagados y/o remesados",
                      GetSerie()->GetSerie(), Numero),
               "Eliminar factura", MsgKind::Warning, mbOK);
    // TFacturaDirecta::Eliminar reads this 0 as a refusal and leaves its note alone.
    return 0;
  }
  if (conAlbaranes) EliminarAlbaranes(sql, trabajo);
  // Clears the key on the receipts held in memory and tells their listeners; the rows in the table
  // are freed by EliminarLineas below.
  for (const auto& albaran : albaranes_) {
    albaran->SetSerieFactura(0);
    albaran->SetFactura(0);
    albaran->SetFechaFactura(0);
    if (albaran->OnCambio) albaran->OnCambio(*albaran);
  }
  MarcarGuardado();
  // What refers to the invoice is released or deleted first and its own row last. The result
  // counts only that row, so it is 0 if the invoice was not stored.
  EliminarLineas(sql);
  EliminarVencimientos(sql);
  EliminarReferenciasAnticipos(sql);
  return ExecSQL(sql, {"delete from FACTURACOMPRA where FACTURA_ = :FACTURA_ AND SERIEFAC_ = :SERIEFAC_"},
                 {{"FACTURA_", Numero}, {"SERIEFAC_", GetSerie()->GetSerie()}});
}

// ---- loading ----

int TFacturaEntradaAlmacen::CargarCabecera(TIBQuery& query) {
  OpenSQL(query, {"select * from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_=:FACTURA_"},
          {{"SERIEFAC_", GetSerie()->GetSerie()}, {"FACTURA_", Numero}});
  // The query is left open on the invoice's row, because Cargar still reads the signature from it.
  const int filas = query.Eof() ? 0 : query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  return filas;
}

int TFacturaEntradaAlmacen::Cargar(TIBQuery& query) {
  const int filas = CargarCabecera(query);
  // Has to come before CargarLineas, which reuses the query and loses the invoice's row.
  if (filas > 0) CargarFirma(query, "FC_FIRMA", "FC_FECHAFIRMA");
  // Receipts and due dates are looked up by key even when no header was found; the caller learns
  // of that from the 0 returned.
  CargarLineas(query);
  CargarVencimientos(query);
  query.Close();
  MarcarGuardado();
  return filas;
}

void TFacturaEntradaAlmacen::LeerRelacionados(TDataSet& ds, TIBQuery& trabajo) {
  GetSerie()->SetSerie(ds.FieldByName("SERIEFAC_").AsInteger());
  // Each lookup goes by the code set just before it, and runs on `trabajo` so that `ds` stays on
  // its row.
  GetSerie()->Consultar(trabajo);
  Proveedor->SetCodigo(ds.FieldByName("PROVEEDOR_").AsString());
  Proveedor->Consultar(trabajo);
  // Taken from the invoice's row after the supplier has been looked up, so it keeps the name
  // stored with the invoice.
  NOMPROVEEDOR = ds.FieldByName("NOMPROVEEDOR").AsString();
  Vendedor.SetVendedor(ds.FieldByName("VENDEDOR_").AsString());
  // The seller is not looked up: code and name both come from the invoice's row.
  Vendedor.SetNombre(ds.FieldByName("NOMVENDEDOR").AsString());
  banco_->SetEntidad(ds.FieldByName("ENTIDAD_PAGO").AsInteger());
  banco_->SetSucursal(ds.FieldByName("SUCURSAL_PAGO").AsInteger());
  cuenta_->SetCuenta(ds.FieldByName("CUENTA_PAGO").AsInt64());
  ivaPortes_->SetCodigo(ds.FieldByName("CODIVAPORTES").AsInteger());
  // Codes of 0 or below are kept without a lookup; a negative one still has its meaning in Admite.
  if (ivaPortes_->GetCodigo() > 0) ivaPortes_->Consultar(trabajo);
  ivaImpEspecial_->SetCodigo(ds.FieldByName("PORIVAIMPESPECIAL").AsInteger());
  if (ivaImpEspecial_->GetCodigo() > 0) ivaImpEspecial_->Consultar(trabajo);
}

void TFacturaEntradaAlmacen::LeerTicketBai(TDataSet& ds, TIBQuery& trabajo) {
  // FindField gives null for a missing column, where FieldByName would raise, so a row set without
  // it still loads.
  TField* id = ds.FindField("TICKETBAI_ID");
  if (!id) return;
  try {
    TicketBaiId = id->AsInteger();
    // Ids from 1 up name a record to read; lower ones leave the invoice with none.
    if (TicketBaiId >= 1) {
      CrearTicketBai(TicketBaiId);
      GetTicketBai()->Consultar(trabajo);
    } else {
      SetTicketBai(nullptr);
    }
  } catch (const std::exception& e) {
    // The record only accompanies the invoice: one that does not read is
    // logged and left out, and the invoice loads.
    SetTicketBai(nullptr);
    // Without a service context the failure goes unlogged, and loading still carries on.
    if (TSvcContext* svc = GetSvcContext())
      svc->EscribirLog(2, GetDescripcion() + ": no se ha podido leer el registro TicketBAI: " + e.what());
  }
}

void TFacturaEntradaAlmacen::CargarDeDataSet(TIBQuery& fila) {
  // The lookups need a query of their own, since running them on `fila` would lose the row being
  // read. It shares the row's transaction and so sees the same data.
  TIBQuery trabajo(fila.Database(), fila.Transaction());
  Columnas().Leer(fila, *this);
  LeerRelacionados(fila, trabajo);
  // Comes after Leer and LeerRelacionados, which between them set the number and series that
  // identify the invoice.
  CargarAnticipos(trabajo);
  // A missing or NULL column leaves xml_ as it was.
  if (TField* xml = fila.FindField("XMLEFACTURA"); xml && !xml->IsNull()) xml_->SetText(xml->AsString());
  LeerTicketBai(fila, trabajo);
}
