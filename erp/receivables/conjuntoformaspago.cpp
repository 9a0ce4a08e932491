/*
 * Loads the FORMAPAGO rows, ordered by code, into a list of TFormaPago objects that each fill
 * themselves from the current row. Cargar empties the list first, so pointers from an earlier load
 * become invalid.
 */
#include "erp/receivables/conjuntoformaspago.h"

#include "erp/receivables/formapago.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TConjuntoFormasPago::TConjuntoFormasPago() = default;

TConjuntoFormasPago::~TConjuntoFormasPago() { Limpiar(); }

int TConjuntoFormasPago::Cargar(TIBQuery& query) {
  Limpiar();
  OpenSQL(query, {"SELECT * FROM FORMAPAGO ", "ORDER BY FORMAPAGO_ ASC"});
  for (query.First(); !query.Eof(); query.Next()) {
    items_.push_back(std::make_unique<TFormaPago>());
    items_.back()->CargarDeDataSet(query);
  }
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

void TConjuntoFormasPago::Limpiar() { items_.clear(); }

// The set keeps ownership; the caller must not delete the element.
TFormaPago* TConjuntoFormasPago::GetElemento(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return items_[size_t(index)].get();
}
