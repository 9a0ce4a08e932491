/*
 * Collects payment methods with their amounts, each built from a query row, and keeps a total
 * beside them that is added to, not recomputed.
 */
#include "erp/masters/importesfp.h"

#include <string>

#include "erp/masters/formapago.h"
#include "platform/errors.h"

TImporteFP::TImporteFP(std::unique_ptr<TFormaPago> formaPago, double importe)
    : FormaPago(std::move(formaPago)), Importe(importe) {}

TImporteFP::~TImporteFP() = default;

TConjuntoImportesFP::TConjuntoImportesFP() = default;

TConjuntoImportesFP::~TConjuntoImportesFP() { Limpiar(); }

void TConjuntoImportesFP::AnadirImporte(TDataSet& query, double importe) {
  // Loaded before the list is touched, so a row that raises changes neither items nor total.
  auto formaPago = std::make_unique<TFormaPago>();
  formaPago->CargarDeDataSet(query);
  auto item = std::make_unique<TImporteFP>(std::move(formaPago), importe);
  // Adds to whatever SetTotal left: after SetTotal(100), an amount of 20 gives 120.
  total_ += importe;
  items_.push_back(std::move(item));
}

int32_t TConjuntoImportesFP::Limpiar() {
  const auto n = int32_t(items_.size());
  items_.clear();
  total_ = 0;
  return n;
}

const TImporteFP& TConjuntoImportesFP::GetElemento(int32_t index) const {
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= GetNumElementos())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[size_t(index)];
}
