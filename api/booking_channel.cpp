// Booking site: the download of the bookings waiting at the channel manager,
// so that the free rooms the site counts next already take them. It runs
// before the room types are listed (newer generation) and may be called on
// its own; it never fails the call: its errors are logged and the caller goes
// on.
#include <memory>
#include <mutex>
#include <string>

#include "api/corvanasvc.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "channel/importacionchannel.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "platform/errors.h"
#include "platform/servicelog.h"

namespace {

const char* const kPrefijoError = "Error al comprobar reservas procedentes de Channel Manager: ";

}  // namespace

int TCorvanaSvc::DescargarReservasChannelManagerWeb() {
  std::unique_ptr<TConexionLlamada> con;
  try {
    TConfigAlmacen* config = contexto_.GetConfigAlmacen();
    if (!config) throw Exception("El servicio no tiene almacén de configuración del hotel");
    if (!config->GetChannelManagerActivo()) return 0;

    // One import at a time in the process: while another runs (a mobile
    // download, another site call), this one is skipped; that import stores
    // the waiting bookings. Held to the end, so that the provider's import,
    // which takes the same turn, runs on this thread without waiting.
    std::unique_lock<std::recursive_mutex> turno(MutexImportacionChannel(), std::try_to_lock);
    if (!turno.owns_lock()) {
      contexto_.EscribirLog(kLogInfo, "Otra descarga de reservas de Channel Manager está en curso: no se comprueban ahora.");
      return 0;
    }

    con = AbrirConexion();
    // No session: the manager reads the hotel's global settings.
    const std::string proveedor = config->GetProveedorChannel();
    std::unique_ptr<TChannelManager> channel = CrearChannelManager(proveedor, con->QueryGeneral, nullptr);
    if (!channel) {
      contexto_.EscribirLog(kLogError, kPrefijoError + TextoProveedorChannelDesconocido(proveedor));
      return 0;
    }
    // Each booking is stored on a transaction of its own; the call's own
    // transaction only read the settings and mappings, and is ended first so
    // that it does not keep the row versions the import's commits leave. A
    // negative result is a download that failed (the channel log says why).
    if (con->Transaccion().InTransaction()) con->Transaccion().Commit();
    const int resultado = channel->DescargarReservas(con->SQL);
    if (resultado < 0)
      throw Exception("la descarga de reservas de " + proveedor + " ha fallado (resultado " +
                      std::to_string(resultado) + ")");
    if (con->Transaccion().InTransaction()) con->Transaccion().Commit();
    contexto_.EscribirLog(kLogInfo, "Comprobando reservas procedentes de Channel Manager.");
  } catch (const std::exception& e) {
    con.reset();  // the call's transaction is rolled back as its connection ends
    contexto_.EscribirLog(kLogError, kPrefijoError + std::string(e.what()));
  }
  return 0;
}

void RegisterBookingChannel(api::ClaseServidor& cls) {
  cls.Method("DescargarReservasChannelManagerWeb", &TCorvanaSvc::DescargarReservasChannelManagerWeb);
}
