#include <string>

#include "api/mobile_frame.h"
#include "platform/errors.h"

namespace mobile {

namespace {

struct FilaTextos {
  const char* metodo;
  TextosMarco textos;
};

// The free rooms of a stay, plain or for a line being edited: one frame.
// %s: arrival and departure as short dates joined by " y ".
constexpr TextosMarco kHabitacionesLibres{.guardas = Guardas::Una,
                                          .cargarConfiguracion = true,
                                          .textoMedio = "Error obteniendo habitaciones libres entre %s: "};

// Every framed mobile method's frame: shape, settings and the texts the
// app's users see (who may call it: api/mobile_derechos.cpp). Kept in one
// table so that the wording of all methods can be read (and compared) side
// by side.
const FilaTextos kTextos[] = {

    // ---- bookings (api/mobile_reservas.cpp) ----
    // "%s": the booking, "0001/0000042".
    {"GuardarReservaMobile",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Error guardando reserva: ",
      .escribe = true}},
    {"ActualizarReservaMobile",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Error actualizando reserva: ",
      .escribe = true}},
    {"EliminarReservaMobile",
     {.cargarConfiguracion = true,
      .prefijoTrabajo = "Corvana Mobile. Error eliminando la reserva %s: ",
      .textoMedio = "Corvana Mobile. Error eliminando la reserva %s:\n",
      .textoExterior = "Corvana Mobile. Error eliminando la reserva %s:\n",
      .escribe = true}},
    {"AnularReservaMobile",
     {.cargarConfiguracion = true,
      .prefijoTrabajo = "Corvana Mobile. Error anulando la reserva %s: ",
      .textoMedio = "Corvana Mobile. Error anulando la reserva %s:\n",
      .textoExterior = "Corvana Mobile. Error anulando la reserva %s:\n",
      .escribe = true}},
    {"GetDetallesReservaMobile",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo detalle reserva:\n",
      .textoMedio = "Corvana Mobile. Error obteniendo detalle reserva: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener información acerca de la reserva: "}},

    // ---- rooms, occupancy and free rooms (api/mobile_habitaciones.cpp) ----

    {"GetHabitacionesGobernantaJSON",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo habitaciones:\n",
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
    // %s: the room code.
    {"CambiarDisponibilidad",
     {.prefijoTrabajo = "Corvana Mobile. Error cambiando disponibilidad de la habitación %s:\n",
      .textoMedio = "Corvana Mobile. Error cambiando disponibilidad de la habitación %s:\n",
      .textoExterior = "Corvana Mobile. Error cambiando disponibilidad de la habitación %s:\n",
      .escribe = true}},
    {"GetHabitacionesDetalleLibres", kHabitacionesLibres},
    {"GetHabitacionesDetalleLibresEdicion", kHabitacionesLibres},

    // ---- catalogues and hotel settings (api/mobile_catalogos.cpp) ----
    // One guard each; a failure's text is logged and answered in `error`.
    {"GetRegimenesJSONMobile",
     {.guardas = Guardas::Una, .textoMedio = "Error obteniendo regímenes.", .conMensaje = false}},
    // "%s": the rate's code.
    {"GetDatosTarifaJSONMobile",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Error obteniendo información de la tarifa %s: "}},
    {"GetUbicacionesGeograficasJSONMobile",
     {.guardas = Guardas::Una, .textoMedio = "Error obteniendo ubicaciones geográficas: "}},
    {"GetConceptosCarteraJSONMobile",
     {.guardas = Guardas::Una, .textoMedio = "Error obteniendo conceptos de cartera: "}},
    {"GetEstadosReservaJSONMobile", {.guardas = Guardas::Una, .textoMedio = "Error obteniendo estados de reserva: "}},
    {"GetConfiguracionCorvana",
     {.guardas = Guardas::Una, .textoMedio = "Corvana Mobile. Error obteniendo configuración inicial: "}},

    // ---- customers (api/mobile_clientes.cpp) ----
    {"getClientesJSON", {.guardas = Guardas::Una, .textoMedio = "Error obteniendo clientes: "}},
    {"AltaClienteMobile",
     {.guardas = Guardas::Una,
      .textoMedio = "Error insertando nuevo cliente: ",
      .escribe = true,
      .rechazoEnTexto = true}},

    // ---- channel-manager actions (api/mobile_channel.cpp) ----
    // "al descargas" and the download's middle and outer
    // text, which names the availability check, are what the app has always shown.
    {"ComprobarDisponibilidadChannelManager",
     {.guardas = Guardas::Tres,
      .cargarConfiguracion = true,
      .prefijoTrabajo = "Corvana Mobile. Error al comprobar la disponibilidad en Channel Manager: ",
      .textoMedio = "Corvana Mobile. Error comprobando disponibilidad en Channel Manager:\n",
      .textoExterior = "Corvana Mobile. Error comprobando disponibilidad en Channel Manager:\n",
      .escribe = true}},
    {"DescargarReservasChannelManager",
     {.guardas = Guardas::Tres,
      .cargarConfiguracion = true,
      .prefijoTrabajo = "Corvana Mobile. Error al descargas reservas desde Channel Manager: ",
      .textoMedio = "Corvana Mobile. Error comprobando disponibilidad en Channel Manager:\n",
      .textoExterior = "Corvana Mobile. Error comprobando disponibilidad en Channel Manager:\n",
      .escribe = true}},

    // ---- housekeeping and kitchen lists (api/mobile_gobernanta.cpp) ----

    {"GetListadoGobernanta",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo habitaciones del listado de gobernanta: ",
      .textoMedio = "Corvana Mobile. Error obteniendo listado de gobernanta: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener listado gobernanta: "}},
    {"GetListadoCocina",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo comidas: ",
      .textoMedio = "Corvana Mobile. Error obteniendo comidas: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener listado de comidas: ",
      .prefijoEnError = true}},

    // ---- offers for a booking line (api/mobile_ofertas.cpp) ----
    // The handler's line has no "Corvana Mobile." prefix.
    {"AplicarOfertasDetalleReserva",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Error aplicando ofertas en el detalle de la reserva: "}},

    // ---- room notes and blocks (api/mobile_notas.cpp) ----
    // %s: the day, or the two days joined by " y ". The middle handler of the
    // three-guard ones says what the inner one does.
    {"GetNotasFecha",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo notas de habitaciones del día %s: ",
      .textoMedio = "Corvana Mobile. Error obteniendo notas de habitaciones del día %s: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al obtener notas de habitaciones: ",
      .prefijoEnError = true}},
    {"GuardarNota",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Corvana Mobile. Error guardando nota de habitación: ",
      .escribe = true}},
    {"EliminarNota",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Corvana Mobile. Error eliminando nota de habitación: ",
      .escribe = true}},
    {"GetBloqueosIntervalo",
     {.prefijoTrabajo = "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre %s: ",
      .textoMedio = "Corvana Mobile. Error obteniendo bloqueos de habitaciones entre %s: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al bloqueos de habitaciones: ",
      .prefijoEnError = true}},
    {"GuardarBloqueo",
     {.prefijoTrabajo = "Corvana Mobile. Error guardando bloqueo de habitación: ",
      .textoMedio = "Corvana Mobile. Error guardando bloqueo de habitación: ",
      .textoExterior = "Corvana Mobile. Error creando sesión al bloquear habitaciones: ",
      .escribe = true,
      .prefijoEnError = true}},
    {"EliminarBloqueo",
     {.guardas = Guardas::Una,
      .cargarConfiguracion = true,
      .textoMedio = "Corvana Mobile. Error eliminando bloqueo de habitación: ",
      .escribe = true}},

};

}  // namespace

const TextosMarco& TextosDe(std::string_view metodo) {
  for (const FilaTextos& fila : kTextos)
    if (metodo == fila.metodo) return fila.textos;
  throw Exception("Método sin textos de marco: " + std::string(metodo));
}

}  // namespace mobile
