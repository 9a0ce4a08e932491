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

    // Rights: 8 consult, 2 modify.
    {"GetHabitacionesGobernantaJSON",
     {.modulo = TUsuario::ModuloHabitaciones,
      .derecho = 8,
      .rechazo = "No tiene permiso para consultar las habitaciones",
      .prefijoTrabajo = "Corvana Mobile. Error obteniendo habitaciones:\n",
      .textoMedio = "Corvana Mobile. Error obteniendo habitaciones ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener habitaciones "}},
    {"GetHabitacionesOcupadasJSON",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo habitaciones ocupadas:\n",
      .textoMedio = "Corvana Mobile. Error obteniendo habitaciones ocupadas: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener habitaciones ocupadas"}},
    {"GetBloqueosHabitacionJSON",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo habitaciones bloqueadas:\n",
      .textoMedio = "Corvana Mobile. Error obteniendo habitaciones bloqueadas: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener habitaciones bloqueadas: "}},
    // {1}: the room code.
    {"CambiarDisponibilidad",
     {.modulo = TUsuario::ModuloHabitaciones,
      .derecho = 2,
      .rechazo = "No tiene permiso para modificar las habitaciones",
      .prefijoTrabajo = "Corvana Mobile. Error cambiando disponibilidad de la habitación {1}:\n",
      .textoMedio = "Corvana Mobile. Error cambiando disponibilidad de la habitación {1}:\n",
      .textoExterior = "Corvana Mobile. Error cambiando disponibilidad de la habitación {1}:\n",
      .escribe = true}},
    // {1}, {2}: arrival and departure as short dates. GetHabitacionesDetalleLibresEdicion runs in this frame too.
    {"GetHabitacionesDetalleLibres",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .modulo = TUsuario::ModuloHabitaciones,
      .derecho = 8,
      .rechazo = "No tiene permiso para consultar las habitaciones.",
      .textoMedio = "Error obteniendo habitaciones libres entre {1} y {2}: "}},


    // ---- catalogues and hotel settings (api/mobile_catalogos.cpp) ----



    // ---- customers (api/mobile_clientes.cpp) ----



    // ---- channel-manager actions (api/mobile_channel.cpp) ----



    // ---- housekeeping and kitchen lists (api/mobile_gobernanta.cpp) ----



    // ---- offers for a booking line (api/mobile_ofertas.cpp) ----



    // ---- room notes and blocks (api/mobile_notas.cpp) ----


};

}  // namespace

const TextosMarco& TextosDe(std::string_view metodo) {
  for (const FilaTextos& fila : kTextos)
    if (metodo == fila.metodo) return fila.textos;
  throw Exception("Método sin textos de marco: " + std::string(metodo));
}

}  // namespace mobile
