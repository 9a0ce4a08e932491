#pragma once
// A direct purchase invoice: a goods receipt and the purchase invoice over
// it, entered and stored together (facturadirecta.h).
//
// Ownership: it owns the receipt and the invoice, both made by the
// constructor. Lifetime: the getters' objects live as long as the direct
// invoice. Threads: one at a time.
#include "erp/invoices/facturadirecta.h"

class TAlbaranCompra;
class TFacturaEntradaAlmacen;

class TFacturaDirectaEntrada : public TFacturaDirectaDe<TAlbaranCompra, TFacturaEntradaAlmacen> {
 public:
  TFacturaDirectaEntrada();

  // Stores the receipt, rebuilds the invoice and saves it as an update.
  int Actualizar(TIBSQL& sql) override;
  // Loads the receipt, then the invoice (the caller has set the keys of
  // both); the total, series and number are the invoice's.
  int Cargar(TIBQuery& query) override;
  // A new direct invoice is inserted (Insertar), an old one updated
  // (Actualizar).
  void GuardarDocumentos(TIBSQL& sql, TIBQuery& query) override;
  // Inserts receipt and invoice; the invoice always takes the series' next
  // free number.
  void InsertarDocumentos(TIBSQL& sql, TIBQuery& query) override;

 protected:
  void InsertarFactura(TIBSQL& sql, TIBQuery& query) override;

 private:
  // The series' next free number becomes the invoice's and the series'
  // counter goes past it.
  void Numerar(TIBSQL& sql, TIBQuery& query);
};
