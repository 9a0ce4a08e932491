#include "hotel/tiporeserva.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TTipoReserva::TTipoReserva() {
  Tabla = "TIPO_RESERVA";
  CampoClave = "TIPORESERVA_";
  NombreEntidad = "Tipo Reserva Hotel";
  Tag = "TIPRES";
  LongitudCodigo = 8;
}

TTipoReserva::~TTipoReserva() = default;

void TTipoReserva::Limpiar() {
  TIPORESERVA_.clear();
  TIPORESERVA.clear();
  OBS_TIPORESERVA.clear();
  Nuevo = 1;
  Modificado = 0;
}

void TTipoReserva::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }

int TTipoReserva::LoadRow(TDataSet& ds) {
  try {
    TIPORESERVA_ = ds.FieldByName("TIPORESERVA_").AsString();
    ReadIfPresent(ds, "TIPORESERVA", TIPORESERVA);
    ReadIfPresent(ds, "OBS_TIPORESERVA", OBS_TIPORESERVA);
  } catch (const Exception&) {
    return 0;
  }
  Nuevo = 0;
  Modificado = 0;
  return 1;
}

int TTipoReserva::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"INSERT INTO TIPO_RESERVA (TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA) ",
                             "VALUES (:TIPORESERVA_, :TIPORESERVA, :OBS_TIPORESERVA)"},
                            {{"TIPORESERVA_", TIPORESERVA_}, {"TIPORESERVA", TIPORESERVA}, {"OBS_TIPORESERVA", OBS_TIPORESERVA}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TTipoReserva::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TIPO_RESERVA WHERE TIPORESERVA_=:TIPORESERVA_"}, {{"TIPORESERVA_", TIPORESERVA_}});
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

int TTipoReserva::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM TIPO_RESERVA WHERE TIPORESERVA_=:TIPORESERVA_"}, {{"TIPORESERVA_", TIPORESERVA_}});
  Limpiar();
  return filas;
}

int TTipoReserva::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE TIPO_RESERVA SET TIPORESERVA=:TIPORESERVA, OBS_TIPORESERVA=:OBS_TIPORESERVA ",
                             "WHERE TIPORESERVA_=:TIPORESERVA_"},
                            {{"TIPORESERVA_", TIPORESERVA_}, {"TIPORESERVA", TIPORESERVA}, {"OBS_TIPORESERVA", OBS_TIPORESERVA}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TTipoReserva::GetClave() const { return Variant(TIPORESERVA_); }

void TTipoReserva::SetClave(const Variant& clave) { TIPORESERVA_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TTipoReserva::GetDescripcion() const { return TIPORESERVA; }

std::string TTipoReserva::GetDescripcionCorta() const { return std::string(); }
