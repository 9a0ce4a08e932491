#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileCatalogos. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

struct TDateTime;
namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: catalogues and hotel settings (api/mobile_catalogos.cpp).
// Each answers its JSON as far as it was built; `error` names what refused
// or failed ("" on success; the geography and the settings leave it as sent).
// Boards in code order: [RegimenAJSON...].
rest::Json GetRegimenesJSONMobile(api::CallContext& llamada, std::string& error);
// The rate (the session's standard rate for "" or "0") with its conditions,
// offers and the day prices of [FEntrada, FSalida]: TarifaAJSON.
rest::Json GetDatosTarifaJSONMobile(api::CallContext& llamada, const std::string& codTarifa, TDateTime FEntrada,
                                    TDateTime FSalida, std::string& error);
// {"PAISES","AUTONOMIAS","PROVINCIAS"}, each by name, every value as text.
rest::Json GetUbicacionesGeograficasJSONMobile(api::CallContext& llamada, std::string& error);
// The customer portfolio concepts: [ConceptoCarteraAJSON...].
rest::Json GetConceptosCarteraJSONMobile(api::CallContext& llamada, std::string& error);
// Booking states in code order; CorvanaWS\EstadoResHotelMobile's gets "DEF_MOBILE":"1".
rest::Json GetEstadosReservaJSONMobile(api::CallContext& llamada, std::string& error);
// The app's probe that the service answers: true while the service reaches
// its hotel database (false while that database is down; true without one).
// No session, no log line.
bool Conectado(api::CallContext& llamada);
// The settings of booking entry that the database holds, and "TARIFAS".
rest::Json GetConfiguracionCorvana(api::CallContext& llamada, std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileCatalogos(api::ClaseServidor& cls);

}  // namespace mobile
