#include "hotel/suplemento.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"

TSuplemento::TSuplemento() {
  Tabla = "SUPLEMENTO";
  CampoClave = "SUPLEMENTO_";
  LongitudCodigo = 8;
  NombreEntidad = "Suplemento Hotel";
  Tag = "SUPHOT";
}

TSuplemento::~TSuplemento() = default;

void TSuplemento::Limpiar() {
  SUPLEMENTO_.clear();
  SUPLEMENTO.clear();
  OBS_SUPLEMENTO.clear();
  CantidadMaxima = 0;
  Cantidad = 0;
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TSuplemento::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

int TSuplemento::LoadRow(TDataSet& ds) {
  try {
    SUPLEMENTO_ = ds.FieldByName("suplemento_").AsString();
    ReadIfPresent(ds, "suplemento", SUPLEMENTO);
    ReadIfPresent(ds, "obs_suplemento", OBS_SUPLEMENTO);
  } catch (const Exception&) {
    return 0;
  }
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
  return 1;
}

int TSuplemento::Insertar(TIBSQL& sql) {
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO, OBS_SUPLEMENTO) ");
  sql.SQL.Add("VALUES (:SUPLEMENTO_, :SUPLEMENTO, :OBS_SUPLEMENTO) ");
  if (!sql.Prepared()) sql.Prepare();
  sql.ParamByName("SUPLEMENTO_").SetString(SUPLEMENTO_);
  sql.ParamByName("SUPLEMENTO").SetString(SUPLEMENTO);
  sql.ParamByName("OBS_SUPLEMENTO").SetString(OBS_SUPLEMENTO);
  sql.ExecQuery();
  const int filas = sql.RowsAffected();
  sql.Close();
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TSuplemento::Consultar(TIBQuery& query) {
  query.Close();
  query.SQL.Clear();
  query.SQL.Add("SELECT * FROM SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_");
  if (!query.Prepared()) query.Prepare();
  query.ParamByName("SUPLEMENTO_").SetString(SUPLEMENTO_);
  query.Open();
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

int TSuplemento::Eliminar(TIBSQL& sql) {
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("DELETE FROM SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_");
  if (!sql.Prepared()) sql.Prepare();
  sql.ParamByName("SUPLEMENTO_").SetString(SUPLEMENTO_);
  sql.ExecQuery();
  const int filas = sql.RowsAffected();
  sql.Close();
  return filas;
}

int TSuplemento::Actualizar(TIBSQL& sql) {
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("UPDATE SUPLEMENTO SET SUPLEMENTO=:SUPLEMENTO, OBS_SUPLEMENTO=:OBS_SUPLEMENTO WHERE SUPLEMENTO_ = :SUPLEMENTO_");
  if (!sql.Prepared()) sql.Prepare();
  sql.ParamByName("SUPLEMENTO_").SetString(SUPLEMENTO_);
  sql.ParamByName("SUPLEMENTO").SetString(SUPLEMENTO);
  sql.ParamByName("OBS_SUPLEMENTO").SetString(OBS_SUPLEMENTO);
  sql.ExecQuery();
  const int filas = sql.RowsAffected();
  sql.Close();
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TSuplemento::GetClave() const { return Variant(SUPLEMENTO_); }

void TSuplemento::SetClave(const Variant& clave) { SUPLEMENTO_ = clave.AsString(); }

std::string TSuplemento::GetDescripcion() const { return SUPLEMENTO; }

std::string TSuplemento::GetDescripcionCorta() const { return std::string(); }

void TSuplemento::Copiar(const TSuplemento& origen) {
  SUPLEMENTO_ = origen.SUPLEMENTO_;
  SUPLEMENTO = origen.SUPLEMENTO;
  OBS_SUPLEMENTO = origen.OBS_SUPLEMENTO;
  CantidadMaxima = origen.CantidadMaxima;
  Cantidad = origen.Cantidad;
}
