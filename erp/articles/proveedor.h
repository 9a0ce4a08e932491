#pragma once
// Supplier master record (table PROVEEDOR).
#include <string>

#include "foundation/objetogestion.h"

class TProveedor : public TObjetoGestion {
 public:
  TProveedor();

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }

 private:
  std::string codigo_;
  std::string nombre_;
};
