// The mobile app's catalogues and hotel settings.
#include "api/corvanasvc.h"

void RegisterMobileCatalogos(rest::ServerClass<TCorvanaSvc>& cls) {
  (void)cls;
}
