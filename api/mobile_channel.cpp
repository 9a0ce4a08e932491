// The mobile app's channel-manager actions: the availability check of one
// booking change and the download of the bookings waiting at the channel
// manager. Both talk to the provider the session names whatever
// ChannelManagerActivo says: the app's user asked for it.
#include "api/mobile_channel.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_channel_entrega.h"
#include "api/mobile_frame.h"
#include "api/mobile_json.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/json.h"
#include "platform/rest/server.h"
#include "platform/rest/session.h"
#include "platform/servicelog.h"

namespace mobile {

bool ComprobarDisponibilidadChannelManager(api::CallContext& llamada, const rest::Json& JSONDatosReserva,
                                           int iEliminada, int bAumentarDisp, std::string& error) {
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    const mobile::JSON& datos = JSONDatosReserva.Value();
    mobile::ComprobarTextosReservaJSON(datos);
    TIBQuery& query = modulo.GetQuery();
    // The booking as stored when its series and number exist; otherwise
    // (not saved, or already deleted) as the app describes it.
    TReservaHotel reserva;
    mobile::ReservaDesdeJSON(query, datos, reserva, modulo);
    reserva.Cargar(query);
    // The booking as it was before the change, as the app kept it.
    std::unique_ptr<TReservaHotel> anterior;
    if (datos.is_object() && datos.contains("RESERVA_ORG")) {
      anterior = std::make_unique<TReservaHotel>();
      mobile::ReservaDesdeJSON(query, datos.at("RESERVA_ORG"), *anterior, modulo);
    }
    modulo.SetEnviarDisponibilidadChannel(bAumentarDisp != 0);
    // A provider that names no channel manager skips the step (the
    // channel log says why); the check itself still counts as done.
    mobile::EntregarReservaAChannel(modulo, reserva, anterior.get(), iEliminada == 1);
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Comprobada la disponibilidad de la reserva " +
                                            TextoReserva(reserva) + " correctamente.");
  });
}

bool DescargarReservasChannelManager(api::CallContext& llamada, std::string& error) {
  return mobile::EjecutarMarco(llamada, __func__, error, [&](IModuloDatosSesion& modulo) {
    // The imports read and write numbers with the format objects of
    // their own code (the Spanish "," where the provider's text needs
    // it), never with the process's locale: nothing to set here.
    std::unique_ptr<TChannelManager> channel = CrearChannelManager(modulo.GetQuery(), &modulo);
    if (channel) {
      // Each booking is stored on a transaction of its own; the call's
      // transaction only read the user, the settings and the mappings,
      // and is ended first so that it does not keep the row versions
      // the import's commits leave.
      mobile::Confirmar(modulo);
      // A negative result is a download that failed (the channel log
      // says why): not a success for the app's user.
      if (channel->DescargarReservas(modulo.GetSQL()) < 0)
        throw Exception("Se ha producido un error en la descarga de reservas");
    }
    llamada.Svc().EscribirLog(kLogInfo, "Corvana Mobile. Descargadas las reservas de Channel Manager correctamente.");
  });
}

void RegisterMobileChannel(api::ClaseServidor& cls) {
  cls.Method(API_METODO(ComprobarDisponibilidadChannelManager)).Method(API_METODO(DescargarReservasChannelManager));
}

}  // namespace mobile
