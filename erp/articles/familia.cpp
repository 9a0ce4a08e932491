/*
 * Reads and writes families and subfamilies, whose code, name and two accounts sit in a shared
 * base. That base reads them under aliases, so that one joined row can fill a subfamily and the
 * family it owns. In each class Insertar and Actualizar meet in one Grabar, whose flag picks the
 * statement and the state mark that follows. A subfamily also owns a set of properties, and saving
 * it rewrites the links to them in SUBF_PROP.
 */
#include "erp/articles/familia.h"

#include <string_view>

#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/propiedad.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The alias column of a joined row, or the plain one when the row has no alias.
std::string AliasOColumna(TDataSet& ds, const char* alias, const char* columna) {
  // FindField answers null for a missing column while FieldByName raises, so a row with neither
  // name ends in an error and not in a blank text.
  TField* f = ds.FindField(alias);
  return (f ? *f : ds.FieldByName(columna)).AsString();
}

// The look-ups: each object reads its own columns under its aliases.
constexpr std::string_view kConsultaFamilia[] = {
    "SELECT FAMILIA_, NOMBRE AS NOMFAM, CTACON AS CTACONF_VENTAS, CTACON_COMPRAS AS CTACONF_COMPRAS FROM "
    "FAMILIA WHERE familia_ = :familia_"};
// Both tables have NOMBRE, CTACON and CTACON_COMPRAS, so each gets its own aliases: from the same
// row the subfamily takes NOMSF and its family NOMFAM.
constexpr std::string_view kConsultaSubFamilia[] = {
    "SELECT SF.SUBFAMILIA_, SF.NOMBRE AS NOMSF, SF.CTACON AS CTACONSF_VENTAS, SF.CTACON_COMPRAS AS "
    "CTACONSF_COMPRAS, SF.FAMILIA_, F.NOMBRE AS NOMFAM, F.CTACON AS CTACONF_VENTAS, F.CTACON_COMPRAS AS "
    "CTACONF_COMPRAS, SF.FORMULASTOCK",
    "FROM SUBFAMILIA SF JOIN FAMILIA F ON SF.FAMILIA_=F.FAMILIA_", "WHERE SF.subfamilia_ = :subfamilia_"};

// The rows' inserts and updates.
constexpr std::string_view kAltaFamilia =
    "INSERT INTO FAMILIA (FAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS) VALUES (UPPER(:familia_), "
    ":nombre, :ctacon_ventas, :ctacon_compras)";
// The code stands only in the WHERE clause, so changing it in memory and then updating addresses
// another row instead of renaming this one.
constexpr std::string_view kCambioFamilia =
    "UPDATE FAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = "
    ":ctacon_compras WHERE familia_ = :familia_";
constexpr std::string_view kAltaSubFamilia =
    "INSERT INTO SUBFAMILIA (subfamilia_, familia_, nombre, ctacon, formulastock, ctacon_compras) VALUES "
    "(:subfamilia_, :familia_, :nombre, :ctacon_ventas, :formulastock, :ctacon_compras)";
// Here familia_ is among the assigned columns, so an update can move a subfamily to another
// family, though it cannot change its own code.
constexpr std::string_view kCambioSubFamilia =
    "UPDATE SUBFAMILIA SET nombre = :nombre, ctacon = :ctacon_ventas, ctacon_compras = :ctacon_compras, "
    "familia_ = :familia_, formulastock = :formulastock WHERE subfamilia_ = :subfamilia_";

}  // namespace

// ---- what both hold ----

namespace familia_detalle {

void Datos::LimpiarDatos() {
  codigoFam_.clear();
  nombreFam_.clear();
  CtaConVentas.clear();
  CtaConCompras.clear();
}

// The key column has no alias and must be in the row. The state mark is left to the caller, which
// sets it once its remaining columns are read.
void Datos::LeerDatos(TDataSet& ds, const char* clave, const Alias& alias) {
  codigoFam_ = ds.FieldByName(clave).AsString();
  nombreFam_ = AliasOColumna(ds, alias.nombre, "NOMBRE");
  CtaConVentas = AliasOColumna(ds, alias.ventas, "CTACON");
  CtaConCompras = AliasOColumna(ds, alias.compras, "CTACON_COMPRAS");
}

void Datos::CopiarDatos(const Datos& o) {
  codigoFam_ = o.codigoFam_;
  nombreFam_ = o.nombreFam_;
  CtaConVentas = o.CtaConVentas;
  CtaConCompras = o.CtaConCompras;
}

}  // namespace familia_detalle

// ---- TFamilia ----

TFamilia::TFamilia()
    : Objeto(&TFamilia::codigoFam_, &TFamilia::nombreFam_,
             {"FAMILIA",
              "FAMILIA_",
              "Familia",
              "FAMILI",
              3,
              {.consulta = kConsultaFamilia, .baja = {}, .alta = {}, .cambio = {}}}) {}

TFamilia::~TFamilia() = default;

void TFamilia::LimpiarFamilia() {
  LimpiarSubFamilias();
  LimpiarDatos();
  MarcarNuevo();
}

// Works on a family look-up and on a joined subfamily row alike, since both carry FAMILIA_ and
// these aliases. The list of subfamilies is not touched.
void TFamilia::CargarDeDataSet(TDataSet& ds) {
  LeerDatos(ds, "FAMILIA_", {"NOMFAM", "CTACONF_VENTAS", "CTACONF_COMPRAS"});
  MarcarLeido();
}

int TFamilia::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TFamilia::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

// One parameter list fits both statements because they name the same four parameters; a parameter
// added to one has to be added to the other.
int TFamilia::Grabar(TIBSQL& sql, bool alta) {
  const int filas = ExecSQL(sql, {alta ? kAltaFamilia : kCambioFamilia},
                            {{"familia_", codigoFam_},
                             {"nombre", nombreFam_},
                             {"ctacon_ventas", CtaConVentas},
                             {"ctacon_compras", CtaConCompras}});
  if (alta) MarcarEliminado();
  else MarcarLeido();
  return filas;
}

int TFamilia::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

// The query has no WHERE clause, so it lists the subfamilies of the whole table in code order. The
// elements receive code, name and accounts, but neither their family nor their properties or stock
// formula.
int TFamilia::Cargar(TIBQuery& query) {
  return CargarLista(
      query, Elementos,
      {"SELECT subfamilia_, nombre, ctacon, ctacon_compras", "FROM subfamilia", "ORDER BY subfamilia_ ASC"}, {},
      {.leer = [](TSubFamilia& s, TDataSet& fila) {
        s.SetCodigo(fila.FieldByName("subfamilia_").AsString());
        s.SetNombre(fila.FieldByName("nombre").AsString());
        s.CtaConVentas = fila.FieldByName("ctacon").AsString();
        s.CtaConCompras = fila.FieldByName("ctacon_compras").AsString();
        return 1;
      }});
}

int TFamilia::LimpiarSubFamilias() { return Vaciar(Elementos); }

// Takes the code, name and accounts only; this object's list of subfamilies and its state mark
// stay as they were.
TFamilia& TFamilia::Copiar(const TFamilia& origen) {
  CopiarDatos(origen);
  return *this;
}

// ---- TSubFamilia ----

TSubFamilia::TSubFamilia()
    : TMaestroCodigo(&TSubFamilia::codigoFam_, &TSubFamilia::nombreFam_,
                     {"SUBFAMILIA",
                      "SUBFAMILIA_",
                      "Subfamilia",
                      "SUBFAM",
                      4,
                      {.consulta = kConsultaSubFamilia, .baja = {}, .alta = {}, .cambio = {}}}),
      familia_(std::make_unique<TFamilia>()),
      propiedades_(std::make_unique<TConjuntoPropiedades>()) {}

TSubFamilia::~TSubFamilia() = default;

// The owned family and property set are emptied in place and not replaced, so familia_ and
// propiedades_ can be used straight afterwards without a null test.
void TSubFamilia::Limpiar() {
  LimpiarArticulos();
  LimpiarDatos();
  FormulaStock.clear();
  familia_->Limpiar();
  propiedades_->Limpiar();
  MarcarNuevo();
}

// The row carries no properties or articles, so both stay as they were; load the properties
// separately before saving, because Grabar rewrites the links from them.
void TSubFamilia::CargarDeDataSet(TDataSet& ds) {
  LeerDatos(ds, "SUBFAMILIA_", {"NOMSF", "CTACONSF_VENTAS", "CTACONSF_COMPRAS"});
  // The family of a row that does not carry it keeps what it had.
  EnmarcarLectura([&] { familia_->CargarDeDataSet(ds); });
  ReadIfPresent(ds, "FORMULASTOCK", FormulaStock);
  MarcarLeido();
}

int TSubFamilia::Insertar(TIBSQL& sql) { return Grabar(sql, true); }

int TSubFamilia::Actualizar(TIBSQL& sql) { return Grabar(sql, false); }

int TSubFamilia::Grabar(TIBSQL& sql, bool alta) {
  // An empty family code is stored as NULL, so that the row names no family instead of one with a
  // blank code.
  const std::string& familia = familia_->GetCodigo();
  const int filas = ExecSQL(sql, {alta ? kAltaSubFamilia : kCambioSubFamilia},
                            {{"subfamilia_", codigoFam_},
                             SqlNullIf(familia.empty(), "familia_", familia),
                             {"nombre", nombreFam_},
                             {"ctacon_ventas", CtaConVentas},
                             {"ctacon_compras", CtaConCompras},
                             {"formulastock", FormulaStock}});
  // The links are rewritten in the caller's transaction: a failure reaches
  // it, so that a half-written list is rolled back rather than kept.
  if (!alta) EliminarPropiedades(sql);
  // A new subfamily has no links to remove, while an update deletes them all and writes the set
  // again: with A and B stored and B and C in the set, B and C remain. An empty set therefore
  // leaves the subfamily without links.
  InsertarPropiedades(sql);
  if (alta) MarcarEliminado();
  else MarcarLeido();
  return filas;
}

int TSubFamilia::Eliminar(TIBSQL& sql) { return TObjetoGestion::Eliminar(sql); }

// Returns the size of the set and not a count of rows reported by the database.
int TSubFamilia::InsertarPropiedades(TIBSQL& sql) {
  for (const auto& p : propiedades_->Elementos)
    ExecSQL(sql, {"INSERT INTO SUBF_PROP (subfamilia_, propiedad_) VALUES (:subfamilia_, :propiedad_)"},
            {{"subfamilia_", codigoFam_}, {"propiedad_", p->Codigo}});
  return propiedades_->GetNumElementos();
}

int TSubFamilia::EliminarPropiedades(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM SUBF_PROP WHERE SUBFAMILIA_ = :SUBFAMILIA_"}, {{"SUBFAMILIA_", codigoFam_}});
}

void TSubFamilia::LimpiarArticulos() { articulos_.clear(); }

// The family and the properties are copied into this object's own instances, so the two
// subfamilies share nothing. The articles and the state mark are not taken over.
TSubFamilia& TSubFamilia::Copiar(const TSubFamilia& origen) {
  if (&origen == this) return *this;
  CopiarDatos(origen);
  propiedades_->Copiar(*origen.propiedades_);
  FormulaStock = origen.FormulaStock;
  familia_->Copiar(*origen.familia_);
  CID = origen.CID;
  return *this;
}
