#pragma once
// The list of all payment methods, in code order (the booking site's list).
// Ownership: the list owns its TFormaPago items; Cargar and Limpiar free the
// previous ones, so loading twice never duplicates.
// Threads: one thread at a time, like the caller's query.
// (GetElemento returns the item type, so the item class is included.)
#include <cstdint>
#include <memory>
#include <vector>

#include "erp/masters/formapago.h"
#include "foundation/objetogestion.h"

class TConjuntoFormasPago : public TConjuntoBaseClass {
 public:
  TConjuntoFormasPago();
  ~TConjuntoFormasPago() override;

  int Cargar(TIBQuery& query) override;
  void Limpiar() override;
  TFormaPago* GetElemento(int32_t index) const override;
  int32_t GetNumElementos() const override { return int32_t(items_.size()); }

 private:
  std::vector<std::unique_ptr<TFormaPago>> items_;
};
