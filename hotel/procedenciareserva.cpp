#include "hotel/procedenciareserva.h"

namespace {
const TMaestroReserva::Columnas kColumnas{"PROCEDENCIA_RESERVA", "PROCEDENCIA_",    "PROCEDENCIA",    "OBS_PROCEDENCIA",
                                          "procedencia_",        "procedencia",     "obs_procedencia"};
}  // namespace

TProcedenciaReserva::TProcedenciaReserva() : TMaestroReserva(kColumnas, "Procedencia de Reserva", "PRORES") {}
