#pragma once
// Older generation: room types (TIPOHAB) and rooms (HABITACION) as the
// booking site lists them, and the booking lines that hold rooms in a range.
// Values in their text form (a NULL reads ""), but for the integers named.
//
// Ownership: nothing is kept; each function runs its statement on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;
struct TLineaOcupadaWeb;

struct TTipoHabitacionV4 {
  std::string codigo, descripcion, tipoCama, supletorio, usoIndividual, cuna, mascota, tercerHuesped, cuartoHuesped,
      nino;
  int maxNinos = 0;  // NULL: 0
};

// The type of the room (its code compared without regard to case), under the
// type code its row holds; none for an unknown room.
std::vector<TTipoHabitacionV4> LeerTiposDeLaHabitacionV4(TIBQuery& q, const std::string& habitacion);
// The type rows whose code equals `tipo` without regard to case, each under
// `tipo` as it is given.
std::vector<TTipoHabitacionV4> LeerTipoHabitacionV4(TIBQuery& q, const std::string& tipo);

// Every room code, in code order.
std::vector<std::string> LeerCodigosHabitacionV4(TIBQuery& q);

// The booking lines of RESERVA_CORVANA bookings not cancelled that arrive on
// or before f2 and leave on or after f1, with the booking's customer and
// agency, by room and booking kind.
std::vector<TLineaOcupadaWeb> LeerLineasOcupadasV4(TIBQuery& q, TDateTime f1, TDateTime f2);
