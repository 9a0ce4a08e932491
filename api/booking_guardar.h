#pragma once
// Booking site: a guest's booking becomes a hotel reservation (GuardarReserva,
// GuardarReservaJSON), free functions of the call registered by
// RegisterBookingGuardar, and what the change of a booking
// (api/booking_modificar.h) shares with the save. The texts are those of
// api/booking_entrada.h: header, customer text and lines (a text of bracketed
// items, or for the JSON method a JSON array).
//
// The result is the booking's locator. The older generation
// (hotel/v4/reservawebv4.h) answers "ERROR. NO SE HA PODIDO GUARDAR LA
// RESERVA" with nothing saved (an empty header keeps the source and customer
// steps) and has no JSON save (""). The newer one (hotel/reservawebv5.h)
// answers "" when the header is empty (nothing stored) and "SE HAN PRODUCIDO
// ERRORES AL GUARDAR LA RESERVA" when the booking could not be stored; the
// 'Página Web' origin and a new customer are committed before the booking and
// stay when it fails. Once the booking is committed, a failure of the event or
// the channel push is logged ("Error tras guardar la reserva ...", or for a
// lost connection a warning: "La reserva ... quedó guardada, pero sin
// conexión con la base de datos ...") and the locator returned. Failures are logged at level 2.
// A booking whose commit's fate is still unknown at the call's deadline (its
// connection lost, the server not back) is answered, in either generation,
// "No se ha podido confirmar si la reserva <locator> quedó guardada; no la
// repita: el hotel se lo confirmará", and a save that repeats it (the same
// guest, stay and rooms) is answered that booking's locator once it is found
// stored, instead of storing a second (hotel/reservaincierta.h).
// Each call runs on its own connection.
#include <string>

#include "api/callcontext.h"

namespace booking {

std::string GuardarReserva(api::CallContext& llamada, const std::string& CabeceraReserva,
                           const std::string& DatosCliente, const std::string& DetallesReserva);
std::string GuardarReservaJSON(api::CallContext& llamada, const std::string& CabeceraReserva,
                               const std::string& DatosCliente, const std::string& DetallesReserva);

void RegisterBookingGuardar(api::ClaseServidor& cls);

}  // namespace booking
