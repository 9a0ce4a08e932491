#pragma once
// A supplement sold with a room night (extra bed, cot, pet ...). The same
// class carries the quantity of the list that holds it: the most units a room
// type allows, or the units a reservation line takes.
#include <cstdint>
#include <string>

#include "foundation/maestrocodigo.h"
#include "foundation/objetogestion.h"

class TTipoHabitacion;
class TOfertaHotel;
class TDetalleReservaHotel;

class TSuplemento : public TMaestroCodigo<TSuplemento> {
 public:
  TSuplemento();
  ~TSuplemento() override;

  std::string SUPLEMENTO_;     // code, the key
  std::string SUPLEMENTO;      // name
  std::string OBS_SUPLEMENTO;  // notes
  int32_t CantidadMaxima = 0;  // set by the owning room type (TIPOHAB_SUPLEMENTOS.CANTIDAD_MAXIMA)
  int32_t Cantidad = 0;        // set by the owning reservation line
  // Owners that list this supplement; none of them is owned.
  TTipoHabitacion* TipoHabitacion = nullptr;
  TOfertaHotel* Oferta = nullptr;
  TDetalleReservaHotel* DetalleReserva = nullptr;

  // Limpiar (the base's, from the column table): code, name, notes and both
  // quantities cleared, new; the owners are kept.
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads suplemento_ (required), then suplemento and obs_suplemento when
  // present. 1, or 0 when reading raised an error (silently; fields read so
  // far stay, flags unchanged).
  int CargarFila(TDataSet& ds);
  int Insertar(TIBSQL& sql) override;
  // Consultar and Eliminar: the base's, by the code.
  int Actualizar(TIBSQL& sql) override;

  // Code, name, notes and both quantities; the owners stay as they are.
  void Copiar(const TSuplemento& origen);
  void SetCantidadMaxima(int32_t v) { CantidadMaxima = v; }
  void SetCantidad(int32_t v) { Cantidad = v; }

 protected:
  const TColumnasBase* TablaColumnas() const override;
};
