#pragma once
// An appointment state (table ESTADOCITA): a numbered master record with a
// name, a description and the colour appointments in that state are shown
// in. Appointments refer to it by its number ESTADO_.
//
// Ownership: a value-like object with no resources but its texts; an
// appointment owns one. Lifetime: that of its owner. Threads: one thread at
// a time; every database operation runs on the caller's query or statement
// and lets database errors reach the caller.
#include <cstdint>
#include <string>

#include "foundation/maestrocodigo.h"

// A master keyed by its number (foundation/maestrocodigo.h): the base runs
// from the column table Limpiar (texts empty, colour and code 0, new),
// CargarDeDataSet (ESTADO_, NOMBRE, DESCRIPCION and COLOR; a row without one
// raises), the insert and the update of those four, and the look-up of the
// code (0 rows leave the state as it was). The key is the number; the
// description is DESCRIPCION, not the name.
class TEstadoCita : public TMaestroCodigo<TEstadoCita, int32_t> {
 public:
  TEstadoCita();

  // The first state number from 1 not in use (up to 99999999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // The base's delete of the code; the object is then no longer loaded.
  int Eliminar(TIBSQL& sql) override;

  void SetEstado(int32_t v) { Estado = v; }
  void SetColor(int32_t v) { Color = v; }

  std::string Nombre;
  std::string Descripcion;
  int32_t Color = 0;
  int32_t Estado = 0;  // 0 = no state

 protected:
  const TColumnasBase* TablaColumnas() const override;
  void TomarClave(TDataSet& ds) override;
};
