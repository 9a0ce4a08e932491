#include "erp/articles/propiedad.h"

#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

int32_t Flag(bool v) { return v ? 1 : 0; }

bool LeerFlag(TDataSet& ds, const char* columna) { return ds.FieldByName(columna).AsInteger() == 1; }

}  // namespace

// ---------------------------------------------------------------- values

TValorPropiedad::TValorPropiedad() = default;
TValorPropiedad::~TValorPropiedad() = default;
TValorPropiedad::TValorPropiedad(TValorPropiedad&& o) noexcept = default;
TValorPropiedad& TValorPropiedad::operator=(TValorPropiedad&& o) noexcept = default;

TValorPropiedad::TValorPropiedad(const TValorPropiedad& o) { *this = o; }

TValorPropiedad& TValorPropiedad::operator=(const TValorPropiedad& o) {
  if (&o == this) return *this;
  Copiar(o);
  Desglose = o.Desglose;
  propia_.reset();
  Propiedad = o.Propiedad;
  if (o.propia_) NombrarPropiedad(*o.propia_);
  return *this;
}

TPropiedad& TValorPropiedad::PropiedadPropia() {
  if (!propia_) propia_ = std::make_unique<TPropiedad>();
  Propiedad = propia_.get();
  return *propia_;
}

TPropiedad& TValorPropiedad::NombrarPropiedad(const TPropiedad& p) {
  TPropiedad& propia = PropiedadPropia();
  if (&p == &propia) return propia;
  propia.Codigo = p.Codigo;
  propia.Nombre = p.Nombre;
  propia.Descripcion = p.Descripcion;
  propia.ValoresVariables = p.ValoresVariables;
  propia.ValoresDinamicos = p.ValoresDinamicos;
  return propia;
}

const std::string& TValorPropiedad::CodigoPropiedad() const {
  static const std::string kNinguna;
  return Propiedad ? Propiedad->Codigo : kNinguna;
}

bool TValorPropiedad::Igual(const TValorPropiedad& o) const {
  return !Distinto(o) && Trim(CodigoPropiedad()) == Trim(o.CodigoPropiedad());
}

TValorPropiedad& TValorPropiedad::Copiar(const TValorPropiedad& o) {
  Valor = o.Valor;
  Descripcion = o.Descripcion;
  Orden = o.Orden;
  ValCombinable = o.ValCombinable;
  return *this;
}

bool TValorPropiedad::Distinto(const TValorPropiedad& o) const { return Trim(Valor) != Trim(o.Valor); }

int TValorPropiedad::Insertar(TIBSQL& sql) const {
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
  ReadIfPresent(ds, "VALOR_", Valor);
  ReadIfPresent(ds, "DESCRIPCION", Descripcion);
  int32_t n = 0;
  if (ReadIfPresent(ds, "ORDEN", n)) Orden = int16_t(n);
  if (ReadIfPresent(ds, "VALCOMBINABLE", n)) ValCombinable = n == 1;
}

// ---------------------------------------------------------------- property

TPropiedad::TPropiedad() {
  NombreEntidad = "Propiedad";
  Tag = "PROPIE";
  Tabla = "PROPIEDAD";
  CampoClave = "PROPIEDAD_";
  LongitudCodigo = 8;
}

TPropiedad::~TPropiedad() = default;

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

bool TPropiedad::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM PROPIEDAD WHERE propiedad_ = :propiedad_"}, {{"propiedad_", Codigo}});
  const bool existe = !query.IsEmpty();
  if (existe) CargarDeDataSet(query);
  query.Close();
  return existe;
}

namespace {

// The row's parameters, shared by the insert and the update.
void BindPropiedad(TIBSQL& sql, const TPropiedad& p) {
  BindParams(sql, {{"propiedad_", p.Codigo},
                   {"nombre", p.Nombre},
                   {"descripcion", p.Descripcion},
                   {"valoresvariables", Flag(p.ValoresVariables)},
                   {"valoresnumericos", Flag(p.ValoresNumericos)},
                   {"VALORESDINAMICOS", Flag(p.ValoresDinamicos)},
                   {"VALORESFECHA", Flag(p.ValoresFecha)},
                   {"VALORESFECHACAD", Flag(p.ValoresFechaCad)},
                   {"imagen", p.Imagen},
                   {"CONTADOR_GA", p.ContadorGa},
                   {"MASCARA_GA", p.MascaraGa},
                   {"NUMDIGITCONTADOR", int32_t(p.NumDigitContador)}});
}

}  // namespace

int TPropiedad::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO PROPIEDAD (propiedad_, nombre, descripcion, valoresvariables, valoresnumericos, "
               "VALORESDINAMICOS, VALORESFECHA, VALORESFECHACAD, imagen, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR) "
               "VALUES (:propiedad_, :nombre, :descripcion, :valoresvariables, :valoresnumericos, :VALORESDINAMICOS, "
               ":VALORESFECHA, :VALORESFECHACAD, :imagen, :CONTADOR_GA, :MASCARA_GA, :NUMDIGITCONTADOR)"});
  BindPropiedad(sql, *this);
  const int filas = ExecSQL(sql);
  InsertarValores(sql);
  MarcarEliminado();
  return filas;
}

int TPropiedad::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE PROPIEDAD SET nombre = :nombre, descripcion = :descripcion, valoresvariables=:valoresvariables, "
               "valoresnumericos=:valoresnumericos, VALORESDINAMICOS=:VALORESDINAMICOS, VALORESFECHA=:VALORESFECHA, "
               "VALORESFECHACAD=:VALORESFECHACAD, imagen=:imagen, CONTADOR_GA=:CONTADOR_GA, MASCARA_GA=:MASCARA_GA, "
               "NUMDIGITCONTADOR=:NUMDIGITCONTADOR WHERE propiedad_ = :propiedad_"});
  BindPropiedad(sql, *this);
  const int filas = ExecSQL(sql);
  EliminarValores(sql);
  InsertarValores(sql);
  MarcarLeido();
  return filas;
}

int TPropiedad::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM PROPIEDAD WHERE propiedad_ = :propiedad_"}, {{"propiedad_", Codigo}});
  MarcarEliminado();
  return filas;
}

void TPropiedad::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }

int TPropiedad::Consultar(TIBQuery& query) { return ConsultarConValores(query, std::string()); }

int TPropiedad::ConsultarConValores(TIBQuery& query, const std::string& articulo) {
  OpenSQL(
      query,
      {"SELECT PROPIEDAD_, NOMBRE, DESCRIPCION, VALORESVARIABLES, VALORESNUMERICOS, VALORESDINAMICOS, VALORESFECHA, "
       "VALORESFECHACAD, IMAGEN, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR",
       "FROM PROPIEDAD", "WHERE PROPIEDAD_ = :PROPIEDAD_"},
      {{"PROPIEDAD_", Codigo}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    CargarDeDataSet(query);
    CargarValores(query, articulo);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

int TPropiedad::CargarValores(TIBQuery& query, const std::string& articulo) {
  LimpiarValores();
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

int TPropiedad::InsertarValores(TIBSQL& sql) {
  for (const auto& v : Valores) v->Insertar(sql);
  return GetNumValores();
}

int TPropiedad::EliminarValores(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM VALOR_PROP WHERE TRIM(propiedad_) = :propiedad_"}, {{"propiedad_", Codigo}});
}

int TPropiedad::LimpiarValores() {
  const int n = GetNumValores();
  Valores.clear();
  return n;
}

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
  LimpiarValores();
  for (const auto& v : o.Valores) AgregarValor(std::make_unique<TValorPropiedad>()).Copiar(*v);
  return *this;
}

bool TPropiedad::Distinto(const TPropiedad& o) const { return Trim(Codigo) != Trim(o.Codigo); }

TValorPropiedad& TPropiedad::AgregarValor(std::unique_ptr<TValorPropiedad> v) {
  v->Propiedad = this;
  Valores.push_back(std::move(v));
  return *Valores.back();
}

TValorPropiedad& TPropiedad::GetValor(int32_t index) const {
  if (index < 0 || index >= GetNumValores()) throw EListError(Format("List index out of bounds (%d)", index));
  return *Valores[size_t(index)];
}

// ---------------------------------------------------------------- list

TConjuntoPropiedades::~TConjuntoPropiedades() = default;

int TConjuntoPropiedades::Cargar(TIBQuery& query) {
  Limpiar();
  return CargarLista(query, Propiedades, {"SELECT *", "FROM PROPIEDAD", "ORDER BY PROPIEDAD_ ASC"});
}

void TConjuntoPropiedades::Copiar(const TConjuntoPropiedades& o) {
  if (&o == this) return;
  Limpiar();
  for (const auto& p : o.Propiedades) AgregarPropiedad(std::make_unique<TPropiedad>()).Copiar(*p);
}

int32_t TConjuntoPropiedades::BuscarPropiedad(const TPropiedad& p) const {
  for (size_t i = 0; i < Propiedades.size(); ++i)
    if (!Propiedades[i]->Distinto(p)) return int32_t(i);
  return -1;
}

bool TConjuntoPropiedades::HayValoresDinamicos() const {
  for (const auto& p : Propiedades)
    if (p->ValoresDinamicos) return true;
  return false;
}

TPropiedad* TConjuntoPropiedades::GetPropiedad(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return Propiedades[size_t(index)].get();
}

TPropiedad& TConjuntoPropiedades::AgregarPropiedad(std::unique_ptr<TPropiedad> p) {
  Propiedades.push_back(std::move(p));
  return *Propiedades.back();
}
