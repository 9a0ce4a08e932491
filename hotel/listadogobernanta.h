#pragma once
// The housekeeping and kitchen lists of a day or a period: plain reads of the
// booking tables through the caller's query (of its open connection and
// transaction), answered as values the caller owns. No state; any thread
// with its own query.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime.h"

class TIBDatabase;
class TIBQuery;
class TIBTransaction;

// A booking line to clean for on the day, with the housekeeping notes of its
// room for that day.
struct TLineaGobernanta {
  int32_t SERIE_ = 0;
  int32_t RESERVAHOTEL_ = 0;
  std::string HABITACION_, DISPONIBLE, PLANTA, TIPOHABITACION_;
  int64_t huespedes = 0;  // adults and children
  std::optional<TDateTime> FECHAIN, FECHAOUT;
  // The texts (none empty) of the room's notes of the day that belong to no
  // booking, the booking's notes of the room for the day and its whole-stay
  // notes of the room, those on the housekeeping list only.
  std::vector<std::string> notas;
};

// The day's lines: those of bookings not cancelled that are checked in or not
// booked against a quota, then the quota lines without check-in whose room no
// checked-in line of another booking holds that day. `planta` "" every floor,
// otherwise that one floor (bound as one value: "1,2" is the floor so named).
// Ordered by floor, then room. `notas` reads the notes, on `bd` and `tr`.
std::vector<TLineaGobernanta> ListadoGobernanta(TIBQuery& query, TIBDatabase& bd, TIBTransaction& tr, TDateTime fecha,
                                                const std::string& planta);

// A meal row of a booking line: what is served that day.
struct TComidaCocina {
  std::string RESERVA, TITULAR, HABITACION_, DESAYUNO, COMIDA, CENA, OBS_COMIDA;
  std::optional<TDateTime> FECHA, FECHAIN, FECHAOUT;
};

// The meal rows with a breakfast, lunch or dinner of the bookings not
// cancelled whose meal day lies in [inicial, final], by day and room.
std::vector<TComidaCocina> ListadoCocina(TIBQuery& query, TDateTime inicial, TDateTime final_);
