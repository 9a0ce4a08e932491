#pragma once
// The data of a demo installation (scripts/demo.sh, corvana_make_demo): the
// settings files and embedded databases below a common application-data
// folder, built from schema/ as the tests build theirs. What is there already
// is kept. One call at a time per folder; nothing is kept between calls.
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace demo {

// Makes what is missing of
//   Tavero/Corvana/QEWA.ini             [Sistema] IPServidor=0.0.0.0, RutaBD=<Datos>
//   Tavero/Corvana/Datos/HOTEL.FDB      embedded hotel database with seed data,
//                                       its web rates priced from `hoy` for a year
//   Tavero/Corvana/Datos/CORVANA.SISTEMA.FDB   the suite's system database, one
//                                       company row pointing at HOTEL.FDB
//   Tavero/Corvana/CorvanaSvc.ini       [DB Access] BD=<HOTEL.FDB>, [Server] HttpPort,
//                                       the booking site's [TiposHabitaciones] and
//                                       [NumerosHabitaciones] (the web room types and
//                                       rooms) when the file lists none
// below `folder`. Returns the databases it created. Throws with the failing
// step's message.
std::vector<std::string> CrearDatosDemo(const std::string& folder, TDateTime hoy);

}  // namespace demo
