// The mobile app's bookings.
#include "api/corvanasvc.h"

void RegisterMobileReservas(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
