#pragma once
// Free rooms of a room type in the older-generation hotel database
// (RESERVA_CORVANA, DETALLERESERVA_CORVANA, BLOQUEO_HABITACION and the
// provisional bookings), for the booking site's counts, its saves' room
// choice and the channel sync of that generation. Stay windows are [f1, f2):
// f2 is the departure day.
//
// Ownership: nothing is kept; each function runs its statements on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

// Rooms of the type in service on every night of [f1, f2) (FECHABAJA empty,
// or the departure day or later: a room withdrawn on or before a night is not
// free that night) that no line of a booking that is not cancelled and no
// block holds for any of those nights, by code. A line or block without a
// room holds none.
std::vector<std::string> HabitacionesLibresV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);

// Lines of provisional bookings (not cancelled) of the type that overlap
// [f1, f2) and have no room yet: each takes one of the type's free rooms.
int ProvisionalesSinHabitacionV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2);

// What the service's settings tell the web about the rooms it may give: the
// room codes listed in [NumerosHabitaciones] (compared exactly) and
// [Reservas] AsignarHabitacion (the web gives rooms: bookings with rooms).
struct THabitacionesWebV4 {
  std::vector<std::string> habitaciones;
  bool asignaHabitaciones = false;
};

// How many rooms of the type a new line for [f1, f2) may still take (0 or
// less: none; 0 for an arrival before today): the free rooms less the
// provisional lines without a room, plus MAXIMO less the type's rooms when
// the CONFIG option PermitirOverbooking is on, and at most the free rooms the
// web lists when it gives rooms. With cambiandoReserva, the lines of the
// booking codigoReserva (provisional when etiqueta is "SINH", with rooms
// when "CONH") count as free again.
int ContarHabitacionesLibresWebV4(TIBQuery& q, const THabitacionesWebV4& web, const std::string& tipo, TDateTime f1,
                                  TDateTime f2, bool cambiandoReserva = false, const std::string& etiqueta = {},
                                  int32_t codigoReserva = 0);

// The room the web gives a new line of the type for [f1, f2), when the type
// has one to give as ContarHabitacionesLibresWebV4 counts it for a new line:
// the first free room (in code order) the web lists, else the last free
// room; empty for an arrival before today or when none is free.
std::string BuscarHabitacionLibreWebV4(TIBQuery& q, const THabitacionesWebV4& web, const std::string& tipo,
                                       TDateTime f1, TDateTime f2);
