#pragma once
// A seller commission table: the commission that applies to an article, a
// subfamily or a family, one row of COMISIONVENDEDOR per line under the
// table's number. A table has no header row: one without lines is stored as
// a single placeholder row with NUM_LIN -1. Sellers name a table by number.
//
// Ownership: the table owns its lines and numbers them 0..n-1 in list order.
// Lifetime: that of its owner (a seller). Threads: one thread at a time.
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
  // The first table number not in use, from 1 up to 32767.
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // TABLACOMISION_, then, when the row has ARTICULO_, one line per row from
  // the current one to the end (the placeholder skipped), renumbered 0..n-1.
  void CargarDeDataSet(TDataSet& ds) override;
  // The lines in list order, or the placeholder of a table without lines.
  // Returns the lines stored (1 for the placeholder).
  int Insertar(TIBSQL& sql) override;
  // The table's rows with the names of their article, subfamily and family;
  // returns the rows found (0 leaves the table as it was).
  int Consultar(TIBQuery& query) override;
  // Deletes every row of the number, then Insertar; returns Insertar's.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;

  // Releases this table's lines, copies the code and appends a copy of every
  // line of the source; returns this table.
  TTablaComision& Copiar(const TTablaComision& origen);
  // Takes the line: makes this table its owner, appends it and numbers it by
  // its index (0 for the first). Nothing happens without a line.
  void AgregarLinea(TLineaTablaComision* linea);
  // Frees the lines; returns how many there were.
  int LimpiarLineas();

  int16_t GetCodigo() const { return codigo_; }
  void SetCodigo(int16_t v) { codigo_ = v; }
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  TLineaTablaComision* GetLinea(int32_t index) const;

 private:
  int16_t codigo_ = 0;  // 0 = no table
  std::vector<std::unique_ptr<TLineaTablaComision>> lineas_;
};
