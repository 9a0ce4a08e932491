#pragma once
// The booking site's payment methods and a customer's invoices, each as a
// "--" text list and as JSON, on the schema at hand. Card numbers show only
// their last four digits. Nothing here writes. Free functions of the call,
// run in the request frame behind [Pasarela]: a refused call and a failure
// are the error reply ("Acceso denegado", or the failure named without the
// database's message). Nothing is kept between calls; each runs on its
// call's thread.
#include <memory>
#include <string>

#include "api/callcontext.h"

class TStringList;

namespace payment {

std::unique_ptr<TStringList> GetFormasPago(api::CallContext& llamada);
std::string GetFormasPagoJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetFacturasCliente(api::CallContext& llamada, int CodCli);
std::string GetFacturasClienteJSON(api::CallContext& llamada, int CodCli);

void RegisterPaymentListas(api::ClaseServidor& cls);

}  // namespace payment
