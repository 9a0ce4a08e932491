#include "foundation/departamento.h"

#include "platform/db/ibx.h"

namespace {

void Reset(TIBCustomSQL& s) {
  s.SQL.Clear();
}

int RunQuery(TIBQuery& q, TObjetoGestion& o) {
  if (!q.Prepared()) q.Prepare();
  q.Open();
  int n = 0;
  if (!q.IsEmpty()) {
    q.First();
    o.CargarDeDataSet(q);
    n = q.RecordCount();
    o.SetNuevo(0);
    o.SetModificado(0);
  }
  q.Close();
  return n;
}

int RunStatement(TIBSQL& s) {
  if (!s.Prepared()) s.Prepare();
  s.ExecQuery();
  int n = s.RowsAffected();
  s.Close();
  return n;
}

}  // namespace

// ---- TDepartamento ----

TDepartamento::TDepartamento() {
  NombreEntidad = "Departamento";
  Tag = "DPTO";
  Tabla = "DEPARTAMENTO";
  CampoClave = "DEPARTAMENTO_";
  LongitudCodigo = 4;
}

void TDepartamento::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  observaciones_.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TDepartamento::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("departamento_").AsString();
  descripcion_ = ds.FieldByName("descripcion").AsString();
  observaciones_ = ds.FieldByName("observaciones").AsString();
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

int TDepartamento::Consultar(TIBQuery& query) {
  query.Close();
  Reset(query);
  query.SQL.Add("SELECT departamento_, descripcion, observaciones ");
  query.SQL.Add("FROM departamento");
  query.SQL.Add("WHERE departamento_=:departamento_");
  query.ParamByName("departamento_").SetString(codigo_);
  return RunQuery(query, *this);
}

int TDepartamento::Insertar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("INSERT INTO DEPARTAMENTO ");
  sql.SQL.Add(" (DEPARTAMENTO_, DESCRIPCION, OBSERVACIONES)");
  sql.SQL.Add(" VALUES (:DEPARTAMENTO_, :DESCRIPCION, :OBSERVACIONES)");
  sql.ParamByName("DEPARTAMENTO_").SetString(codigo_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  sql.ParamByName("OBSERVACIONES").SetString(observaciones_);
  int n = RunStatement(sql);
  Nuevo = Modificado = Cargado = 0;
  return n;
}

int TDepartamento::Actualizar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("UPDATE DEPARTAMENTO SET DESCRIPCION=:DESCRIPCION, OBSERVACIONES=:OBSERVACIONES ");
  sql.SQL.Add("WHERE DEPARTAMENTO_=:DEPARTAMENTO_");
  sql.ParamByName("DEPARTAMENTO_").SetString(codigo_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  sql.ParamByName("OBSERVACIONES").SetString(observaciones_);
  int n = RunStatement(sql);
  Cargado = 1;
  Nuevo = Modificado = 0;
  return n;
}

int TDepartamento::Eliminar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("DELETE FROM DEPARTAMENTO WHERE DEPARTAMENTO_=:DEPARTAMENTO_");
  sql.ParamByName("DEPARTAMENTO_").SetString(codigo_);
  int n = RunStatement(sql);
  Nuevo = Modificado = Cargado = 0;
  return n;
}

Variant TDepartamento::GetClave() const { return Variant(codigo_); }
void TDepartamento::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TDepartamento::GetDescripcion() const { return descripcion_; }

void TDepartamento::Copiar(const TDepartamento& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  observaciones_ = o.observaciones_;
}

// ---- TRuta ----

TRuta::TRuta() {
  NombreEntidad = "Ruta";
  Tag = "RUTA";
  Tabla = "RUTA";
  CampoClave = "RUTA_";
  LongitudCodigo = 5;
}

void TRuta::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TRuta::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "ruta_", codigo_);
  ReadIfPresent(ds, "Descripcion_ruta", descripcion_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

int TRuta::Consultar(TIBQuery& query) {
  query.Close();
  Reset(query);
  query.SQL.Add("SELECT ruta_,descripcion_ruta");
  query.SQL.Add("FROM RUTA");
  query.SQL.Add("WHERE ruta_=:ruta_");
  query.ParamByName("ruta_").SetString(codigo_);
  return RunQuery(query, *this);
}

int TRuta::Insertar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("INSERT INTO RUTA ");
  sql.SQL.Add(" (ruta_,DESCRIPCION_ruta)");
  sql.SQL.Add(" VALUES (:RUTA_,:DESCRIPCION)");
  sql.ParamByName("RUTA_").SetString(codigo_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  int n = RunStatement(sql);
  Nuevo = Modificado = Cargado = 0;
  return n;
}

int TRuta::Actualizar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("UPDATE RUTA SET DESCRIPCION_ruta=:DESCRIPCION ");
  sql.SQL.Add("WHERE RUTA_=:RUTA_");
  sql.ParamByName("RUTA_").SetString(codigo_);
  sql.ParamByName("DESCRIPCION").SetString(descripcion_);
  int n = RunStatement(sql);
  Cargado = 1;
  Nuevo = Modificado = 0;
  return n;
}

int TRuta::Eliminar(TIBSQL& sql) {
  sql.Close();
  Reset(sql);
  sql.SQL.Add("DELETE FROM RUTA WHERE ruta_=:ruta_");
  sql.ParamByName("ruta_").SetString(codigo_);
  int n = RunStatement(sql);
  Nuevo = Modificado = Cargado = 0;
  return n;
}

Variant TRuta::GetClave() const { return Variant(codigo_); }
void TRuta::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TRuta::GetDescripcion() const { return descripcion_; }

void TRuta::Copiar(const TRuta& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
}
