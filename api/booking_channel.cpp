// Booking site: the download of the bookings waiting at the channel manager.
// It runs before the room types are listed (newer generation) and may be
// called on its own; it never fails the call: its errors are logged and the
// caller goes on.
#include "api/booking_channel.h"

#include <memory>
#include <mutex>
#include <string>

#include "api/booking_frame.h"
#include "api/frame.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "channel/importacionchannel.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "platform/errors.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"

namespace booking {
namespace {

const char* const kTextoError = "Error al comprobar reservas procedentes de Channel Manager";

// The download itself, on the call's own connection.
void DescargarEnConexion(api::Trabajo& t, TConfigAlmacen& config) {
  TSvcContext& svc = t.Svc();
  TConexionLlamada& con = t.Propia();
  // No session: the manager reads the hotel's global settings.
  const std::string proveedor = config.GetProveedorChannel();
  std::unique_ptr<TChannelManager> channel = CrearChannelManager(proveedor, con.QueryGeneral, nullptr);
  if (!channel) {
    svc.EscribirLog(kLogError, std::string(kTextoError) + ": " + TextoProveedorChannelDesconocido(proveedor));
    return;
  }
  // Each booking is stored on a transaction of its own; the call's own
  // transaction only read the settings and mappings, and is ended first so
  // that it does not keep the row versions the import's commits leave. A
  // negative result is a download that failed (the channel log says why).
  t.Confirmar();
  const int resultado = channel->DescargarReservas(con.SQL);
  if (resultado < 0)
    throw Exception("la descarga de reservas de " + proveedor + " ha fallado (resultado " + std::to_string(resultado) +
                    ")");
  svc.EscribirLog(kLogInfo, "Comprobando reservas procedentes de Channel Manager.");
}

// Whether the settings call for a download and no other import runs; then
// the download, in a frame of its own on the call's own connection, so that
// a switched-off channel opens nothing.
void Descargar(api::Trabajo& t, const char* metodo) {
  TSvcContext& svc = t.Svc();
  TConfigAlmacen* config = svc.GetConfigAlmacen();
  if (!config) throw Exception("El servicio no tiene almac\xC3\xA9n de configuraci\xC3\xB3n del hotel");
  if (!config->GetChannelManagerActivo()) return;

  // One import at a time in the process: while another runs (a mobile
  // download, another site call), this one is skipped; that import stores
  // the waiting bookings. Held to the end, so that the provider's import,
  // which takes the same turn, runs on this thread without waiting.
  std::unique_lock<std::recursive_mutex> turno(MutexImportacionChannel(), std::try_to_lock);
  if (!turno.owns_lock()) {
    svc.EscribirLog(kLogInfo,
                    "Otra descarga de reservas de Channel Manager est\xC3\xA1 en curso: no se comprueban ahora.");
    return;
  }
  // The caller was checked by the enclosing frame.
  api::EjecutarMarco(t.Llamada(), api::MarcoValor(metodo, kTextoError),
                     [config](api::Trabajo& d) { DescargarEnConexion(d, *config); });
}

// The download in the frame of the method `metodo`; as a step of another
// method (`paso`) a refused caller skips it. The download makes the service
// fetch from outside and write: the site's own, behind [Web].
void DescargaEnMarco(api::CallContext& llamada, const char* metodo, bool paso) {
  api::Marco marco = api::MarcoValor(metodo, kTextoError, api::Acceso::Web, api::Conexion::Ninguna);
  marco.omitirSiRechazado = paso;
  api::EjecutarMarco(llamada, marco, [metodo](api::Trabajo& t) { Descargar(t, metodo); });
}

}  // namespace

int DescargarReservasChannelManagerWeb(api::CallContext& llamada) {
  DescargaEnMarco(llamada, __func__, false);
  return 0;
}

void DescargarAntesDeLosTipos(api::CallContext& llamada, const char* metodo) { DescargaEnMarco(llamada, metodo, true); }

}  // namespace booking

void booking::RegisterBookingChannel(api::ClaseServidor& cls) {
  cls.Method(API_METODO(booking::DescargarReservasChannelManagerWeb));
}
