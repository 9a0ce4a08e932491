// A reservation line's nights and its room: the number of nights from the
// dates, and the first free room of the line's type for the stay.
#include <cmath>
#include <string>

#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

int TDetalleReservaHotel::CalcularDias() {
  // Whole days between the two dates, times of day dropped; a departure
  // before the arrival, or dates that do not make a day count, give 0.
  int noches = 0;
  const double a = std::floor(FECHAIN_DETALLE.Val);
  const double b = std::floor(FECHAOUT_DETALLE.Val);
  if (std::isfinite(a) && std::isfinite(b) && b >= a && b - a <= 32767) noches = int(b - a);
  NDIAS_DETALLE = int16_t(noches);
  // Whole-stay charges follow the nights, billable or not.
  for (const auto& gasto : Gastos) {
    if (!gasto->todaestancia) continue;
    gasto->unidades = int16_t(noches);
    gasto->CalcularImportes();
  }
  return noches;
}

int TDetalleReservaHotel::AsignarHabitacion(TIBQuery& query) {
  // Takes no lock: a save calls BloquearReserva (hotel/bloqueoreservas.h)
  // for the line's room type in its transaction before this search, so that
  // two saves cannot pick the same free room.
  Habitacion->Limpiar();
  // A room out of order (DISPONIBLE 'N') is never given. A block without a
  // room blocks no room: the NULL would otherwise make the
  // NOT IN unknown for every room and no room would ever be free.
  SetSQL(query, {"SELECT *", "FROM HABITACION H JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ",
                 "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ",
                 "WHERE H.TIPOHABITACION_=:TIPOHABITACION_ AND HABITACION_ NOT IN",
                 "(SELECT DISTINCT coalesce(D.HABITACION_,'')",
                 "FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON r.tipo_=d.tipo_ and R.SERIE_=D.SERIE_ AND "
                 "R.RESERVAHOTEL_=D.RESERVAHOTEL_ ",
                 "WHERE (D.fechain_detalle<:f2 AND D.fechaout_detalle>:f1) AND (R.ANULADA='N' OR R.ANULADA IS NULL))",
                 "AND HABITACION_ NOT IN ", "(SELECT DISTINCT B.HABITACION_ FROM BLOQUEO_HABITACION B ",
                 "WHERE B.HABITACION_ IS NOT NULL AND (B.FECHA_INI<:f2 AND B.FECHA_FIN>:f1))",
                 "AND (H.FECHABAJA IS NULL OR H.FECHABAJA>:f2) AND H.DISPONIBLE IS DISTINCT FROM 'N'",
                 "ORDER BY H.habitacion_ ASC;"});
  BindParams(query, {{"tipohabitacion_", TipoHabitacion->TIPOHABITACION_},
                     {"f1", SqlTimeStamp{FECHAIN_DETALLE}},
                     {"f2", SqlTimeStamp{FECHAOUT_DETALLE}}});
  query.Open();
  const int filas = query.RecordCount();
  for (; !query.Eof(); query.Next()) {
    const std::string codigo = query.FieldByName("HABITACION_").AsString();
    bool tomada = false;
    if (Reserva)
      for (const auto& otra : Reserva->Detalles)
        if (otra->Habitacion->HABITACION_ == codigo) {
          tomada = true;
          break;
        }
    if (!tomada) {
      Habitacion->CargarDeDataSet(query);
      break;
    }
  }
  query.Close();
  return filas;
}
