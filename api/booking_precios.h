#pragma once
// Booking site: the price of one room line before it is booked, and the stay
// VAT the prices and the billing use. Each method runs on the calling REST
// worker and keeps nothing between calls.
#include <string>

#include "api/callcontext.h"
#include "platform/datetime.h"

namespace booking {

// The price of one room line for the whole stay [fIn, fOut): eight "#0.00"
// amounts joined with "--", in this order: stay, extra bed, single use, cot,
// pet, third guest, fourth guest, child (each supplement as the unit price for
// the stay). Base gives them without VAT, Final with it. The supplement wishes
// and Cant_Nino are accepted and never change a price. usTarifa is the rate
// code: the integer TARIFA_ in the older generation (a text that is no integer
// fails the call), TARIFAHOTEL_ in the newer one. A failure answers an error
// reply "Error calculando el precio de la tarifa <code>".
using MetodoPrecio = std::string(api::CallContext& llamada, const std::string& TipoHab, const std::string& Regimen,
                                 TDateTime fIn, TDateTime fOut, const std::string& supletorio,
                                 const std::string& usoind, const std::string& cuna, const std::string& mascota,
                                 const std::string& tercer, const std::string& cuarto, const std::string& nino,
                                 int Cant_Nino, int NumNinos, int NumAdultos, const std::string& usTarifa,
                                 TDateTime FechaReserva);
MetodoPrecio CalcularPrecioBaseDetalle;
MetodoPrecio CalcularPrecioFinalDetalle;
// {"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":n,...,"PRECIO_NINO":n}]} of the text
// method of the same name.
MetodoPrecio CalcularPrecioBaseDetalleJSON;
MetodoPrecio CalcularPrecioFinalDetalleJSON;
// Newer generation only: the price with VAT of a room line described in JSON
// (rate, room type, board, dates, supplements, extras, guests); with completo
// every supplement the room type allows instead of the ones asked for. Any
// failure is logged ("Error en CalcularPrecioFinalDetalleJSON_V5: ...") and
// gives {}.
std::string CalcularPrecioFinalDetalleJSON_V5(api::CallContext& llamada, const std::string& DatosReserva,
                                              bool completo);

// Registration of the price methods, called by RegisterCorvanaSvc.
void RegisterBookingPrecios(api::ClaseServidor& cls);

}  // namespace booking
