#pragma once
// The booking site cancels a booking (AnularReserva): on the older schema the
// site states the booking's kind, number, locator, deadline, possible charge
// and arrival, and the fee follows from them; on the business-object schema
// the booking found by its locator applies its own stored terms. Answers
// "RESERVA ANULADA--" and the fee (for a booking already cancelled, the fee it
// was cancelled with, nothing written), or "ERROR. NO SE PUDO ANULAR LA
// RESERVA" (no booking of that kind, number and locator).
// A free function of the call, run in the request frame behind [Pasarela]:
// nothing is kept between calls, and it runs on its call's thread.
#include <string>

#include "api/callcontext.h"
#include "platform/datetime.h"

namespace payment {

std::string AnularReserva(api::CallContext& llamada, const std::string& TipoReserva, int CodReserva, int PlazoAnulacion,
                          double ImporteAnulacion, TDateTime FechaEntrada, TDateTime FechaSalida,
                          const std::string& usLocalizador);

void RegisterPaymentAnulacion(api::ClaseServidor& cls);

}  // namespace payment
