#pragma once
// Invoices of series 1 on the older schema: a provisional booking's invoice
// (Facturar) and the invoice of a cancellation fee (FacturarAnulacion). Each
// answers the invoice as "1/" + seven digits, or its error text; the
// business-object schema gets no invoice here (the booking is looked up and
// the answer is empty). Free functions of the call, run in the request frame
// behind [Pasarela]: nothing is kept between calls, and each runs on its
// call's thread.
#include <string>

#include "api/callcontext.h"
#include "platform/datetime.h"

namespace payment {

std::string Facturar(api::CallContext& llamada, int CodReserva, const std::string& TipoRes, TDateTime FechaFactura,
                     const std::string& CodTarifa, int FormaPago, double ImporteTotal, double deposito,
                     const std::string& usLocalizador);
std::string FacturarAnulacion(api::CallContext& llamada, int CodReserva, const std::string& TipoRes, double Importe,
                              TDateTime FechaFactura, const std::string& CodTarifa, int FormaPago,
                              const std::string& usLocalizador);

void RegisterPaymentFacturas(api::ClaseServidor& cls);

}  // namespace payment
