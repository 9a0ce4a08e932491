#pragma once
// A corrective sales invoice (FACTURA, TIPO_ 29): a sales invoice whose row
// names the invoice it corrects (SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_).
// While it holds no due dates its COBRADO is that of the corrected invoice.
// Storing is refused (notice, 0, nothing written) when the corrected invoice
// is not set or has no row; deleting always deletes its notes too.
//
// Ownership: it owns the invoice it corrects (only its series and number are
// used) and, as a sales invoice, everything that one owns. Lifetime: what the
// getters return lives as long as the invoice. Threads: one at a time; every
// operation runs on the caller's query or statement and commits nothing.
#include <memory>
#include <string>

#include "erp/invoices/facturasalidaalmacen.h"

class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
 public:
  TFacturaSalidaRectificativa();
  // The sales invoice's insert, then the link to the corrected invoice and
  // its COBRADO; rows of the last update, 0 when refused.
  int Insertar(TIBSQL& sql) override;
  // The same around the sales invoice's update.
  int Actualizar(TIBSQL& sql) override;
  // The sales invoice's loaders, then a new corrected invoice from the row.
  void CargarDeDataSet(TIBQuery& fila) override;
  int CargarDeListado(TDataSet& ds) override;

  // The invoice this one corrects; nullptr when not known.
  TFacturaSalidaAlmacen* GetRectificada() const { return rectificada_.get(); }
  void SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f);

 private:
  // Refuses (notice with `titulo`) unless the corrected invoice is set and
  // has its row.
  bool RectificadaExiste(TIBSQL& sql, const char* titulo);
  int Enlazar(TIBSQL& sql);
  void LeerRectificada(TDataSet& ds);

  // Always, without asking.
  bool EliminaSusAlbaranes() const override { return true; }

  std::unique_ptr<TFacturaSalidaAlmacen> rectificada_;
};
