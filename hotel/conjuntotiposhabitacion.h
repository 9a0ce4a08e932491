#pragma once
// The collection of room types: all of them, or those sold on the booking
// site, each with its supplements and characteristics. With LeerGuardado set
// (calls that only read) the loaders copy the types kept of the database
// (hotel/datosguardados.h) when it keeps them: the same types, no statement.
// Ownership: the collection owns its types. Threads: the caller's.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/conjuntolista.h"
#include "hotel/tipohabitacion.h"

class TConjuntoTiposHabitacion : public TConjuntoLista<TTipoHabitacion> {
 public:
  // All room types by code.
  int Cargar(TIBQuery& query) override;

  // The types whose web flag is exactly "S", by code.
  virtual int CargarVentaWeb(TIBQuery& query);

  // The loaders copy what is kept of the database (see above).
  bool LeerGuardado = false;

 private:
  int CargarTipos(TIBQuery& query, const char* sentencia);
  // CargarTipos from the database, whatever LeerGuardado says.
  int LeerTipos(TIBQuery& query, const char* sentencia);
};
