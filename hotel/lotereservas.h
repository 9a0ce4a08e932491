#pragma once
// A batch of reservations named in one statement: up to kReservas keys bound
// in a filter whose text is the same for every batch (unused places bind
// NULL and match nothing), so the statement is prepared once per attachment.
// Loaders of many reservations at once (TReservaHotel::CargarVarias) walk a
// list batch by batch and hand every row back to its reservation or line by
// the row's key columns.
//
// Ownership: the batch points at reservations and lines the caller owns;
// they must outlive it and keep their keys while it is used. Lifetime: one
// load. Threads: one thread at a time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TDataSet;
class TDetalleReservaHotel;
class TIBCustomSQL;
class TReservaHotel;

class TLoteReservas {
 public:
  static constexpr size_t kReservas = 16;

  // The reservations reservas[desde, desde + kReservas), fewer at the end.
  TLoteReservas(const std::vector<std::unique_ptr<TReservaHotel>>& reservas, size_t desde);

  // "(A.TIPO_=:LOTE_T0 AND A.SERIE_=:LOTE_S0 AND A.RESERVAHOTEL_=:LOTE_R0) OR
  // ..." over the three key columns given, in parentheses.
  static std::string Filtro(const std::string& tipo, const std::string& serie, const std::string& numero);
  // Filtro over `alias`.TIPO_, SERIE_ and RESERVAHOTEL_.
  static std::string Filtro(const std::string& alias);
  // Binds the batch's keys on a statement set with a Filtro.
  void Bind(TIBCustomSQL& s) const;

  const std::vector<TReservaHotel*>& Reservas() const { return reservas_; }
  // The reservation whose key the row's three columns hold; none when the
  // batch has no such reservation.
  std::vector<TReservaHotel*> ReservaDe(TDataSet& fila, const char* tipo, const char* serie, const char* numero) const;
  // Takes the lines the batch's reservations hold now; LineaDe finds them.
  void IndexarLineas();
  // The line of the row's TIPO_, SERIE_, RESERVAHOTEL_ and NUMERO_DETALLE_.
  std::vector<TDetalleReservaHotel*> LineaDe(TDataSet& fila) const;

 private:
  using Clave = std::tuple<int32_t, int32_t, int32_t>;
  std::vector<TReservaHotel*> reservas_;
  std::map<Clave, TReservaHotel*> porClave_;
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, TDetalleReservaHotel*> lineas_;
};
