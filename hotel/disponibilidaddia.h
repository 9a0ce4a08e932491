#pragma once
// One day of a room type's availability on the channel manager: the units
// the channel may sell that day. Rows of TIPOHAB_DISPONIBILIDAD, identified by
// room type and day.
#include <cstdint>

#include "platform/datetime.h"

class TDataSet;
class TIBSQL;
class TTipoHabitacion;

class TDisponibilidadDia {
 public:
  TDisponibilidadDia() = default;
  ~TDisponibilidadDia() = default;

  // Day, units and the modified flag; the room type is not copied.
  void Copiar(const TDisponibilidadDia& origen);
  // Reads DIA and UDSVENTA_CHANNEL when present; clears the modified flag.
  void CargarDeDataSet(TDataSet& ds);
  // Inserts the row for the room type's code; clears the modified flag.
  // The room type must be set.
  int Insertar(TIBSQL& sql);

  TDateTime DIA = 0;
  int32_t UDSVENTA_CHANNEL = 0;
  // The units were changed since the row was read or stored.
  bool Modificado = false;
  // The room type the day belongs to (not owned).
  TTipoHabitacion* TipoHabitacion = nullptr;
};
