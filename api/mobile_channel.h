#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileChannel. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: channel-manager actions (api/mobile_channel.cpp).
// Both use the channel manager the session's ProveedorChannel names, also
// while ChannelManagerActivo is off, and test no permission.
// Brings the channel's availability in line with the booking of
// JSONDatosReserva (the stored one when its series and number exist, else
// as the JSON gives it) and, with "RESERVA_ORG", the booking as it was
// before; iEliminada 1: the booking gave its nights back; bAumentarDisp
// non-zero: freed nights are offered again. False with the text in `error`
// when anything failed, the channel included.
bool ComprobarDisponibilidadChannelManager(api::CallContext& llamada, const rest::Json& JSONDatosReserva,
                                           int iEliminada, int bAumentarDisp, std::string& error);
// Imports the bookings waiting at the channel manager; false when the
// import failed (a negative result) or anything before it.
bool DescargarReservasChannelManager(api::CallContext& llamada, std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileChannel(api::ClaseServidor& cls);

}  // namespace mobile
