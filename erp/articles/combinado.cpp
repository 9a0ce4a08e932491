/*
 * Describes the combined article to the generic kit code and supplies the parts that differ from
 * it. The kit works from kCombinado, with its table names, defaults, queries and header columns,
 * and calls the overrides here for its own article and for the columns it cannot bind from a
 * member. The qualifying property and value live beside the kit's state, so resetting, loading and
 * copying each handle the kit part and then these two.
 */
#include "erp/articles/combinado.h"

#include "erp/articles/articulo.h"
#include "erp/articles/propiedad.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"

namespace {

using namespace columnas;

// ARTICULO_, PROPIEDAD_ and VALOR_PROP are bound by hand.
const TColumnas<TCombinado> kCabecera{{"COMBINADO_", &TCombinado::Codigo, kGrabar | kClave},
                                      {"ARTICULO_"},
                                      {"NOMBRE", &TCombinado::Nombre, kGrabar},
                                      {"PROPIEDAD_"},
                                      {"VALOR_PROP"}};

// The entries are positional. Both component queries alias the header's article as CODARTBASE,
// because ARTICULO_ is also the component's column; the loaders below rely on that alias.
const TDescripcionKit kCombinado{
    "Combinado",
    "COMBI",
    "COMBINADO",
    "COMBINADO_",
    "ARTCOMBINADO",
    "COM",
    "COMB",
    10,
    "U",
    "SELECT C.ARTICULO_ AS CODARTBASE, C.COMBINADO_ AS CCOMBINADO_, C.NOMBRE AS CNOMBRE, c.propiedad_, "
    "C.valor_prop, AC.ARTICULO_ AS ACARTICULO_, AC.MAGNITUD_ AS ACMAGNITUD_, AC.IVA_ AS ACIVA_, AC.SUBFAMILIA_ AS "
    "ACSUBFAMILIA_, AC.FAMILIA_ AS ACFAMILIA_, AC.PROVEEDOR_ AS ACPROVEEDOR_, AC.FACTOR AS ACFACTOR,",
    "FROM COMBINADO C LEFT OUTER JOIN ARTCOMBINADO AC ON C.COMBINADO_=AC.COMBINADO_ LEFT OUTER JOIN ARTICULO A ON "
    "A.ARTICULO_=AC.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
    "WHERE C.COMBINADO_ = :combinado_",
    "ACARTICULO_",
    "ACFACTOR",
    "SELECT C.ARTICULO_ AS CODARTBASE, C.NOMBRE, AC.*, A.AFECTA_STOCK FROM ARTCOMBINADO AC JOIN COMBINADO C ON "
    "C.COMBINADO_=AC.COMBINADO_ JOIN ARTICULO A ON AC.ARTICULO_=A.ARTICULO_ WHERE AC.COMBINADO_ = :combinado_ "
    "ORDER BY AC.combinado_, AC.articulo_",
    &kCabecera};

}  // namespace

// The value keeps a plain pointer to the property, so both must live equally long; neither
// unique_ptr may be replaced without linking them again.
TCombinado::TCombinado()
    : TKit(kCombinado), propiedad_(std::make_unique<TPropiedad>()), valor_(std::make_unique<TValorPropiedad>()) {
  valor_->Propiedad = propiedad_.get();
}

TCombinado::~TCombinado() = default;

void TCombinado::Limpiar() {
  TKit::Limpiar();
  propiedad_->Limpiar();
  valor_->Valor.clear();
}

// A column missing from the row leaves the member as it was, so an object being reused needs
// Limpiar first to lose old values.
void TCombinado::CargarDeDataSet(TDataSet& ds) {
  LeerCodigoYNombre(ds, "ccombinado_", "cnombre");
  std::string v;
  if (ReadIfPresent(ds, "CODARTBASE", v)) GetArticulo().SetCodigo(v);
  if (ReadIfPresent(ds, "propiedad_", v)) propiedad_->SetCodigo(v);
  if (ReadIfPresent(ds, "valor_prop", v)) valor_->SetValor(v);
  MarcarLeido();
}

void TCombinado::CargarCabeceraDeDataSet(TDataSet& ds) {
  TKit::CargarCabeceraDeDataSet(ds);
  MarcarLeido();
}

// The join repeats the header on every component row, so reading it from row 0 is enough. With no
// component rows, neither the code nor the name is set.
void TCombinado::LeerCabeceraComponentes(TDataSet& fila, int indice) {
  if (indice != 0) return;
  GetArticulo().SetCodigo(fila.FieldByName("CODARTBASE").AsString());
  SetNombre(fila.FieldByName("nombre").AsString());
}

// Another kind of kit passes on only its common part, and this object's property and value stay as
// they were.
TCombinado& TCombinado::Copiar(const TKit& otro) {
  TKit::Copiar(otro);
  if (const auto* combinado = dynamic_cast<const TCombinado*>(&otro); combinado && combinado != this) {
    valor_->Copiar(*combinado->valor_);
    propiedad_->Copiar(*combinado->propiedad_);
  }
  return *this;
}

// Suppose combination C5 is being updated. If its article A9 has no row, A9 is inserted without a
// new registration date; if A9 exists, it is left alone, since it is an article in its own right.
// Only an existing article also coded C5 is rewritten.
void TCombinado::PasoArticuloPropio(TIBSQL& sql, TIBQuery& query, bool existe, bool alta) {
  TArticulo& articulo = GetArticulo();
  if (!Trim(articulo.GetCodigo()).empty() && !existe) {
    articulo.SetSincronizado(false);
    if (alta) articulo.SetFechaAlta(Now());
    articulo.Insertar(sql);
  } else if (!alta && articulo.GetCodigo() == Codigo) {
    articulo.SetSincronizado(false);
    articulo.ActualizarCompleto(sql, query, false);
  }
}

// Blankness is judged on trimmed texts, but the untrimmed ones are bound. A property without a
// value, or the reverse, stores neither.
void TCombinado::EnlazarAparte(TIBSQL& sql, bool) const {
  const std::string articulo = Trim(GetArticulo().GetCodigo());
  const bool conValor = !Trim(propiedad_->Codigo).empty() && !Trim(valor_->Valor).empty();
  BindParams(
      sql, {SqlNullIf(articulo.empty(), "ARTICULO_", GetArticulo().GetCodigo()),
            SqlNullIf(!conValor, "PROPIEDAD_", propiedad_->Codigo), SqlNullIf(!conValor, "VALOR_PROP", valor_->Valor)});
}
