/*
 * Ties the shared master record to its table, three columns, title and code.
 */
#include "hotel/procedenciareserva.h"

namespace {
const TMaestroReserva::Columnas kColumnas{"PROCEDENCIA_RESERVA", "PROCEDENCIA_", "PROCEDENCIA", "OBS_PROCEDENCIA"};
}  // namespace

TProcedenciaReserva::TProcedenciaReserva() : TMaestroReserva(kColumnas, "Procedencia de Reserva", "PRORES") {}
