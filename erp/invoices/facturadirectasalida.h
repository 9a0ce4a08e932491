#pragma once
// A direct sales invoice: a sales delivery note and the sales invoice over
// it, entered and stored together (facturadirecta.h).
//
// Ownership: it owns the note and the invoice, both made by the constructor.
// Lifetime: the getters' objects live as long as the direct invoice.
// Threads: one at a time.
#include "erp/invoices/facturadirecta.h"

class TAlbaranVenta;
class TFacturaSalidaAlmacen;

class TFacturaDirectaSalida : public TFacturaDirectaDe<TAlbaranVenta, TFacturaSalidaAlmacen> {
 public:
  TFacturaDirectaSalida();

  // Stores the note, rebuilds the invoice, saves it and stores its due dates
  // again (taken off the customer's balance and added back).
  int Actualizar(TIBSQL& sql) override;
  // Loads the invoice of the direct invoice's series and number; the note
  // takes the lines of every note the invoice holds, and its parties and
  // figures from the first. The invoice keeps no notes or due dates after.
  int Cargar(TIBQuery& query) override;
  void GuardarDocumentos(TIBSQL& sql, TIBQuery& query) override;
  // Inserts note and invoice; the invoice keeps the number it has.
  void InsertarDocumentos(TIBSQL& sql, TIBQuery& query) override;

 protected:
  void InsertarFactura(TIBSQL& sql, TIBQuery& query) override;
};
