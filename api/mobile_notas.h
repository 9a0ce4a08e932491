#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileNotas. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

struct TDateTime;
namespace rest {
class Json;
}  // namespace rest

namespace mobile {

// Mobile staff app: room notes and blocks (api/mobile_notas.cpp).
// Dates in texts are "dd/mm/yyyy", with " hh:nn:ss" when not midnight. The
// savers take a JSON object's text; a negative key makes a new row with the
// first free positive key, any other key updates that row. The bool methods
// commit before they answer true; false leaves `error` saying why.
// The notes of the day `Fecha` and the whole-stay notes of the bookings
// (not cancelled) staying then, each as an object of texts.
rest::Json GetNotasFecha(api::CallContext& llamada, TDateTime Fecha, std::string& error);
bool GuardarNota(api::CallContext& llamada, const std::string& datosNotas, std::string& error);
// True also when no note had the key.
bool EliminarNota(api::CallContext& llamada, int idNota, std::string& error);
// The blocks holding the night of FechaInicial or starting from then to
// FechaFinal, by key.
rest::Json GetBloqueosIntervalo(api::CallContext& llamada, TDateTime FechaInicial, TDateTime FechaFinal,
                                std::string& error);
// Refused while the room is withdrawn, taken by a booking or by another block then.
bool GuardarBloqueo(api::CallContext& llamada, const std::string& datosBloqueo, std::string& error);
// True also when no block had the key.
bool EliminarBloqueo(api::CallContext& llamada, int idBloqueo, std::string& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileNotas(api::ClaseServidor& cls);

}  // namespace mobile
