#pragma once
// A seller commission table (table COMISIONVENDEDOR, one row per line): the
// commission percentages that apply to articles, subfamilies or families.
// The table owns its lines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TLineaTablaComision;

class TTablaComision : public TObjetoGestion {
 public:
  TTablaComision();
  ~TTablaComision() override;

  // Code 0, no lines, new.
  void Limpiar() override;
  // TABLACOMISION_ when the dataset has it (the lines are not read).
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;

  // Releases this table's lines, copies the code and appends a copy of every
  // line of the source; returns this table.
  TTablaComision& Copiar(const TTablaComision& origen);
  // Takes the line: makes this table its owner, appends it and numbers it by
  // its index (0 for the first). Nothing happens without a line.
  void AnadirLinea(TLineaTablaComision* linea);
  void LiberarLineas();

  int16_t GetCodigo() const { return codigo_; }
  void SetCodigo(int16_t v) { codigo_ = v; }
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  TLineaTablaComision* GetLinea(int32_t index) const;

 private:
  int16_t codigo_ = 0;  // 0 = no table
  std::vector<std::unique_ptr<TLineaTablaComision>> lineas_;
};
