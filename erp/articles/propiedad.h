#pragma once
// Properties in which the variants of an article differ (table PROPIEDAD)
// with their ordered values (VALOR_PROP), and the property list that
// articles and subfamilies hold. A property with dynamic values lists, for
// one article, only the values its variants use (DESG_PROP_VAL), once per use.
//
// Ownership: a property owns its values; each value points back to its
// property and, when a variant holds it, to that variant (neither owned),
// except that a variant's value owns the property object that names it
// (NombrarPropiedad). A property list owns its properties. Lifetime: that of
// the owner.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/conjuntolista.h"
#include "foundation/maestrocodigo.h"

class TDesglose;
class TPropiedad;

class TValorPropiedad {
 public:
  TValorPropiedad();
  ~TValorPropiedad();
  // Every field and both references; a value that owns its property gives
  // the copy a property of its own with the same names.
  TValorPropiedad(const TValorPropiedad& o);
  TValorPropiedad& operator=(const TValorPropiedad& o);
  TValorPropiedad(TValorPropiedad&& o) noexcept;
  TValorPropiedad& operator=(TValorPropiedad&& o) noexcept;

  // Valor, Descripcion, Orden and ValCombinable; not the two references.
  TValorPropiedad& Copiar(const TValorPropiedad& o);
  // Whether the values differ once their outer blanks are trimmed.
  bool Distinto(const TValorPropiedad& o) const;
  // The same value of the same property: values and property codes equal
  // once their outer blanks and control characters are trimmed.
  bool Igual(const TValorPropiedad& o) const;
  // Makes the value name a property object of its own (as a variant's value
  // does) with the code, name, description and flags of `p`, without its
  // values; returns it.
  TPropiedad& NombrarPropiedad(const TPropiedad& p);
  // The property object of its own, created empty the first time.
  TPropiedad& PropiedadPropia();
  // The code of the property it names; empty without one.
  const std::string& CodigoPropiedad() const;
  // One VALOR_PROP row under its property's code; 0 without a property.
  int Insertar(TIBSQL& sql) const;
  // VALOR, VALOR_ (wins over VALOR), DESCRIPCION, ORDEN, VALCOMBINABLE (1 is
  // true), each only when the row has it.
  void CargarDeDataSet(TDataSet& ds);

  void SetValor(const std::string& v) { Valor = v; }
  void SetDescripcion(const std::string& v) { Descripcion = v; }

  std::string Valor;
  std::string Descripcion;
  int16_t Orden = 1;
  bool ValCombinable = false;
  TPropiedad* Propiedad = nullptr;  // not owned, unless it is propia_
  TDesglose* Desglose = nullptr;    // not owned

 private:
  std::unique_ptr<TPropiedad> propia_;
};

class TPropiedad : public TMaestroCodigo<TPropiedad> {
 public:
  TPropiedad();
  ~TPropiedad() override;

  void Limpiar() override;
  // Every PROPIEDAD column (a row without one raises); the values stay.
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the row of the code and, when found, loads it (values untouched).
  bool Existe(TIBQuery& query) override;
  // The row, then its values (no delete first); returns the row's count.
  int Insertar(TIBSQL& sql) override;
  // ConsultarConValores with no article.
  int Consultar(TIBQuery& query) override;
  // The row, then VALOR_PROP rewritten to hold exactly the listed values.
  // Eliminar (the base's) deletes the PROPIEDAD row only; its values stay.
  int Actualizar(TIBSQL& sql) override;
  // The description describes it; the image is its short description.
  std::string GetDescripcionCorta() const override { return Imagen; }

  // The property and its values (those article `articulo` uses when the
  // values are dynamic and an article is given); the property's row count.
  int ConsultarConValores(TIBQuery& query, const std::string& articulo);
  int CargarValores(TIBQuery& query, const std::string& articulo);
  int InsertarValores(TIBSQL& sql);
  int EliminarValores(TIBSQL& sql);
  int LimpiarValores();
  TPropiedad& Copiar(const TPropiedad& o);
  // Whether the codes differ once their outer blanks are trimmed.
  bool Distinto(const TPropiedad& o) const;
  // Appends a value (the property takes it and becomes its property).
  TValorPropiedad& AgregarValor(std::unique_ptr<TValorPropiedad> v);
  int32_t GetNumValores() const { return int32_t(Valores.size()); }
  TValorPropiedad& GetValor(int32_t index) const;

  void SetNombre(const std::string& v) { Nombre = v; }
  void SetDescripcion(const std::string& v) { Descripcion = v; }
  void SetValoresVariables(bool v) { ValoresVariables = v; }

  std::string Codigo;
  std::string Nombre;
  std::string Descripcion;
  std::string Imagen;
  bool ValoresVariables = false;
  bool ValoresNumericos = false;
  bool ValoresFecha = false;
  bool ValoresFechaCad = false;
  int32_t ContadorGa = 1;
  std::string MascaraGa;
  int16_t NumDigitContador = 4;
  std::vector<std::unique_ptr<TValorPropiedad>> Valores;
  bool ValoresDinamicos = false;

 private:
  // The row's insert (alta: marked as deleted) or update (marked read, its
  // stored values deleted first), then its values.
  int Grabar(TIBSQL& sql, bool alta);
};

class TConjuntoPropiedades : public TConjuntoLista<TPropiedad> {
 public:
  TConjuntoPropiedades() = default;
  ~TConjuntoPropiedades() override;

  // Every stored property in code order, without values.
  int Cargar(TIBQuery& query) override;

  // Deep copy, values included.
  void Copiar(const TConjuntoPropiedades& o);
  bool Vacio() const { return Elementos.empty(); }
  // Index of the first property whose trimmed code is that of `p`; -1 if none.
  int32_t BuscarPropiedad(const TPropiedad& p) const;
  bool HayValoresDinamicos() const;
  TPropiedad* GetPropiedad(int32_t index) const { return GetElemento(index); }
  // Appends a property (the list takes it) and returns it.
  TPropiedad& AgregarPropiedad(std::unique_ptr<TPropiedad> p);

  // The properties, in list order (a loader appends to it).
  using TConjuntoLista::Elementos;
};
