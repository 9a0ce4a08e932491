#include "hotel/procedenciareserva.h"

#include "hotel/maestroreserva.h"
#include "platform/db/ibx.h"

namespace {
const maestro_reserva::Columnas kColumnas{"PROCEDENCIA_RESERVA", "PROCEDENCIA_", "PROCEDENCIA", "OBS_PROCEDENCIA", "procedencia_", "procedencia", "obs_procedencia"};
}  // namespace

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
  if (!maestro_reserva::Leer(ds, kColumnas, {PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA})) return 0;
  Nuevo = 0;
  Modificado = 0;
  return 1;
}

int TProcedenciaReserva::Insertar(TIBSQL& sql) {
  const int filas = maestro_reserva::Insertar(sql, kColumnas, {PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TProcedenciaReserva::Consultar(TIBQuery& query) {
  const int filas = maestro_reserva::Abrir(query, kColumnas, {PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA});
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
  const int filas = maestro_reserva::Eliminar(sql, kColumnas, {PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA});
  Limpiar();
  return filas;
}

int TProcedenciaReserva::Actualizar(TIBSQL& sql) {
  const int filas = maestro_reserva::Actualizar(sql, kColumnas, {PROCEDENCIA_, PROCEDENCIA, OBS_PROCEDENCIA});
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
