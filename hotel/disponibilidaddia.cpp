/*
 * Moves one day's channel units between memory and TIPOHAB_DISPONIBILIDAD while keeping the row
 * state in step: a read or an insert ends by marking it, and a copy takes over the source's.
 */
#include "hotel/disponibilidaddia.h"

#include "foundation/dbfields.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

void TDisponibilidadDia::Copiar(const TDisponibilidadDia& o) {
  DIA = o.DIA;
  UDSVENTA_CHANNEL = o.UDSVENTA_CHANNEL;
  CopiarEstado(o);
}

void TDisponibilidadDia::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "UDSVENTA_CHANNEL", UDSVENTA_CHANNEL);
  MarcarLeido();
}

int TDisponibilidadDia::Insertar(TIBSQL& sql) {
  // Checked first because the key's room type code is read through this pointer.
  if (!TipoHabitacion) throw Exception("La disponibilidad del día no tiene tipo de habitación.");
  const int filas = ExecSQL(sql,
                            {"INSERT INTO TIPOHAB_DISPONIBILIDAD (TIPOHABITACION_, DIA, UDSVENTA_CHANNEL)",
                             "VALUES (:TIPOHABITACION_, :DIA, :UDSVENTA_CHANNEL)"},
                            {{"TIPOHABITACION_", TipoHabitacion->TIPOHABITACION_},
                             {"DIA", SqlDate{DIA}},
                             {"UDSVENTA_CHANNEL", UDSVENTA_CHANNEL}});
  // Comes after the insert, so an exception there leaves the earlier row state.
  MarcarGuardado();
  return filas;
}
