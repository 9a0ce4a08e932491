#pragma once
// What the occupancy check and the free-room search share about the
// reservation whose line wants a room: how the reservation is named in their
// SQL and which stays of quota reservations still count.
#include <string>

class TReservaHotel;
class TDetalleReservaHotel;

namespace ocupacion {

// Which stays of quota reservations the searches leave out, by the
// reservation and line that want the room.
enum class FiltroCupo {
  Ninguno,
  // Force-quota reservation: stays of quota reservations count only when
  // checked in.
  ForzarCupo,
  // Quota reservation, line not checked in: stays of reservations drawn from
  // this one do not count.
  CupoSinCheckIn,
  // Quota reservation, line checked in, with an origin: the origin's stays do
  // not count.
  CupoConOrigen,
};
FiltroCupo ElegirFiltroCupo(const TReservaHotel& reserva, const TDetalleReservaHotel& linea);
// The SQL line of the filter, with `r` the alias of RESERVA_HOTEL and `d` that
// of DETALLERESERVA_HOTEL in the statement; "" for Ninguno. Its parameters:
// RESERVA_ACTUAL (CupoSinCheckIn) or RESERVA_ORIGEN_ (CupoConOrigen).
std::string FiltroCupoSQL(FiltroCupo filtro, const std::string& r, const std::string& d);

// "series.number" (series 3, number 1502: "3.1502"), as SERIE_||'.'||RESERVAHOTEL_ reads.
std::string SerieNumero(const TReservaHotel& reserva);
// "type.series.number" (40, 3, 1502: "40.3.1502").
std::string TipoSerieNumero(const TReservaHotel& reserva);

// Whether `otra` is a line other than `linea`: another object whose number
// differs from `linea`'s, or is unnumbered (-1) while `linea`'s is too
// (unsaved lines all carry -1 and are told apart by identity).
bool EsOtraLinea(const TDetalleReservaHotel& otra, const TDetalleReservaHotel& linea);

}  // namespace ocupacion
