#pragma once
// The online police-register submission of a stay's travellers: the batch,
// the reply and process codes and texts, the order and the communication
// code, under their column names. A reservation keeps them for its guests
// as a whole and a guest for its own stay; both derive from it.
//
// Ownership: plain values, part of the object that derives from it.
// Lifetime: that object's. Threads: that object's thread.
#include <cstdint>
#include <string>

#include "foundation/columnas.h"

struct TRegistroMir {
  void SetLoteMir(const std::string& v) { LOTE_MIR = v; }
  void SetDescRetornoMir(const std::string& v) { DESC_RETORNO_MIR = v; }
  void SetDescProcesoMir(const std::string& v) { DESC_PROCESO_MIR = v; }
  void SetTipoErrorProcMir(const std::string& v) { TIPO_ERROR_PROC_MIR = v; }
  void SetDescErrorProcMir(const std::string& v) { DESC_ERROR_PROC_MIR = v; }
  void SetCodComunicacionMir(const std::string& v) { COD_COMUNICACION_MIR = v; }
  void SetCodRetornoMir(int32_t v) { COD_RETORNO_MIR = v; }
  void SetCodProcesoMir(int32_t v) { COD_PROCESO_MIR = v; }
  void SetOrdenMir(int32_t v) { ORDEN_MIR = v; }

  // Each column read when the row has it, and bound by its name.
  static const TColumnas<TRegistroMir>& Columnas();

  std::string LOTE_MIR;
  int32_t COD_RETORNO_MIR = -1;
  std::string DESC_RETORNO_MIR;
  int32_t COD_PROCESO_MIR = 0;
  std::string DESC_PROCESO_MIR;
  int32_t ORDEN_MIR = 1;
  std::string TIPO_ERROR_PROC_MIR;
  std::string DESC_ERROR_PROC_MIR;
  std::string COD_COMUNICACION_MIR;
};
