#include "foundation/codigolibre.h"

#include <limits>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

constexpr int32_t kCodigoMaximo = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t InsertarConCodigoLibre(const std::function<int32_t(int32_t desde)>& codigoLibre,
                               const std::function<void(int32_t codigo)>& insertar) {
  int32_t codigo = codigoLibre(1);
  for (int intento = 1;; ++intento) {
    try {
      insertar(codigo);
      return codigo;
    } catch (const EIBError& e) {
      // Another call wrote this code and has not committed yet (or just did).
      if (!e.IsKeyOrLockConflict() || intento >= kIntentosCodigoLibre || codigo == kCodigoMaximo) throw;
    }
    codigo = codigoLibre(codigo + 1);
  }
}

int32_t PrimerCodigoLibreDesde(TIBQuery& q, const char* select, int32_t desde) {
  if (desde < 1) desde = 1;
  return FirstFreeNumber(q, {select}, {{"DESDE", desde}}, kCodigoMaximo, desde);
}
