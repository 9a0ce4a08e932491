#pragma once
// Lists of hotel reservations filled for display: every stored reservation,
// the non-cancelled ones that touch a period, or those of one customer. The
// elements are partial (see each loader); a caller that needs a whole
// reservation loads it with TReservaHotel::Cargar.
//
// Ownership: the list owns its reservations from their load to the next load,
// Limpiar or the list's destruction; pointers from GetElemento or Reservas
// are valid until then. Lifetime: as long as the caller keeps the list.
// Threads: one thread at a time. Every loader runs on the caller's query (and
// auxiliary queries on its database and transaction), leaves it closed, and
// lets database errors of its statements reach the caller; a row a reader
// cannot read whole is reported by that reader and the element stays with
// what was read.
//
// Unlike the master-data lists this one holds documents, not TObjetoGestion
// items, so it does not derive from TConjuntoBaseClass; it offers the same
// operations.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;
class TReservaHotel;

class TConjuntoReservasHotel {
 public:
  TConjuntoReservasHotel();
  virtual ~TConjuntoReservasHotel();
  TConjuntoReservasHotel(const TConjuntoReservasHotel&) = delete;
  TConjuntoReservasHotel& operator=(const TConjuntoReservasHotel&) = delete;

  // Every stored reservation in key order, each with its whole header row,
  // series, customer, seller and deposits (a few statements per
  // reservation); no lines. Returns the rows.
  virtual int Cargar(TIBQuery& query);
  // Frees every reservation; returns how many there were.
  virtual int Limpiar();
  // 0-based; an index outside the list raises EListError.
  virtual TReservaHotel* GetElemento(int32_t index) const;
  virtual int32_t GetNumElementos() const;

  // The reservations not cancelled that touch [inicio, fin] (days): whose
  // stay, or one of whose lines, contains the first day or begins within the
  // period. A reservation whose own stay qualifies brings all its lines,
  // another only the lines that qualify; lines bring their guests' codes and
  // names. Summary header only (its CHECKIN and CHECKOUT are those of its
  // first listed line); one statement in all. Returns the rows (one per line
  // and guest).
  int CargarIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin);
  // Every reservation of the customer, cancelled ones included, with the
  // summary header, its lines, their guests and the lines' supplements.
  // Returns the reservations.
  int CargarCliente(TIBQuery& query, int32_t cliente);

  // In load order; callers may read the items directly.
  std::vector<std::unique_ptr<TReservaHotel>> Reservas;
};
