#include "api/mobile_channel_entrega.h"

#include <memory>

#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace mobile {

bool EntregarReservaAChannel(IModuloDatosSesion& modulo, TReservaHotel& reserva, TReservaHotel* anterior,
                             bool liberar) {
  TIBTransaction& transaccion = modulo.GetTransaccion();
  if (!transaccion.InTransaction()) transaccion.StartTransaction();
  try {
    std::unique_ptr<TChannelManager> cm = CrearChannelManager(modulo.GetQuery(), &modulo);
    if (!cm) {
      transaccion.Rollback();
      return false;
    }
    cm->ActualizarDisponibilidadReserva(modulo.GetQuery(), reserva, anterior, liberar);
    transaccion.Commit();
    return true;
  } catch (...) {
    if (transaccion.InTransaction()) transaccion.Rollback();
    throw;
  }
}

}  // namespace mobile
