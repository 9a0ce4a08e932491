// The mobile app's channel-manager actions.
#include "api/corvanasvc.h"

void RegisterMobileChannel(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
