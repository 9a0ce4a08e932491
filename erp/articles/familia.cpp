#include "erp/articles/familia.h"

#include "erp/articles/articulo.h"
#include "erp/articles/propiedad.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The alias column of a joined row, or the plain one when the row has no alias.
std::string AliasOColumna(TDataSet& ds, const char* alias, const char* columna) {
  TField* f = ds.FindField(alias);
  return (f ? *f : ds.FieldByName(columna)).AsString();
}

}  // namespace

// ---- TFamilia ----

TFamilia::TFamilia() {
  NombreEntidad = "Familia";
  Tag = "FAMILI";
  Tabla = "FAMILIA";
  CampoClave = "FAMILIA_";
  LongitudCodigo = 3;
}

TFamilia::~TFamilia() = default;

void TFamilia::LimpiarFamilia() {
  LimpiarSubFamilias();
  codigo_.clear();
  nombre_.clear();
  CtaConVentas.clear();
  CtaConCompras.clear();
  MarcarNuevo();
}

void TFamilia::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("FAMILIA_").AsString();
  nombre_ = AliasOColumna(ds, "NOMFAM", "NOMBRE");
  CtaConVentas = AliasOColumna(ds, "CTACONF_VENTAS", "CTACON");
  CtaConCompras = AliasOColumna(ds, "CTACONF_COMPRAS", "CTACON_COMPRAS");
  MarcarLeido();
}

int TFamilia::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(
      sql,
      {"INSERT INTO FAMILIA (FAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS) VALUES (UPPER(:familia_), "
       ":nombre, :ctacon_ventas, :ctacon_compras)"},
      {{"familia_", codigo_}, {"nombre", nombre_}, {"ctacon_ventas", CtaConVentas}, {"ctacon_compras", CtaConCompras}});
  MarcarEliminado();
  return filas;
}

int TFamilia::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT FAMILIA_, NOMBRE AS NOMFAM, CTACON AS CTACONF_VENTAS, CTACON_COMPRAS AS CTACONF_COMPRAS FROM "
           "FAMILIA WHERE familia_ = :familia_"},
          {{"familia_", codigo_}});
  return LeerFilaConsultada(query);
}

int TFamilia::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(
      sql,
      {"UPDATE FAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = "
       ":ctacon_compras WHERE familia_ = :familia_"},
      {{"familia_", codigo_}, {"nombre", nombre_}, {"ctacon_ventas", CtaConVentas}, {"ctacon_compras", CtaConCompras}});
  MarcarLeido();
  return filas;
}

void TFamilia::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

int TFamilia::Cargar(TIBQuery& query) {
  return CargarLista(
      query, subfamilias_,
      {"SELECT subfamilia_, nombre, ctacon, ctacon_compras", "FROM subfamilia", "ORDER BY subfamilia_ ASC"}, {},
      {.leer = [](TSubFamilia& s, TDataSet& fila) {
        s.SetCodigo(fila.FieldByName("subfamilia_").AsString());
        s.SetNombre(fila.FieldByName("nombre").AsString());
        s.CtaConVentas = fila.FieldByName("ctacon").AsString();
        s.CtaConCompras = fila.FieldByName("ctacon_compras").AsString();
        return 1;
      }});
}

int TFamilia::LimpiarSubFamilias() {
  const int n = GetNumElementos();
  subfamilias_.clear();
  return n;
}

TObjetoGestion* TFamilia::GetElemento(int32_t index) const { return GetSubFamilia(index); }

TSubFamilia* TFamilia::GetSubFamilia(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return subfamilias_[size_t(index)].get();
}

TFamilia& TFamilia::Copiar(const TFamilia& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  CtaConVentas = origen.CtaConVentas;
  CtaConCompras = origen.CtaConCompras;
  return *this;
}

// ---- TSubFamilia ----

TSubFamilia::TSubFamilia()
    : familia_(std::make_unique<TFamilia>()), propiedades_(std::make_unique<TConjuntoPropiedades>()) {
  NombreEntidad = "Subfamilia";
  Tag = "SUBFAM";
  Tabla = "SUBFAMILIA";
  CampoClave = "SUBFAMILIA_";
  LongitudCodigo = 4;
}

TSubFamilia::~TSubFamilia() = default;

void TSubFamilia::Limpiar() {
  LimpiarArticulos();
  codigo_.clear();
  nombre_.clear();
  CtaConVentas.clear();
  CtaConCompras.clear();
  FormulaStock.clear();
  familia_->Limpiar();
  propiedades_->Limpiar();
  MarcarNuevo();
}

void TSubFamilia::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("SUBFAMILIA_").AsString();
  nombre_ = AliasOColumna(ds, "NOMSF", "NOMBRE");
  CtaConVentas = AliasOColumna(ds, "CTACONSF_VENTAS", "CTACON");
  CtaConCompras = AliasOColumna(ds, "CTACONSF_COMPRAS", "CTACON_COMPRAS");
  // The family of a row that does not carry it keeps what it had.
  EnmarcarLectura([&] { familia_->CargarDeDataSet(ds); });
  ReadIfPresent(ds, "FORMULASTOCK", FormulaStock);
  MarcarLeido();
}

namespace {

void BindSubFamilia(TIBSQL& sql, const TSubFamilia& s) {
  const std::string& familia = s.GetFamilia().GetCodigo();
  BindParams(sql, {{"subfamilia_", s.GetCodigo()},
                   SqlNullIf(familia.empty(), "familia_", familia),
                   {"nombre", s.GetNombre()},
                   {"ctacon_ventas", s.CtaConVentas},
                   {"ctacon_compras", s.CtaConCompras},
                   {"formulastock", s.FormulaStock}});
}

}  // namespace

int TSubFamilia::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO SUBFAMILIA (subfamilia_, familia_, nombre, ctacon, formulastock, ctacon_compras) VALUES "
               "(:subfamilia_, :familia_, :nombre, :ctacon_ventas, :formulastock, :ctacon_compras)"});
  BindSubFamilia(sql, *this);
  const int filas = ExecSQL(sql);
  InsertarPropiedades(sql);
  MarcarEliminado();
  return filas;
}

int TSubFamilia::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT SF.SUBFAMILIA_, SF.NOMBRE AS NOMSF, SF.CTACON AS CTACONSF_VENTAS, SF.CTACON_COMPRAS AS "
           "CTACONSF_COMPRAS, SF.FAMILIA_, F.NOMBRE AS NOMFAM, F.CTACON AS CTACONF_VENTAS, F.CTACON_COMPRAS AS "
           "CTACONF_COMPRAS, SF.FORMULASTOCK",
           "FROM SUBFAMILIA SF JOIN FAMILIA F ON SF.FAMILIA_=F.FAMILIA_", "WHERE SF.subfamilia_ = :subfamilia_"},
          {{"subfamilia_", codigo_}});
  return LeerFilaConsultada(query);
}

int TSubFamilia::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE SUBFAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = :ctacon_compras, "
               "familia_ = :familia_, formulastock = :formulastock WHERE subfamilia_ = :subfamilia_"});
  BindSubFamilia(sql, *this);
  const int filas = ExecSQL(sql);
  // The links are rewritten in the caller's transaction: a failure reaches
  // it, so that a half-written list is rolled back rather than kept.
  EliminarPropiedades(sql);
  InsertarPropiedades(sql);
  MarcarLeido();
  return filas;
}

void TSubFamilia::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

int TSubFamilia::InsertarPropiedades(TIBSQL& sql) {
  for (const auto& p : propiedades_->Propiedades)
    ExecSQL(sql, {"INSERT INTO SUBF_PROP (subfamilia_, propiedad_) VALUES (:subfamilia_, :propiedad_)"},
            {{"subfamilia_", codigo_}, {"propiedad_", p->Codigo}});
  return propiedades_->GetNumElementos();
}

int TSubFamilia::EliminarPropiedades(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM SUBF_PROP WHERE SUBFAMILIA_ = :SUBFAMILIA_"}, {{"SUBFAMILIA_", codigo_}});
}

void TSubFamilia::LimpiarArticulos() { articulos_.clear(); }

TSubFamilia& TSubFamilia::Copiar(const TSubFamilia& origen) {
  if (&origen == this) return *this;
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  CtaConVentas = origen.CtaConVentas;
  CtaConCompras = origen.CtaConCompras;
  propiedades_->Copiar(*origen.propiedades_);
  FormulaStock = origen.FormulaStock;
  familia_->Copiar(*origen.familia_);
  CID = origen.CID;
  return *this;
}
