#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileReservas. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: bookings (api/mobile_reservas.cpp).
// Each writes under the booking write lock, commits the booking, then tells
// the session's channel manager where the settings say so; a channel
// failure after the commit is logged and leaves the answer true. `error`
// travels in and out: the first two write it only on failure, the others
// clear it first.
// A new booking from the app's JSON, numbered in its series.
bool GuardarReservaMobile(api::CallContext& llamada, const rest::Json& DatosReserva, std::string& error);
// The app's JSON (SERIE_ and RESERVA_ of a stored booking) applied onto
// that booking: its lines and deposits are replaced, the header columns the
// JSON does not carry are kept.
bool ActualizarReservaMobile(api::CallContext& llamada, const rest::Json& DatosReserva, std::string& error);
bool EliminarReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error);
bool AnularReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error);
// The booking with its lines and deposits, reals with "."; {} on failure.
rest::Json GetDetallesReservaMobile(api::CallContext& llamada, int iSerie, int iReserva, std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileReservas(api::ClaseServidor& cls);

}  // namespace mobile
