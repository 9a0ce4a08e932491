#pragma once
// The payment gateway's methods by booking locator: the first free payment
// method code, a deposit, remarks, the deletion and the cancellation of a web
// booking with rooms. Each runs in the request frame behind [Pasarela] and
// answers the booking's number (characters 2 to 8 of the locator), or 0 on
// any failure, which is logged. Free functions of the call: nothing is kept
// between calls, and each runs on its call's thread.
#include <string>

#include "api/callcontext.h"

namespace payment {

int GetPrimerCodigoLibreFormaPago(api::CallContext& llamada);
int AnadirDepositoReservaWeb(api::CallContext& llamada, const std::string& Localizador, double Importe,
                             const std::string& Observaciones, bool AnadirObs);
int AnadirObservacionesReservaWeb(api::CallContext& llamada, const std::string& Localizador,
                                  const std::string& Observaciones);
int EliminarReservaWeb(api::CallContext& llamada, const std::string& Localizador);
int AnularReservaWeb(api::CallContext& llamada, const std::string& Localizador, const std::string& motivo);

void RegisterPaymentPasarela(api::ClaseServidor& cls);

}  // namespace payment
