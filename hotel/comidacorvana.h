#pragma once
// One meal row of a reservation line (table DETALLERESERVA_COMIDA): for one
// date, how many breakfasts, lunches and dinners the line takes. The stored
// row is keyed by the line's key and the date.
//
// Ownership: plain values; Detalle points back to the line that owns the row
// and is never freed through. Lifetime: as long as the line's meal list holds
// it. Threads: one thread at a time.
#include <cstdint>
#include <string>

#include "platform/datetime.h"

class TDataSet;
class TDetalleReservaHotel;
class TIBSQL;

class TComidaCorvana {
 public:
  TComidaCorvana() = default;

  // fechacomida, desayuno, comida, cena, obs_comida and fijado (only the
  // exact text "S" is fixed). 1, or 0 after an error report (the fields read
  // before the error keep their new values).
  int CargarDeDataSet(TDataSet& ds);
  // Inserts the row under the line's key (the date without time of day) and
  // returns the rows inserted. Errors (a duplicate date included) reach the
  // caller, whose transaction then holds a failed save to roll back.
  int Insertar(TIBSQL& sql);

  TDateTime fechacomida = 0;
  uint16_t desayuno = 0;
  uint16_t comida = 0;
  uint16_t cena = 0;
  std::string obs_COMIDA;
  bool fijado = false;
  // The line; not owned.
  TDetalleReservaHotel* Detalle = nullptr;
};
