#pragma once
// What the channel tests give the channel code in place of the service: the
// global data module (support/fake_svc_context.h, with the test's settings
// store and CorvanaSvc.ini and the channel log kept in memory) and a mobile
// session's settings (below, a map the test fills).
// Ownership: the session is the test's. Threads: the test's own.
#include <map>
#include <string>

#include "foundation/svccontext.h"
#include "support/fake_svc_context.h"

namespace channel_test {

class Sesion : public ISesionDatos {
 public:
  std::map<std::string, std::string> ajustes;
  std::string GetAjusteSesion(const std::string& nombre) const override {
    auto it = ajustes.find(nombre);
    return it == ajustes.end() ? std::string() : it->second;
  }
};

}  // namespace channel_test
