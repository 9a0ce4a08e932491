#pragma once
// Article families (table FAMILIA, code of up to 3 characters) and the
// subfamilies below them (SUBFAMILIA, up to 4), each with a sales and a
// purchase ledger account; a subfamily also has a stock formula and lists
// the properties of its articles (SUBF_PROP). A family is also the
// collection of the subfamilies its Cargar reads (every subfamily stored).
//
// Ownership: a family owns the subfamilies it loaded. A subfamily always
// owns a family of its own (its FAMILIA_; an empty code stores NULL), its
// property list and its article list. Lifetime: that of the owner.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TArticulo;
class TConjuntoPropiedades;
class TSubFamilia;

namespace familia_detalle {

// The two bases of a family each have a Limpiar: the object's clears the
// family, the collection's only its loaded subfamilies.
class Objeto : public TObjetoGestion {
 public:
  void Limpiar() override { LimpiarFamilia(); }
  virtual void LimpiarFamilia() = 0;
};

class Conjunto : public TConjuntoBaseClass {
 public:
  void Limpiar() override { LimpiarSubFamilias(); }
  virtual int LimpiarSubFamilias() = 0;
};

}  // namespace familia_detalle

class TFamilia : public familia_detalle::Objeto, public familia_detalle::Conjunto {
 public:
  TFamilia();
  ~TFamilia() override;
  using familia_detalle::Objeto::Limpiar;

  // Subfamilies freed; code, name and both accounts empty; new.
  void LimpiarFamilia() override;
  // FAMILIA_ (required); name and accounts from their aliases NOMFAM,
  // CTACONF_VENTAS and CTACONF_COMPRAS, or the plain columns without them.
  void CargarDeDataSet(TDataSet& ds) override;
  // Stores the code upper-cased; the object keeps it as it is.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(codigo_); }
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return nombre_; }

  // Appends every stored subfamily (of any family, in code order, without
  // family or stock formula); returns the rows read. The list is not emptied first.
  int Cargar(TIBQuery& query) override;
  int LimpiarSubFamilias() override;
  TObjetoGestion* GetElemento(int32_t index) const override;
  int32_t GetNumElementos() const override { return int32_t(subfamilias_.size()); }
  TSubFamilia* GetSubFamilia(int32_t index) const;

  // Code, name and both accounts, not the subfamilies.
  TFamilia& Copiar(const TFamilia& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  std::string CtaConVentas;
  std::string CtaConCompras;

 private:
  std::string codigo_;
  std::string nombre_;
  std::vector<std::unique_ptr<TSubFamilia>> subfamilias_;
};

class TSubFamilia : public TObjetoGestion {
 public:
  TSubFamilia();
  ~TSubFamilia() override;

  // Articles and properties freed; code, name, accounts and stock formula
  // empty; the family cleared; new.
  void Limpiar() override;
  // SUBFAMILIA_ (required); name and accounts from NOMSF, CTACONSF_VENTAS,
  // CTACONSF_COMPRAS or the plain columns; the family from the same row
  // (a failure there is ignored); FORMULASTOCK when present.
  void CargarDeDataSet(TDataSet& ds) override;
  // The row (FAMILIA_ from its family, NULL for an empty code) and its
  // property links; returns the SUBFAMILIA rows.
  int Insertar(TIBSQL& sql) override;
  // The row joined with its family (a subfamily whose family row is missing
  // is not found).
  int Consultar(TIBQuery& query) override;
  // The row, then the property links rewritten; returns the UPDATE's rows.
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(codigo_); }
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return nombre_; }

  // Code, name, accounts, properties (deep), stock formula and family.
  TSubFamilia& Copiar(const TSubFamilia& origen);
  void LimpiarArticulos();
  int InsertarPropiedades(TIBSQL& sql);
  int EliminarPropiedades(TIBSQL& sql);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetCtaConVentas(const std::string& v) { CtaConVentas = v; }
  void SetCtaConCompras(const std::string& v) { CtaConCompras = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  TFamilia& GetFamilia() const { return *familia_; }
  TConjuntoPropiedades& GetPropiedades() const { return *propiedades_; }
  std::vector<std::unique_ptr<TArticulo>>& GetArticulos() { return articulos_; }
  std::string CtaConVentas;
  std::string CtaConCompras;
  std::string FormulaStock;

 private:
  std::string nombre_;
  std::unique_ptr<TFamilia> familia_;
  std::vector<std::unique_ptr<TArticulo>> articulos_;
  std::unique_ptr<TConjuntoPropiedades> propiedades_;
  std::string codigo_;
};
