#pragma once
// The availability calendar of the booking site's date picker, read from the
// business-object tables whatever the schema generation: the days that cannot
// be booked (full or unpriced), per room type the days it is full, the last
// bookable day, and the lowest web price per room type and day. Days are
// "yyyy-mm-dd" texts.
//
// Ownership: a plain value; Cargar runs its statements on the caller's query
// (its database and transaction) and leaves it closed. Database errors reach
// the caller. Threads: the caller's, with its query.
//
// CalendarioWeb keeps the calendar of each database among what is kept of it
// (hotel/datosguardados.h) and hands it out again while the day is the same
// and the database's change counter says nothing has changed: one short read
// per call. After a booking is written only the booked nights of the days it
// wrote are read again (hotel/datosguardados.h, DiasTocados). Any thread may
// call it; the calendars it hands out are shared and never change.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

class TCalendarioWeb {
 public:
  struct PrecioDia {
    std::string tipo, dia, precio;  // the price in invariant decimal form, VAT included
  };

  // Reads the calendar from `hoy` on (one today for every statement and for
  // the unpriced days, even across midnight).
  void Cargar(TIBQuery& q, TDateTime hoy);

  // Full and unpriced days together, by date; a day that is both is there twice.
  std::vector<std::string> deshabilitados;
  // Per room type (in code order) its full days.
  std::vector<std::pair<std::string, std::vector<std::string>>> llenosPorTipo;
  // The day after the last web price of a room type sold on the web; "" with none.
  std::string fechaMax;
  // By day, then room type.
  std::vector<PrecioDia> precios;
};

// The calendar of q's database from `hoy` on: the one kept for that database
// while nothing it reads has changed, else read anew with q (and kept). A
// database without the change counter is read anew on every call.
std::shared_ptr<const TCalendarioWeb> CalendarioWeb(TIBQuery& q, TDateTime hoy);
