#pragma once
// The purchase invoice a supplier issues over goods receipts: one row of
// FACTURACOMPRA keyed by SERIEFAC_ and FACTURA_. Its lines are those of the
// receipts that point at it (ENTRADAALMACEN.SERIEFAC_ / FACTURA_); besides
// the header it keeps the payment account, its payable due dates
// (VENCIMIENTO + VENCIMIENTOPAGO), the supplier advances it applies
// (REFERENCIASVTO, ES 'E'), the e-invoice XML text and its TicketBAI link.
//
// Use: AnadirAlbaran for each receipt, SiguienteNumero (the caller stores the
// series counter), add the due dates, then Guardar; or set series and number
// and Cargar. The payables also use bare objects as value holders (key, date,
// reference, supplier), which nothing loads or stores.
// Ownership: the invoice owns copies of the receipts it holds, its due dates,
// the advances it loaded, the receipts it reads again when it applies
// advances (and their advances, which it refers to while it stores), both VAT
// types, the payment account and its bank, and the XML text. The receipt given
// to AnadirAlbaran stays the caller's.
// Lifetime: what the getters return lives as long as the invoice, or until the
// next load or AnadirAlbaran replaces it.
// Threads: one thread at a time; every operation runs on the caller's query or
// statement of an open transaction and never commits. Database errors reach
// the caller, who rolls back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documentocompra.h"
#include "erp/invoices/facturaalmacen.h"

class TBanco;
class TCuentaBancaria;
class TEntradaAlmacen;
class TAlbaranCompra;
class TIva;
class TStringList;
class TVencimientoPago;
class TVtoAnticipoPago;
template <class T>
class TColumnas;

extern template class TFacturaAlmacen<TDocumentoCompra, TEntradaAlmacen, TVencimientoPago, TVtoAnticipoPago>;

class TFacturaEntradaAlmacen
    : public TFacturaAlmacen<TDocumentoCompra, TEntradaAlmacen, TVencimientoPago, TVtoAnticipoPago> {
 public:
  TFacturaEntradaAlmacen();
  ~TFacturaEntradaAlmacen() override;

  // Refuses (a warning, 0, nothing changed) an invoice with a paid or remitted
  // due date; else releases the receipts, deletes the due dates (giving the
  // supplier and the advances back what they had taken) and the references to
  // advances, then the row. Rows deleted. A direct invoice asks first whether
  // its receipts go too.
  int Eliminar(TIBSQL& sql) override;
  // Rewrites the row (PAGADO only without due dates and advances), then marks
  // exactly the held receipts invoiced; rows updated.
  int Actualizar(TIBSQL& sql) override;
  // Inserts the row, marks the receipts invoiced and stores the due dates
  // with the advances they apply; rows inserted. An invoice that applies
  // advances without a due date is refused before any write (raises).
  int Insertar(TIBSQL& sql) override;
  // Header, signature, receipts and due dates of the series and number set;
  // 1 when the invoice exists, else 0 with the header untouched.
  int Cargar(TIBQuery& query) override;
  // The totals from the held receipts, rounding upward while it runs.
  void CalcularTotales(TIBQuery& query) override;
  // The header from a FACTURACOMPRA row; the optional columns are read only
  // when the row has them. A failure while reading the TicketBAI record is
  // logged and leaves the invoice without one.
  void CargarDeDataSet(TIBQuery& fila) override;
  // The invoiced receipts (purchase delivery notes loaded whole); rows found.
  int CargarLineas(TIBQuery& query) override;
  // Releases every receipt of the stored invoice; rows updated.
  int EliminarLineas(TIBSQL& sql) override;

  // The first number at or above the larger of the series' next and first
  // purchase-invoice numbers that no invoice of the series uses; it becomes
  // the invoice's number. The series must be loaded; nothing is written.
  int32_t SiguienteNumero(TIBQuery& query);
  // Takes a copy of the receipt: 1, or 0 when it is absent, invoiced, or of
  // another series, supplier or carriage VAT than those held. The first one
  // gives the invoice its series, date (now), seller and supplier. The given
  // receipt points at this invoice and is marked invoiced, in memory only.
  int AnadirAlbaran(TEntradaAlmacen* albaran, TIBQuery& query);
  // The header row alone; rows found. The query stays open.
  int CargarCabecera(TIBQuery& query);
  // Marks each held receipt invoiced by this invoice; rows updated.
  int MarcarAlbaranesFacturados(TIBSQL& sql);
  // Whether a due date of the stored invoice is paid or remitted: Eliminar
  // then refuses, so a caller that deletes more than the invoice asks first.
  bool TieneVencimientosCerrados(TIBQuery& trabajo);

  // ---- due dates and advances (facturaentradaalmacen_vencimientos.cpp) ----
  // Replaces the due dates with the stored ones; rows read.
  int CargarVencimientos(TIBQuery& query);
  void LimpiarVencimientos();
  // Stores the due dates (linked to this invoice and its supplier), applies
  // the advances of the held receipts and of the orders they served, and adds
  // the amounts to the supplier's balance; rows of the due dates' inserts.
  int InsertarVencimientos(TIBSQL& sql);
  // Gives back to the advances what the due dates' settling movements used,
  // takes the movements' sums off the supplier's balance and deletes the due
  // dates; rows deleted.
  int EliminarVencimientos(TIBSQL& sql);
  void EliminarReferenciasAnticipos(TIBSQL& sql);
  // One REFERENCIASVTO row per advance to reference with an amount; rows.
  int GuardarReferenciasAnticipos(TIBSQL& sql);
  // Replaces the loaded advances with those the stored invoice applies.
  void CargarAnticipos(TIBQuery& query);

  // ---- fields ----
  TDateTime GetFechaFactura() const { return fechaFactura_; }
  void SetFechaFactura(TDateTime v) { fechaFactura_ = v; }
  const std::string& GetReferencia() const { return referencia_; }
  void SetReferencia(const std::string& v) { referencia_ = v; }
  double GetTotalBase() const { return totalBase_; }
  void SetTotalBase(double v) { totalBase_ = v; }
  double GetPortes() const { return portes_; }
  void SetPortes(double v) { portes_ = v; }
  const std::string& GetObservaciones() const { return observaciones_; }
  void SetObservaciones(const std::string& v) { observaciones_ = v; }
  double GetPorRetencion() const { return porRetencion_; }
  void SetPorRetencion(double v) { porRetencion_ = v; }
  double GetImpRetencion() const { return impRetencion_; }
  void SetImpRetencion(double v) { impRetencion_ = v; }
  double GetTotalTasas() const { return totalTasas_; }
  void SetTotalTasas(double v) { totalTasas_ = v; }
  double GetTotalImpEspecial() const { return totalImpEspecial_; }
  void SetTotalImpEspecial(double v) { totalImpEspecial_ = v; }
  double GetImpIvaImpEspecial() const { return impIvaImpEspecial_; }
  void SetImpIvaImpEspecial(double v) { impIvaImpEspecial_ = v; }
  double GetRecImpEspecial() const { return recImpEspecial_; }
  void SetRecImpEspecial(double v) { recImpEspecial_ = v; }
  double GetAnticipoTotal() const { return anticipoTotal_; }
  void SetAnticipoTotal(double v) { anticipoTotal_ = v; }
  double GetTotalIvaTasas() const { return totalIvaTasas_; }
  void SetTotalIvaTasas(double v) { totalIvaTasas_ = v; }
  double GetTotalRecargoTasas() const { return totalRecargoTasas_; }
  void SetTotalRecargoTasas(double v) { totalRecargoTasas_ = v; }
  // CRITERIOCAJA: 'N' in a new invoice, character 0 when stored empty.
  char GetCriterioCaja() const { return criterioCaja_; }
  TDateTime GetFechaContable() const { return fechaContable_; }
  void SetFechaContable(TDateTime v) { fechaContable_ = v; }
  // FDIRECTA: 1 on an invoice stored by a direct purchase invoice.
  int32_t GetFDirecta() const { return fDirecta_; }
  void SetFDirecta(int32_t v) { fDirecta_ = v; }
  const std::string& GetCID() const { return cid_; }
  TIva& GetIvaPortes() const { return *ivaPortes_; }
  TIva& GetIvaImpEspecial() const { return *ivaImpEspecial_; }
  TStringList& GetXmlEFactura() const { return *xml_; }
  TCuentaBancaria& GetCuentaBancaria() const { return *cuenta_; }
  TBanco& GetBanco() const { return *banco_; }
  // The advances the last InsertarVencimientos referenced (not owned: they
  // belong to the receipts it read again).
  const std::vector<TVtoAnticipoPago*>& GetAnticiposAReferenciar() const { return aReferenciar_; }

 private:
  static const TColumnas<TFacturaEntradaAlmacen>& Columnas();
  void Enlazar(TIBSQL& sql, bool alta);
  void LeerRelacionados(TDataSet& ds, TIBQuery& trabajo);
  void LeerTicketBai(TDataSet& ds, TIBQuery& trabajo);
  bool Admite(const TEntradaAlmacen& albaran) const;
  void AnotarAnticiposDeAlbaranes(TIBSQL& sql, TIBQuery& trabajo);
  void AplicarAnticipos(TIBSQL& sql, TIBQuery& trabajo, double& debe);
  void DevolverUsados(TIBSQL& sql, TIBQuery& trabajo);
  void QuitarSaldos(TIBSQL& sql, TIBQuery& trabajo);
  int CargarAnticiposDe(TIBQuery& query, int32_t serie, int32_t numero, bool deAlbaranes);

  TDateTime fechaFactura_ = 0;            // FECHA
  double totalBase_ = 0;                  // TOTALBASE
  std::string referencia_;                // REFERENCIA: the supplier's own
  double portes_ = 0;                     // PORTES
  std::unique_ptr<TIva> ivaPortes_;       // CODIVAPORTES
  std::string observaciones_;             // OBSERVACIONES
  double porRetencion_ = 0;               // PORRETENCION: read only, stored as 0
  double impRetencion_ = 0;               // IMPRETENCION
  double totalTasas_ = 0;                 // TOTALTASAS
  double totalImpEspecial_ = 0;           // TOTALIMPESPECIAL
  double impIvaImpEspecial_ = 0;          // IMPIVAIMPESPECIAL
  double recImpEspecial_ = 0;             // RECIMPESPECIAL
  std::unique_ptr<TIva> ivaImpEspecial_;  // PORIVAIMPESPECIAL
  double anticipoTotal_ = 0;              // ANTICIPOTOTAL
  double totalIvaTasas_ = 0;              // TOTALIVA_TASAS
  double totalRecargoTasas_ = 0;          // TOTALRECARGO_TASAS
  char criterioCaja_ = 'N';               // CRITERIOCAJA
  TDateTime fechaContable_ = 0;           // FECHA_CONTABLE
  int32_t fDirecta_ = 0;                  // FDIRECTA
  std::string cid_;                       // CID
  std::unique_ptr<TStringList> xml_;      // XMLEFACTURA
  // Declared so that the bank is freed before the account.
  std::unique_ptr<TCuentaBancaria> cuenta_;  // CUENTA_PAGO
  std::unique_ptr<TBanco> banco_;            // ENTIDAD_PAGO, SUCURSAL_PAGO
  // The receipts read again by InsertarVencimientos, and the advances of
  // theirs that it references; both replaced on every run.
  std::vector<std::unique_ptr<TAlbaranCompra>> leidos_;
  std::vector<TVtoAnticipoPago*> aReferenciar_;
};
