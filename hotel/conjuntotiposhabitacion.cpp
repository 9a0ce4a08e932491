#include "hotel/conjuntotiposhabitacion.h"

#include "foundation/cargarlista.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TConjuntoTiposHabitacion::TConjuntoTiposHabitacion() = default;

TConjuntoTiposHabitacion::~TConjuntoTiposHabitacion() { Limpiar(); }

int TConjuntoTiposHabitacion::Cargar(TIBQuery& query) {
  return CargarTipos(query, "SELECT * FROM TIPOHABITACION ORDER BY TIPOHABITACION_ ASC");
}

int TConjuntoTiposHabitacion::CargarVentaWeb(TIBQuery& query) {
  return CargarTipos(query, "SELECT * FROM TIPOHABITACION WHERE tipoVENTAENWEB='S' ORDER BY TIPOHABITACION_ ASC");
}

int TConjuntoTiposHabitacion::CargarTipos(TIBQuery& query, const char* sentencia) {
  Limpiar();
  const int filas = CargarLista(query, Tipos, {sentencia});
  // Every type's supplements, then characteristics, each list in one statement.
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& t : Tipos) tipos.push_back(t.get());
  TTipoHabitacion::CargarSuplementosDe(query, tipos);
  TTipoHabitacion::CargarCaracteristicasDe(query, tipos);
  return filas;
}

void TConjuntoTiposHabitacion::Limpiar() { Tipos.clear(); }

TTipoHabitacion* TConjuntoTiposHabitacion::GetElemento(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return Tipos[size_t(index)].get();
}

int32_t TConjuntoTiposHabitacion::GetNumElementos() const { return int32_t(Tipos.size()); }
