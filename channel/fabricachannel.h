#pragma once
// The one place where a channel-manager connection is made: the provider
// class picked by its exact name ("WuBook" -> TWuBook, "RoomCloud" ->
// TRoomCloud, case included), a mobile call's session attached when there is
// one, then initialised (settings, sales channels, mapped room types and
// rates, stay VAT). Any other name gives no manager: a level-2 line goes to
// the channel log and the caller skips its channel step.
//
// Ownership: the caller owns the manager it is given. The HTTPS client
// settings live inside the manager (TChannelManager::Http, platform/http.h:
// certificates checked, TLS 1.2 or later, the service file's CA bundle and
// time limit); each request is made and ended within the operation that
// sends it, so nothing of the transport outlives the manager or is shared.
// The session stays the caller's and must outlive the manager; the query is
// only used during the call.
// Threads: any thread; the manager made is used by that thread alone.
#include <memory>
#include <string>

class ISesionDatos;
class TChannelManager;
class TIBQuery;

// The provider class of that name, bare: not initialised, no session;
// nullptr for any other name (nothing logged). For work that needs no
// settings, such as writing the channel log rows of a booking.
std::unique_ptr<TChannelManager> NuevoChannelManager(const std::string& proveedor);

// The provider of that name with `sesion` attached (nullptr: the service's
// jobs and the booking site, which read the global settings store),
// initialised with `query` (an open query on the hotel database). nullptr,
// after a level-2 channel-log line, for any other name. Errors while reading
// the settings or the mappings reach the caller.
std::unique_ptr<TChannelManager> CrearChannelManager(const std::string& proveedor, TIBQuery& query,
                                                     ISesionDatos* sesion);

// The same for the configured provider: the session's ProveedorChannel, or
// without a session the global store's ChannelManager\ProveedorChannel
// ("WuBook" when missing). Raises Exception when there is neither.
std::unique_ptr<TChannelManager> CrearChannelManager(TIBQuery& query, ISesionDatos* sesion);

// The configured provider's name, as the overload above reads it.
std::string ProveedorChannelConfigurado(const ISesionDatos* sesion);

// Why a provider name gives no manager, as the channel log reads it; for
// callers that report the skipped step in their own log too.
std::string TextoProveedorChannelDesconocido(const std::string& proveedor);
