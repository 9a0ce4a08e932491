/*
 * Fills the list with one item per FORMAPAGO row, after emptying what it held.
 */
#include "erp/masters/conjuntoformaspago.h"

#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

int TConjuntoFormasPago::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT * FROM FORMAPAGO ", "ORDER BY FORMAPAGO_ ASC"});
}
