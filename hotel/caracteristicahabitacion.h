#pragma once
// A named feature that a room or a room type has (terrace, sea view ...).
#include <memory>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"

class TCaracteristicaHabitacion : public TMaestroCodigo<TCaracteristicaHabitacion> {
 public:
  TCaracteristicaHabitacion();
  ~TCaracteristicaHabitacion() override;

  // Limpiar (the base's, from the column table): texts empty, new.
  // Reads the code (required) and, when present, name and notes. A reading
  // error leaves what was read so far and the flags as they were.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  // Consultar and Eliminar: the base's, by the code.
  int Actualizar(TIBSQL& sql) override;

  // CargarDeDataSet with its result: 1, or 0 after a reading error.
  int CargarFila(TDataSet& ds);

  std::string CARACTERISTICA_;
  std::string CARACTERISTICA;
  std::string OBS_CARACTERISTICA;

 protected:
  const TColumnasBase* TablaColumnas() const override;
};

// Appends a copy of every characteristic of `origen` to `destino` (a room's or
// a room type's list).
void CopiarCaracteristicas(std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& destino,
                           const std::vector<std::unique_ptr<TCaracteristicaHabitacion>>& origen);
