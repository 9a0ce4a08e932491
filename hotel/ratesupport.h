#pragma once
// Small helpers shared by the rate, offer, board and season classes.
#include <string>

#include "platform/datetime.h"

class Exception;

namespace rates {

// Caption of the boxes a row reader shows: the application's title. There is
// no application object in this code base, so it is empty, as the readers
// show it when there is none.
std::string TituloAplicacion();

// Shows "Se ha producido una excepción:" + CR + the message as an error.
void ReportReadError(const Exception& e);

// Exact equality of two date-time values: a day with a time of day never
// matches a whole day.
inline bool MismoDia(TDateTime a, TDateTime b) { return a.Val == b.Val; }

}  // namespace rates
