#pragma once
// The data of a demo installation (scripts/demo.sh, corvana_make_demo): the
// settings files and embedded databases below a common application-data
// folder, built from schema/ as the tests build theirs. What is there already
// is kept. One call at a time per folder; nothing is kept between calls.
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace demo {

// The hotel database's schema generation: the business-object one, or the
// older one (major version 4) whose web settings live in CorvanaSvc.ini.
enum class Generacion { Actual, Anterior };

// Makes what is missing of
//   Tavero/Corvana/QEWA.ini             [Sistema] IPServidor=0.0.0.0, RutaBD=<Datos>
//   Tavero/Corvana/Datos/HOTEL.FDB      embedded hotel database with seed data (the
//                                       current generation's web rates priced from
//                                       `hoy` for a year)
//   Tavero/Corvana/Datos/CORVANA.SISTEMA.FDB   the suite's system database, one
//                                       company row pointing at HOTEL.FDB
//   Tavero/Corvana/CorvanaSvc.ini       [DB Access] BD=<HOTEL.FDB>, [Server] HttpPort,
//                                       and when the file lists none the booking
//                                       site's room lists, keyed as the settings
//                                       dialog keys them (ClaveTipoHabitacion,
//                                       ClaveHabitacion of foundation/ajustesservicio.h):
//                                       current generation [TiposHabitaciones] and
//                                       [NumerosHabitaciones] from the web flags; older
//                                       generation [Reservas] AsignarHabitacion=1 and
//                                       [NumerosHabitaciones], the rooms in service
//                                       (what a save of the dialog keeps)
// below `folder`. Returns the databases it created. Throws with the failing
// step's message.
std::vector<std::string> CrearDatosDemo(const std::string& folder, TDateTime hoy,
                                        Generacion generacion = Generacion::Actual);

}  // namespace demo
