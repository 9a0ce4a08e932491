#pragma once
// What the service keeps in memory of a hotel database between calls, while
// the database's change counter says nothing has changed: the booking site's
// calendar, the occupancy the free-room counts read, the rates that price a
// stay. Every table any of them is made from has a trigger that adds a row to
// CALENDARIO_CAMBIOS in the writing transaction, under the next value of its
// sequence (schema/hotel/360_calendar_counter.sql), from this process or any
// other program, so one short read tells whether what is kept still holds.
//
// What the counter is read against (per database, replaced as a whole when
// the counter moves): the sequence's value S when it was last looked at, and
// the values up to S that could still turn into a committed row, which
// everything else up to S can no longer do. Those are the rows of
// transactions that were still open then (found with a read that refuses a
// row an open transaction holds), however old, and the values among the last
// kVentanaSinFila without a row (a writer that took its value and has not
// stored its row yet, or one that rolled back). The read of a call is then
// S and how many of those values have a committed row: one statement of
// constant cost (the sequence alone while none is pending; else kHuecos
// values by key, and a range within the last kVentanaSinFila values only
// when more are pending), however large the counter's table grows. When it
// differs, the caller that saw it looks at what changed: the new values
// since S and the pending ones, in a short transaction of its own when any
// of them has no committed row.
//
// DatosGuardados(q, hoy) reads the counter once per transaction of q (the
// call's later look-ups take what it gave): while no value is pending, the
// sequence as the transaction's start read it in the statement that reads
// the schema's change counter (platform/db/start_reading.h), so the call runs
// no statement of its own for it; else one statement. It hands out the
// TDatosGuardados of q's database for that state of the counter and that
// day; its parts are built on first use with the query of the call that
// first needs them, then shared by every call that read the same state.
// Each part names the watched tables it is made from, and each row of the
// counter the table its transaction wrote (a transaction that writes several
// adds a row for each; schema/hotel/361_calendar_counter_tables.sql): when
// the counter moves, the parts of tables no new row names are kept for the
// new state as they are, and only the others are built anew. A row that
// names no table (written before that script ran, or after the counter's
// first script ran again) counts as a change to every table. A row of the
// booking tables (TablasConDias) also names the first and last day its
// transaction wrote (schema/hotel/362_calendar_counter_days.sql), and a part
// made from those tables that can be renewed for some days (the calendar's
// booked nights) is renewed for those days, from the part as it was, when
// nothing else it reads changed; a row that does not know its days counts as
// a change to every day. A database without the counter gets none (its callers read the tables every
// time), and it is looked at again on every call (one look-up of the system
// table), so the counter's script run on it later takes effect at the next
// call. What is kept serves reads only: a query whose transaction holds
// writes of its own (TIBTransaction::HoldsNoWrites false, which includes
// every transaction that does not read on its attachment's kept read
// transaction, as the pool's leases do) gets none either, and a write that
// must see the database as it is (a booking save under the booking write
// lock) reads the tables. A caller that may not wait (platform/nowait.h, a
// short REST call on an I/O thread) gets WaitRefused where it would look at
// the database for the first time, look at what changed, or make a part or
// wait for one: only what is kept answers it.
//
// Ownership and lifetime: the process keeps the latest TDatosGuardados of
// each database (by its name) until the counter or the day moves on; a
// caller's shared_ptr keeps the one it got (and its parts) alive as long as
// it needs them. Parts are immutable once built. Threads: any; a part is
// built by one caller while the others that need it wait for it, and one
// caller at a time looks at what changed in a database.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime.h"

class TIBQuery;

// A set of the tables the change counter watches (one bit each), as a kept
// part names what it is made from.
using TablasVigiladas = uint64_t;
inline constexpr TablasVigiladas kTodasLasTablas = ~TablasVigiladas{0};
// The set of those names; a name the counter does not watch is a
// programming error and raises.
TablasVigiladas Tablas(std::initializer_list<std::string_view> nombres);
// The set of the one table a row of the counter names (as stored, trailing
// blanks aside); every table for a row that names none or one not watched.
TablasVigiladas TablaDeFila(std::string_view nombre);

// The booking tables (a reservation, its lines, their nights) whose rows of
// the counter name the days they wrote (schema/hotel/362_calendar_counter_days.sql).
TablasVigiladas TablasConDias();

// The days (whole days of TDateTime) that changes to the tables of
// TablasConDias wrote, as the counter's rows name them: every day when a row
// does not know its days; none when desde > hasta.
struct DiasTocados {
  bool todos = false;
  int desde = std::numeric_limits<int>::max(), hasta = std::numeric_limits<int>::min();
  bool Ninguno() const { return !todos && desde > hasta; }
  bool Incluye(int dia) const { return todos || (desde <= dia && dia <= hasta); }
  void Sumar(const DiasTocados& o) {
    todos = todos || o.todos;
    desde = std::min(desde, o.desde);
    hasta = std::max(hasta, o.hasta);
  }
};

// How many kept parts this process has built whole (each call of a part's
// maker) and renewed for some days, for benchmarks.
uint64_t PartesGuardadasHechas();
uint64_t PartesGuardadasRenovadas();

class TDatosGuardados {
 public:
  explicit TDatosGuardados(int dia) : dia_(dia) {}
  TDatosGuardados(const TDatosGuardados&) = delete;
  TDatosGuardados& operator=(const TDatosGuardados&) = delete;

  // The day (whole days of TDateTime) the parts were made for.
  int Dia() const { return dia_; }

  // The part kept under `clave`, made by `hacer(q)` when no call has made it
  // yet (an error of `hacer` reaches the caller and keeps nothing: the next
  // call tries again), from the watched tables `tablas` (every table it
  // reads, joins included; what a later state keeps of it rests on that).
  // Keys come from a fixed list or name rows that exist, never from client
  // text alone.
  template <class T>
  std::shared_ptr<const T> Parte(const std::string& clave, TablasVigiladas tablas, TIBQuery& q,
                                 const std::function<std::shared_ptr<const T>(TIBQuery&)>& hacer) {
    return Parte<T>(
        clave, [tablas](const T&) { return tablas; }, q, hacer);
  }
  // The same for a part whose tables depend on what it holds: `tablas` says
  // them once it is made.
  template <class T>
  std::shared_ptr<const T> Parte(const std::string& clave, const std::function<TablasVigiladas(const T&)>& tablas,
                                 TIBQuery& q, const std::function<std::shared_ptr<const T>(TIBQuery&)>& hacer) {
    return std::static_pointer_cast<const T>(ParteSinTipo(clave, q, [&](TIBQuery& query, const Anterior*) {
      std::shared_ptr<const T> valor = hacer(query);
      return Hecha{valor, tablas(*valor)};
    }));
  }

  // The same for a part that can be renewed for some days: when the changes
  // since it was made wrote, of its tables, only those of `porDias` (a subset
  // of TablasConDias), the next call that needs it gets `renovar(q, anterior,
  // dias)` instead of `hacer(q)`, with the part as it was and the days those
  // changes wrote (never every day: that builds it whole). `renovar` must give
  // what `hacer` would.
  template <class T>
  std::shared_ptr<const T> Parte(
      const std::string& clave, TablasVigiladas tablas, TablasVigiladas porDias, TIBQuery& q,
      const std::function<std::shared_ptr<const T>(TIBQuery&)>& hacer,
      const std::function<std::shared_ptr<const T>(TIBQuery&, const T&, const DiasTocados&)>& renovar) {
    return std::static_pointer_cast<const T>(ParteSinTipo(clave, q, [&](TIBQuery& query, const Anterior* anterior) {
      std::shared_ptr<const T> valor =
          anterior ? renovar(query, *std::static_pointer_cast<const T>(anterior->valor), anterior->dias) : hacer(query);
      return Hecha{valor, tablas, porDias};
    }));
  }

  // What a later state of the counter, for the same day, keeps of this one
  // when the changes in between wrote `tocadas`, and of the tables of
  // TablasConDias the days `dias`: the parts made from none of them as they
  // are, and the parts that can be renewed for those days to be renewed
  // (a part still being made whole is left out).
  std::shared_ptr<TDatosGuardados> Siguientes(TablasVigiladas tocadas, const DiasTocados& dias);

 private:
  struct Hecha {
    std::shared_ptr<const void> valor;
    TablasVigiladas tablas = kTodasLasTablas;
    TablasVigiladas porDias = 0;
  };
  // A part to renew: as it was, and the days written since.
  struct Anterior {
    std::shared_ptr<const void> valor;
    DiasTocados dias;
  };
  struct Entrada {
    std::mutex haciendo;                       // held while one caller makes the part
    std::shared_ptr<const void> valor;         // guarded by mu_
    TablasVigiladas tablas = kTodasLasTablas;  // guarded by mu_
    TablasVigiladas porDias = 0;               // guarded by mu_
    std::optional<Anterior> anterior;          // guarded by mu_; only while valor is null
  };
  std::shared_ptr<const void> ParteSinTipo(const std::string& clave, TIBQuery& q,
                                           const std::function<Hecha(TIBQuery&, const Anterior*)>& hacer);

  const int dia_;
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Entrada>> partes_;
};

// How far back from today the kept parts reach: stays that arrive from then
// on are answered from what is kept (occupancy, conditions, day prices).
inline constexpr int kNochesGuardadasAtras = 31;

// Values of the counter's sequence without a row are looked at again while
// they are among its last kVentanaSinFila values (a writer has taken its
// value and not stored its row yet, or never will); past them, such a value
// is taken as a writer that rolled back. The pending values are read by key,
// kHuecos of them, the rest (never beyond the last kVentanaSinFila values
// but for rows of open transactions) as one range.
inline constexpr int64_t kVentanaSinFila = 1000;
inline constexpr int kHuecos = 8;

// A code (a room, a type, a rate ...) as the database compares it: trailing
// blanks do not count.
inline std::string_view ClaveBase(std::string_view codigo) {
  while (!codigo.empty() && codigo.back() == ' ') codigo.remove_suffix(1);
  return codigo;
}

// The kept data of q's database for the counter as q's transaction read it
// (the first time in that transaction) and the day of `hoy`; null when the
// database has no change counter or q's transaction may hold writes of its
// own. Starts q's transaction when it has not started. At most one statement
// on q for the counter, the first time, none when the transaction's start
// read it (and, when the counter moved, the look at what changed).
std::shared_ptr<TDatosGuardados> DatosGuardados(TIBQuery& q, TDateTime hoy);
