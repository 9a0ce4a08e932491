#include "hotel/tiporeserva.h"

#include "hotel/maestroreserva.h"
#include "platform/db/ibx.h"

namespace {
const maestro_reserva::Columnas kColumnas{"TIPO_RESERVA", "TIPORESERVA_", "TIPORESERVA", "OBS_TIPORESERVA", "TIPORESERVA_", "TIPORESERVA", "OBS_TIPORESERVA"};
}  // namespace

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
  if (!maestro_reserva::Leer(ds, kColumnas, {TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA})) return 0;
  Nuevo = 0;
  Modificado = 0;
  return 1;
}

int TTipoReserva::Insertar(TIBSQL& sql) {
  const int filas = maestro_reserva::Insertar(sql, kColumnas, {TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TTipoReserva::Consultar(TIBQuery& query) {
  const int filas = maestro_reserva::Abrir(query, kColumnas, {TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA});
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
  const int filas = maestro_reserva::Eliminar(sql, kColumnas, {TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA});
  Limpiar();
  return filas;
}

int TTipoReserva::Actualizar(TIBSQL& sql) {
  const int filas = maestro_reserva::Actualizar(sql, kColumnas, {TIPORESERVA_, TIPORESERVA, OBS_TIPORESERVA});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

Variant TTipoReserva::GetClave() const { return Variant(TIPORESERVA_); }

void TTipoReserva::SetClave(const Variant& clave) { TIPORESERVA_ = clave.IsEmpty() ? std::string() : clave.AsString(); }

std::string TTipoReserva::GetDescripcion() const { return TIPORESERVA; }

std::string TTipoReserva::GetDescripcionCorta() const { return std::string(); }
