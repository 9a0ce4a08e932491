#include "erp/documents/documentoventa.h"

#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/masters/importesfp.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/formats.h"

TDocumentoVenta::TDocumentoVenta() {
  EsFactura = 1;
  NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

int32_t TDocumentoVenta::SerieCaja() const { return Turno.GetCaja().GetSerie().GetSerie(); }
int32_t TDocumentoVenta::CodigoCaja() const { return Turno.GetCaja().GetCodigo(); }

TLineaVenta* TDocumentoVenta::GetLinea(int32_t indice) const {
  if (!Lineas || indice < 0 || size_t(indice) >= Lineas->size())
    throw EListError(Format("List index out of bounds (%d)", indice));
  return (*Lineas)[size_t(indice)];
}

void TDocumentoVenta::VaciarLineas() {
  if (!Lineas) return;
  for (TLineaVenta* l : *Lineas) delete l;
  Lineas->clear();
}

void TDocumentoVenta::SetTotalFormasPago(double total) {
  if (FormasPago) FormasPago->SetTotal(total);
}
