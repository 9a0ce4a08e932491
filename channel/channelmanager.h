#pragma once
// The connection to an outside channel manager (the provider classes derive
// from it): its settings, the three local mappings every exchange needs (the
// active sales channels of CM_OTA, the room types and the rates that carry a
// channel id), the VAT type of stays, the local copy of the channel's day
// availability (TIPOHAB_DISPONIBILIDAD), the channel log rows of a booking,
// and the availability update after a booking is made, changed, cancelled or
// deleted. The exchanges themselves are the providers' (pure virtuals).
//
// Use: create a provider per call or job, set Http and, for a mobile call,
// DatosSesion, call Inicializar, use it, drop it. Nothing of it outlives the
// call.
// Ownership: the manager owns its lists and what they hold (sales channels,
// room types with their day rows, rates) and the stay VAT; it owns neither
// the session (DatosSesion) nor the queries and statements it is given, and
// keeps no reference to them, nor to bookings or blocks, beyond a call.
// Queries and statements given to an operation lose their SQL text to it.
// Transactions: no operation commits or rolls back the caller's transaction.
// The local availability copy is stored by GuardarDisponibilidadDescargada on
// a transaction of its own on the query's database, committed there.
// Threads: one thread at a time (the one that uses it); the global settings
// store and the channel log it reaches are shared and only read / appended.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/http.h"

class ISesionDatos;
class TBloqueoHabitacion;
class TDisponibilidadDia;
class TIBQuery;
class TIBSQL;
class TIniFile;
class TIva;
class TOta;
class TReservaHotel;
class TTarifaCorvana;
class TTipoHabitacion;

// Channel-manager log levels.
inline constexpr uint8_t kLogChannelInicio = 0;     // a request or step starts
inline constexpr uint8_t kLogChannelAviso = 1;      // a notice
inline constexpr uint8_t kLogChannelError = 2;      // an error or a warning of the channel
inline constexpr uint8_t kLogChannelResultado = 3;  // an outcome

// The whole-request limit of a channel manager's requests, in milliseconds:
// [ChannelManager] TimeoutChannel of the service's settings file when above
// 0, else its default of the settings table (foundation/ajustesservicio.h),
// which is also the limit without a file (ini null).
long LimiteChannelMs(const TIniFile* ini);

// A catalogue downloaded from the channel: (channel id, text) pairs in the
// order of the reply.
using TListaCodigosChannel = std::vector<std::pair<std::string, std::string>>;

class TChannelManager {
 public:
  TChannelManager();
  virtual ~TChannelManager();
  TChannelManager(const TChannelManager&) = delete;
  TChannelManager& operator=(const TChannelManager&) = delete;

  // CargarParametros (its result is returned), CargarOtas,
  // CargarTiposHabitacion, CargarTarifas, then the stay VAT: the session's
  // IVAEstancia when DatosSesion is set, else the global settings store's,
  // read with `query`. May be called again: everything is reloaded.
  virtual int Inicializar(TIBQuery& query);
  // Fills URL, hotel id, user, password and reception type (and the
  // provider's own settings); returns 1. Providers use LeerParametrosConexion.
  virtual int CargarParametros(TIBQuery& query) = 0;

  // ---- sales channels (CM_OTA) ----
  // Frees every sales channel; returns how many there were.
  virtual int LimpiarOtas();
  // The active rows (ACTIVA 'S') of CodigoProveedor's provider, by ID_OTA_,
  // each with its booking source, state and seller from the joined rows. A
  // row that does not read is skipped with a level-2 channel-log line.
  // Returns the rows read (skipped ones included).
  virtual int CargarOtas(TIBQuery& query);
  // Index of the first sales channel whose id equals `idOta` exactly, -1 when none.
  virtual int BuscarOta(const std::string& idOta) const;

  // ---- mapped room types ----
  virtual int LimpiarTiposHabitacion();
  // Room types whose ID_CHANNELMANAGER is neither NULL, '' nor '0', by code;
  // returns the rows read.
  virtual int CargarTiposHabitacion(TIBQuery& query);
  // Index of the first room type whose channel id equals `idChannel` exactly, -1 when none.
  virtual int BuscarTipoHabitacionChannel(const std::string& idChannel) const;

  // ---- local copy of the channel's day availability ----
  // Deletes the stored rows with units above 0 (rows of 0 units stay), of
  // `tipo`'s code only when given; returns the rows deleted. Runs on `sql`.
  virtual int EliminarDisponibilidad(TIBSQL& sql, const TTipoHabitacion* tipo);
  // Inserts the day rows with units above 0 of the mapped room type whose
  // channel id is `tipo`'s (of every mapped type when none); returns the rows
  // inserted. Runs on `sql`. Raises when `tipo` names no mapped room type.
  virtual int GuardarDisponibilidad(TIBSQL& sql, const TTipoHabitacion* tipo);
  // EliminarDisponibilidad then GuardarDisponibilidad on a transaction of its
  // own on the query's database, committed here (rolled back and raised on
  // failure); the caller's transaction is not touched. Returns the rows
  // inserted. What the providers' DescargarDisponibilidad calls after a
  // successful download.
  int GuardarDisponibilidadDescargada(TIBQuery& query, const TTipoHabitacion* tipo);

  // Bring the channel's availability in step with a change, within the
  // caller's open transaction (its changes are seen by the free-room counts;
  // it is neither committed nor rolled back here). Only nights from today on
  // count, the window is cut at today + 730 days, nights of unmapped room
  // types are skipped. Each downloads the channel's units for the affected
  // window once, lowers the taken nights to the local free count and raises
  // freed nights by one each (never above the free count; only while the
  // session's EnviarDisponibilidadChannel is set, or without a session), and
  // sends the changed days. They do nothing while the reception type is 2 or
  // more. A failure of the download, of the upload or of any step after the
  // lists are built raises Exception with the update text.
  //
  // A booking's nights are taken (freed when `liberar`: cancelled or
  // deleted); those of `anterior`, the booking as it was, are freed.
  virtual void ActualizarDisponibilidadReserva(TIBQuery& query, const TReservaHotel& reserva,
                                               const TReservaHotel* anterior, bool liberar);
  // The same for a room block and the block as it was.
  virtual void ActualizarDisponibilidadBloqueo(TIBQuery& query, const TBloqueoHabitacion& bloqueo,
                                               const TBloqueoHabitacion* anterior, bool liberar);
  // Every day of `tipo` to the end of next year is taken; those of `liberado`
  // (when given) are freed.
  virtual void ActualizarDisponibilidadTipo(TIBQuery& query, const TTipoHabitacion& tipo,
                                            const TTipoHabitacion* liberado);

  // ---- mapped rates ----
  virtual int LimpiarTarifas();
  // Rates whose ID_CHANNELMANAGER is neither NULL, '' nor '0', by code, with
  // the channel board joined; returns the rows read.
  virtual int CargarTarifas(TIBQuery& query);
  // Index of the first rate whose channel id equals `idChannel` exactly, -1 when none.
  virtual int BuscarTarifaChannel(const std::string& idChannel) const;

  // Index in `otas` of the first sales channel whose booking source code
  // equals `procedencia` exactly, -1 when none.
  virtual int BuscarOtaProcedencia(const std::vector<std::unique_ptr<TOta>>& otas,
                                   const std::string& procedencia) const;
  // The local board code for a room of a downloaded booking: `respuesta` is
  // the provider's raw reply, `idHabitacionChannel` the room's id there.
  // Empty when none applies.
  virtual std::string AsignarRegimen(const std::string& respuesta, int32_t idHabitacionChannel) = 0;

  // The booking whose ID_RESERVA_CHANNEL is `idReservaChannel`, header and
  // lines loaded, owned by the caller; nullptr when none. A live one comes
  // before a cancelled one (a channel id may come again as a new booking
  // once its first is cancelled), then the lowest series and number. An
  // empty id matches no booking.
  virtual std::unique_ptr<TReservaHotel> BuscarReservaChannel(TIBQuery& query, const std::string& idReservaChannel);
  // One LOG_CHANNEL row per line of the booking, in line order, on `sql`;
  // returns the rows of the last insert (0 when the booking has no lines).
  virtual int GuardarLogChannel(TIBSQL& sql, TReservaHotel& reserva);

  // ---- exchanges with the channel (providers) ----
  // Catalogues: the channel's rooms, rates, restriction plans and sales
  // channels; nullopt when the provider has none or the reply held none.
  virtual std::optional<TListaCodigosChannel> DescargarHabitaciones() = 0;
  virtual std::optional<TListaCodigosChannel> DescargarTarifas() = 0;
  virtual std::optional<TListaCodigosChannel> DescargarRestricciones() = 0;
  virtual std::optional<TListaCodigosChannel> DescargarOtas() = 0;
  // Refills the day rows of every mapped room type (of `tipo` only when
  // given) with the channel's units for [desde, hasta], none modified,
  // and stores them with GuardarDisponibilidadDescargada. Negative on failure.
  // desde may come after hasta (a stay that begins more than two years
  // ahead): there is then no day to ask for.
  virtual int DescargarDisponibilidad(TIBQuery& query, TDateTime desde, TDateTime hasta, TTipoHabitacion* tipo) = 0;
  // Sends every row of `dias` (room type, day, units); 0 on success, any
  // other value on failure. The rows stay the caller's.
  virtual int ActualizarDisponibilidad(const std::vector<std::unique_ptr<TDisponibilidadDia>>& dias) = 0;
  // Imports the channel's new, changed and cancelled bookings, each on a
  // transaction of its own; returns the provider's result code.
  virtual int DescargarReservas(TIBSQL& sql) = 0;
  // Tells the channel a booking was taken; 0 on success, -1 on failure.
  virtual int MarcarReservaDescargada(const std::string& idReservaChannel) = 0;
  // Sends a rate (with its loaded day prices and conditions); 0 on success.
  virtual int ActualizarTarifa(TTarifaCorvana& tarifa) = 0;

  // Index of the first room type whose code TIPOHABITACION_ equals `codigo` exactly, -1 when none.
  virtual int BuscarTipoHabitacion(const std::string& codigo) const;

  // Appends a line to the channel-manager log (never raises).
  static void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept;

  // ---- settings and mappings ----
  std::string CodigoProveedor;  // CM_OTA.PROVEEDOR_CHANNELMANAGER filter; empty unless a caller sets it
  std::string Nombre;           // provider name: "RoomCloud" or "WuBook"
  std::string APIKey;           // the provider's fixed key
  int32_t IdHotel = 0;          // the hotel's id at the channel manager
  std::string Usuario;
  std::string Password;  // never written to a log
  // Trust and time limits of the HTTPS requests; set by the creator, then
  // CargarParametros takes the CA file and time limit of CorvanaSvc.ini.
  HttpClientOptions Http;
  // Availability is pushed only while this is below 2.
  int32_t TipoRecepcion = 0;
  std::string URL;

  std::vector<std::unique_ptr<TOta>> Otas;
  std::vector<std::unique_ptr<TTarifaCorvana>> Tarifas;
  // Each holds its day rows (Disponibilidad) of the last download.
  std::vector<std::unique_ptr<TTipoHabitacion>> TiposHabitacion;
  const std::unique_ptr<TIva> IvaEstancia;
  // The mobile call's session, not owned; nullptr for the service's jobs,
  // which read the global settings store.
  ISesionDatos* DatosSesion = nullptr;

 protected:
  // URL, hotel id, user, password and reception type from the session when
  // set, else from the global settings store (each key's default when it is
  // missing). Raises Exception when there is neither a session nor a store.
  void LeerParametrosConexion();

 private:
  // The nights a change takes and frees and the window they lie in.
  struct CambioDisponibilidad;
  // Downloads the window, adjusts the day rows and sends the changed days.
  void AplicarCambioDisponibilidad(TIBQuery& query, CambioDisponibilidad& cambio);
};
