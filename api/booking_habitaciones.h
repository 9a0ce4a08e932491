#pragma once
// Booking site: the room types on sale and what each admits, the rooms still
// free for a stay, and the hotel's rooms with the ones taken in a range. Each
// method runs on the calling REST worker and keeps nothing between calls.
//
// A room-type line has eleven fields: code, description, bed type, whether it
// admits an extra bed, single use, a cot, a pet, a third guest, a fourth guest
// and children, and the most children. Free-room counts are 0 for an arrival
// before today; a stay runs from the arrival to the departure day, and a
// booking or block ending on the arrival day does not collide with it.
#include <memory>
#include <string>

#include "api/callcontext.h"
#include "platform/datetime.h"

class TStringList;

namespace booking {

std::unique_ptr<TStringList> GetTiposHabitacion(api::CallContext& llamada);
std::string GetTiposHabitacionJSON(api::CallContext& llamada);
std::string GetTiposHabitacionConLibresJSON(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida);
// Business-object generation only: each type with its allowed supplements and
// the web extras.
std::string GetTiposHabitacionJSON_V5(api::CallContext& llamada);
int GetHabitacionesLibresTipo(api::CallContext& llamada, const std::string& TipoHabitacion, TDateTime FEntrada,
                              TDateTime FSalida);
// The sum over the room types of GetTiposHabitacion (negative counts included).
int GetHabitacionesLibres(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida);
// Every room code, joined with ",", in code order.
std::string GetHabitaciones(api::CallContext& llamada);
std::string GetHabitacionesJSON(api::CallContext& llamada);
// The booking lines of bookings not cancelled that arrive on or before f2 and
// leave on or after f1, with their booking's customer.
std::string GetHabitacionesNoLibres(api::CallContext& llamada, TDateTime f1, TDateTime f2);

// Registration of the room-type, free-room and room methods, called by RegisterCorvanaSvc.
void RegisterBookingHabitaciones(api::ClaseServidor& cls);

}  // namespace booking
