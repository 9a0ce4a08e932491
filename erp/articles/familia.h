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

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"

class TArticulo;
class TConjuntoPropiedades;
class TFamilia;

namespace familia_detalle {

// What a family and a subfamily hold alike: the code, the name and the sales
// and purchase ledger accounts.
class Datos {
 public:
  void SetNombre(const std::string& v) { nombreFam_ = v; }
  const std::string& GetNombre() const { return nombreFam_; }
  std::string CtaConVentas;
  std::string CtaConCompras;

 protected:
  // The aliases a joined row gives the name and the two accounts; a row
  // without them has the plain columns NOMBRE, CTACON and CTACON_COMPRAS.
  struct Alias {
    const char* nombre;
    const char* ventas;
    const char* compras;
  };
  void LimpiarDatos();
  // The code from `clave` (required), then the name and the accounts.
  void LeerDatos(TDataSet& ds, const char* clave, const Alias& alias);
  void CopiarDatos(const Datos& o);

  std::string codigoFam_;
  std::string nombreFam_;
};

}  // namespace familia_detalle

class TSubFamilia : public TMaestroCodigo<TSubFamilia>, public familia_detalle::Datos {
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
  // The row, then the property links rewritten; returns the UPDATE's rows.
  int Actualizar(TIBSQL& sql) override;
  // The row of the code (TObjetoGestion's delete); its property links stay.
  int Eliminar(TIBSQL& sql) override;
  // Consultar (the base's) reads the row joined with its family (a
  // subfamily whose family row is missing is not found).

  // Code, name, accounts, properties (deep), stock formula and family.
  TSubFamilia& Copiar(const TSubFamilia& origen);
  void LimpiarArticulos();
  int InsertarPropiedades(TIBSQL& sql);
  int EliminarPropiedades(TIBSQL& sql);

  void SetCtaConVentas(const std::string& v) { CtaConVentas = v; }
  void SetCtaConCompras(const std::string& v) { CtaConCompras = v; }
  TFamilia& GetFamilia() const { return *familia_; }
  TConjuntoPropiedades& GetPropiedades() const { return *propiedades_; }
  std::vector<std::unique_ptr<TArticulo>>& GetArticulos() { return articulos_; }
  std::string FormulaStock;

 private:
  // The row's insert (alta: marked as deleted) or update (marked read),
  // then the property links.
  int Grabar(TIBSQL& sql, bool alta);

  std::unique_ptr<TFamilia> familia_;
  std::vector<std::unique_ptr<TArticulo>> articulos_;
  std::unique_ptr<TConjuntoPropiedades> propiedades_;
};

namespace familia_detalle {

// The two other bases of a family each have a Limpiar: the object's clears the
// family, the collection's only its loaded subfamilies.
class Objeto : public TMaestroCodigo<TFamilia> {
 public:
  void Limpiar() override { LimpiarFamilia(); }
  virtual void LimpiarFamilia() = 0;

 protected:
  using TMaestroCodigo::TMaestroCodigo;
};

class Conjunto : public TConjuntoLista<TSubFamilia> {
 public:
  void Limpiar() override { LimpiarSubFamilias(); }
  virtual int LimpiarSubFamilias() = 0;
};

}  // namespace familia_detalle

class TFamilia : public familia_detalle::Objeto, public familia_detalle::Conjunto, public familia_detalle::Datos {
 public:
  TFamilia();
  ~TFamilia() override;
  using familia_detalle::Objeto::Limpiar;

  // Subfamilies freed; code, name and both accounts empty; new.
  void LimpiarFamilia() override;
  // FAMILIA_ (required); name and accounts from their aliases NOMFAM,
  // CTACONF_VENTAS and CTACONF_COMPRAS, or the plain columns without them.
  // Consultar (the base's) reads the row under those aliases.
  void CargarDeDataSet(TDataSet& ds) override;
  // Stores the code upper-cased; the object keeps it as it is.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  // The row of the code (TObjetoGestion's delete).
  int Eliminar(TIBSQL& sql) override;

  // Appends every stored subfamily (of any family, in code order, without
  // family or stock formula); returns the rows read. The list is not emptied first.
  int Cargar(TIBQuery& query) override;
  int LimpiarSubFamilias() override;
  TSubFamilia* GetSubFamilia(int32_t index) const { return GetElemento(index); }

  // Code, name and both accounts, not the subfamilies.
  TFamilia& Copiar(const TFamilia& origen);

 private:
  // The row's insert (alta: marked as deleted) or update (marked read).
  int Grabar(TIBSQL& sql, bool alta);
};
