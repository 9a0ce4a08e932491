#pragma once
// The list of all payment methods, in code order (the booking site's list).
// Ownership: the list owns its TFormaPago items; Cargar and Limpiar free the
// previous ones, so loading twice never duplicates.
// Threads: one thread at a time, like the caller's query.
// (GetElemento returns the item type, so the item class is included.)
#include "erp/masters/formapago.h"
#include "foundation/conjuntolista.h"

class TConjuntoFormasPago : public TConjuntoLista<TFormaPago> {
 public:
  int Cargar(TIBQuery& query) override;
};
