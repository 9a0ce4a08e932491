#pragma once
// Booking site: the bookings a signed-in customer holds, free functions of
// the call registered by RegisterBookingReservasCliente. One line per
// booking: an 11-field header, then one "[...]" group of 18 fields per room
// line (hotel/reservasclienteweb.h); the JSON twin cuts them. Each call reads
// on its own connection; a failure answers an error naming the customer.
#include <memory>
#include <string>

#include "api/callcontext.h"

class TStringList;

namespace booking {

std::unique_ptr<TStringList> GetReservasCliente(api::CallContext& llamada, int CodCli);
std::string GetReservasClienteJSON(api::CallContext& llamada, int CodCli);

void RegisterBookingReservasCliente(api::ClaseServidor& cls);

}  // namespace booking
