#pragma once
// A booking line that holds a room in a range, as the booking site lists
// them (GetHabitacionesNoLibres), with its booking's customer; the loaders
// are LeerLineasOcupadas (business-object tables) and LeerLineasOcupadasV4
// (hotel/v4/habitacionesv4.h). Plain values; texts as the columns read (a
// NULL reads "").
//
// Ownership: nothing is kept; each function runs its statement on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

struct TLineaOcupadaWeb {
  std::string habitacion, tipoHabitacion;
  std::string reserva;        // business objects: "SSSS/NNNNNNN"
  int32_t reservaNumero = 0;  // older generation: the booking's code
  int32_t cliente = 0;
  std::string nombreCliente, nombre, apellido1, apellido2, facturada, habOcupada;
  TDateTime fechaIn, fechaOut;
  std::string tipoReserva;
  // Older generation only.
  int32_t agencia = 0;
  std::string nombreAgencia, confirmada, posible;
};

// The reservation lines of reservations not cancelled that arrive on or
// before f2 and leave on or after f1; a line belongs to the header of its
// whole key (document type, series and number). By room and booking state.
std::vector<TLineaOcupadaWeb> LeerLineasOcupadas(TIBQuery& q, TDateTime f1, TDateTime f2);

// The rows of the open query, which selects the columns of either loader
// (older: `antigua`), read to its end and closed.
std::vector<TLineaOcupadaWeb> LeerFilasLineasOcupadas(TIBQuery& q, bool antigua);
