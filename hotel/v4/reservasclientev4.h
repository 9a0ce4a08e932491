#pragma once
// Older generation: a customer's web bookings as the booking site lists them
// (hotel/reservasclienteweb.h): his provisional bookings whose lines are not
// yet all placed ("SINH"), by code, then his bookings with rooms ("CONH"), by
// code. Runs on queries of its own over the caller's database and
// transaction; writes nothing; a header without its booking, arrival or
// departure date raises EConvertError naming the column, and database errors
// reach the caller. Threads: the caller's.
#include <cstdint>
#include <vector>

#include "hotel/reservasclienteweb.h"

std::vector<ReservaClienteWeb> ReservasClienteWebV4(TIBDatabase& bd, TIBTransaction& tr, int32_t cliente);
