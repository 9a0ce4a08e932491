// The mobile app's offers for a booking line: while a booking is composed on
// the phone, the line the app sends comes back with the offers of its day
// prices' rates applied. Nothing is written; the line is priced in memory.
#include "api/mobile_ofertas.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/reservahotel.h"
#include "platform/rest/json.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace mobile {

rest::Json AplicarOfertasDetalleReserva(api::CallContext& llamada, const rest::Json& JSONDetalleReserva,
                                        std::string& error) {
  mobile::JSON respuesta = mobile::JSON::object();
  mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    mobile::ComprobarTextosDetalleJSON(JSONDetalleReserva.Value());
    TIBQuery& query = modulo.GetQuery();
    // What the offers read of the booking comes from an empty one made
    // now: the lead time counts from this moment, and an offer kept for
    // some customers never applies (there is no customer).
    TReservaHotel reserva;
    reserva.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& linea = *reserva.Detalles.back();
    linea.Reserva = &reserva;
    linea.DatosSesion = &modulo;
    mobile::DetalleReservaDesdeJSON(query, JSONDetalleReserva.Value(), linea);
    // Only the day prices the app marked new or modified, that name a
    // rate and carry no offer yet take one; the totals are left as sent.
    linea.AplicarOfertas(query);
    llamada.Svc().EscribirLog(kLogInfo, "Intentando aplicar ofertas del detalle...");
    respuesta = mobile::DetalleReservaAJSON(linea, nullptr);
  });
  return respuesta;
}

void RegisterMobileOfertas(api::ClaseServidor& cls) { cls.Method(API_METODO(AplicarOfertasDetalleReserva)); }

}  // namespace mobile
