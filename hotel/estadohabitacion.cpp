/*
 * Ties a room condition to its ESTADO_HABITACION row through one column table, which the base
 * class reaches through TablaColumnas. Consultar and Eliminar find the row by the code the object
 * holds, so that code must be set before either is called.
 */
#include "hotel/estadohabitacion.h"

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TEstadoHabitacion::TEstadoHabitacion()
    : TMaestroCodigo(&TEstadoHabitacion::ESTADOHABITACION_, &TEstadoHabitacion::ESTADOHABITACION,
                     {"ESTADO_HABITACION", "ESTADOHABITACION_", "Estado habitación", "ESTHAB"}) {}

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

const TColumnasBase* TEstadoHabitacion::TablaColumnas() const { return &kColumnas; }

// The select list is built from kColumnas, so a column added to that table is also requested here.
int TEstadoHabitacion::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT " + kColumnas.Lista(), "FROM ESTADO_HABITACION", "WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
          {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  return CargarFilaConsultada(query);
}

int TEstadoHabitacion::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADO_HABITACION WHERE ESTADOHABITACION_=:ESTADOHABITACION_"},
                            {{"ESTADOHABITACION_", ESTADOHABITACION_}});
  // Must follow the delete, which binds the code that this clears; if the delete throws, the
  // object keeps its values.
  Limpiar();
  return filas;
}

void TEstadoHabitacion::Copiar(const TEstadoHabitacion& o) { CopiarColumnas(o); }
