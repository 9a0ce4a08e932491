/*
 * Turns a stored provider name into a fresh channel manager for each step, and raises if the name
 * yields none.
 */
#include "channel/canalreservaschannel.h"

#include <utility>

#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "hotel/reservahotel.h"
#include "platform/errors.h"

TCanalReservasChannel::TCanalReservasChannel(std::string proveedor) : proveedor_(std::move(proveedor)) {}

void TCanalReservasChannel::ActualizarDisponibilidadReserva(TIBQuery& query, TReservaHotel& reserva) {
  std::unique_ptr<TChannelManager> channel = CrearChannelManager(proveedor_, query, nullptr);
  // The constructor checks nothing, so a connection made directly, not through
  // FabricaCanalReservasChannel, can get here with an unknown name.
  if (!channel) throw Exception(TextoProveedorChannelDesconocido(proveedor_));
  channel->ActualizarDisponibilidadReserva(query, reserva, nullptr, true);
}

int TCanalReservasChannel::GuardarLogChannel(TIBSQL& sql, TReservaHotel& reserva) {
  std::unique_ptr<TChannelManager> channel = NuevoChannelManager(proveedor_);
  if (!channel) throw Exception(TextoProveedorChannelDesconocido(proveedor_));
  return channel->GuardarLogChannel(sql, reserva);
}

std::unique_ptr<ICanalReservas> FabricaCanalReservasChannel(const std::string& proveedor) {
  // This manager is a probe of the name, destroyed at once; an unknown provider thus gives nullptr
  // here instead of an exception at the first step.
  if (!NuevoChannelManager(proveedor)) return nullptr;
  return std::make_unique<TCanalReservasChannel>(proveedor);
}
