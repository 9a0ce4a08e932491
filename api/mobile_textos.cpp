#include <string>

#include "api/mobile_frame.h"
#include "foundation/usuario.h"
#include "platform/errors.h"

namespace mobile {

namespace {

struct FilaTextos {
  const char* metodo;
  TextosMarco textos;
};

// Every framed mobile method's frame: shape, settings, permission and the
// texts the app's users see. Kept in one table so that the wording of all
// methods can be read (and compared) side by side.
const FilaTextos kTextos[] = {

    // ---- bookings (api/mobile_reservas.cpp) ----



    // ---- rooms, occupancy and free rooms (api/mobile_habitaciones.cpp) ----



    // ---- catalogues and hotel settings (api/mobile_catalogos.cpp) ----



    // ---- customers (api/mobile_clientes.cpp) ----



    // ---- channel-manager actions (api/mobile_channel.cpp) ----



    // ---- housekeeping and kitchen lists (api/mobile_gobernanta.cpp) ----



    // ---- offers for a booking line (api/mobile_ofertas.cpp) ----



    // ---- room notes and blocks (api/mobile_notas.cpp) ----
    // The readers' and GuardarBloqueo's work texts go on with the call's
    // dates and ": "; their middle handler says the same as the inner one.
    {"GetNotasFecha",
     {Guardas::Tres, false, TUsuario::ModuloNotasHabitacion, 8, "No tiene permiso para consultar notas de habitación",
      "Corvana Mobile. Error obteniendo notas de habitaciones del día ",
      "Corvana Mobile. Error obteniendo notas de habitaciones del día ",
      "Corvana Mobile. Error creando sesión al obtener notas de habitaciones: ", false, true}},
    {"GuardarNota",
     {Guardas::Una, true, TUsuario::ModuloNotasHabitacion, 2, "No tiene permiso para guardar notas de habitación", "",
      "Corvana Mobile. Error guardando nota de habitación: ", "", true}},
    {"EliminarNota",
     {Guardas::Una, true, TUsuario::ModuloNotasHabitacion, 1, "No tiene permiso para eliminar notas de habitación",
      "", "Corvana Mobile. Error eliminando nota de habitación: ", "", true}},
    {"GetBloqueosIntervalo",
     {Guardas::Tres, false, TUsuario::ModuloBloqueosHabitacion, 8,
      "No tiene permiso para consultar bloqueos de habitaciones",
      "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre ",
      "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre ",
      "Corvana Mobile. Error creando sesión al bloqueos de habitaciones: ", false, true}},
    {"GuardarBloqueo",
     {Guardas::Tres, false, TUsuario::ModuloBloqueosHabitacion, 4,
      "No tiene permiso para guardar bloqueos de habitaciones",
      "Corvana Mobile. Error guardando bloqueo de habitación: ",
      "Corvana Mobile. Error guardando bloqueo de habitación: ",
      "Corvana Mobile. Error creando sesión al bloquear habitaciones: ", true, true}},
    {"EliminarBloqueo",
     {Guardas::Una, true, TUsuario::ModuloBloqueosHabitacion, 1,
      "No tiene permiso para eliminar bloqueos de habitaciones", "",
      "Corvana Mobile. Error eliminando bloqueo de habitación: ", "", true}},


};

}  // namespace

const TextosMarco& TextosDe(std::string_view metodo) {
  for (const FilaTextos& fila : kTextos)
    if (metodo == fila.metodo) return fila.textos;
  throw Exception("Método sin textos de marco: " + std::string(metodo));
}

}  // namespace mobile
