/*
 * Loads room types with their supplements and characteristics, from the database or by copying a
 * collection kept for it. The public loaders differ only in their SELECT; both go through
 * CargarTipos, which turns to LeerTipos when nothing kept can be used.
 */
#include "hotel/conjuntotiposhabitacion.h"

#include <string>

#include "foundation/cargarlista.h"
#include "hotel/datosguardados.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

int TConjuntoTiposHabitacion::Cargar(TIBQuery& query) {
  return CargarTipos(query, "SELECT * FROM TIPOHABITACION ORDER BY TIPOHABITACION_ ASC");
}

int TConjuntoTiposHabitacion::CargarVentaWeb(TIBQuery& query) {
  return CargarTipos(query, "SELECT * FROM TIPOHABITACION WHERE tipoVENTAENWEB='S' ORDER BY TIPOHABITACION_ ASC");
}

int TConjuntoTiposHabitacion::CargarTipos(TIBQuery& query, const char* sentencia) {
  // Null also when the caller's transaction holds writes or the database has no change counter;
  // the types are then read directly.
  const std::shared_ptr<TDatosGuardados> guardados = LeerGuardado ? DatosGuardados(query, Date()) : nullptr;
  if (!guardados) return LeerTipos(query, sentencia);
  // One part per statement: its text names it.
  static const TablasVigiladas tablas = Tablas(
      {"TIPOHABITACION", "TIPOHAB_SUPLEMENTOS", "SUPLEMENTO", "TIPOHAB_CARACTERISTICAS", "CARACTERISTICA_HABITACION"});
  // `tablas` must name every table LeerTipos reads: a change to one left out would not discard the
  // kept types.
  const auto guardada = guardados->Parte<TConjuntoTiposHabitacion>(
      std::string("tipos ") + sentencia, tablas, query, [sentencia](TIBQuery& q) {
        auto tipos = std::make_shared<TConjuntoTiposHabitacion>();
        tipos->LeerTipos(q, sentencia);
        return std::shared_ptr<const TConjuntoTiposHabitacion>(std::move(tipos));
      });
  Limpiar();
  // Copies, because the kept collection is shared and const while this one owns its elements.
  AnadirCopias(Elementos, guardada->Elementos);
  return int(Elementos.size());
}

int TConjuntoTiposHabitacion::LeerTipos(TIBQuery& query, const char* sentencia) {
  Limpiar();
  const int filas = CargarLista(query, Elementos, {sentencia});
  // Every type's supplements, then characteristics, each list in one statement.
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& t : Elementos) tipos.push_back(t.get());
  TTipoHabitacion::CargarSuplementosDe(query, tipos);
  TTipoHabitacion::CargarCaracteristicasDe(query, tipos);
  return filas;
}
