#pragma once
// Booking site: the availability calendar of the date picker and the monthly
// statistics. The calendar reads the business-object tables whatever the
// generation. The statistics take years as decimal texts joined by "--" and
// give per year twelve month figures: occupied room-nights, or the invoiced
// total of the series `serie`. Each runs on the calling REST worker; the
// calendar's reply is kept with the calendar the service keeps of the
// database (hotel/calendarioweb.h), written once for each calendar.
#include <string>

#include "api/callcontext.h"

namespace rest {
class KeptText;
}

namespace booking {

rest::KeptText GetDatosCalendarioJSON(api::CallContext& llamada);
std::string GetOcupacionMensual(api::CallContext& llamada, const std::string& anios);
std::string GetOcupacionMensualJSON(api::CallContext& llamada, const std::string& anios);
std::string GetFacturacionMensual(api::CallContext& llamada, const std::string& serie, const std::string& anios);
std::string GetFacturacionMensualJSON(api::CallContext& llamada, const std::string& serie, const std::string& anios);

// Registration of the calendar and statistics methods, called by RegisterCorvanaSvc.
void RegisterBookingCalendario(api::ClaseServidor& cls);

}  // namespace booking
