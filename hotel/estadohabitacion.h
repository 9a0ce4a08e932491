#pragma once
// A condition the hotel gives a room (clean, dirty, out of order) with the
// colours room plans paint it in.
#include <cstdint>
#include <string>

#include "foundation/objetogestion.h"

class TEstadoHabitacion : public TObjetoGestion {
 public:
  TEstadoHabitacion();
  ~TEstadoHabitacion() override;

  void Limpiar() override;
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  // Deletes the row and then clears the object.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;
  std::string GetDescripcionCorta() const override;

  void Copiar(const TEstadoHabitacion& origen);
  void SetCodigo(const std::string& codigo) { ESTADOHABITACION_ = codigo; }

  std::string ESTADOHABITACION_;
  std::string ESTADOHABITACION;
  int32_t COLOR_HABITACION = 0xFFFFFF;       // white
  int32_t COLOR_FUENTE_HABITACION = 0;       // black
  std::string OBS_ESTADOHABITACION;

 private:
  // Insertar (alta) or Actualizar.
  int Guardar(TIBSQL& sql, bool alta);
};
