/*
 * Creates the session's channel manager, lets it update the availability for one booking change,
 * then commits.
 */
#include "api/mobile_channel_entrega.h"

#include <memory>

#include "api/mobile_frame.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "foundation/svccontext.h"

namespace mobile {

bool EntregarReservaAChannel(IModuloDatosSesion& modulo, TReservaHotel& reserva, TReservaHotel* anterior,
                             bool liberar) {
  std::unique_ptr<TChannelManager> cm = CrearChannelManager(modulo.GetQuery(), &modulo);
  if (!cm) return false;
  cm->ActualizarDisponibilidadReserva(modulo.GetQuery(), reserva, anterior, liberar);
  // Reached only when the update raised nothing; an exception skips this commit.
  mobile::Confirmar(modulo);
  return true;
}

}  // namespace mobile
