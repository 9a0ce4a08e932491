/*
 * Counts failures per caller key in a bounded map and hands back the warning line for the caller
 * to log, with one mutex over both counts and clock.
 */
#include "api/fallosdireccion.h"

#include <string>
#include <utility>

#include "foundation/svccontext.h"
#include "platform/servicelog.h"

namespace api {

void FallosDireccion::Fallo(std::string_view direccion, Aviso& aviso) {
  // Cleared before the early returns, so a reused aviso cannot carry over an earlier call's line.
  aviso = {};
  if (direccion.empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  const RelojLimite::Instante ahora = reloj_.Ahora();
  Contador* d = direcciones_.Entrada(ClaveLlamante(direccion), Contador::Nuevo(ahora), [ahora](const Contador& c) {
    return Vencida(c.inicio, ahora, TIntentosAcceso::kMinutosMaximo);
  });
  if (!d) return;
  // An entry can outlive its window; starting it afresh also clears avisado, so a persistent
  // caller is warned again.
  if (Vencida(d->inicio, ahora)) *d = Contador::Nuevo(ahora);
  // The 50th failure stays silent, the 51st fills aviso, and later ones in the window only count.
  if (++d->fallos > kFallos && !d->avisado) {
    d->avisado = true;
    const std::string muchos =
        std::string("M\xC3\xA1s de ").append(std::to_string(kFallos)) + " intentos fallidos de acceso desde ";
    aviso = {kLogWarning, muchos + "la direcci\xC3\xB3n " + std::string(direccion) + " en 15 minutos",
             muchos + "una direcci\xC3\xB3n en 15 minutos"};
  }
}

void FallosDireccion::SetReloj(RelojLimite::Fuente reloj) {
  std::lock_guard<std::mutex> lock(mu_);
  reloj_.Fijar(std::move(reloj));
}

void FallosDireccion::Vaciar() {
  std::lock_guard<std::mutex> lock(mu_);
  direcciones_.Vaciar();
}

FallosDireccion& FallosDireccionProceso() {
  static FallosDireccion fallos;
  return fallos;
}

}  // namespace api
