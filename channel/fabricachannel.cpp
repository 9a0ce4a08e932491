/*
 * Turns a provider name into a ready channel manager. The name comes from the caller or from the
 * settings, and the object is built, given its session and initialised before it is handed over.
 */
#include "channel/fabricachannel.h"

#include "channel/channelmanager.h"
#include "channel/roomcloud.h"
#include "channel/wubook.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "platform/errors.h"

std::string TextoProveedorChannelDesconocido(const std::string& proveedor) {
  return "El proveedor de Channel Manager '" + proveedor + "' no es WuBook ni RoomCloud";
}

std::unique_ptr<TChannelManager> NuevoChannelManager(const std::string& proveedor) {
  // Names are compared exactly, upper and lower case included. The object returned has no settings
  // or lists loaded yet.
  if (proveedor == "WuBook") return std::make_unique<TWuBook>();
  if (proveedor == "RoomCloud") return std::make_unique<TRoomCloud>();
  return nullptr;
}

std::unique_ptr<TChannelManager> CrearChannelManager(const std::string& proveedor, TIBQuery& query,
                                                     ISesionDatos* sesion) {
  std::unique_ptr<TChannelManager> channel = NuevoChannelManager(proveedor);
  if (!channel) {
    TChannelManager::EscribirLogChannel(kLogChannelError, TextoProveedorChannelDesconocido(proveedor));
    return nullptr;
  }
  // The session must be in place before Inicializar, which picks the source of its settings by it.
  // If Inicializar raises, the unique_ptr frees the half-prepared object.
  channel->DatosSesion = sesion;
  channel->Inicializar(query);
  return channel;
}

std::string ProveedorChannelConfigurado(const ISesionDatos* sesion) {
  if (sesion) return sesion->GetAjusteSesion("ProveedorChannel");
  TConfigAlmacen* config = GetConfigAlmacenGlobal();
  if (!config) throw Exception("Channel manager: no hay sesión ni almacén de configuración que nombre el proveedor");
  return config->GetProveedorChannel();
}

std::unique_ptr<TChannelManager> CrearChannelManager(TIBQuery& query, ISesionDatos* sesion) {
  return CrearChannelManager(ProveedorChannelConfigurado(sesion), query, sesion);
}
