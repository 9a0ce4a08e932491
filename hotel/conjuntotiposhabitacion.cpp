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
  // The types' lists are read through a second query, so the rows of the
  // first stay where they are.
  TIBQuery listas(query.Database(), query.Transaction());
  return CargarLista(query, Tipos, {sentencia}, {}, {.despues = [&listas](TTipoHabitacion& tipo) {
                       tipo.CargarSuplementos(listas);
                       tipo.CargarCaracteristicas(listas);
                     }});
}

void TConjuntoTiposHabitacion::Limpiar() { Tipos.clear(); }

TTipoHabitacion* TConjuntoTiposHabitacion::GetElemento(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return Tipos[size_t(index)].get();
}

int32_t TConjuntoTiposHabitacion::GetNumElementos() const { return int32_t(Tipos.size()); }
