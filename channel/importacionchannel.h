#pragma once
// What the channel managers' booking imports share: the import's counters and
// result code, the raw-reply file, the series, sales channel and room of a new
// booking, the cancellation of a stored one with its check-in resets, the
// LOG_CHANNEL record, the check that lowers the channel's units after
// cancellations, the process-wide import turn, the transaction each booking
// is stored in, and the two orders of availability rows.
//
// Use: a provider's DescargarReservas holds MutexImportacionChannel() for its
// whole run, stores each booking in a TTransaccionImportacion of its own and
// calls the rules below; nothing here keeps state between calls.
// Ownership: every function works on what it is given and keeps no reference
// to it; lists and rows it creates are freed before it returns.
// Transactions: nothing here commits or rolls back a transaction it was not
// asked to (AnularReservaChannel writes on the caller's; RegistrarLogChannel
// and the availability store use their own).
// Threads: the caller's; the import turn is the only thing shared.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TChannelManager;
class TConjuntoEstadosReserva;
class TDetalleReservaHotel;
class TDisponibilidadDia;
class TIBDatabase;
class TIBQuery;
class TIBSQL;
class TIBTransaction;
class TReservaHotel;
class TVistaPaths;

// ---- the process-wide import turn ----

// Imports run one at a time in the process: every DescargarReservas holds it
// (blocking) for its whole run; the booking-site download try_locks it and
// skips while an import runs. Recursive, so that a thread holding it may call
// DescargarReservas itself.
std::recursive_mutex& MutexImportacionChannel();

// ---- counters and result code ----

// Result codes that do not come from the counters.
inline constexpr int32_t kImportacionDescargaFallida = -2;  // the channel did not answer
inline constexpr int32_t kImportacionRespuestaVacia = -1;   // the reply was empty

struct TContadoresImportacion {
  int32_t importadas = 0;     // stored as new, stored as changed, or cancelled
  int32_t sinHabitacion = 0;  // room assignments that found no free room
  int32_t errores = 0;        // bookings or steps that failed with a level-2 line

  // A negative `importadas` is a download failure and the result itself;
  // otherwise 0 nothing, 1 imported, 2 imported some without room, 3 imported
  // with errors, 4 imported without room and errors, 5 nothing imported some
  // without room, 6 nothing imported with errors, 7 nothing imported without
  // room and errors.
  int32_t Resultado() const;
};

// ---- raw replies ----

// The folder of the raw replies: the common application-data folder, the
// product sub-folder and "Reservas_Channel".
std::string CarpetaReservasChannel(const TVistaPaths& rutas);

// Writes `cuerpo` as it is into a new file "reservas_ddmmyyyy_hhmmss.xml"
// (local time) of `carpeta`, creating the folder with its parents (mode
// 0700; an existing folder keeps its mode) and the file with mode 0600. A
// name already taken (two downloads in one second) gets "_2", "_3" ... before
// ".xml"; no file is ever replaced. Returns the file's path. Raises Exception
// naming the path when the file cannot be written.
std::string GuardarRespuestaChannel(const std::string& carpeta, const std::string& cuerpo);
// Deletes a raw reply that held no booking; an empty path or a failure to
// delete is ignored.
void EliminarRespuestaChannel(const std::string& ruta) noexcept;

// ---- a new booking ----

// The sales series of new bookings: the session's SerieVentas when the
// manager has a session, else the global settings store's. Raises Exception
// when the session's value is not a number or there is neither.
int32_t SerieVentasChannel(const TChannelManager& cm);

// Source, seller and state of a new booking from its OTA_ code: those of the
// manager's active sales channel with that id; without one, source and
// seller stay and the state becomes a copy of the first state whose
// VALORDEFPARA is "H", else of the state "CHANNEL", else stays as it is.
void AsignarCanalVenta(const TChannelManager& cm, const TConjuntoEstadosReserva& estados, TReservaHotel& reserva);

enum class TAsignacionHabitacion {
  SinTipo,        // the line's room type is blank: nothing was looked for
  Asignada,       // the line holds the first free room of its type
  SinHabitacion,  // no room of the type is free for the whole stay
};
// Places the line (which must belong to its booking) in the first room of its
// type free for the whole stay, read with `query`; logs the step at level 0.
TAsignacionHabitacion AsignarHabitacionChannel(const TChannelManager& cm, TIBQuery& query, TDetalleReservaHotel& linea);

// ---- a stored booking ----

// Cancels the stored booking, whose reason and notes the provider has set,
// on `sql`'s transaction (neither committed nor rolled back here): false when
// the cancellation updated no row. After a cancellation, every line checked
// in and not out loses its check-in and room-occupied flags, its guests their
// printed police-register marks and its guest rows their register numbers.
// Raises what the cancellation raises (a fee it would charge, a database
// error).
bool AnularReservaChannel(TIBSQL& sql, TReservaHotel& reserva);

// Writes the booking's LOG_CHANNEL rows on a transaction of its own on `db`,
// committed here. Any failure is logged at level 0 as `textoFallo` followed
// by its message and rolled back; it never undoes the booking and never
// raises.
void RegistrarLogChannel(TChannelManager& cm, TIBDatabase& db, TReservaHotel& reserva,
                         const std::string& textoFallo) noexcept;

// After cancellations: refreshes the channel's units for [desde, hasta]
// (days before today become today) and sends, lowered to the hotel's free
// count read with `query`, every day the channel offers more rooms of a
// mapped type than are free; never raises units. A failed download or send
// counts an error with a level-2 line; a correction made is logged at level
// 0. `query` must see the committed bookings (read committed).
void ComprobarExcesosDisponibilidad(TChannelManager& cm, TIBQuery& query, TDateTime desde, TDateTime hasta,
                                    TContadoresImportacion& contadores);

// ---- one booking's own transaction ----

// A transaction of its own on the caller's database (read committed, record
// version, nowait: the booking write lock retries its conflicts) with a
// statement and a query on it, started at construction. Rolled back at
// destruction when still active. The caller's transaction is not touched.
// A read-only one may stay open for a whole import: it does not keep the
// database from collecting the row versions the bookings' commits leave.
class TTransaccionImportacion {
 public:
  explicit TTransaccionImportacion(TIBDatabase& db, bool soloLectura = false);
  ~TTransaccionImportacion();
  TTransaccionImportacion(const TTransaccionImportacion&) = delete;
  TTransaccionImportacion& operator=(const TTransaccionImportacion&) = delete;

  TIBTransaction& Transaccion() { return *tr_; }
  TIBSQL& Sql() { return *sql_; }
  TIBQuery& Query() { return *query_; }
  void Commit();
  // Commits and starts again on the same database: a reading transaction
  // left open through a long import would keep every row version its
  // bookings' commits leave (the series row is rewritten by each one), and
  // each write would walk a longer chain of them.
  void Renovar();
  // Rolls back when active; never raises.
  void Deshacer() noexcept;

 private:
  std::unique_ptr<TIBTransaction> tr_;
  std::unique_ptr<TIBSQL> sql_;
  std::unique_ptr<TIBQuery> query_;
};

// ---- orders of availability rows ----

// Strict orders for std::stable_sort over rows, row pointers or owning
// pointers: by day ascending; by the channel id of the rows' room types in
// descending text order, byte by byte (the rows' room types must be set).
struct TCompararDisponibilidadPorDia {
  bool operator()(const TDisponibilidadDia& a, const TDisponibilidadDia& b) const;
  template <class P>
  bool operator()(const P& a, const P& b) const {
    return (*this)(*a, *b);
  }
};
struct TCompararDisponibilidadPorHabitacion {
  bool operator()(const TDisponibilidadDia& a, const TDisponibilidadDia& b) const;
  template <class P>
  bool operator()(const P& a, const P& b) const {
    return (*this)(*a, *b);
  }
};
inline constexpr TCompararDisponibilidadPorDia CompararDisponibilidadPorDia{};
inline constexpr TCompararDisponibilidadPorHabitacion CompararDisponibilidadPorHabitacion{};
