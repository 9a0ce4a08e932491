#pragma once
// The WuBook channel manager: every exchange is one XML-RPC call posted over
// HTTPS to the WuBook endpoint, carrying the property's access token first.
// Catalogue downloads (rooms, pricing plans, restriction plans, sales
// channels), availability down and up, a rate's name, prices and
// restrictions, the marking of a downloaded booking and its card data, and
// the booking import (DescargarReservas, in wubook_import.cpp).
//
// Use: like every TChannelManager (create, set Http and DatosSesion, call
// Inicializar, use, drop). Inicializar reads the connection settings; the
// access token and the provider key come from the service's settings file
// (never built in), so a manager without them sends calls WuBook refuses.
// Ownership and lifetime: as the base; the catalogue lists it returns are the
// caller's. Every call and its outcome go to the channel log; no password,
// key, token or card datum is ever written there.
// Failures: a reply that is missing, not HTTP 200, not XML or not of the shape
// a call reads fails that call (its failure value and a level-2 log line);
// database errors while storing downloaded availability reach the caller.
// The import fails one booking at a time (see DescargarReservas).
// Threads: one thread at a time, like the base.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "channel/channelmanager.h"

class TXmlRpcReply;

// The endpoint used until the settings name another.
inline constexpr const char* kWuBookUrlDefecto = "https://wired.wubook.net/xrws/";

class TWuBook : public TChannelManager {
 public:
  TWuBook();
  ~TWuBook() override;

  // The base's connection settings (URL, hotel id, user, password, reception
  // type), the card-data password and the five local board codes, from the
  // session when set, else from the global settings store; an empty URL
  // setting keeps the current endpoint. From the service's settings file
  // when there is one: [ChannelManager] TokenWuBook and APIKeyWuBook
  // (scrambled), TimeoutChannel (seconds, whole request) and [Server]
  // FicheroCA (the CA bundle to trust). Returns 1; reading errors pass.
  int CargarParametros(TIBQuery& query) override;

  // The local board of room `idHabitacionChannel` in a fetch_new_bookings
  // reply (the last booking that lists it wins); empty when none applies or
  // the reply does not read.
  std::string AsignarRegimen(const std::string& respuesta, int32_t idHabitacionChannel) override;
  // The local board setting (possibly empty) for WuBook's board name ("bb",
  // "fb", "hb", "nb", "ai"); nullopt for any other name.
  std::optional<std::string> RegimenLocal(const std::string& regimenWuBook) const;

  // (id, text) pairs in reply order, an id listed once. Rooms: short name +
  // " - " + name; plans and restriction plans: their names; sales channels:
  // the channel's name, prefixed "<ota id> - " when its OTA runs (channels
  // whose OTA is stopped are dropped). nullopt when the call failed or the
  // reply was empty. Rooms, plans and sales channels raise Exception with
  // WuBook's error message when WuBook answers with an error code.
  std::optional<TListaCodigosChannel> DescargarHabitaciones() override;
  std::optional<TListaCodigosChannel> DescargarTarifas() override;
  std::optional<TListaCodigosChannel> DescargarRestricciones() override;
  std::optional<TListaCodigosChannel> DescargarOtas() override;

  // Units per mapped room type and day for [desde, hasta] (clamped to today
  // .. today + 730 days); room types in the reply get rows for days with
  // units above 0 and are stored with GuardarDisponibilidadDescargada.
  // 0 on success, -1 when the call failed (nothing changed then).
  int DescargarDisponibilidad(TIBQuery& query, TDateTime desde, TDateTime hasta, TTipoHabitacion* tipo) override;
  // Sends the rows' units per room type for every day from the first row's
  // day (not before today) to the last's; 0 on success, -1 on failure.
  int ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) override;
  // Downloads the pending bookings (fetch_new_bookings), keeps the raw reply
  // (the bytes received; card data never come in it) in the bookings folder
  // (CarpetaReservasChannel) and imports them: a booking cancelled at the
  // origin cancels the stored one, a new one is inserted (a change names the
  // booking it replaces and takes over its deposits and notes), one already
  // stored is left alone. Each booking is stored on a transaction of its own
  // on `sql`'s database under the booking write lock and marked taken at
  // WuBook after its commit; `sql`'s own transaction is neither used for
  // writing nor committed. A booking that fails is counted, logged, rolled
  // back and not marked; the import goes on. Holds the process-wide import
  // turn for the whole run. Returns -2 when the download failed or the reply
  // is not of the expected shape, -1 for an empty reply, else the import's
  // result code (0 to 7). Raises only when the raw reply cannot be kept.
  int DescargarReservas(TIBSQL& sql) override;
  // 0 when WuBook took the mark, -1 otherwise.
  int MarcarReservaDescargada(const std::string& idReservaChannel) override;
  // The rate's name, then its day prices and (with a restriction plan) its
  // day restrictions; 0 when every step succeeded, -1 otherwise.
  int ActualizarTarifa(TTarifaCorvana& tarifa) override;

  // Day prices (VAT added) of every mapped room type the rate has loaded
  // prices for, from today; 0 on success or when there is nothing to send.
  int ActualizarPreciosTarifa(TTarifaCorvana& tarifa, const std::string& token);
  // Day restrictions of the rate's restriction plan for every mapped room
  // type, from today; 0 on success or when there is nothing to send.
  int ActualizarRestriccionesTarifa(TTarifaCorvana& tarifa, const std::string& token);
  // The card data of a booking; the results whose members the reply lacks
  // are left as they were. 0 when card data came back, -1 otherwise.
  int DescargarTarjetaCredito(const std::string& idReservaChannel, std::string& tipo, std::string& numero,
                              std::string& cvv, std::string& titular, std::string& caducidad);

  std::string TokenAcceso;   // first parameter of every call; never logged
  std::string PassTarjetas;  // card-data password; never logged
  std::string RegimenNB;     // local board for WuBook's "nb" (room only)
  std::string RegimenBB;     // "bb" (bed and breakfast)
  std::string RegimenHB;     // "hb" (half board)
  std::string RegimenFB;     // "fb" (full board)
  std::string RegimenAI;     // "ai" (all inclusive)

 private:
  // Posts `body` to URL; the reply body as received when it came with status
  // 200, else nullopt after a level-2 line naming `metodo` and the cause.
  std::optional<std::string> Enviar(const std::string& metodo, const std::string& body);
  // Enviar, then the body read as XML; nullopt after a level-2 line when it
  // is not XML.
  std::optional<TXmlRpcReply> Llamar(const std::string& metodo, const std::string& body);
};
