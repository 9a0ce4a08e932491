#pragma once
// The RoomCloud channel manager: small XML documents posted over HTTPS to
// RoomCloud's XML endpoint for its room, rate and portal lists, its day
// availability (downloaded into the mapped room types and the local copy,
// or uploaded), and one rate's prices and stay restrictions for the next 730
// days.
//
// Use, ownership and threads are those of TChannelManager: one instance per
// call or job, used by one thread, dropped afterwards. Each operation builds
// its request and reads its reply afresh and keeps neither.
// Settings (CargarParametros): the connection settings of the session or the
// hotel's settings store; from the service's "CorvanaSvc.ini", when there is
// one, [ChannelManager] APIKeyRoomCloud (the integrator key, scrambled; empty
// when missing), [ChannelManager] TimeoutChannel (whole-request limit in
// seconds) and [Server] FicheroCA (the CA bundle to trust).
#include <optional>
#include <string>

#include "channel/channelmanager.h"

class TRoomCloud : public TChannelManager {
 public:
  // Name "RoomCloud", no URL (Inicializar sets the configured one), no key.
  TRoomCloud();
  ~TRoomCloud() override;

  // The connection settings, then the key, the time limit and the CA bundle
  // of the service's settings file; returns 1. Errors reading reach the caller
  // (a key that does not unscramble raises EConvertError).
  int CargarParametros(TIBQuery& query) override;
  // RoomCloud's bookings carry their board: nothing to assign.
  std::string AsignarRegimen(const std::string& respuesta, int32_t idHabitacionChannel) override;

  // id=description lists, first description of an id wins (ids compared
  // without regard to case). Raise Exception when RoomCloud did not answer,
  // reported an error or sent a reply that does not read.
  std::optional<TListaCodigosChannel> DescargarHabitaciones() override;
  std::optional<TListaCodigosChannel> DescargarTarifas() override;
  // RoomCloud has no restriction plans: no exchange, nullopt.
  std::optional<TListaCodigosChannel> DescargarRestricciones() override;
  std::optional<TListaCodigosChannel> DescargarOtas() override;
  // Days clamped to [today, today + 730]. 0 when availability came and was
  // stored; -1 when RoomCloud did not answer, reported an error, sent no
  // availability or a reply that does not read, or the store failed (then
  // rolled back). Raises when `tipo` names no mapped room type, or when the
  // request could not be made (no connection, certificate refused).
  int DescargarDisponibilidad(TIBQuery& query, TDateTime desde, TDateTime hasta, TTipoHabitacion* tipo) override;
  // Days from today on, in day order; 0 when RoomCloud answered ok or there
  // was nothing to send, -1 otherwise. Raises when the request could not be made.
  int ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) override;
  // Imports the bookings RoomCloud changed since the last download (one at
  // a time in the process, see channel/importacionchannel.h): a cancelled or
  // rejected one cancels the stored booking of its crsId, a modified one
  // rewrites it, any other is stored as a new booking unless its crsId is
  // stored and not cancelled. Each booking is stored on a transaction of its
  // own under the booking write lock; one that fails to build or store counts
  // an error with its lines and is rolled back, and the import goes on. The
  // raw reply is kept (without card security codes) in the Reservas_Channel
  // folder. Returns -2 when RoomCloud did not answer, reported an error or
  // sent a reply that does not read; otherwise the import's result code (0 to
  // 7). Raises when the raw reply cannot be written or the lists the import
  // needs cannot be read. Only the statement's database is used: the caller's
  // transaction is neither used nor ended.
  int DescargarReservas(TIBSQL& sql) override;
  // RoomCloud needs no acknowledgement of a downloaded booking: 0.
  int MarcarReservaDescargada(const std::string& idReservaChannel) override;
  // The rate's prices (day stay price with the stay VAT, else the room
  // type's default price) and restrictions for every mapped room type, today
  // to today + 729; 0 when RoomCloud answered ok, -1 otherwise. Raises when
  // the request could not be made.
  int ActualizarTarifa(TTarifaCorvana& tarifa) override;

 private:
  struct Respuesta;
  // Posts `operacion` inside the account's envelope. Raises Exception when no
  // reply came (the failure logged first); otherwise the reply, answered or not.
  Respuesta Enviar(const std::string& operacion, const std::string& contexto);
  std::optional<TListaCodigosChannel> DescargarLista(const char* operacion, const char* elemento, const char* clave,
                                                     const char* que);
  int LeerRespuestaModify(const Respuesta& respuesta, const std::string& contexto);
  // The reservations request; the reply's body when RoomCloud answered (status
  // 200), nullopt otherwise (the cause logged, a transport failure included).
  std::optional<std::string> PedirReservas();
};
