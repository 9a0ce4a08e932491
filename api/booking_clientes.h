#pragma once
// Booking site: the customer accounts (log-in, existence, password change
// and recovery, sign-up, change and the customer's data), free functions of
// the call registered by RegisterBookingClientes. A web account is a CLIENTE
// row with EMAIL and PASSWEB (customers/cuentasweb.h). The integer methods
// give the customer's code, 0 for none. Only the callers that [Web] allows
// reach them (api/acceso.h). Failed log-ins, password changes and recoveries
// are bounded per e-mail (api/limitelogin.h and api/limiterecuperaciones.h, counted in the
// call's database);
// while a bound holds the method answers its failure value without reading
// the account. Each call runs on
// its own connection, on the call's thread.
#include <string>

#include "api/callcontext.h"

namespace booking {

int HacerLogin(api::CallContext& llamada, const std::string& email, const std::string& pass);
int ExisteCliente(api::CallContext& llamada, const std::string& email);
// By DNI in the older generation, by NIF in the newer one.
int ExisteClienteDNI(api::CallContext& llamada, const std::string& dni);
// The outcome as a text; a change is committed before it is reported.
std::string CambioPass(api::CallContext& llamada, const std::string& email, const std::string& AntiguoPass,
                       const std::string& NuevoPass);
// A new random password for the account of that e-mail, committed and
// returned for the site to mail: it logs in beside the account's own until
// it is first used (it is then the password) or for a day, and replaces a
// recovery still pending (customers/cuentasweb.h); "" for an account without
// web password and for a recovery its bound refuses, whatever the e-mail;
// "No existe el usuario indicado" for no account.
std::string RecuperarPass(api::CallContext& llamada, const std::string& email);
// Sign-up and change from the 21-field customer text; the customer is found
// by its document number (never by an empty one). The code, or 0 when
// nothing was written (logged at level 2).
int AltaCliente(api::CallContext& llamada, const std::string& DatosCliente, const std::string& pass);
int ModificaCliente(api::CallContext& llamada, const std::string& DatosCliente);
// {"DATOS DEL CLIENTE":[{...}]}, with PASS always empty and the card number
// masked but for its last four characters.
std::string GetDatosCliente(api::CallContext& llamada, int CodCli);

void RegisterBookingClientes(api::ClaseServidor& cls);

}  // namespace booking
