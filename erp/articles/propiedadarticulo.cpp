/*
 * Fills an article's properties and their values from the current row of a query. ValorDe then
 * stamps the property's data on a value, which gives Igual the property code it compares along
 * with the text.
 */
#include "erp/articles/propiedadarticulo.h"

#include <string_view>

#include "platform/db/ibx.h"

void TValorDesglose::CargarDeDataSet(TDataSet& ds) {
  Valor = ds.FieldByName("VALOR").AsString();
  Descripcion = ds.FieldByName("DESCRIPCION").AsString();
  Orden = ds.FieldByName("ORDEN").AsInteger();
  Combinable = ds.FieldByName("VALCOMBINABLE").AsInteger() != 0;
}

namespace {

// The text without its outer blanks and control characters.
std::string_view Recortado(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool TValorDesglose::Igual(const TValorDesglose& o) const {
  // The trim serves the comparison only and the stored texts keep their blanks: " M " equals "M"
  // but not "m", and "M" under two different property codes is not equal.
  return Recortado(Valor) == Recortado(o.Valor) && Recortado(Propiedad) == Recortado(o.Propiedad);
}

void TPropiedadArticulo::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("PROPIEDAD_").AsString();
  Nombre = ds.FieldByName("NOMBRE").AsString();
  Descripcion = ds.FieldByName("DESCRIPCION").AsString();
  ValoresVariables = ds.FieldByName("VALORESVARIABLES").AsInteger() != 0;
  ValoresDinamicos = ds.FieldByName("VALORESDINAMICOS").AsInteger() != 0;
}

TValorDesglose TPropiedadArticulo::ValorDe(const TValorDesglose& v) const {
  // Works on a copy: `v` keeps its own property fields, while those of the result are overwritten.
  TValorDesglose r = v;
  r.Propiedad = Codigo;
  r.NombrePropiedad = Nombre;
  r.DescripcionPropiedad = Descripcion;
  r.ValoresVariables = ValoresVariables;
  return r;
}
