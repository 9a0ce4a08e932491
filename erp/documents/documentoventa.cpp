#include "erp/documents/documentoventa.h"

#include "erp/receivables/importesfp.h"

TDocumentoVenta::TDocumentoVenta() {
  EsFactura = 1;
  NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

void TDocumentoVenta::SetTotalFormasPago(double total) {
  if (FormasPago) FormasPago->SetTotal(total);
}
