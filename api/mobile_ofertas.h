#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileOfertas. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: offers for a booking line (api/mobile_ofertas.cpp).
// The line of JSONDetalleReserva, on an empty booking made now, with the
// offers of its day prices' rates applied in memory; {} and the text in
// `error` when it failed.
rest::Json AplicarOfertasDetalleReserva(api::CallContext& llamada, const rest::Json& JSONDetalleReserva,
                                        std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileOfertas(api::ClaseServidor& cls);

}  // namespace mobile
