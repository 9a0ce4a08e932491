#pragma once
// Free rooms of a room type in the older-generation hotel database
// (RESERVA_CORVANA, DETALLERESERVA_CORVANA, BLOQUEO_HABITACION and the
// provisional bookings), for the booking site's counts and the channel sync
// of that generation. Stay windows are [f1, f2): f2 is the departure day.
//
// Ownership: nothing is kept; each function runs its statements on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

// Rooms of the type that no line of a booking that is not cancelled and no
// block holds for any night of [f1, f2), by code. A line or block without a
// room holds none.
std::vector<std::string> HabitacionesLibresV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);

// Lines of provisional bookings (not cancelled) of the type that overlap
// [f1, f2) and have no room yet: each takes one of the type's free rooms.
int ProvisionalesSinHabitacionV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);
