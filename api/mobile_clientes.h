#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileClientes. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: customers (api/mobile_clientes.cpp).
// Customers whose "NOMBRE APELLIDO1 APELLIDO2" holds `patron` (a to z in
// any case, "%" and "_" as wildcards), with their rate, discounts and contacts.
rest::Json getClientesJSON(api::CallContext& llamada, const std::string& patron, std::string& error);
// A new customer from the JSON with the first free code, which it answers
// (0 when none was taken); the call succeeded exactly when `error` is "".
int AltaClienteMobile(api::CallContext& llamada, const std::string& DatosCliente, std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileClientes(api::ClaseServidor& cls);

}  // namespace mobile
