/*
 * Loads and stores two small master tables through parameterised SQL, both classes on the same
 * pattern. Consultar binds the code held in the object, LoadFirstRow passes the row to the class's
 * own CargarDeDataSet, and the Marcar calls bring the row flags up to date. The code therefore has
 * to be set before any query, update or delete, since it is what selects the row.
 */
#include "foundation/departamento.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Reads the first row of the open query into the object, closes the query and
// returns the number of rows.
int LoadFirstRow(TIBQuery& q, TObjetoGestion& o) {
  int n = 0;
  // Without a row the object keeps its earlier values and flags, so callers must go by the
  // returned 0 and not by the object's contents.
  if (!q.IsEmpty()) {
    q.First();
    o.CargarDeDataSet(q);
    n = q.RecordCount();
    // CargarDeDataSet has already called MarcarLeido; this leaves Cargado at 1, so the object
    // still counts as loaded.
    o.MarcarGuardado();
  }
  q.Close();
  return n;
}

}  // namespace

// ---- TDepartamento ----

TDepartamento::TDepartamento() : TObjetoGestion({"DEPARTAMENTO", "DEPARTAMENTO_", "Departamento", "DPTO", 4}) {}

void TDepartamento::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  observaciones_.clear();
  // Clears Cargado as well, so an emptied object no longer says it was read from a row.
  MarcarNuevo();
}

void TDepartamento::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("departamento_").AsString();
  descripcion_ = ds.FieldByName("descripcion").AsString();
  observaciones_ = ds.FieldByName("observaciones").AsString();
  MarcarLeido();
}

int TDepartamento::Consultar(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT departamento_, descripcion, observaciones ", "FROM departamento", "WHERE departamento_=:departamento_"},
      {{"departamento_", codigo_}});
  return LoadFirstRow(query, *this);
}

int TDepartamento::Insertar(TIBSQL& sql) {
  int n = ExecSQL(sql,
                  {"INSERT INTO DEPARTAMENTO ", " (DEPARTAMENTO_, DESCRIPCION, OBSERVACIONES)",
                   " VALUES (:DEPARTAMENTO_, :DESCRIPCION, :OBSERVACIONES)"},
                  {{"DEPARTAMENTO_", codigo_}, {"DESCRIPCION", descripcion_}, {"OBSERVACIONES", observaciones_}});
  MarcarEliminado();
  return n;
}

int TDepartamento::Actualizar(TIBSQL& sql) {
  int n = ExecSQL(sql,
                  {"UPDATE DEPARTAMENTO SET DESCRIPCION=:DESCRIPCION, OBSERVACIONES=:OBSERVACIONES ",
                   "WHERE DEPARTAMENTO_=:DEPARTAMENTO_"},
                  {{"DEPARTAMENTO_", codigo_}, {"DESCRIPCION", descripcion_}, {"OBSERVACIONES", observaciones_}});
  // Sets Cargado too: an object that was filled in memory and then updated counts as loaded, just
  // as after a read.
  MarcarLeido();
  return n;
}

int TDepartamento::Eliminar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"DELETE FROM DEPARTAMENTO WHERE DEPARTAMENTO_=:DEPARTAMENTO_"}, {{"DEPARTAMENTO_", codigo_}});
  // Only the flags change; code, description and notes stay in memory after the delete.
  MarcarEliminado();
  return n;
}

Variant TDepartamento::GetClave() const { return Variant(codigo_); }
// An empty variant gives an empty code and is never converted to text.
void TDepartamento::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TDepartamento::GetDescripcion() const { return descripcion_; }

// Copies the values but not the row flags; the target keeps its own state unless CopiarEstado is
// called as well.
void TDepartamento::Copiar(const TDepartamento& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  observaciones_ = o.observaciones_;
}

// ---- TRuta ----

TRuta::TRuta() : TObjetoGestion({"RUTA", "RUTA_", "Ruta", "RUTA", 5}) {}

void TRuta::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  MarcarNuevo();
}

void TRuta::CargarDeDataSet(TDataSet& ds) {
  // A column missing from the dataset leaves the earlier value in place, so an object that is
  // reused for partial datasets needs Limpiar first if old values must not remain.
  ReadIfPresent(ds, "ruta_", codigo_);
  ReadIfPresent(ds, "Descripcion_ruta", descripcion_);
  MarcarLeido();
}

int TRuta::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT ruta_,descripcion_ruta", "FROM RUTA", "WHERE ruta_=:ruta_"}, {{"ruta_", codigo_}});
  return LoadFirstRow(query, *this);
}

int TRuta::Insertar(TIBSQL& sql) {
  // The parameter is DESCRIPCION although the column is DESCRIPCION_ruta; the bound names must
  // match the parameters, not the columns.
  int n = ExecSQL(sql, {"INSERT INTO RUTA ", " (ruta_,DESCRIPCION_ruta)", " VALUES (:RUTA_,:DESCRIPCION)"},
                  {{"RUTA_", codigo_}, {"DESCRIPCION", descripcion_}});
  MarcarEliminado();
  return n;
}

int TRuta::Actualizar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"UPDATE RUTA SET DESCRIPCION_ruta=:DESCRIPCION ", "WHERE RUTA_=:RUTA_"},
                  {{"RUTA_", codigo_}, {"DESCRIPCION", descripcion_}});
  MarcarLeido();
  return n;
}

int TRuta::Eliminar(TIBSQL& sql) {
  int n = ExecSQL(sql, {"DELETE FROM RUTA WHERE ruta_=:ruta_"}, {{"ruta_", codigo_}});
  MarcarEliminado();
  return n;
}

Variant TRuta::GetClave() const { return Variant(codigo_); }
void TRuta::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TRuta::GetDescripcion() const { return descripcion_; }

void TRuta::Copiar(const TRuta& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
}
