#include "hotel/disponibilidaddia.h"

#include "foundation/dbfields.h"
#include "hotel/roomsql.h"
#include "hotel/tipohabitacion.h"

using namespace roomsql;

void TDisponibilidadDia::Copiar(const TDisponibilidadDia& o) {
  DIA = o.DIA;
  UDSVENTA_CHANNEL = o.UDSVENTA_CHANNEL;
  Modificado = o.Modificado;
}

void TDisponibilidadDia::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "UDSVENTA_CHANNEL", UDSVENTA_CHANNEL);
  Modificado = false;
}

int TDisponibilidadDia::Insertar(TIBSQL& sql) {
  if (!TipoHabitacion) throw Exception("La disponibilidad del día no tiene tipo de habitación.");
  SetStatement(sql, {"INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL)",
                     "VALUES (:TIPOHABITACION_, :DIA, :UDSVENTA_CHANNEL)"});
  sql.ParamByName("TIPOHABITACION_").SetString(TipoHabitacion->TIPOHABITACION_);
  sql.ParamByName("DIA").SetDate(DIA);
  sql.ParamByName("UDSVENTA_CHANNEL").SetInteger(UDSVENTA_CHANNEL);
  const int filas = ExecAndClose(sql);
  Modificado = false;
  return filas;
}
