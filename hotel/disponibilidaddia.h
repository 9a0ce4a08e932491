#pragma once
// One day of a room type's availability on the channel manager: the units
// the channel may sell that day. Rows of TIPOHAB_DISPONIBILIDAD, identified by
// room type and day. Its row state (TEstadoFila) says whether the units were
// changed since the row was read or stored (GetModificado): whoever changes
// them marks it (MarcarModificado, or MarcarPorInsertar for a day it adds),
// and the channel is sent the modified days.
#include <cstdint>

#include "foundation/estadofila.h"
#include "platform/datetime.h"

class TDataSet;
class TIBSQL;
class TTipoHabitacion;

class TDisponibilidadDia : public TEstadoFila {
 public:
  TDisponibilidadDia() = default;
  ~TDisponibilidadDia() = default;

  // Day, units and the row state; the room type is not copied.
  void Copiar(const TDisponibilidadDia& origen);
  // Reads DIA and UDSVENTA_CHANNEL when present; marks the day read.
  void CargarDeDataSet(TDataSet& ds);
  // Inserts the row for the room type's code; marks the day stored.
  // The room type must be set.
  int Insertar(TIBSQL& sql);

  TDateTime DIA = 0;
  int32_t UDSVENTA_CHANNEL = 0;
  // The room type the day belongs to (not owned).
  TTipoHabitacion* TipoHabitacion = nullptr;
};
