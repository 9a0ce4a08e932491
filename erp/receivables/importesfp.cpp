/*
 * Gives checked access to a sale's amounts; negative indexes are refused before the cast.
 */
#include "erp/receivables/importesfp.h"

#include "platform/errors.h"

const TImporteFP& TConjuntoImportesFP::GetElemento(int32_t index) const {
  if (index < 0 || index >= GetNumElementos())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[size_t(index)];
}
