#pragma once
// What an article and its variants hold of the properties (size, colour ...)
// that make the variants: an article's property with its values (ART_PROP
// joined with PROPIEDAD and VALOR_PROP), and one value as a variant carries
// it (DESG_PROP_VAL), naming its property.
//
// Ownership: plain values; the article holds its properties, each variant
// its values. Threads: those of their owner.
#include <cstdint>
#include <string>
#include <vector>

class TDataSet;

// One value of a property, with the property it belongs to.
struct TValorDesglose {
  std::string Propiedad;             // PROPIEDAD_
  std::string NombrePropiedad;       // the property's NOMBRE, when known
  std::string DescripcionPropiedad;  // the property's DESCRIPCION, when known
  bool ValoresVariables = false;     // the property's VALORESVARIABLES, when known
  std::string Valor;                 // VALOR (DESG_PROP_VAL.VALOR_)
  std::string Descripcion;           // DESCRIPCION
  int32_t Orden = 0;                 // ORDEN
  bool Combinable = false;           // VALCOMBINABLE (1)

  // VALOR, DESCRIPCION, ORDEN and VALCOMBINABLE of the current row.
  void CargarDeDataSet(TDataSet& ds);
  // The same value: VALOR and the property's code, each without its outer
  // blanks and control characters, compared exactly.
  bool Igual(const TValorDesglose& o) const;
};

// One property of an article.
struct TPropiedadArticulo {
  std::string Codigo;             // PROPIEDAD_
  std::string Nombre;             // NOMBRE
  std::string Descripcion;        // DESCRIPCION
  bool ValoresVariables = false;  // VALORESVARIABLES (1): variants of it are never stored
  bool ValoresDinamicos = false;  // VALORESDINAMICOS (1): its values are those its variants use
  // Filled only for the combination of variants (the property's values for
  // this article, in ORDEN order).
  std::vector<TValorDesglose> Valores;

  // PROPIEDAD_, NOMBRE, DESCRIPCION and the two flags of the current row.
  void CargarDeDataSet(TDataSet& ds);
  // The value as a variant carries it, naming this property.
  TValorDesglose ValorDe(const TValorDesglose& v) const;
};
