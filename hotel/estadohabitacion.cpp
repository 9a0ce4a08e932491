#include "hotel/estadohabitacion.h"

#include "foundation/columnas.h"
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

namespace {

using namespace columnas;

// The ESTADO_HABITACION row, in the order of the insert's column list.
const TColumnas<TEstadoHabitacion> kColumnas{
    {"ESTADOHABITACION_", &TEstadoHabitacion::ESTADOHABITACION_, kFila | kClave},
    {"ESTADOHABITACION", &TEstadoHabitacion::ESTADOHABITACION, kFila},
    {"COLOR_HABITACION", &TEstadoHabitacion::COLOR_HABITACION, kFila, double(0xFFFFFF)},
    {"COLOR_FUENTE_HABITACION", &TEstadoHabitacion::COLOR_FUENTE_HABITACION, kFila},
    {"OBS_ESTADOHABITACION", &TEstadoHabitacion::OBS_ESTADOHABITACION, kFila},
};

}  // namespace

void TEstadoHabitacion::Limpiar() {
  kColumnas.Limpiar(*this);
  MarcarNuevo();
}

void TEstadoHabitacion::CargarDeDataSet(TDataSet& ds) {
  kColumnas.Leer(ds, *this);
  MarcarLeido();
}

int TEstadoHabitacion::Insertar(TIBSQL& sql) { return Guardar(sql, true); }

int TEstadoHabitacion::Actualizar(TIBSQL& sql) { return Guardar(sql, false); }

int TEstadoHabitacion::Guardar(TIBSQL& sql, bool alta) {
  kColumnas.Preparar(sql, "ESTADO_HABITACION", *this, alta);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TEstadoHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT " + kColumnas.Lista(), "FROM ESTADO_HABITACION", "WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
          {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  return LeerFilaConsultada(query);
}

int TEstadoHabitacion::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADO_HABITACION WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
                            {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  Limpiar();
  return filas;
}

Variant TEstadoHabitacion::GetClave() const { return Variant(ESTADOHABITACION_); }

void TEstadoHabitacion::SetClave(const Variant& clave) {
  ESTADOHABITACION_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

std::string TEstadoHabitacion::GetDescripcion() const { return ESTADOHABITACION; }

std::string TEstadoHabitacion::GetDescripcionCorta() const { return std::string(); }

void TEstadoHabitacion::Copiar(const TEstadoHabitacion& o) {
  kColumnas.Copiar(*this, o);
}
