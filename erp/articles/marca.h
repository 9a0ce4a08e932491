#pragma once
// An article brand (table MARCA): code MARCA_ and name MARCA. Loyalty rules
// name a brand by it.
//
// Ownership: plain values only; whoever creates a brand frees it (a loyalty
// rule owns the brand it names). Lifetime: that of its owner.
// Threads: one thread at a time.
#include <string>

#include "foundation/objetogestion.h"

class TMarca : public TObjetoGestion {
 public:
  TMarca();

  // Code and name empty, new.
  void Limpiar() override;
  // MARCA_ and MARCA, each only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, name and the common object fields.
  TMarca& Copiar(const TMarca& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }

 private:
  std::string codigo_;
  std::string nombre_;
};
