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

std::unique_ptr<TStringList> GetRegimenes(api::CallContext& llamada);
std::string GetRegimenesJSON(api::CallContext& llamada);
std::unique_ptr<TStringList> GetTarifasWeb(api::CallContext& llamada);
std::string GetTarifasWebJSON(api::CallContext& llamada);

// Registration of the boards and web rates, called by RegisterCorvanaSvc.
void RegisterBookingTarifas(api::ClaseServidor& cls);

}  // namespace booking
