#pragma once
// An article sold as one unit and made of other articles: the base of packs
// (TPack), vouchers (TBono), combined articles (TCombinado) and the
// point-of-sale set menu (TMenuTPV). A kit has a code, a name and a price,
// its own catalogue article (the ARTICULO row of the kit's code: prices,
// VAT, family, unit, cost) and a list of component articles, each
// component's quantity being that article's `factor`.
//
// What every kit shares is here: the fields, the own-article step of the
// writes, the one joined read of header and components, the short read of
// components for stock, the copy and the cost. A concrete kit gives its
// tables, statements and defaults (TDescripcionKit) and what differs.
//
// Ownership: the kit creates and owns its own article and its components
// (each article owns its satellites); callers read them through the
// accessors and never free them. Lifetime: as long as the caller keeps the
// kit (a document line keeps it with itself).
// Threads: one thread at a time; database work runs on the caller's query or
// statement of an open transaction, which the caller commits or rolls back.
// No operation catches a database error.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"
#include "platform/db/statement.h"

class TArticulo;

// What a concrete kit is: its identity, its own article's defaults, its
// tables and the statements of its reads. Names come from fixed texts in the
// code; the kit code's parameter in every statement is named as `clave`.
struct TDescripcionKit {
  const char* nombreEntidad;
  const char* tag;
  const char* tabla;        // header table, "PACK"
  const char* clave;        // its key column, "PACK_"
  const char* componentes;  // component table, "ARTPACK"
  // The own article's defaults: family (of article and subfamily),
  // subfamily, sale and purchase VAT code, unit.
  const char* familia;
  const char* subfamilia;
  int32_t iva;
  const char* magnitud;
  // The joined read (Consultar): select list (the component article columns
  // follow it), FROM and WHERE; the aliased component code and quantity.
  const char* seleccion;
  const char* desde;
  const char* donde;
  const char* columnaComponente;
  const char* columnaFactor;
  // The short read of the components (CargarComponentes).
  const char* lecturaComponentes;
  // The header row's columns: its insert and update, of the table `tabla`
  // (the values the table names without a member bound by EnlazarAparte).
  const TColumnasBase* cabecera;
};

class TKit : public TMaestroCodigo<TKit> {
 public:
  ~TKit() override;

  // The component article columns every joined kit read selects after the
  // kit's own columns.
  static const char* const kColumnasComponente;

  // Code, name and price empty; the flags of a new object. The concrete
  // kits also reset the own article to their defaults and drop the
  // components (LimpiarKit).
  void Limpiar() override;
  bool Existe(TIBQuery& query) override;
  // The own article kept in step (PasoArticuloPropio), the cost first; the
  // header row, then one row per component. The header statement's rows.
  int Insertar(TIBSQL& sql) override;
  // The same with the header's update; the component rows are rewritten.
  int Actualizar(TIBSQL& sql) override;
  // The component rows, then the header row (its rows are the result).
  int Eliminar(TIBSQL& sql) override;
  // The own article by its current code with its warehouse rows, then the
  // header with every component in one joined read; the rows of that read
  // (0: no such kit, which keeps its values and no component).
  int Consultar(TIBQuery& query) override;
  // The key is the kit code (SetClave sets it alone: the own article keeps
  // its code); the description is the name.

  // The components with only code, quantity and stock flag, for stock
  // moves; always 0.
  virtual int CargarComponentes(TIBQuery& query);
  // The header's key and name straight into Codigo and Nombre.
  virtual void CargarCabeceraDeDataSet(TDataSet& ds);
  // Σ cost × factor of the components, stored as the own article's cost.
  virtual double CalcularPrecioCoste();
  // Code, name, price, own article and components of the other kit.
  virtual TKit& Copiar(const TKit& otro);
  // A new kit of this one's class holding a copy of it (its Copiar); the
  // caller owns it.
  virtual std::unique_ptr<TKit> Clonar() const = 0;

  // Kit code and name, also the own article's.
  void SetCodigo(const std::string& v);
  void SetNombre(const std::string& v);
  // The price, also the own article's first price.
  void SetPrecio(double v);
  // The own article's first price (not Precio).
  double GetPrecio() const;
  const std::string& GetNombre() const { return Nombre; }
  TArticulo& GetArticulo() const { return *articulo_; }
  TArticulo& GetComponente(int32_t indice) const;
  int32_t GetNumComponentes() const { return int32_t(Componentes.size()); }
  // Appends a new, empty component.
  TArticulo& NuevoComponente();
  void LimpiarComponentes() { Componentes.clear(); }

  std::string Codigo;
  std::string Nombre;
  double Precio = 0;
  std::vector<std::unique_ptr<TArticulo>> Componentes;

 protected:
  explicit TKit(const TDescripcionKit& descripcion);
  // Clonar of a concrete kit class K.
  template <class K>
  static std::unique_ptr<TKit> CopiaDe(const K& kit) {
    auto copia = std::make_unique<K>();
    copia->Copiar(kit);
    return copia;
  }

  const TDescripcionKit& Descripcion() const { return *descripcion_; }
  // The header's columns, of the description.
  const TColumnasBase* TablaColumnas() const override;
  // The own article reset with the kit's defaults, no component, then
  // Limpiar of the kit.
  void LimpiarKit();
  // Sets the own article's defaults of the class.
  void PonerValoresPorDefecto();
  // Reads the code and name of the header, each under its alias when the
  // row has it, else under its plain name.
  void LeerCodigoYNombre(TDataSet& ds, const char* aliasCodigo, const char* aliasNombre);
  // Keeps the own article in step before the header is written: the own
  // article is inserted when ARTICULO has no row of its code; an update
  // rewrites it when it has one. `existe`: whether it has.
  virtual void PasoArticuloPropio(TIBSQL& sql, TIBQuery& query, bool existe, bool alta);
  // What the kit writes beyond its header and component rows, after them
  // (the kit then counts as stored); by default nothing.
  virtual void GuardarDetalle(TIBSQL& sql);
  // Header values a row of CargarComponentes gives (index 0: the first).
  virtual void LeerCabeceraComponentes(TDataSet& fila, int indice);
  // Walks the open-ready query: the kit's row reader on the first row, and
  // a component from each row whose `columnaCodigo` is not NULL, with its
  // quantity from `columnaFactor`; `porFila` then sees the row and the new
  // component (nullptr without one). The rows read.
  int LeerKitConComponentes(TIBQuery& query, SqlLines lineas, SqlParams params, const char* columnaCodigo,
                            const char* columnaFactor, const std::function<void(TDataSet&, TArticulo*)>& porFila = {});

 private:
  int Grabar(TIBSQL& sql, bool alta);

  const TDescripcionKit* descripcion_;
  std::unique_ptr<TArticulo> articulo_;
};
