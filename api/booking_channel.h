#pragma once
// Booking site: the download of the bookings waiting at the channel manager,
// so that the free rooms the site counts next already take them. Runs on the
// calling REST worker; one import at a time in the process.
#include "api/callcontext.h"

namespace booking {

// The bookings waiting at the channel manager downloaded and stored, while
// Corvana\ChannelManagerActivo is on, by the provider of
// ChannelManager\ProveedorChannel with the hotel's global settings, for the
// callers [Web] lets in (any other gets the access check's error reply).
// Otherwise never raises: a provider other than "WuBook" or "RoomCloud" and
// any failure are logged at level 2 with "Error al comprobar reservas
// procedentes de Channel Manager: ". Returns 0.
int DescargarReservasChannelManagerWeb(api::CallContext& llamada);

// Registration of the channel-manager download, called by RegisterCorvanaSvc.
void RegisterBookingChannel(api::ClaseServidor& cls);

}  // namespace booking
