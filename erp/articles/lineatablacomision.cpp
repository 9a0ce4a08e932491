/*
 * Holds one commission line, with an article, a subfamily and a family created along with it, and
 * stores it in COMISIONVENDEDOR. The owning table must set itself and the line number before
 * Insertar, which takes the first part of the row from them and the rest from the line. Names read
 * by CargarDeDataSet stay in memory: the insert writes only codes and the percentage.
 */
#include "erp/articles/lineatablacomision.h"

#include <string>

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/tablacomision.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// The three objects exist from the start, so the getters can dereference them without a null
// check.
TLineaTablaComision::TLineaTablaComision()
    : familia_(std::make_unique<TFamilia>()),
      subfamilia_(std::make_unique<TSubFamilia>()),
      articulo_(std::make_unique<TArticulo>()) {}

TLineaTablaComision::~TLineaTablaComision() = default;

// The target keeps its own tabla_ and numLinea_, so copying into a line does not move it to
// another table.
TLineaTablaComision& TLineaTablaComision::Copiar(const TLineaTablaComision& origen) {
  articulo_->Copiar(*origen.articulo_);
  familia_->Copiar(*origen.familia_);
  subfamilia_->Copiar(*origen.subfamilia_);
  comision_ = origen.comision_;
  return *this;
}

int TLineaTablaComision::Insertar(TIBSQL& sql) {
  // Without its table the row would have no table code (part of its key).
  if (!tabla_) throw EDatabaseError("La l\xC3\xADnea de comisi\xC3\xB3n no pertenece a ninguna tabla");
  SetSQL(sql, {"INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN, ARTICULO_, SUBFAMILIA_, FAMILIA_, COMISION) "
               "VALUES (:TABLACOMISION_, :NUM_LIN, :ARTICULO_, :SUBFAMILIA_, :FAMILIA_, :COMISION)"});
  sql.ParamByName("TABLACOMISION_").SetInteger(tabla_->GetCodigo());
  sql.ParamByName("NUM_LIN").SetInteger(numLinea_);
  BindCode(sql.ParamByName("ARTICULO_"), articulo_->GetCodigo());
  BindCode(sql.ParamByName("SUBFAMILIA_"), subfamilia_->GetCodigo());
  BindCode(sql.ParamByName("FAMILIA_"), familia_->GetCodigo());
  sql.ParamByName("COMISION").SetDouble(comision_);
  return ExecSQL(sql);
}

// A column the dataset lacks leaves the previous value, so a line reused for a narrower row keeps
// its old codes and names.
void TLineaTablaComision::CargarDeDataSet(TDataSet& ds) {
  std::string s;
  if (ReadIfPresent(ds, "ARTICULO_", s)) articulo_->SetCodigo(s);
  if (ReadIfPresent(ds, "NOMART", s)) articulo_->SetNombre(s);
  if (ReadIfPresent(ds, "SUBFAMILIA_", s)) subfamilia_->SetCodigo(s);
  if (ReadIfPresent(ds, "NOMSUBF", s)) subfamilia_->SetNombre(s);
  if (ReadIfPresent(ds, "FAMILIA_", s)) familia_->SetCodigo(s);
  if (ReadIfPresent(ds, "NOMFAM", s)) familia_->SetNombre(s);
  ReadIfPresent(ds, "COMISION", comision_);
}
