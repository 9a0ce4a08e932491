#pragma once
// What the service's jobs need of a channel-manager connection when a booking
// of the newer schema is cancelled: giving the freed rooms back to the channel
// and writing the channel log rows of the booking (the older schema keeps its
// WuBook channel in step through the global data module instead). The
// connections of each provider implement it and are made by the factory
// installed with SetFabricaCanalReservas;
// callers get one through CrearCanalReservas by the provider's name
// ("WuBook", "RoomCloud"). While no factory is installed, or the name is
// unknown, it returns nullptr and callers skip the channel steps.
//
// Ownership: CrearCanalReservas hands the caller a connection of its own,
// released when the caller drops it. The connection keeps no reference to the
// queries, statements or reservation it is given beyond the call.
// Threads: a connection is used by one thread at a time; the factory may be
// called from any thread, and is replaced only at start-up or in tests, while
// nothing calls it.
#include <functional>
#include <memory>
#include <string>

class TIBQuery;
class TIBSQL;
class TReservaHotel;

class ICanalReservas {
 public:
  virtual ~ICanalReservas() = default;

  // Newer schema: the nights of the cancelled reservation's lines from today
  // on count as free again; the connection loads its parameters through the
  // query's database and transaction, recomputes the availability of the
  // affected room types and nights and sends it. It reports its own errors.
  virtual void ActualizarDisponibilidadReserva(TIBQuery& query, TReservaHotel& reserva) = 0;

  // Newer schema: one LOG_CHANNEL row per line of the reservation, in the
  // statement's transaction; returns the rows of the last insert. Database
  // errors reach the caller.
  virtual int GuardarLogChannel(TIBSQL& sql, TReservaHotel& reserva) = 0;
};

using TFabricaCanalReservas = std::function<std::unique_ptr<ICanalReservas>(const std::string& proveedor)>;

// A connection of the named provider (exact name, case included), or nullptr
// when there is none.
std::unique_ptr<ICanalReservas> CrearCanalReservas(const std::string& proveedor);

// Installs the factory that CrearCanalReservas calls (an empty one: none) and
// returns the one installed before, so that a caller can put it back.
TFabricaCanalReservas SetFabricaCanalReservas(TFabricaCanalReservas fabrica);
