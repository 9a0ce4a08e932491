#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileLogin. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

namespace rest {
class Json;
template <class T>
struct Out;
}  // namespace rest

namespace mobile {

// Mobile staff app: company databases, log-in and versions
// (api/mobile_login.cpp). Descriptions, logins and passwords lose every "^".
// The descriptions of the company databases, in list order. This and
// getEmpleados answer only the callers [Mobile] IPsPermitidas lists (when it
// lists any); others get an empty list ("Acceso denegado" in getEmpleados'
// error).
rest::Json GetListaBD(api::CallContext& llamada);
// 0 logged in: "descripcion", "login", "pass", "id" and the hotel settings
// written into the REST session; -1 refused or failed, the session as it
// was. codCliente is accepted and not used.
int LoginBDString(api::CallContext& llamada, const std::string& descripcion, const std::string& codCliente,
                  const std::string& login, const std::string& password, rest::Out<std::string>& error);
// {"fecha","urlActualizacion",...,"major","minor","release","build"}.
rest::Json getVersionServicioJSON(api::CallContext& llamada, rest::Out<std::string>& error);
// Users and sellers of a company database with their rooms, bookings and
// customers rights: [{"login","nombre","preservas","pclientes","phabitaciones"}].
rest::Json getEmpleados(api::CallContext& llamada, const std::string& bd_descripcion, rest::Out<std::string>& error);
// {"major","minor","release","build"} of the company database's APP_VERSION.
rest::Json getVersionBD(api::CallContext& llamada, const std::string& bd_descripcion, rest::Out<std::string>& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileLogin(api::ClaseServidor& cls);

}  // namespace mobile
