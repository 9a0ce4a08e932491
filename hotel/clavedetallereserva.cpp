/*
 * Builds the four-part key of a reservation line from the line and its reservation, and binds it
 * to a statement, so that every child row is stored under its line's key.
 */
#include "hotel/clavedetallereserva.h"

#include <string>

#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/reservahotel.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

TClaveDetalleReserva ClaveDetalleReserva(const TDetalleReservaHotel* detalle, const char* fila) {
  if (detalle == nullptr || detalle->Reserva == nullptr)
    throw Exception(std::string(fila) + ": no pertenece a ninguna línea de reserva");
  const TReservaHotel& r = *detalle->Reserva;
  // A reservation without a series is no error: its key carries serie 0.
  return {r.GetTipo(), r.GetSerie() ? r.GetSerie()->GetSerie() : 0, r.GetNumero(), detalle->NUMERO_DETALLE_};
}

void EnlazarClaveDetalle(TIBCustomSQL& s, const TClaveDetalleReserva& clave) {
  BindParams(s, {{"TIPO_", clave.tipo},
                 {"SERIE_", clave.serie},
                 {"RESERVAHOTEL_", clave.reserva},
                 {"NUMERO_DETALLE_", clave.detalle}});
}
