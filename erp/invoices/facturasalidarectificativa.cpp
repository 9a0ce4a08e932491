#include "erp/invoices/facturasalidarectificativa.h"

TFacturaSalidaRectificativa::TFacturaSalidaRectificativa() { NombreClase = "TFacturaSalidaRectificativa"; }
TFacturaSalidaRectificativa::~TFacturaSalidaRectificativa() = default;
void TFacturaSalidaRectificativa::SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f) {
  rectificada_ = std::move(f);
}
