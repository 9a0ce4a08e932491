#pragma once
// A guest-register entry (table HUESPED), keyed by HUESPED_. A customer
// names its entry by that code (CLIENTE.HUESPED_); the reservations build
// the entry from it. The guest's own data comes with the guest register.
// Ownership: plain values. Threads: one thread at a time.
#include <cstdint>

#include "foundation/objetogestion.h"

class THuesped : public TObjetoGestion {
 public:
  THuesped();

  // Code 0, new.
  void Limpiar() override;
  // HUESPED_ when the row has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;

  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }

 private:
  int32_t codigo_ = 0;
};
