#pragma once
// A condition the hotel gives a room (clean, dirty, out of order) with the
// colours room plans paint it in.
#include <cstdint>
#include <string>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"

class TEstadoHabitacion : public TMaestroCodigo<TEstadoHabitacion> {
 public:
  TEstadoHabitacion();
  ~TEstadoHabitacion() override;

  // Limpiar, CargarDeDataSet, Insertar and Actualizar: the base's, from the
  // column table (new after Limpiar, loaded after a read, stored after a
  // write).
  // The row's columns of the code.
  int Consultar(TIBQuery& query) override;
  // Deletes the row and then clears the object.
  int Eliminar(TIBSQL& sql) override;

  void Copiar(const TEstadoHabitacion& origen);

  std::string ESTADOHABITACION_;
  std::string ESTADOHABITACION;
  int32_t COLOR_HABITACION = 0xFFFFFF;  // white
  int32_t COLOR_FUENTE_HABITACION = 0;  // black
  std::string OBS_ESTADOHABITACION;

 protected:
  const TColumnasBase* TablaColumnas() const override;
};
