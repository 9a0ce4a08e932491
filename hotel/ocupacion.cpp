/*
 * Decides which quota stays a room search ignores for the line that wants a room, and writes that
 * decision as SQL. ElegirFiltroCupo picks the case, FiltroCupoSQL turns it into a condition, and
 * the caller binds its parameter with a text in the form SerieNumero gives.
 */
#include "hotel/ocupacion.h"

#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/reservahotel.h"

namespace ocupacion {

FiltroCupo ElegirFiltroCupo(const TReservaHotel& reserva, const TDetalleReservaHotel& linea) {
  // Tested first, so it wins over the two quota cases below.
  if (reserva.FORZAR_CUPO) return FiltroCupo::ForzarCupo;
  if (reserva.POR_CUPO && !linea.CHECKIN) return FiltroCupo::CupoSinCheckIn;
  if (reserva.POR_CUPO && linea.CHECKIN && reserva.ReservaOrigen) return FiltroCupo::CupoConOrigen;
  return FiltroCupo::Ninguno;
}

std::string FiltroCupoSQL(FiltroCupo filtro, const std::string& r, const std::string& d) {
  switch (filtro) {
    case FiltroCupo::ForzarCupo:
      return "AND (" + r + ".POR_CUPO='N' OR " + r + ".POR_CUPO IS NULL OR (" + r + ".POR_CUPO='S' AND " + d +
             ".CHECKIN='S')) ";
    case FiltroCupo::CupoSinCheckIn:
      // Without coalesce a stay with no origin would compare as NULL and drop out of the search;
      // here it reads "0.0", differs from "3.1502" and still counts.
      return "AND (coalesce(" + r + ".SERIE_ORIGEN_,0)||'.'||coalesce(" + r +
             ".RESERVAHOTEL_ORIGEN_,0)<>:RESERVA_ACTUAL) ";
    case FiltroCupo::CupoConOrigen: return "AND (" + r + ".SERIE_||'.'||" + r + ".RESERVAHOTEL_<>:RESERVA_ORIGEN_) ";
    case FiltroCupo::Ninguno: break;
  }
  return "";
}

std::string SerieNumero(const TReservaHotel& reserva) {
  return std::to_string(reserva.GetSerie()->GetSerie()) + "." + std::to_string(reserva.GetNumero());
}

std::string TipoSerieNumero(const TReservaHotel& reserva) {
  return std::to_string(reserva.GetTipo()) + "." + SerieNumero(reserva);
}

bool EsOtraLinea(const TDetalleReservaHotel& otra, const TDetalleReservaHotel& linea) {
  if (&otra == &linea) return false;
  if (otra.NUMERO_DETALLE_ == -1 && linea.NUMERO_DETALLE_ == -1) return true;
  // Two objects with the same saved number stand for the same line.
  return otra.NUMERO_DETALLE_ != linea.NUMERO_DETALLE_;
}

}  // namespace ocupacion
