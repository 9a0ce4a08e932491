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
// DatosGuardados(q, hoy) reads the counter once per transaction of q (one
// statement; the call's later look-ups take what it gave) and hands out the
// TDatosGuardados of q's database for that state of the counter and that
// day; its parts are built on first use with the query of the call that
// first needs them, then shared by every call that read the same state. A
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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/datetime.h"

class TIBQuery;

class TDatosGuardados {
 public:
  explicit TDatosGuardados(int dia) : dia_(dia) {}
  TDatosGuardados(const TDatosGuardados&) = delete;
  TDatosGuardados& operator=(const TDatosGuardados&) = delete;

  // The day (whole days of TDateTime) the parts were made for.
  int Dia() const { return dia_; }

  // The part kept under `clave`, made by `hacer(q)` when no call has made it
  // yet (an error of `hacer` reaches the caller and keeps nothing: the next
  // call tries again). Keys come from a fixed list or name rows that exist,
  // never from client text alone.
  template <class T>
  std::shared_ptr<const T> Parte(const std::string& clave, TIBQuery& q,
                                 const std::function<std::shared_ptr<const T>(TIBQuery&)>& hacer) {
    return std::static_pointer_cast<const T>(
        ParteSinTipo(clave, q, [&](TIBQuery& query) -> std::shared_ptr<const void> { return hacer(query); }));
  }

 private:
  struct Entrada {
    std::mutex haciendo;                // held while one caller makes the part
    std::shared_ptr<const void> valor;  // guarded by mu_
  };
  std::shared_ptr<const void> ParteSinTipo(const std::string& clave, TIBQuery& q,
                                           const std::function<std::shared_ptr<const void>(TIBQuery&)>& hacer);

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
// own. One statement on q, the first time (and, when the counter moved, the
// look at what changed).
std::shared_ptr<TDatosGuardados> DatosGuardados(TIBQuery& q, TDateTime hoy);
