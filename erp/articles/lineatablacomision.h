#pragma once
// One line of a seller commission table (table COMISIONVENDEDOR): the
// commission percentage that applies to an article, a subfamily or a family.
// Its table (TTablaComision) numbers, owns and stores it.
#include <cstdint>
#include <memory>

class TArticulo;
class TFamilia;
class TSubFamilia;
class TTablaComision;
class TDataSet;
class TIBSQL;

class TLineaTablaComision {
 public:
  TLineaTablaComision();
  ~TLineaTablaComision();
  TLineaTablaComision(const TLineaTablaComision&) = delete;
  TLineaTablaComision& operator=(const TLineaTablaComision&) = delete;

  // Article, family, subfamily and commission; not the line number or table.
  TLineaTablaComision& Copiar(const TLineaTablaComision& origen);
  // Stores the line under its table's code. A line that no table has added
  // cannot be stored (EDatabaseError).
  int Insertar(TIBSQL& sql);
  // ARTICULO_, NOMART, SUBFAMILIA_, NOMSUBF, FAMILIA_, NOMFAM and COMISION,
  // each only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds);

  void SetNumLinea(int32_t v) { numLinea_ = v; }
  void SetComision(double v) { comision_ = v; }
  void SetTabla(TTablaComision* t) { tabla_ = t; }
  int32_t GetNumLinea() const { return numLinea_; }
  double GetComision() const { return comision_; }
  TTablaComision* GetTabla() const { return tabla_; }
  TFamilia& GetFamilia() const { return *familia_; }
  TSubFamilia& GetSubFamilia() const { return *subfamilia_; }
  TArticulo& GetArticulo() const { return *articulo_; }

 private:
  int32_t numLinea_ = -1;  // -1 until a table adds the line
  double comision_ = 0;
  std::unique_ptr<TFamilia> familia_;
  std::unique_ptr<TSubFamilia> subfamilia_;
  std::unique_ptr<TArticulo> articulo_;
  TTablaComision* tabla_ = nullptr;  // not owned
};
