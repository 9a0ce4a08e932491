#pragma once
// Booking site: the catalogues its selectors are filled from. The boards with
// their meals (code--name--breakfast--lunch--dinner), the rates offered on the
// web (code--name), and for the room types and the stay prices the extras a
// guest may add to a room and the price of one article. Each runs on the
// calling REST worker and keeps nothing between calls.
#include <memory>
#include <string>

#include "api/callcontext.h"

class TStringList;

namespace booking {

class JsonText;

std::unique_ptr<TStringList> GetRegimenes(api::CallContext& llamada);
std::string GetRegimenesJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetTarifasWeb(api::CallContext& llamada);
std::string GetTarifasWebJSON(api::CallContext& llamada);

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

// Registration of the boards and web rates, called by RegisterCorvanaSvc.
void RegisterBookingTarifas(api::ClaseServidor& cls);

}  // namespace booking
