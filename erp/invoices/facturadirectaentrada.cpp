#include "erp/invoices/facturadirectaentrada.h"

TFacturaDirectaEntrada::TFacturaDirectaEntrada() { NombreClase = "TFacturaDirectaEntrada"; }
TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;
void TFacturaDirectaEntrada::SetAlbaran(std::unique_ptr<TDocumento> d) { albaran_ = std::move(d); }
