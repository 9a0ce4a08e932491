#pragma once
// The key of a reservation line's stored child rows (charges, meals): the
// reservation's document type, series code and number and the line number.
//
// Ownership: plain values. Threads: any.
#include <cstdint>

class TDetalleReservaHotel;
class TIBCustomSQL;

struct TClaveDetalleReserva {
  int32_t tipo = 0;
  int32_t serie = 0;
  int32_t reserva = 0;
  int32_t detalle = 0;
};

// The key of `detalle`; a row without a line or whose line has no
// reservation cannot be stored, so that raises an Exception naming `fila`
// (what the row is: "Gasto de reserva", "Comida de reserva").
TClaveDetalleReserva ClaveDetalleReserva(const TDetalleReservaHotel* detalle, const char* fila);

// Binds TIPO_, SERIE_, RESERVAHOTEL_ and NUMERO_DETALLE_ of `s` to the key.
void EnlazarClaveDetalle(TIBCustomSQL& s, const TClaveDetalleReserva& clave);
