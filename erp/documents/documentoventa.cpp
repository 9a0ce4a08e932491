/*
 * Keeps the lines and the optional payment split of a sales document. A total reaches the split
 * only once one has been made, and asking for a parked kitchen order raises unless a subclass
 * answers.
 */
#include "erp/documents/documentoventa.h"

#include "erp/documents/lineaventa.h"
#include "erp/masters/importesfp.h"
#include "platform/errors.h"
#include "platform/formats.h"

TDocumentoVenta::TDocumentoVenta() {
  EsFactura = 1;
  NombreClase = "TDocumentoVenta";
}

TDocumentoVenta::~TDocumentoVenta() = default;

TDocumentoVenta::TComandaAparcada TDocumentoVenta::GetComandaAparcada() const {
  throw Exception("Las comandas de cocina son de un ticket aparcado");
}

TLineaVenta& TDocumentoVenta::AgregarLinea(std::unique_ptr<TLineaVenta> linea) {
  Lineas.push_back(std::move(linea));
  return *Lineas.back();
}

TLineaVenta* TDocumentoVenta::GetLinea(int32_t indice) const {
  // The negative test comes first, so the cast cannot turn -1 into a huge index. With 3 lines, 2
  // is the last valid one.
  if (indice < 0 || size_t(indice) >= Lineas.size()) throw EListError(Format("List index out of bounds (%d)", indice));
  return Lineas[size_t(indice)].get();
}

void TDocumentoVenta::VaciarLineas() { Lineas.clear(); }

void TDocumentoVenta::SetTotalFormasPago(double total) {
  if (FormasPago) FormasPago->SetTotal(total);
}
