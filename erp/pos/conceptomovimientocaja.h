#pragma once
// A cash-movement concept (table CONCEPTOMOVIMIENTOCAJA, key CONCEPTO_): the
// master record that classifies cash movements by kind, with its
// description and accounting account.
//
// Ownership: a plain master record; a cash movement owns one. The query and
// statement are the caller's, on the caller's transaction; nothing here
// commits. Threads: one thread at a time.
#include <cstdint>
#include <string>

#include "foundation/maestrocodigo.h"

// A master keyed by its code (foundation/maestrocodigo.h): the base runs
// from the column table Limpiar (code, kind and texts empty, new) and
// CargarDeDataSet (Concepto_, TipoMovimiento, DescripcionConcepto and
// CTACONTABLE; a row without one raises), and its own texts for the
// look-up of the code (1 when found, else 0 and the object unchanged), the
// insert and the update. The key is the code, the description the
// concept's.
class TConceptoMovimientoCaja : public TMaestroCodigo<TConceptoMovimientoCaja, int32_t> {
 public:
  TConceptoMovimientoCaja();

  // The first code from 1 that the stored ones skip (at most 99999999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // The base's delete of the code; the object is then no longer loaded.
  int Eliminar(TIBSQL& sql) override;
  // The base's update; the object is then loaded.
  int Actualizar(TIBSQL& sql) override;

  int32_t Concepto = 0;        // CONCEPTO_
  int32_t TipoMovimiento = 0;  // TIPOMOVIMIENTO
  std::string Descripcion;     // DESCRIPCIONCONCEPTO
  std::string CtaContable;     // CTACONTABLE

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The description goes as :DESCRIPCION.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
  // Navigation takes the code from the row.
  void TomarClave(TDataSet& ds) override;
};
