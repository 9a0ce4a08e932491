// The mobile app's offers for a booking line.
#include "api/corvanasvc.h"

void RegisterMobileOfertas(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
