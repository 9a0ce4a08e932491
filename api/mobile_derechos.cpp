#include <string>

#include "api/mobile_frame.h"
#include "foundation/usuario.h"
#include "platform/errors.h"

namespace mobile {

namespace {

struct FilaDerecho {
  const char* metodo;
  DerechoMetodo derecho;
};

constexpr DerechoMetodo SinLogin() { return {.sinLogin = true}; }
constexpr DerechoMetodo Identificado() { return {}; }
constexpr DerechoMetodo Permiso(int modulo, int32_t derecho, const char* rechazo) {
  return {.modulo = modulo, .derecho = derecho, .rechazo = rechazo};
}

constexpr int kHabitaciones = TUsuario::ModuloHabitaciones;
constexpr int kBloqueos = TUsuario::ModuloBloqueosHabitacion;
constexpr int kNotas = TUsuario::ModuloNotasHabitacion;
constexpr int kReservas = TUsuario::ModuloReservas;
constexpr int kClientes = TUsuario::ModuloClientes;

// Who may call each method of the staff app, one row per registered method.
// A profile's rights come in three values (TUsuario::CargarPermisosPerfil):
// the rooms' (rooms, their blocks and notes), the bookings' (bookings and
// what a booking is made of: boards, rates, states, payment concepts, the
// hotel's booking settings) and the customers'. Each bit is one right:
// 8 consult, 4 create, 2 modify (a cancellation too), 1 delete.
//
// A list that names guests or their stays asks for the bookings' consult
// right (the housekeeping and kitchen lists, the occupancy grid); a room's
// availability flag and its blocks and notes, the rooms' rights; a change
// handed to the channel manager is a change of the booking, and a download
// from it creates and changes bookings. Only the geography, reference lists
// with nobody's data, is open to every user logged in.
const FilaDerecho kDerechos[] = {

    // ---- before the log-in (api/mobile_login.cpp, api/mobile_catalogos.cpp) ----
    {"GetListaBD", SinLogin()},
    {"LoginBDString", SinLogin()},
    {"getVersionServicioJSON", SinLogin()},
    {"getEmpleados", SinLogin()},
    {"getVersionBD", SinLogin()},
    {"Conectado", SinLogin()},

    // ---- bookings (api/mobile_reservas.cpp) ----
    {"GuardarReservaMobile", Permiso(kReservas, kPermisoAlta, "No tiene permiso para crear reservas")},
    {"ActualizarReservaMobile", Permiso(kReservas, kPermisoModificar, "No tiene permiso para modificar reservas")},
    {"EliminarReservaMobile", Permiso(kReservas, kPermisoEliminar, "No tiene permiso para eliminar las reservas")},
    {"AnularReservaMobile", Permiso(kReservas, kPermisoModificar, "No tiene permiso para anular reservas")},
    {"GetDetallesReservaMobile", Permiso(kReservas, kPermisoModificar, "No tiene permiso para editar reservas")},

    // ---- rooms, occupancy and free rooms (api/mobile_habitaciones.cpp) ----
    {"GetHabitacionesGobernantaJSON",
     Permiso(kHabitaciones, kPermisoConsultar, "No tiene permiso para consultar las habitaciones")},
    {"GetHabitacionesOcupadasJSON", Permiso(kReservas, kPermisoConsultar, "No tiene permiso para consultar reservas.")},
    {"GetBloqueosHabitacionJSON",
     Permiso(kBloqueos, kPermisoConsultar, "No tiene permiso para consultar bloqueos de habitaciones")},
    {"CambiarDisponibilidad",
     Permiso(kHabitaciones, kPermisoModificar, "No tiene permiso para modificar las habitaciones")},
    {"GetHabitacionesDetalleLibres",
     Permiso(kHabitaciones, kPermisoConsultar, "No tiene permiso para consultar las habitaciones.")},
    {"GetHabitacionesDetalleLibresEdicion",
     Permiso(kHabitaciones, kPermisoConsultar, "No tiene permiso para consultar las habitaciones.")},

    // ---- catalogues and hotel settings (api/mobile_catalogos.cpp) ----
    {"GetRegimenesJSONMobile",
     Permiso(TUsuario::ModuloRegimenes, kPermisoConsultar, "No tiene permiso para consultar los regímenes.")},
    {"GetDatosTarifaJSONMobile",
     Permiso(TUsuario::ModuloTarifas, kPermisoConsultar, "No tiene permiso para consultar las tarifas")},
    {"GetUbicacionesGeograficasJSONMobile", Identificado()},
    {"GetConceptosCarteraJSONMobile", Permiso(TUsuario::ModuloConceptosCartera, kPermisoConsultar,
                                              "No tiene permiso para consultar los conceptos de cartera.")},
    {"GetEstadosReservaJSONMobile", Permiso(TUsuario::ModuloEstadosReserva, kPermisoConsultar,
                                            "No tiene permiso para consultar los estados de las reservas.")},
    {"GetConfiguracionCorvana",
     Permiso(kReservas, kPermisoConsultar, "No tiene permiso para consultar la configuración de las reservas.")},

    // ---- customers (api/mobile_clientes.cpp) ----
    {"getClientesJSON", Permiso(kClientes, kPermisoConsultar, "No tiene permiso para consultar los clientes.")},
    {"AltaClienteMobile", Permiso(kClientes, kPermisoAlta, "No tiene permiso para guardar nuevos clientes.")},

    // ---- channel-manager actions (api/mobile_channel.cpp) ----
    {"ComprobarDisponibilidadChannelManager",
     Permiso(kReservas, kPermisoModificar,
             "No tiene permiso para comprobar la disponibilidad de reservas en Channel Manager")},
    {"DescargarReservasChannelManager", Permiso(kReservas, kPermisoAlta | kPermisoModificar,
                                                "No tiene permiso para descargar reservas desde Channel Manager")},

    // ---- housekeeping and kitchen lists (api/mobile_gobernanta.cpp) ----
    {"GetListadoGobernanta", Permiso(kReservas, kPermisoConsultar, "No tiene permiso para consultar reservas.")},
    {"GetListadoCocina", Permiso(kReservas, kPermisoConsultar, "No tiene permiso para consultar reservas.")},

    // ---- offers for a booking line (api/mobile_ofertas.cpp): the rates' offers ----
    {"AplicarOfertasDetalleReserva",
     Permiso(TUsuario::ModuloTarifas, kPermisoConsultar, "No tiene permiso para consultar las tarifas")},

    // ---- room notes and blocks (api/mobile_notas.cpp) ----
    {"GetNotasFecha", Permiso(kNotas, kPermisoConsultar, "No tiene permiso para consultar notas de habitación")},
    {"GuardarNota", Permiso(kNotas, kPermisoModificar, "No tiene permiso para guardar notas de habitación")},
    {"EliminarNota", Permiso(kNotas, kPermisoEliminar, "No tiene permiso para eliminar notas de habitación")},
    {"GetBloqueosIntervalo",
     Permiso(kBloqueos, kPermisoConsultar, "No tiene permiso para consultar bloqueos de habitaciones")},
    {"GuardarBloqueo", Permiso(kBloqueos, kPermisoAlta, "No tiene permiso para guardar bloqueos de habitaciones")},
    {"EliminarBloqueo",
     Permiso(kBloqueos, kPermisoEliminar, "No tiene permiso para eliminar bloqueos de habitaciones")},

};

}  // namespace

const DerechoMetodo& DerechoDe(std::string_view metodo) {
  for (const FilaDerecho& fila : kDerechos)
    if (metodo == fila.metodo) return fila.derecho;
  throw Exception("Método sin derecho de acceso: " + std::string(metodo));
}

}  // namespace mobile
