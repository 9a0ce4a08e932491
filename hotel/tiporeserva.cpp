/*
 * Gives the reservation type's table and column names to TMaestroReserva.
 */
#include "hotel/tiporeserva.h"

namespace {
const TMaestroReserva::Columnas kColumnas{"TIPO_RESERVA", "TIPORESERVA_", "TIPORESERVA", "OBS_TIPORESERVA"};
}  // namespace

TTipoReserva::TTipoReserva() : TMaestroReserva(kColumnas, "Tipo Reserva Hotel", "TIPRES") {}
