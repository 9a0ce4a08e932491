#pragma once
// Methods of the mobile staff app, free functions of the call registered in
// the server class by RegisterMobileHabitaciones. Each runs in the one request frame
// (api/frame.h) on the company database of its REST session; what it answers
// is built for the call and owned by the caller. Any thread; one call each.
#include <string>

#include "api/callcontext.h"

struct TDateTime;
namespace rest {
class Json;
template <class T>
struct Out;
}  // namespace rest

namespace mobile {

// Mobile staff app: rooms, occupancy and free rooms (api/mobile_habitaciones.cpp).
// Every room by code, with its type's characteristics and allowed supplements.
rest::Json GetHabitacionesGobernantaJSON(api::CallContext& llamada, rest::Out<std::string>& error);
// {"JSONDIAS":[{"DIA","COLOR"}],"JSONRESERVAS":[lines],"JSONBLOQUEOS":[blocks]}
// for the days [f1, f2): the season colour of each day, every line of the
// bookings not cancelled that touch the range (in the colours of the line's
// invoiced, checked-out or checked-in state, else its booking's), the
// blocks. Reals with '.'.
rest::Json GetHabitacionesOcupadasJSON(api::CallContext& llamada, TDateTime f1, TDateTime f2,
                                       rest::Out<std::string>& error);
// The blocks that touch [f1, f2]; reals with '.'.
rest::Json GetBloqueosHabitacionJSON(api::CallContext& llamada, TDateTime f1, TDateTime f2,
                                     rest::Out<std::string>& error);
// Room habitacion_ available exactly when disponible is "S"; true once committed.
bool CambiarDisponibilidad(api::CallContext& llamada, const std::string& habitacion_, const std::string& disponible,
                           rest::Out<std::string>& error);
// {"CANT_HABS_LIBRES","HABITACIONES"}: the units of type tipoHab ("Todos":
// every type) free on every night of the stay, and, when some are, the
// rooms nothing holds, each with "HABS_LIBRES" = that count.
rest::Json GetHabitacionesDetalleLibres(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida,
                                        const std::string& tipoHab, rest::Out<std::string>& error);
// The same for a line being edited, JSONDetalleEdicion = {"RESERVA","DETALLE"}
// or null: with a type, the edited booking's stored lines give way to its
// lines in memory. No "HABS_LIBRES".
rest::Json GetHabitacionesDetalleLibresEdicion(api::CallContext& llamada, TDateTime FEntrada, TDateTime FSalida,
                                               const std::string& tipoHab, const rest::Json& JSONDetalleEdicion,
                                               rest::Out<std::string>& error);

// Registers this file's methods in the server class "TCorvanaSvc".
void RegisterMobileHabitaciones(api::ClaseServidor& cls);

}  // namespace mobile
