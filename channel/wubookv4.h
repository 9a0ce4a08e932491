#pragma once
// WuBook availability kept in step for hotel databases of the older schema
// (major version below 5), which have no TChannelManager: after a web booking
// is stored, or an unpaid one cancelled, each channel room mapped to a room
// type of the booking's lines is checked night by night against the hotel's
// free count and corrected where the channel offers more rooms (after a
// booking) or fewer (after a cancellation). The account is the first
// CM_CHANNEL row, the mappings CM_HABITACION. Every grouped line gets a
// session token of its own (acquire_token at CM_CHANNEL.URL), released after
// its nights; fetch_rooms_values, update_avail and release_token go to the
// endpoint of the settings.
//
// Use: once the booking's change is committed (so that the counts see it),
// the caller asks IdHotelChannelV4 whether the change is to be sent and, if
// so, makes the sync with the settings (LeerConexionWuBookV4) and the context
// whose logs it writes to:
//   if (auto idHotel = IdHotelChannelV4(query))
//     TSincronizacionWuBookV4(LeerConexionWuBookV4(ctx.GetIniServicio()), ctx)
//         .DisminuirDisponibilidadChannel(query, reserva, *idHotel); The query arguments lend their
// database and transaction to private queries; the caller's transaction is
// never committed or rolled back here.
// Ownership and lifetime: a plain value holding its settings and a reference
// to the context, which must outlive it; nothing of a call is kept.
// Logs: lines go to the service log and, where marked, to the channel log;
// a token appears only as its last four characters, and the account's user,
// password and provider key never appear.
// Failures: a call that gets no answer, a status other than 200 or a reply
// that is not XML or not of the expected shape raises Exception naming the
// method; the two sync operations raise "No se ha podido comprobar
// disponibilidad en CM: " + the cause, after releasing the line's token.
// Threads: one thread per instance; instances share nothing but the logs.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "platform/http.h"

class TIBQuery;
class TIniFile;
class TSvcContext;

// What every call of the sync needs to reach WuBook.
struct TConexionWuBookV4 {
  std::string url;         // endpoint of fetch_rooms_values, update_avail and release_token
  HttpClientOptions http;  // trust (certificates always checked) and whole-request limit
};

// [ChannelManager] URLWuBook (WuBook's own endpoint when absent) and
// TimeoutChannel (seconds, through LimiteChannelMs), [Server] FicheroCA (the CA
// bundle; the system store when absent). A null file gives the defaults.
TConexionWuBookV4 LeerConexionWuBookV4(const TIniFile* ini);

// "****" and the last four characters of a token ("****" alone for a token
// of four characters or fewer), the only form in which a token is logged.
std::string TokenEnLog(const std::string& token);

// The hotel's id at the channel (CM_CHANNEL.ID_HOTEL) when a booking change
// is to be sent: the CONFIG option ChannelManager is 1 or more and the first
// CM_CHANNEL row has a reception type below 2. nullopt otherwise. Read with
// a private query of the query's database and transaction.
std::optional<int32_t> IdHotelChannelV4(TIBQuery& query);

// The token text that means "no token".
inline constexpr const char* kSinTokenWuBookV4 = "-1";

class TSincronizacionWuBookV4 {
 public:
  TSincronizacionWuBookV4(TConexionWuBookV4 conexion, TSvcContext& registro);

  // After a booking is stored: for every night of every grouped line of the
  // booking (room type, arrival, departure, channel room; lines without a
  // room take no part), sends the free count to the channel room when the
  // channel offers more.
  void DisminuirDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel);
  // After a booking is cancelled: the same walk, sending the free count when
  // the channel offers fewer (or its figure could not be read).
  void AumentarDisponibilidadChannel(TIBQuery& query, int32_t reserva, int32_t idHotel);

  // A session token from the first CM_CHANNEL row's account, or "-1" when
  // there is no row or WuBook gave none (logged).
  std::string ObtenerTokenChannel(TIBQuery& query);
  // Rooms of the type free for every night of [f1, f2), less the provisional
  // lines of the type without a room; negative when those outnumber them.
  static int ContarHabitacionesLibresTipo(TIBQuery& query, const std::string& tipo, TDateTime f1, TDateTime f2);
  // The channel room's units on that day; 0 when the reply holds no day, -1
  // when WuBook answered with an error or an empty reply (logged).
  int GetDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia, const std::string& token);
  // 0 when WuBook released the token, -1 otherwise (logged).
  int LiberarTokenChannel(const std::string& token);
  // Sets the channel room's units on that day; WuBook's refusal is logged,
  // not raised. A negative count is sent as 0.
  void ActualizarDisponibilidadChannel(int32_t idHabitacion, int32_t idHotel, TDateTime dia, int unidades,
                                       const std::string& token);

 private:
  void Comprobar(TIBQuery& query, int32_t reserva, int32_t idHotel, bool aumentar);
  // Posts the body; the reply text when it came with status 200.
  std::string Publicar(const std::string& metodo, const std::string& url, const std::string& cuerpo);

  TConexionWuBookV4 conexion_;
  TSvcContext& registro_;
};
