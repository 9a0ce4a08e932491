#pragma once
// A corrective sales invoice: a sales invoice of a corrective series that
// corrects another one.
//
// Ownership: it owns the invoice it corrects (and, as a sales invoice, its bank
// account and bank). Lifetime: what the getters return lives as long as the
// invoice. Threads: one at a time.
#include <memory>

#include "erp/invoices/facturasalidaalmacen.h"

class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
 public:
  TFacturaSalidaRectificativa();
  ~TFacturaSalidaRectificativa() override;
  // The invoice this one corrects; nullptr when not known.
  TFacturaSalidaAlmacen* GetRectificada() const { return rectificada_.get(); }
  void SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f);

 private:
  std::unique_ptr<TFacturaSalidaAlmacen> rectificada_;
};
