#pragma once
// The service jobs' channel steps (ICanalReservas, foundation/canalreservas.h)
// done by the channel-manager providers: each step makes the named
// provider's manager through the factory (channel/fabricachannel.h) without a
// session, so that it reads the global settings, uses it and drops it.
// FabricaCanalReservasChannel is what the service installs with
// SetFabricaCanalReservas at start-up.
//
// Ownership: a connection holds only the provider's name; the managers it
// makes live for one step. Threads: a connection is used by one thread at a
// time; the factory function may be called from any thread.
#include <memory>
#include <string>

#include "foundation/canalreservas.h"

class TCanalReservasChannel : public ICanalReservas {
 public:
  // `proveedor` must be a name the channel factory knows.
  explicit TCanalReservasChannel(std::string proveedor);

  // The nights of the cancelled booking's lines from today on given back to
  // the channel (TChannelManager::ActualizarDisponibilidadReserva with the
  // booking releasing its nights), with the manager initialised on `query`.
  // Call it once the cancellation is committed: the free counts read what
  // the query's transaction sees. Raises with the manager's error text.
  void ActualizarDisponibilidadReserva(TIBQuery& query, TReservaHotel& reserva) override;
  // TChannelManager::GuardarLogChannel on `sql`; needs no settings.
  int GuardarLogChannel(TIBSQL& sql, TReservaHotel& reserva) override;

 private:
  std::string proveedor_;
};

// A connection of the named provider, nullptr for a name the channel factory
// does not know (exact name, case included).
std::unique_ptr<ICanalReservas> FabricaCanalReservasChannel(const std::string& proveedor);
