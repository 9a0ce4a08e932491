#pragma once
// The invoice issued at a point-of-sale till (document type 12), stored in
// FACTURA beside the sales invoices but always as a row of a till (CAJA_) and
// a shift (TURNO). Its identity is the number and the series of the till of
// its shift (not the document's own series); its lines go to LINEAFACTURA,
// its payment split to FACTURA_FP and the amount put on the customer's
// account (CUENTA) becomes one point-of-sale due date (VENCIMIENTOTPV) with
// the customer's DEBE and SALDO following it.
//
// Use: the point of sale builds it (till, shift, customer, lines, amounts),
// numbers it with SiguienteNumero and stores it with Guardar; the due date
// for CUENTA comes from GenerarVencimiento before the insert, the update
// rebuilds it. Cargar reads it back with its lines, split and due date.
// Ownership: the invoice owns its line list and lines (a new invoice has an
// empty list), its payment split, its due date and its TicketBAI record; the
// grouped tickets are the caller's (the list only refers to them).
// Lifetime: what the getters return lives as long as the invoice (the due
// date until the next GenerarVencimiento or load).
// Threads: one at a time. Every operation works on the caller's query or
// statement of an open transaction, never commits, and lets database errors
// reach the caller (the refused delete aside, see Eliminar).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/pos/documentocaja.h"

class TVencimientoTPV;
struct TDocumentoTPV;
template <class T>
class TColumnas;

class TFacturaTPV : public TDocumentoCaja {
 public:
  TFacturaTPV();
  ~TFacturaTPV() override;

  // Refused (a warning, 0, nothing deleted) while a due date of the invoice
  // was collected or remitted; else its lines, its due dates (their amounts
  // off the customer's balance) and its row. The payment split stays.
  int Eliminar(TIBSQL& sql) override;
  // The row, then lines and payment split rewritten and the due dates
  // rebuilt: the stored ones go (their amounts off the customer's balance)
  // and a CUENTA other than 0 makes a new one. A collected or remitted due
  // date stays as it is: an update that would charge another amount or
  // customer raises before writing anything. Raises, writing nothing, when
  // the row is not stored. The flags stay.
  int Actualizar(TIBSQL& sql) override;
  // The row, its lines, the due date held (its amount on the customer's
  // DEBE) and the payment split; the invoice is then neither new nor
  // modified.
  int Insertar(TIBSQL& sql) override;
  // The header of the number in the till's series with its lines, due date
  // and TicketBAI record, then the payment split (emptied when there is no
  // such invoice). Returns the rows found.
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  // BASE, CUANTIAIVA, CUANTIARECARGO, the discount and the total from the
  // lines (or the grouped tickets), the total and the taxes at two decimals
  // (half away from zero, as the ticket's); APAGAR = total - BONIFICACION.
  void CalcularTotales(TIBQuery& query) override;
  // Takes the sold quantities out of the till's warehouse (variants, extras,
  // kit components and set-menu dishes included); RevertirStock puts the
  // same back. Neither looks at or changes the STOCK flag.
  void AplicarStock(TIBSQL& sql) override;
  void RevertirStock(TIBSQL& sql) override;
  // The validated flag of the invoice's row on its till.
  void SetValidado(TIBSQL& sql) override;
  void Reservado13() override {}
  // TICKETBAI_ID on the invoice's row on its till.
  int GuardarTicketBaiId(TIBSQL& sql) override;
  // "factura_" and "Factura <series>/<number>".
  TOrigenBonos GetOrigenBonos() const override;
  void NombrarEnVencimiento(TVencimientoTPV& v) override;
  std::string GetDescripcion() override { return ""; }
  // The FACTURA row the dataset stands on, the customer read in full, its
  // lines, due date and TicketBAI record. Columns outside the point-of-sale
  // header are read only when the row has them; a missing one of the header
  // raises. Only the TicketBAI record's read is guarded: its failure is
  // logged and leaves the invoice without one.
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // Appends the LINEAFACTURA rows of the invoice to the line list, rebuilding
  // set menus, kits, variants and extras. A line cancelling a position not
  // read yet raises.
  void CargarLineas(TIBQuery& query) override;
  // The LINEAFACTURA rows of the invoice on its till.
  void EliminarLineas(TIBSQL& sql) override;
  // Writes the lines into LINEAFACTURA numbered from 0; their count.
  int InsertarLineas(TIBSQL& sql);

  // The first number from 1 that no invoice of the till's series takes;
  // it becomes the invoice's number.
  int32_t SiguienteNumero(TIBQuery& query);
  // One column each, on every row of the number and series whatever its
  // till; the rows updated.
  int GuardarContado(TIBSQL& sql);
  int GuardarCambioObservaciones(TIBSQL& sql);
  int GuardarEnviadoEmail(TIBSQL& sql);

  // Payment split: read back (emptied first), written one row per item from
  // NUMERO 0, deleted.
  int CargarFormasPago(TIBQuery& query);
  int InsertarFormasPago(TIBSQL& sql);
  void EliminarFormasPago(TIBSQL& sql);
  // Due date: the first stored one by NUMERO; a new one of `importe` dated
  // at the closing date (nothing written); the one held written with its
  // amount on the customer's DEBE; the stored ones deleted with their
  // movements' DEBE and HABER off the customer.
  int CargarVencimiento(TIBQuery& query);
  void GenerarVencimiento(TIBQuery& query, double importe);
  int InsertarVencimiento(TIBSQL& sql);
  void EliminarVencimientos(TIBSQL& sql);

  TVencimientoTPV* GetVencimiento() const { return vencimiento_.get(); }
  // The tickets this invoice groups; not owned.
  std::vector<TDocumentoVenta*>& GetTicketsAgrupados() { return ticketsAgrupados_; }
  void SetNumComanda(int32_t v) { NUMCOMANDA = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetId(const std::string& v) { ID = v; }

  int32_t NUMCOMANDA = 0;  // kitchen-order number
  std::string REFERENCIA;
  TDateTime HORAIMPCUENTA = 0;  // bill printing time
  std::string ID;
  std::string TPVPC_CECABANK;  // card terminal references
  std::string TPVPC_REDSYS;
  std::string CID;

 private:
  static const TColumnas<TFacturaTPV>& Columnas();
  // How its payment split and due dates are addressed.
  TDocumentoTPV Filas() const;
  void LeerCabecera(TDataSet& ds, TIBQuery& consulta);
  void CargarTicketBai(TIBQuery& consulta);
  void EnlazarCabecera(TIBSQL& sql, bool alta);
  // Takes `signo` times the sold quantities out of the till's warehouse.
  void MoverStock(TIBSQL& sql, double signo);
  // The till's series and code.

  std::vector<TDocumentoVenta*> ticketsAgrupados_;
  std::unique_ptr<TVencimientoTPV> vencimiento_;
};
