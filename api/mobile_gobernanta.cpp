// The mobile app's housekeeping and kitchen lists.
#include "api/corvanasvc.h"

void RegisterMobileGobernanta(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
