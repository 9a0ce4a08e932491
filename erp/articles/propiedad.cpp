/*
 * Stores article properties with their lists of possible values, and loads them back. A property
 * owns its values and each value points back to it; a value that stands alone can instead own a
 * small property of its own, kept in propia_, so that it still knows its property's code. Saving a
 * property writes its row and then its whole value list, and loading reads the row first and the
 * values after it on the same query. Codes and values are compared without surrounding spaces.
 */
#include "erp/articles/propiedad.h"

#include <string_view>

#include "erp/articles/elementolista.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

int32_t Flag(bool v) { return v ? 1 : 0; }

// Only a stored 1 counts as true; any other number reads as false.
bool LeerFlag(TDataSet& ds, const char* columna) { return ds.FieldByName(columna).AsInteger() == 1; }

// The row's insert and update, and its delete (whose parameter is the key
// column's name).
constexpr std::string_view kAlta =
    "INSERT INTO PROPIEDAD (propiedad_, nombre, descripcion, valoresvariables, valoresnumericos, "
    "VALORESDINAMICOS, VALORESFECHA, VALORESFECHACAD, imagen, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR) "
    "VALUES (:propiedad_, :nombre, :descripcion, :valoresvariables, :valoresnumericos, :VALORESDINAMICOS, "
    ":VALORESFECHA, :VALORESFECHACAD, :imagen, :CONTADOR_GA, :MASCARA_GA, :NUMDIGITCONTADOR)";
// Uses the same parameter names as kAlta, so Grabar can bind one list to either text.
constexpr std::string_view kCambio =
    "UPDATE PROPIEDAD SET nombre = :nombre, descripcion = :descripcion, valoresvariables=:valoresvariables, "
    "valoresnumericos=:valoresnumericos, VALORESDINAMICOS=:VALORESDINAMICOS, VALORESFECHA=:VALORESFECHA, "
    "VALORESFECHACAD=:VALORESFECHACAD, imagen=:imagen, CONTADOR_GA=:CONTADOR_GA, MASCARA_GA=:MASCARA_GA, "
    "NUMDIGITCONTADOR=:NUMDIGITCONTADOR WHERE propiedad_ = :propiedad_";

constexpr std::string_view kBaja[] = {"DELETE FROM PROPIEDAD WHERE propiedad_ = :propiedad_"};

}  // namespace

// ---------------------------------------------------------------- values

TValorPropiedad::TValorPropiedad() = default;
TValorPropiedad::~TValorPropiedad() = default;
// An owned property lives on the heap and keeps its address when propia_ changes hands, so the
// Propiedad pointer taken over with it remains right.
TValorPropiedad::TValorPropiedad(TValorPropiedad&& o) noexcept = default;
TValorPropiedad& TValorPropiedad::operator=(TValorPropiedad&& o) noexcept = default;

TValorPropiedad::TValorPropiedad(const TValorPropiedad& o) { *this = o; }

// A value that owns its property gets a separate one here, since sharing the pointer would leave
// this value pointing at memory freed with the other. A value that belongs to a property's list
// owns none, so only the pointer is copied and both refer to the same property, which must outlive
// them.
TValorPropiedad& TValorPropiedad::operator=(const TValorPropiedad& o) {
  if (&o == this) return *this;
  Copiar(o);
  Desglose = o.Desglose;
  propia_.reset();
  Propiedad = o.Propiedad;
  if (o.propia_) NombrarPropiedad(*o.propia_);
  return *this;
}

// Created on first use and kept afterwards. Propiedad is set to it each time, so a value that
// pointed at another property now points at its own.
TPropiedad& TValorPropiedad::PropiedadPropia() {
  if (!propia_) propia_ = std::make_unique<TPropiedad>();
  Propiedad = propia_.get();
  return *propia_;
}

// Takes only the identifying texts and two flags, not the value list, the picture or the counter
// settings, so the result is no full copy of the property.
TPropiedad& TValorPropiedad::NombrarPropiedad(const TPropiedad& p) {
  TPropiedad& propia = PropiedadPropia();
  // The argument may be the owned property itself, and then there is nothing to copy.
  if (&p == &propia) return propia;
  propia.Codigo = p.Codigo;
  propia.Nombre = p.Nombre;
  propia.Descripcion = p.Descripcion;
  propia.ValoresVariables = p.ValoresVariables;
  propia.ValoresDinamicos = p.ValoresDinamicos;
  return propia;
}

// The function returns a reference, so the empty code for a value without property has to be an
// object that lasts beyond the call.
const std::string& TValorPropiedad::CodigoPropiedad() const {
  static const std::string kNinguna;
  return Propiedad ? Propiedad->Codigo : kNinguna;
}

// Distinto looks only at the value's text; this also asks for the same property, so "10" of one
// property is not equal to "10" of another.
bool TValorPropiedad::Igual(const TValorPropiedad& o) const {
  return !Distinto(o) && Trim(CodigoPropiedad()) == Trim(o.CodigoPropiedad());
}

// Leaves Propiedad and Desglose alone, unlike the assignment. TPropiedad::Copiar depends on that:
// its new values already point at the new owner when their data is copied in.
TValorPropiedad& TValorPropiedad::Copiar(const TValorPropiedad& o) {
  Valor = o.Valor;
  Descripcion = o.Descripcion;
  Orden = o.Orden;
  ValCombinable = o.ValCombinable;
  return *this;
}

bool TValorPropiedad::Distinto(const TValorPropiedad& o) const { return Trim(Valor) != Trim(o.Valor); }

int TValorPropiedad::Insertar(TIBSQL& sql) const {
  // The row's key needs the property's code, so a value without property writes nothing and
  // reports 0 rows.
  if (!Propiedad) return 0;
  return ExecSQL(sql,
                 {"INSERT INTO VALOR_PROP (propiedad_, valor, descripcion, orden, valcombinable) VALUES (:propiedad_, "
                  ":valor, :descripcion, :orden, :valcombinable)"},
                 {{"propiedad_", Propiedad->Codigo},
                  {"valor", Valor},
                  {"descripcion", Descripcion},
                  {"orden", int32_t(Orden)},
                  {"valcombinable", Flag(ValCombinable)}});
}

void TValorPropiedad::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "VALOR", Valor);
  // Queries may name the column either way; when a row has both, VALOR_ is read last and wins.
  ReadIfPresent(ds, "VALOR_", Valor);
  ReadIfPresent(ds, "DESCRIPCION", Descripcion);
  int32_t n = 0;
  if (ReadIfPresent(ds, "ORDEN", n)) Orden = int16_t(n);
  if (ReadIfPresent(ds, "VALCOMBINABLE", n)) ValCombinable = n == 1;
}

// ---------------------------------------------------------------- property

TPropiedad::TPropiedad()
    : TMaestroCodigo(&TPropiedad::Codigo, &TPropiedad::Descripcion,
                     {"PROPIEDAD",
                      "PROPIEDAD_",
                      "Propiedad",
                      "PROPIE",
                      8,
                      {.consulta = {}, .baja = kBaja, .alta = {}, .cambio = {}}}) {}

TPropiedad::~TPropiedad() = default;

// The values go along with the fields. The numbering settings return to their starting values,
// counter 1 and 4 digits, rather than to zero.
void TPropiedad::Limpiar() {
  LimpiarValores();
  Codigo.clear();
  Nombre.clear();
  Descripcion.clear();
  Imagen.clear();
  MascaraGa.clear();
  ValoresVariables = ValoresNumericos = ValoresFecha = ValoresFechaCad = ValoresDinamicos = false;
  ContadorGa = 1;
  NumDigitContador = 4;
  MarcarNuevo();
}

// Columns are read by FieldByName, which raises when one is missing, so the query must bring the
// full PROPIEDAD row. The value list is not touched.
void TPropiedad::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("PROPIEDAD_").AsString();
  Nombre = ds.FieldByName("NOMBRE").AsString();
  Descripcion = ds.FieldByName("DESCRIPCION").AsString();
  ValoresVariables = LeerFlag(ds, "VALORESVARIABLES");
  ValoresNumericos = LeerFlag(ds, "VALORESNUMERICOS");
  ValoresDinamicos = LeerFlag(ds, "VALORESDINAMICOS");
  ValoresFecha = LeerFlag(ds, "VALORESFECHA");
  ValoresFechaCad = LeerFlag(ds, "VALORESFECHACAD");
  Imagen = ds.FieldByName("IMAGEN").AsString();
  ContadorGa = ds.FieldByName("CONTADOR_GA").AsInteger();
  MascaraGa = ds.FieldByName("MASCARA_GA").AsString();
  NumDigitContador = int16_t(ds.FieldByName("NUMDIGITCONTADOR").AsInteger());
  MarcarLeido();
}

// Does more than answer: when the row exists, its fields replace those held in the object, so
// unsaved changes are lost. The value list stays as it was.
bool TPropiedad::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM PROPIEDAD WHERE propiedad_ = :propiedad_"}, {{"propiedad_", Codigo}});
  const bool existe = !query.IsEmpty();
  if (existe) CargarDeDataSet(query);
  query.Close();
  return existe;
}

int TPropiedad::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TPropiedad::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

int TPropiedad::Grabar(TIBSQL& sql, bool alta) {
  const int filas = ExecSQL(sql, {alta ? kAlta : kCambio},
                            {{"propiedad_", Codigo},
                             {"nombre", Nombre},
                             {"descripcion", Descripcion},
                             {"valoresvariables", Flag(ValoresVariables)},
                             {"valoresnumericos", Flag(ValoresNumericos)},
                             {"VALORESDINAMICOS", Flag(ValoresDinamicos)},
                             {"VALORESFECHA", Flag(ValoresFecha)},
                             {"VALORESFECHACAD", Flag(ValoresFechaCad)},
                             {"imagen", Imagen},
                             {"CONTADOR_GA", ContadorGa},
                             {"MASCARA_GA", MascaraGa},
                             {"NUMDIGITCONTADOR", int32_t(NumDigitContador)}});
  // An update replaces the stored values with the list in memory. That list must be complete:
  // saving after ConsultarConValores has loaded only one article's values would delete the rest.
  // An insert skips the delete.
  if (!alta) EliminarValores(sql);
  InsertarValores(sql);
  if (alta) MarcarEliminado();
  else MarcarLeido();
  return filas;
}

// An empty article means no filter, so every value of the property is loaded.
int TPropiedad::Consultar(TIBQuery& query) { return ConsultarConValores(query, std::string()); }

int TPropiedad::ConsultarConValores(TIBQuery& query, const std::string& articulo) {
  OpenSQL(
      query,
      {"SELECT PROPIEDAD_, NOMBRE, DESCRIPCION, VALORESVARIABLES, VALORESNUMERICOS, VALORESDINAMICOS, VALORESFECHA, "
       "VALORESFECHACAD, IMAGEN, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR",
       "FROM PROPIEDAD", "WHERE PROPIEDAD_ = :PROPIEDAD_"},
      {{"PROPIEDAD_", Codigo}});
  // The count is taken now because CargarValores runs another statement on the same query. For the
  // same reason the fields are read before the values.
  const int filas = query.RecordCount();
  if (filas > 0) {
    CargarDeDataSet(query);
    CargarValores(query, articulo);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// The article narrows the list only when the property has dynamic values; in every other case the
// article is ignored and the full list is read. CargarDeDataSet must therefore have set
// ValoresDinamicos and Codigo first.
int TPropiedad::CargarValores(TIBQuery& query, const std::string& articulo) {
  LimpiarValores();
  // The values are created by CargarLista and do not pass through AgregarValor, so their pointer
  // to this property is set here; without it Insertar would write none of them.
  const OpcionesLista<TValorPropiedad> opciones{.despues = [this](TValorPropiedad& v) { v.Propiedad = this; }};
  if (ValoresDinamicos && !articulo.empty())
    return CargarLista(
        query, Valores,
        {"SELECT VP.PROPIEDAD_, VP.VALOR, VP.DESCRIPCION, VP.ORDEN, VP.VALCOMBINABLE",
         "FROM VALOR_PROP VP JOIN DESG_PROP_VAL DPV ON VP.PROPIEDAD_=DPV.PROPIEDAD_ AND VP.VALOR=DPV.VALOR_",
         "WHERE VP.PROPIEDAD_=:PROPIEDAD_ AND DPV.ARTICULO_=:ARTICULO_", "ORDER BY VP.ORDEN ASC, DPV.DESGLOSE_ ASC;"},
        {{"PROPIEDAD_", Codigo}, {"ARTICULO_", articulo}}, opciones);
  return CargarLista(query, Valores,
                     {"SELECT PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE", "FROM VALOR_PROP",
                      "WHERE PROPIEDAD_=:PROPIEDAD_", "ORDER BY ORDEN ASC;"},
                     {{"PROPIEDAD_", Codigo}}, opciones);
}

// Returns the length of the list, not the rows reported by the statements.
int TPropiedad::InsertarValores(TIBSQL& sql) {
  for (const auto& v : Valores) v->Insertar(sql);
  return GetNumValores();
}

// TRIM is applied to the stored code, so padding in the column does not keep a row from matching.
int TPropiedad::EliminarValores(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM VALOR_PROP WHERE TRIM(propiedad_) = :propiedad_"}, {{"propiedad_", Codigo}});
}

int TPropiedad::LimpiarValores() { return Vaciar(Valores); }

TPropiedad& TPropiedad::Copiar(const TPropiedad& o) {
  if (&o == this) return *this;
  Codigo = o.Codigo;
  Nombre = o.Nombre;
  Descripcion = o.Descripcion;
  Imagen = o.Imagen;
  ValoresVariables = o.ValoresVariables;
  ValoresNumericos = o.ValoresNumericos;
  ValoresFecha = o.ValoresFecha;
  ValoresFechaCad = o.ValoresFechaCad;
  ValoresDinamicos = o.ValoresDinamicos;
  ContadorGa = o.ContadorGa;
  MascaraGa = o.MascaraGa;
  NumDigitContador = o.NumDigitContador;
  // The values are created anew, each owned by this property. The stored or new state of the
  // object is not copied.
  LimpiarValores();
  for (const auto& v : o.Valores) AgregarValor(std::make_unique<TValorPropiedad>()).Copiar(*v);
  return *this;
}

bool TPropiedad::Distinto(const TPropiedad& o) const { return Trim(Codigo) != Trim(o.Codigo); }

TValorPropiedad& TPropiedad::AgregarValor(std::unique_ptr<TValorPropiedad> v) {
  // The value keeps the address of this property, so the property must stay where it is while it
  // has values.
  v->Propiedad = this;
  Valores.push_back(std::move(v));
  return *Valores.back();
}

TValorPropiedad& TPropiedad::GetValor(int32_t index) const { return ElementoDe(Valores, index); }

// ---------------------------------------------------------------- list

TConjuntoPropiedades::~TConjuntoPropiedades() = default;

// Loads only the properties' own rows; their value lists stay empty until each property is asked
// for them.
int TConjuntoPropiedades::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Elementos, {"SELECT *", "FROM PROPIEDAD", "ORDER BY PROPIEDAD_ ASC"});
}

void TConjuntoPropiedades::Copiar(const TConjuntoPropiedades& o) {
  if (&o == this) return;
  Limpiar();
  AnadirCopias(Elementos, o.Elementos);
}

// Compares by trimmed code alone, so a property with other texts or flags still matches. The
// result is negative when none does.
int32_t TConjuntoPropiedades::BuscarPropiedad(const TPropiedad& p) const {
  return Posicion([&p](const TPropiedad& e) { return !e.Distinto(p); });
}

bool TConjuntoPropiedades::HayValoresDinamicos() const {
  return Posicion([](const TPropiedad& e) { return e.ValoresDinamicos; }) >= 0;
}

// Takes ownership and adds at the end without looking for a property with the same code, so
// duplicates are possible; BuscarPropiedad tells beforehand.
TPropiedad& TConjuntoPropiedades::AgregarPropiedad(std::unique_ptr<TPropiedad> p) {
  Elementos.push_back(std::move(p));
  return *Elementos.back();
}
