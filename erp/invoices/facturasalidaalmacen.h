#pragma once
// A sales invoice made from delivery notes (FACTURA, TIPO_ 11): the header
// row with the customer data printed on it, the FACe header
// (FACE_AMP_CABE_FAC), the notes it invoices (SALIDAALMACEN rows pointing at
// it through SERIEFAC_ / NUMEROFAC_), its due dates and the advances it
// applies. Storing writes the header, marks the held notes and writes the
// due dates and the FACe header; deleting refuses an invoice with collected
// or remitted due dates and then releases the notes.
//
// Ownership: the invoice owns its bank account, the bank beside it, the
// shipping VAT, the sale type, the contact, copies of the notes it holds,
// its due dates, both advance lists and the corrective invoice issued for it.
// Lifetime: what the getters return lives as long as the invoice.
// Threads: one at a time; every operation runs on the caller's query or
// statement and commits nothing. Database errors reach the caller; refusals
// go to the notifier and give 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/invoices/facturaalmacen.h"
#include "erp/pos/documentocaja.h"

class TBanco;
class TContactoCliente;
class TCuentaBancaria;
class TFacturaSalidaRectificativa;
class TIva;
class TSalidaAlmacen;
class TSerie;
class TTipoVenta;
class TVencimientoCobro;
class TVtoAnticipoCobro;

extern template class TFacturaAlmacen<TDocumentoCaja, TSalidaAlmacen, TVencimientoCobro, TVtoAnticipoCobro>;

class TFacturaSalidaAlmacen
    : public TFacturaAlmacen<TDocumentoCaja, TSalidaAlmacen, TVencimientoCobro, TVtoAnticipoCobro> {
 public:
  TFacturaSalidaAlmacen();
  ~TFacturaSalidaAlmacen() override;
  // Refused (0, nothing changed) while a due date is collected or remitted;
  // otherwise releases the notes, deletes the due dates, the advance
  // references, the FACe header and the row. A corrective invoice, or a
  // direct one whose user agrees, deletes its notes too.
  int Eliminar(TIBSQL& sql) override;
  // Writes the row (the key, till, TicketBAI id and direct flag untouched),
  // marks the held notes again and rewrites the FACe header. COBRADO is
  // written only without due dates and advances.
  int Actualizar(TIBSQL& sql) override;
  // Writes the row (COBRADO from the held notes), marks the notes, inserts
  // the due dates and the FACe header. Raises before any write when the
  // invoice applies advances and holds no due dates.
  int Insertar(TIBSQL& sql) override;
  // The header (CargarCabecera), signature, notes and due dates; the header
  // rows found (2 when two corrective invoices rectify this one).
  int Cargar(TIBQuery& query) override;
  // The header from a FACTURA row; optional and joined columns are read
  // only when the row has them.
  void CargarDeDataSet(TIBQuery& fila) override;
  // True when exactly one FACTURA row has this series and number.
  bool Existe(TIBQuery& query) override;
  // Loads every SALIDAALMACEN row pointing at the invoice: a TAlbaranVenta
  // for type 10, else a TSalidaAlmacen.
  void CargarLineas(TIBQuery& query) override;
  // Releases every SALIDAALMACEN row pointing at the invoice (the held
  // objects are not changed).
  void EliminarLineas(TIBSQL& sql) override;

  // A row of an invoice list: reads the row only. Returns 1.
  virtual int CargarDeListado(TDataSet& ds);
  // The header row with its FACe header and collection account; the rows.
  int CargarCabecera(TIBQuery& query);
  int GuardarEnviadoEmail(TIBSQL& sql);
  // Replaces the FACe header row; 0 when the header is empty.
  int GuardarDatosFace(TIBSQL& sql);
  // The first number at or above the larger of the series' next and start
  // invoice numbers that no FACTURA row of the series uses; it becomes the
  // invoice's number. The series counter is the caller's to write.
  int32_t SiguienteNumero(TIBQuery& query);

  // The invoice date (FECHACIERRE; FECHA_APERTURA is its day).
  TDateTime GetFechaFactura() const { return GetFecha(); }
  void SetFechaFactura(TDateTime v) { SetFecha(v); }
  TCuentaBancaria& GetCuentaBancaria() const { return *cuenta_; }
  TBanco& GetBanco() const { return *banco_; }
  TIva& GetIvaPortes() const { return *ivaPortes_; }
  TTipoVenta& GetTipoVenta() const { return *tipoVenta_; }
  TContactoCliente& GetContacto() const { return *contacto_; }
  // Advances applied while storing (those loaded: GetAnticipos).
  Anticipos& GetAnticiposAplicados() { return anticiposAplicados_; }
  // The corrective invoice issued for this one; nullptr when there is none.
  TFacturaSalidaRectificativa* GetRectificativa() const { return rectificativa_.get(); }
  void SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f);

  void SetBase(double v) { BASE = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetPortes(double v) { PORTES = v; }
  void SetObservaciones(const std::string& v) { ObservacionesFactura = v; }
  void SetPorRetencion(double v) { PORRETENCION = v; }
  void SetImpRetencion(double v) { IMPRETENCION = v; }
  void SetTotalTasas(double v) { TOTALTASAS = v; }
  void SetAnticipoTotal(double v) { ANTICIPOTOTAL = v; }
  void SetTotalIvaTasas(double v) { TOTALIVA_TASAS = v; }
  void SetTotalRecargoTasas(double v) { TOTALRECARGO_TASAS = v; }
  void SetCriterioCaja(char v) { CRITERIOCAJA = v; }
  void SetFechaOperacion(TDateTime v) { FECHA_OPERACION = v; }
  void SetPeriodoFacIni(TDateTime v) { PERIODO_FAC_INI = v; }
  void SetLiteralLegal(const std::string& v) { LITERAL_LEGAL = v; }
  void SetOpCodigo(const std::string& v) { OP_CODIGO = v; }
  void SetSubvenDesc(const std::string& v) { SUBVEN_DESC = v; }
  void SetSubvenImp(double v) { SUBVEN_IMP = v; }
  void SetRectificada(uint8_t v) { FRARECTIFICADA = v; }
  void SetRectificativa(uint8_t v) { FRARECTIFICATIVA = v; }
  uint8_t GetRectificada() const { return FRARECTIFICADA; }
  uint8_t GetEsRectificativa() const { return FRARECTIFICATIVA; }
  void SetFDirecta(int32_t v) { FDIRECTA = v; }
  int32_t GetFDirecta() const { return FDIRECTA; }

  // ---- header fields (FACTURA, FACE_AMP_CABE_FAC) ----
  double BASE = 0;
  std::string REFERENCIA;
  double PORTES = 0;
  std::string ObservacionesFactura;  // OBSERVACIONES of the invoice row
  double PORRETENCION = 0;           // loaded only; stored as 0
  double IMPRETENCION = 0, TOTALTASAS = 0;
  double ANTICIPOFAC = 0, ANTICIPOTOTAL = 0;
  int32_t CCARTANTICIPO = 0;
  double TOTALIVA_TASAS = 0, TOTALRECARGO_TASAS = 0;
  char CRITERIOCAJA = 'N';  // 0 when the row holds an empty text
  TDateTime FECHA_OPERACION = 0, PERIODO_FAC_INI = 0, PERIODO_FAC_FIN = 0;
  std::string LITERAL_LEGAL, OP_CODIGO, SUBVEN_DESC;
  double SUBVEN_IMP = 0;
  std::string NUM_REG_FACE, ERROR_ENVIO_FACE;
  TDateTime FECHA_RECEP_FACE = 0;
  uint8_t FRARECTIFICADA = 0, FRARECTIFICATIVA = 0;
  int32_t FDIRECTA = 0;
  std::string CID;

  // --- From notes, due dates and advances ---
  virtual int MarcarAlbaranesFacturados(TIBSQL& sql);
  int InsertarVencimientos(TIBSQL& sql, bool actualizarCliente);
  int EliminarVencimientos(TIBSQL& sql);
  int CargarVencimientos(TIBQuery& query);
  int LimpiarVencimientos();
  void EliminarReferenciasAnticipos(TIBSQL& sql);
  void CargarAnticipos(TIBQuery& query);
  // Takes `albaran` into the invoice when it may join (never an invoiced
  // note; after the first, only with the same customer, shipping VAT, sale
  // type and, without `serie`, series). The invoice keeps a private copy; the
  // caller's note points at the invoice and is marked invoiced and finished
  // in memory. The first note gives customer, seller, series (`serie`'s when
  // given) and sale type. 1 when it joined, else 0; nothing is written and
  // `query` is not used.
  int AnadirAlbaran(TSalidaAlmacen* albaran, TIBQuery& query, TSerie* serie = nullptr);
  // The totals from the held notes, rounding upward meanwhile: each line
  // amount to cents, each note's discount, the sums to cents at the end, VAT
  // and surcharge recomputed so that the parts add up to the total.
  void CalcularTotales(TIBQuery& query) override;
  // Writes the uses of the applied advances (REFERENCIASVTO, sales side)
  // whose amount is not 0; the rows written.
  int GuardarReferenciasAnticipos(TIBSQL& sql);
  // Whether deleting the invoice deletes its delivery notes too: those of a
  // direct invoice when the user says so.
  virtual bool EliminaSusAlbaranes() const;

 private:
  // Gathers the held notes' advances, stores their uses and settles the last
  // due date with them; the credit they give the customer.
  double AplicarAnticipos(TIBSQL& sql);
  // The notes loaded to apply their advances: an own advance names its note.
  // Declared before the advance lists so that the advances go first.
  Albaranes albaranesAnticipos_;

 public:
  // --- end ---

 private:
  friend struct ColumnasFacturaVenta;

  int GrabarCabecera(TIBSQL& sql, bool alta);
  void LeerCliente(TDataSet& ds, TIBQuery& consulta);
  void LeerCuenta(TDataSet& ds);
  void CargarTicketBai(TDataSet& ds, TIBQuery& consulta);

  // Declared so that the bank is freed before the account.
  std::unique_ptr<TCuentaBancaria> cuenta_;
  std::unique_ptr<TBanco> banco_;
  std::unique_ptr<TIva> ivaPortes_;
  std::unique_ptr<TTipoVenta> tipoVenta_;
  std::unique_ptr<TContactoCliente> contacto_;
  Anticipos anticiposAplicados_;
  std::unique_ptr<TFacturaSalidaRectificativa> rectificativa_;
};
