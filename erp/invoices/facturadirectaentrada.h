#pragma once
// A direct purchase invoice: a purchase invoice that may embed the goods
// receipt it comes with.
//
// Ownership: it owns the goods receipt once given (and, as a purchase invoice,
// its bank account and bank). Lifetime: the receipt lives as long as the
// invoice or until replaced. Threads: one at a time.
#include <memory>

#include "erp/invoices/facturaentradaalmacen.h"

class TFacturaDirectaEntrada : public TFacturaEntradaAlmacen {
 public:
  TFacturaDirectaEntrada();
  ~TFacturaDirectaEntrada() override;
  // The goods receipt the invoice embeds; nullptr while none is attached.
  TDocumento* GetAlbaran() const { return albaran_.get(); }
  void SetAlbaran(std::unique_ptr<TDocumento> d);

 private:
  std::unique_ptr<TDocumento> albaran_;
};
