#include "hotel/procedenciareserva.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TProcedenciaReserva::TProcedenciaReserva() {
  Tabla = "PROCEDENCIA_RESERVA";
  CampoClave = "PROCEDENCIA_";
  NombreEntidad = "Procedencia de Reserva";
  Tag = "PRORES";
  LongitudCodigo = 8;
}

TProcedenciaReserva::~TProcedenciaReserva() = default;

void TProcedenciaReserva::Limpiar() {
  PROCEDENCIA_.clear();
  PROCEDENCIA.clear();
  OBS_PROCEDENCIA.clear();
  Nuevo = 1;
  Modificado = 0;
}

void TProcedenciaReserva::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

int TProcedenciaReserva::LoadRow(TDataSet& ds) {
  try {
    PROCEDENCIA_ = ds.FieldByName("procedencia_").AsString();
    ReadIfPresent(ds, "procedencia", PROCEDENCIA);
    ReadIfPresent(ds, "obs_procedencia", OBS_PROCEDENCIA);
  } catch (const Exception&) {
    return 0;
  }
  Nuevo = 0;
  Modificado = 0;
  return 1;
}

int TProcedenciaReserva::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"INSERT INTO PROCEDENCIA_RESERVA (PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA) ",
                             "VALUES (:PROCEDENCIA_, :PROCEDENCIA, :OBS_PROCEDENCIA)"},
                            {{"PROCEDENCIA_", PROCEDENCIA_}, {"PROCEDENCIA", PROCEDENCIA}, {"OBS_PROCEDENCIA", OBS_PROCEDENCIA}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TProcedenciaReserva::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA_=:PROCEDENCIA_"}, {{"PROCEDENCIA_", PROCEDENCIA_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    LoadRow(query);
    Nuevo = 0;
    Modificado = 0;
  }
  query.Close();
  return filas;
}

int TProcedenciaReserva::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA_=:PROCEDENCIA_"}, {{"PROCEDENCIA_", PROCEDENCIA_}});
  Limpiar();
  return filas;
}

int TProcedenciaReserva::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE PROCEDENCIA_RESERVA SET PROCEDENCIA=:PROCEDENCIA, OBS_PROCEDENCIA=:OBS_PROCEDENCIA ",
                             "WHERE PROCEDENCIA_=:PROCEDENCIA_"},
                            {{"PROCEDENCIA_", PROCEDENCIA_}, {"PROCEDENCIA", PROCEDENCIA}, {"OBS_PROCEDENCIA", OBS_PROCEDENCIA}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TProcedenciaReserva::GetClave() const { return Variant(PROCEDENCIA_); }

void TProcedenciaReserva::SetClave(const Variant& clave) { PROCEDENCIA_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TProcedenciaReserva::GetDescripcion() const { return PROCEDENCIA; }

std::string TProcedenciaReserva::GetDescripcionCorta() const { return std::string(); }

void TProcedenciaReserva::Copiar(const TProcedenciaReserva& o) {
  PROCEDENCIA_ = o.PROCEDENCIA_;
  PROCEDENCIA = o.PROCEDENCIA;
  OBS_PROCEDENCIA = o.OBS_PROCEDENCIA;
}
