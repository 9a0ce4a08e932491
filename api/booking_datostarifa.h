#pragma once
// Booking site: the terms of one rate (advance discount, limits, validity,
// weekdays, room types and boards, refund, cancellation and deposit). Each
// method runs on the calling REST worker and keeps nothing between calls.
#include <memory>
#include <string>

#include "api/callcontext.h"

class TStringList;

namespace booking {

// The terms as 18 text lines, or {"DATOS_TARIFA":[{...}]} in the escaped JSON
// form. The older generation reads the whole rate (a code that is no integer
// fails the call); the newer one the seven fields a rate object has, the
// others 0 or empty. A failure answers an error reply naming the rate.
std::unique_ptr<TStringList> GetDatosTarifa(api::CallContext& llamada, const std::string& usTarifa);
std::string GetDatosTarifaJSON(api::CallContext& llamada, const std::string& usTarifa);

// Registration of the rate-data methods, called by RegisterCorvanaSvc.
void RegisterBookingDatosTarifa(api::ClaseServidor& cls);

}  // namespace booking
