#include "hotel/estadohabitacion.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TEstadoHabitacion::TEstadoHabitacion() {
  Tabla = "ESTADO_HABITACION";
  CampoClave = "ESTADOHABITACION_";
  NombreEntidad = "Estado habitación";
  Tag = "ESTHAB";
  LongitudCodigo = 8;
}

TEstadoHabitacion::~TEstadoHabitacion() = default;

void TEstadoHabitacion::Limpiar() {
  ESTADOHABITACION_.clear();
  ESTADOHABITACION.clear();
  COLOR_HABITACION = 0xFFFFFF;
  COLOR_FUENTE_HABITACION = 0;
  OBS_ESTADOHABITACION.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TEstadoHabitacion::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "ESTADOHABITACION_", ESTADOHABITACION_);
  ReadIfPresent(ds, "ESTADOHABITACION", ESTADOHABITACION);
  ReadIfPresent(ds, "COLOR_HABITACION", COLOR_HABITACION);
  ReadIfPresent(ds, "COLOR_FUENTE_HABITACION", COLOR_FUENTE_HABITACION);
  ReadIfPresent(ds, "OBS_ESTADOHABITACION", OBS_ESTADOHABITACION);
  Nuevo = 0;
  Modificado = 0;
  Cargado = 1;
}

namespace {
void BindEstado(TIBSQL& sql, const TEstadoHabitacion& e) {
  sql.ParamByName("ESTADOHABITACION_").SetString(e.ESTADOHABITACION_);
  sql.ParamByName("ESTADOHABITACION").SetString(e.ESTADOHABITACION);
  sql.ParamByName("COLOR_HABITACION").SetInteger(e.COLOR_HABITACION);
  sql.ParamByName("COLOR_FUENTE_HABITACION").SetInteger(e.COLOR_FUENTE_HABITACION);
  sql.ParamByName("OBS_ESTADOHABITACION").SetString(e.OBS_ESTADOHABITACION);
}
}  // namespace

int TEstadoHabitacion::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO ESTADO_HABITACION ",
       " (ESTADOHABITACION_, ESTADOHABITACION, COLOR_HABITACION, COLOR_FUENTE_HABITACION, OBS_ESTADOHABITACION)",
       " VALUES (:ESTADOHABITACION_, :ESTADOHABITACION, :COLOR_HABITACION, :COLOR_FUENTE_HABITACION, :OBS_ESTADOHABITACION)"});
  BindEstado(sql, *this);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TEstadoHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(
      query,
      {"SELECT ESTADOHABITACION_, ESTADOHABITACION, COLOR_HABITACION, COLOR_FUENTE_HABITACION, OBS_ESTADOHABITACION ",
       "FROM ESTADO_HABITACION", "WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
      {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  return LeerFilaConsultada(query);
}

int TEstadoHabitacion::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADO_HABITACION WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
                            {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  Limpiar();
  return filas;
}

int TEstadoHabitacion::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE ESTADO_HABITACION SET ESTADOHABITACION=:ESTADOHABITACION, COLOR_HABITACION=:COLOR_HABITACION, "
               "COLOR_FUENTE_HABITACION=:COLOR_FUENTE_HABITACION, OBS_ESTADOHABITACION=:OBS_ESTADOHABITACION ",
               "WHERE ESTADOHABITACION_=:ESTADOHABITACION_"});
  BindEstado(sql, *this);
  const int filas = ExecSQL(sql);
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TEstadoHabitacion::GetClave() const { return Variant(ESTADOHABITACION_); }

void TEstadoHabitacion::SetClave(const Variant& clave) {
  ESTADOHABITACION_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

std::string TEstadoHabitacion::GetDescripcion() const { return ESTADOHABITACION; }

std::string TEstadoHabitacion::GetDescripcionCorta() const { return std::string(); }

void TEstadoHabitacion::Copiar(const TEstadoHabitacion& o) {
  ESTADOHABITACION_ = o.ESTADOHABITACION_;
  ESTADOHABITACION = o.ESTADOHABITACION;
  COLOR_HABITACION = o.COLOR_HABITACION;
  COLOR_FUENTE_HABITACION = o.COLOR_FUENTE_HABITACION;
  OBS_ESTADOHABITACION = o.OBS_ESTADOHABITACION;
}
