#pragma once
// A sales price list (table TARIFAVENTA): integer code and description. A
// customer names its price list by code (CLIENTE.TABLA_DTOS); the price
// lines come with the articles' price work.
// Ownership: plain values. Threads: one thread at a time.
#include <cstdint>
#include <string>

#include "foundation/objetogestion.h"

class TTarifaVenta : public TObjetoGestion {
 public:
  TTarifaVenta();

  // Code 0, empty description, new.
  void Limpiar() override;
  // TARIFA_ and DESCRIPCION, each only when the row has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return descripcion_; }

  // Code and description of another price list.
  TTarifaVenta& Copiar(const TTarifaVenta& o);

  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }

 private:
  int32_t codigo_ = 0;
  std::string descripcion_;
};
