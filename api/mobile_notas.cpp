// The mobile app's room notes and blocks.
#include "api/corvanasvc.h"

void RegisterMobileNotas(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
