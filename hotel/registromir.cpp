/*
 * Gives the single column table through which the submission fields are read from a row or bound
 * to a statement.
 */
#include "hotel/registromir.h"

const TColumnas<TRegistroMir>& TRegistroMir::Columnas() {
  using namespace columnas;
  // Built on the first call and shared afterwards; its member pointers hold no object, so one
  // table serves reservations and guests alike.
  static const TColumnas<TRegistroMir> columnas{
      {"LOTE_MIR", &TRegistroMir::LOTE_MIR, kLeer | kGrabar},
      {"COD_RETORNO_MIR", &TRegistroMir::COD_RETORNO_MIR, kLeer | kGrabar},
      {"DESC_RETORNO_MIR", &TRegistroMir::DESC_RETORNO_MIR, kLeer | kGrabar},
      {"ORDEN_MIR", &TRegistroMir::ORDEN_MIR, kLeer | kGrabar},
      {"COD_PROCESO_MIR", &TRegistroMir::COD_PROCESO_MIR, kLeer | kGrabar},
      {"DESC_PROCESO_MIR", &TRegistroMir::DESC_PROCESO_MIR, kLeer | kGrabar},
      {"COD_COMUNICACION_MIR", &TRegistroMir::COD_COMUNICACION_MIR, kLeer | kGrabar},
      {"TIPO_ERROR_PROC_MIR", &TRegistroMir::TIPO_ERROR_PROC_MIR, kLeer | kGrabar},
      {"DESC_ERROR_PROC_MIR", &TRegistroMir::DESC_ERROR_PROC_MIR, kLeer | kGrabar}};
  return columnas;
}
