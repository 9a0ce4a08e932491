/*
 * Keeps the installed factory in one function-local static, built on first use, so even another
 * file's static initializer can install or call it.
 */
#include "foundation/canalreservas.h"

#include <utility>

namespace {
TFabricaCanalReservas& Fabrica() {
  static TFabricaCanalReservas fabrica;
  return fabrica;
}
}  // namespace

std::unique_ptr<ICanalReservas> CrearCanalReservas(const std::string& proveedor) {
  const TFabricaCanalReservas& fabrica = Fabrica();
  return fabrica ? fabrica(proveedor) : nullptr;
}

TFabricaCanalReservas SetFabricaCanalReservas(TFabricaCanalReservas fabrica) {
  return std::exchange(Fabrica(), std::move(fabrica));
}
