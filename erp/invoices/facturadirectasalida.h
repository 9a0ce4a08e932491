#pragma once
// A direct sales invoice: a sales invoice that embeds its own delivery note
// instead of being made from one.
//
// Ownership: it owns the embedded delivery note (and, as a sales invoice, its
// bank account and bank). Lifetime: the delivery note lives as long as the
// invoice. Threads: one at a time.
#include <memory>

#include "erp/invoices/facturasalidaalmacen.h"

class TAlbaranVenta;

class TFacturaDirectaSalida : public TFacturaSalidaAlmacen {
 public:
  TFacturaDirectaSalida();
  ~TFacturaDirectaSalida() override;
  // The delivery note the invoice embeds.
  TAlbaranVenta& GetAlbaran() const { return *albaran_; }

 private:
  std::unique_ptr<TAlbaranVenta> albaran_;
};
