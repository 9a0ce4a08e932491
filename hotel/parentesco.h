#pragma once
// A kinship of a guest with the holder of the booking (table PARENTESCO):
// code and name. A guest holds one per stay; only the code is stored, in the
// guest's link row of the reservation line.
//
// Ownership: plain values. Lifetime: owned by its guest. Threads: one thread
// at a time. Database errors pass to the caller.
#include <string>

#include "foundation/objetogestion.h"

class TParentesco : public TObjetoGestion {
 public:
  TParentesco() : TObjetoGestion(kSinFicha) {}
  ~TParentesco() override;

  // Both texts empty.
  void Limpiar() override;
  // parentesco_ and parentesco, both required (a missing column raises).
  void CargarDeDataSet(TDataSet& ds) override;
  // Looks the code up; returns the rows found (0 or 1). The state flags are
  // not touched.
  int Consultar(TIBQuery& query) override;
  Variant GetClave() const override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  std::string PARENTESCO_;
  std::string PARENTESCO;
};
