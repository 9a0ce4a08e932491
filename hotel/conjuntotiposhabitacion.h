#pragma once
// The collection of room types: all of them, or those sold on the booking
// site, each with its supplements and characteristics.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/objetogestion.h"
#include "hotel/tipohabitacion.h"


class TConjuntoTiposHabitacion : public TConjuntoBaseClass {
 public:
  TConjuntoTiposHabitacion();
  ~TConjuntoTiposHabitacion() override;

  // All room types by code.
  int Cargar(TIBQuery& query) override;
  void Limpiar() override;
  TTipoHabitacion* GetElemento(int32_t index) const override;
  int32_t GetNumElementos() const override;

  // The types whose web flag is exactly "S", by code.
  virtual int CargarVentaWeb(TIBQuery& query);

 private:
  int CargarTipos(TIBQuery& query, const char* sentencia);
  std::vector<std::unique_ptr<TTipoHabitacion>> Tipos;
};
