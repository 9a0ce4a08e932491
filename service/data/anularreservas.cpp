// Cancellation of web bookings whose deposit never arrived (timer job).
#include "service/data/fcorvanasvcdata.h"

void TFCorvanaSvcData::AnularReservasNoPagadas() {
  // Placeholder: the cancellation itself is written with the booking
  // workflow and replaces this body; until then a tick does nothing more
  // than the timer's own log line.
}
