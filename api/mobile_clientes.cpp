// The mobile app's customers.
#include "api/corvanasvc.h"

void RegisterMobileClientes(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
