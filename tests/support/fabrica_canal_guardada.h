#pragma once
// Keeps the channel-connection factory installed when it is made
// (SetFabricaCanalReservas, foundation/canalreservas.h) and puts it back when
// it goes: the service's data module installs the providers' factory at its
// start and leaves it there for the rest of the process, so a test that starts
// one holds this guard for as long as the module lives (declared before it).
//
// Ownership: holds a copy of the factory it found. Threads: the test's, while
// no job calls the factory.
#include <utility>

#include "foundation/canalreservas.h"

namespace testsupport {

class FabricaCanalGuardada {
 public:
  FabricaCanalGuardada() : anterior_(SetFabricaCanalReservas({})) { SetFabricaCanalReservas(anterior_); }
  ~FabricaCanalGuardada() { SetFabricaCanalReservas(std::move(anterior_)); }
  FabricaCanalGuardada(const FabricaCanalGuardada&) = delete;
  FabricaCanalGuardada& operator=(const FabricaCanalGuardada&) = delete;

 private:
  TFabricaCanalReservas anterior_;
};

}  // namespace testsupport
