#include "erp/invoices/facturadirectasalida.h"

#include "erp/documents/albaranventa.h"

TFacturaDirectaSalida::TFacturaDirectaSalida() : albaran_(std::make_unique<TAlbaranVenta>()) {
  NombreClase = "TFacturaDirectaSalida";
}
TFacturaDirectaSalida::~TFacturaDirectaSalida() = default;
