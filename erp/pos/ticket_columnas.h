#pragma once
// The ticket's sources only: which of TTicket's columns (TTicket::Columnas)
// each of its three rows takes, and the reading, binding and update text of
// one row built from that table. TICKET takes every column but those of the
// copies only; the parked copy (TICKET_APARCADO) and the reserved copy
// (TICKET_RESERVADO) take the columns marked with their bit.
//
// Lifetime and threads: as the table (built once, read-only).
#include <string>
#include <type_traits>
#include <variant>

#include "erp/pos/ticket.h"
#include "foundation/columnas.h"

namespace ticketcol {

using Columna = TColumnas<TTicket>::Columna;

// Marks beside the table's own uses.
inline constexpr unsigned kAparcado = 1u << 16;   // a column of the parked copy
inline constexpr unsigned kReservado = 1u << 17;  // a column of the reserved copy
inline constexpr unsigned kSoloCopia = 1u << 18;  // not a column of TICKET
inline constexpr unsigned kSoloLeida = 1u << 19;  // read from a copy, never written there

// The entries that have every bit of `con` and none of `sin`, and whose name
// is not `omitir1` or `omitir2`.
struct Filtro {
  unsigned con = 0;
  unsigned sin = 0;
  const char* omitir1 = nullptr;
  const char* omitir2 = nullptr;
  bool operator()(const Columna& c) const;
};

// What each row's statements and reader take.
inline constexpr Filtro kTicket{0, kSoloCopia};
inline constexpr Filtro kCopiaAparcada{kAparcado, kSoloLeida};
inline constexpr Filtro kCopiaReservada{kReservado, kSoloLeida};
inline constexpr Filtro kLecturaTicket{columnas::kLeer, kSoloCopia};
inline constexpr Filtro kLecturaAparcada{columnas::kLeer | kAparcado, 0};
inline constexpr Filtro kLecturaReservada{columnas::kLeer | kReservado, 0};

// "UPDATE tabla SET A = :A, ... WHERE K = :K AND ...": the entries `f` takes
// that are in statements (not kUnida unless of a copy) and, for TICKET, not
// of the insert only; the key entries form the WHERE.
std::string TextoCambio(const std::string& tabla, const Filtro& f);

// Binds the members of the entries `f` takes that are bound (kGrabar; on an
// update, not kSoloAlta).
void Enlazar(TIBCustomSQL& s, const TTicket& t, const Filtro& f, bool alta);

// Reads the members of the entries `f` takes (a kRequerida column the row
// lacks raises).
void Leer(TDataSet& ds, TTicket& t, const Filtro& f);

// Stamps the companion record (when there is one) with a ticket's key and
// runs `guardar` on it.
template <class F>
void Acompanar(TRegistroTicket* companero, int32_t numero, int32_t serie, F&& guardar) {
  if (!companero) return;
  companero->SetNumero(numero);
  companero->SetSerie(serie);
  guardar(*companero);
}

// Puts back the ticket's number, till code and series when it goes, also
// when a write in between raised.
class Restaurar {
 public:
  explicit Restaurar(TTicket& t);
  ~Restaurar();
  Restaurar(const Restaurar&) = delete;
  Restaurar& operator=(const Restaurar&) = delete;

 private:
  TTicket& t_;
  int32_t numero_, caja_, serie_;
};

}  // namespace ticketcol
