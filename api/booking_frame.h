#pragma once
// The helpers that methods of more than one booking-site topic use, declared
// here so that no topic's file includes another topic's header; each is
// defined in the topic file named above it. Nothing here keeps state; every
// function may run on any thread with its own arguments.
#include <string>

#include "api/frame.h"
#include "api/jsontext.h"

class TConexionLlamada;
class TSvcContext;
struct HabitacionesLibresWebV4;
struct THabitacionesWebV4;

namespace booking {

// Defined in api/booking_habitaciones.cpp:
// Older generation: the rooms the service's settings let the web give
// ([NumerosHabitaciones], [Reservas] AsignarHabitacion), for
// ContarHabitacionesLibresWebV4 and BuscarHabitacionLibreWebV4
// (hotel/habitacioneslibresv4.h).
THabitacionesWebV4 HabitacionesWebV4(TSvcContext& svc);

// Defined in api/booking_precios.cpp:
// The VAT percentage of a stay: the company's VAT code in the older
// generation, Corvana\IVAEstancia in the newer one; 0 when no VAT row
// matches. Reads on con (QueryGeneral, Query); errors reach the caller. Also
// used by the saves and the billing.
double PorcentajeIvaEstancia(TSvcContext& svc, TConexionLlamada& con);

// Defined in api/booking_channel.cpp:
// The same download as a step of the room-type list `metodo` (the step's
// frame names it): a caller [Web] does not let in gets no download, no line
// and no error (the types follow for all).
void DescargarAntesDeLosTipos(api::CallContext& llamada, const char* metodo);

// Defined in api/booking_tarifas.cpp:
// Business-object generation only. Writes into j (where a value is due) the
// array of the web extras: the articles that are hotel charges sold on the
// web and not withdrawn before tomorrow, in code order, each
// {"ARTICULO_","IVA","NOMBRE","TARIFA1"} with the price rounded to cents and
// VAT added unless sale prices include it. Uses con.Query. A failure is
// logged ("Error en GetGastosJSON_V5: ...") and the array closed with the
// extras written before it.
void GetGastosJSON_V5(TSvcContext& svc, TConexionLlamada& con, JsonText& j);
// Business-object generation only. The sale price of one unit of the
// article `codigo` (TARIFA1; 0 when no article has that code), with VAT
// added and rounded to cents unless sale prices include it. Uses con.Query.
// A failure is logged ("Error en GetPrecioArticulo del artículo ...") and
// 0 returned.
double GetPrecioArticulo(TSvcContext& svc, TConexionLlamada& con, const std::string& codigo);

// Defined in api/booking_guardar.cpp:
// The older generation's free-room count as the web writers ask it, on the
// work's own connection (Conexion::Llamada), for as long as the work runs.
HabitacionesLibresWebV4 LibresWebV4(api::Trabajo& t);
// The VAT percentage of a stay, on the work's own connection.
double PorcentajeIvaEstancia(api::Trabajo& t);

}  // namespace booking
