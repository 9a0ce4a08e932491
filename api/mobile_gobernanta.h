#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileGobernanta. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

struct TDateTime;
namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: housekeeping and kitchen lists (api/mobile_gobernanta.cpp).
// The day's booking lines to clean for (arriving, staying or leaving on
// Fecha), by floor and room, each with its guests and housekeeping notes;
// Plantas "" all floors, otherwise one floor code (bound as one value).
rest::Json GetListadoGobernanta(api::CallContext& llamada, TDateTime Fecha, const std::string& Plantas,
                                std::string& error);
// The meal rows with a breakfast, lunch or dinner of the bookings not
// cancelled whose meal day lies in [FechaInicial, FechaFinal], by day and room.
rest::Json GetListadoCocina(api::CallContext& llamada, TDateTime FechaInicial, TDateTime FechaFinal,
                            std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileGobernanta(api::ClaseServidor& cls);

}  // namespace mobile
