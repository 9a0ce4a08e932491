#include "erp/masters/conjuntoformaspago.h"

#include "erp/masters/formapago.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TConjuntoFormasPago::TConjuntoFormasPago() = default;

TConjuntoFormasPago::~TConjuntoFormasPago() { Limpiar(); }

int TConjuntoFormasPago::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, items_, {"SELECT * FROM FORMAPAGO ", "ORDER BY FORMAPAGO_ ASC"});
}

void TConjuntoFormasPago::Limpiar() { items_.clear(); }

TFormaPago* TConjuntoFormasPago::GetElemento(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return items_[size_t(index)].get();
}
