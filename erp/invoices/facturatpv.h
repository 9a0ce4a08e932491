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
// for CUENTA comes from CrearVencimiento before the insert, the update
// rebuilds it. Cargar reads it back with its lines, split and due date
// (TVentaCaja, erp/pos/ventacaja.h, says how it is stored, loaded and
// deleted).
// Ownership: as every sale of a till; a new invoice has an empty line list.
// The grouped tickets are the caller's (the list only refers to them).
// Threads: one at a time. Every operation works on the caller's query or
// statement of an open transaction, never commits, and lets database errors
// reach the caller (the refused delete aside).
#include <cstdint>
#include <string>
#include <vector>

#include "erp/pos/ventacaja.h"

template <class T>
class TColumnas;

class TFacturaTPV : public TVentaCaja {
 public:
  TFacturaTPV();

  // The LINEAFACTURA rows of the invoice on its till (with their property
  // values); InsertarLineas writes them again.
  void EliminarLineas(TIBSQL& sql) override;
  int InsertarLineas(TIBSQL& sql) override;
  // BASE, CUANTIAIVA, CUANTIARECARGO, the discount and the total from the
  // lines (or the grouped tickets), the total and the taxes at two decimals
  // (half away from zero, as the ticket's); APAGAR = total - BONIFICACION.
  void CalcularTotales(TIBQuery& query) override;
  // "factura_" and "Factura <series>/<number>".
  TOrigenBonos GetOrigenBonos() const override;
  void NombrarEnVencimiento(TVencimientoTPV& v) override;
  bool Existe(TIBQuery& query) override;
  // Appends the LINEAFACTURA rows of the invoice to the line list, rebuilding
  // set menus, kits, variants and extras. A line cancelling a position not
  // read yet raises.
  void CargarLineas(TIBQuery& query) override;

  // The first number from 1 that no invoice of the till's series takes;
  // it becomes the invoice's number.
  int32_t SiguienteNumero(TIBQuery& query);

  // The tickets this invoice groups; not owned.
  std::vector<TDocumentoVenta*>& GetTicketsAgrupados() { return ticketsAgrupados_; }

 private:
  static const TColumnas<TFacturaTPV>& Columnas();
  TDocumentoTPV Filas() const override;
  // The FACTURA row: columns outside the point-of-sale header are read only
  // when the row has them; a missing one of the header raises.
  void CargarFila(TDataSet& ds, TIBQuery& consulta) override;
  // Only this read is guarded: its failure is logged and leaves the invoice
  // without a TicketBAI record.
  void CargarTicketBai(TIBQuery& consulta) override;
  int GrabarFila(TIBSQL& sql, bool alta) override;
  int EliminarFila(TIBSQL& sql) override;

  std::vector<TDocumentoVenta*> ticketsAgrupados_;
};
