#pragma once
// What the service keeps in memory of a hotel database between calls, while
// the database's change counter says nothing has changed: the booking site's
// calendar, the occupancy the free-room counts read, the rates that price a
// stay. Every table any of them is made from has a trigger that adds a row to
// CALENDARIO_CAMBIOS in the writing transaction (schema/hotel/
// 360_calendar_counter.sql), from this process or any other program, so one
// short read tells whether what is kept still holds.
//
// DatosGuardados(q, hoy) reads the counter once per transaction of q (one
// statement; the call's later look-ups take what it gave) and hands out the
// TDatosGuardados of q's database for that value of the counter and that
// day; its parts are built on first use with the query of
// the call that first needs them, then shared by every call that read the
// same counter. A database without the counter gets none: its callers read
// the tables every time. What is kept serves reads only: a query whose
// transaction holds writes of its own (TIBTransaction::HoldsNoWrites false,
// which includes every transaction that does not read on its attachment's
// kept read transaction, as the pool's leases do) gets none either, and a
// write that must see the database as it is (a booking save under the
// booking write lock) reads the tables.
//
// Ownership and lifetime: the process keeps the latest TDatosGuardados of
// each database (by its name) until the counter or the day moves on; a
// caller's shared_ptr keeps the one it got (and its parts) alive as long as
// it needs them. Parts are immutable once built. Threads: any; a part is
// built by one caller while the others that need it wait for it.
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
  // What the change counter said: the sequence's value and how many committed
  // changes lie in its last thousand values. A writer that took a value and
  // commits later changes the count even when no other change followed; rows
  // are never deleted, so the pair only grows.
  struct Cambios {
    int64_t secuencia = 0, recientes = 0;
    bool operator==(const Cambios&) const = default;
    bool operator<(const Cambios& o) const {
      return secuencia != o.secuencia ? secuencia < o.secuencia : recientes < o.recientes;
    }
  };

  TDatosGuardados(Cambios cambios, int dia) : cambios_(cambios), dia_(dia) {}
  TDatosGuardados(const TDatosGuardados&) = delete;
  TDatosGuardados& operator=(const TDatosGuardados&) = delete;

  const Cambios& GetCambios() const { return cambios_; }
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

  const Cambios cambios_;
  const int dia_;
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Entrada>> partes_;
};

// How far back from today the kept parts reach: stays that arrive from then
// on are answered from what is kept (occupancy, conditions, day prices).
inline constexpr int kNochesGuardadasAtras = 31;

// A code (a room, a type, a rate ...) as the database compares it: trailing
// blanks do not count.
inline std::string_view ClaveBase(std::string_view codigo) {
  while (!codigo.empty() && codigo.back() == ' ') codigo.remove_suffix(1);
  return codigo;
}

// The kept data of q's database for the counter as q's transaction read it
// (the first time in that transaction) and the day of `hoy`; null when the
// database has no change counter or q's transaction may hold writes of its
// own. One statement on q, the first time.
std::shared_ptr<TDatosGuardados> DatosGuardados(TIBQuery& q, TDateTime hoy);
