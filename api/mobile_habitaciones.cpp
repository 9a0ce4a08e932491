// The mobile app's rooms, occupancy and free rooms.
#include "api/corvanasvc.h"

void RegisterMobileHabitaciones(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
