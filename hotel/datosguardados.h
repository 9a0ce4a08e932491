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
// first script ran again) counts as a change to every table. A
// database without the counter gets none (its callers read the tables every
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
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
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

// How many kept parts this process has built (each call of a part's maker),
// for benchmarks.
uint64_t PartesGuardadasHechas();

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
    return std::static_pointer_cast<const T>(ParteSinTipo(clave, q, [&](TIBQuery& query) {
      std::shared_ptr<const T> valor = hacer(query);
      return Hecha{valor, tablas(*valor)};
    }));
  }

  // What a later state of the counter, for the same day, keeps of this one
  // when the changes in between wrote `tocadas`: the parts made from none of
  // them (a part still being made is left out).
  std::shared_ptr<TDatosGuardados> Siguientes(TablasVigiladas tocadas);

 private:
  struct Hecha {
    std::shared_ptr<const void> valor;
    TablasVigiladas tablas = kTodasLasTablas;
  };
  struct Entrada {
    std::mutex haciendo;                       // held while one caller makes the part
    std::shared_ptr<const void> valor;         // guarded by mu_
    TablasVigiladas tablas = kTodasLasTablas;  // guarded by mu_
  };
  std::shared_ptr<const void> ParteSinTipo(const std::string& clave, TIBQuery& q,
                                           const std::function<Hecha(TIBQuery&)>& hacer);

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
