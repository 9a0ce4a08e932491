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
#include <string_view>

#include "foundation/objetogestion.h"

class TConceptoMovimientoCaja : public TObjetoGestion {
 public:
  TConceptoMovimientoCaja();
  ~TConceptoMovimientoCaja() override;

  void Limpiar() override;
  // The first code from 1 that the stored ones skip (at most 99999999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Concepto_, TipoMovimiento, DescripcionConcepto, CTACONTABLE.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  // Loads the concept of its code; 1 when found, else 0 (unchanged).
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  std::string GetDescripcion() const override;

  int32_t Concepto = 0;        // CONCEPTO_
  int32_t TipoMovimiento = 0;  // TIPOMOVIMIENTO
  std::string Descripcion;     // DESCRIPCIONCONCEPTO
  std::string CtaContable;     // CTACONTABLE

 protected:
  // Navigation takes the code from the row (SetClave sets nothing).
  void TomarClave(TDataSet& ds) override;

 private:
  int Escribir(TIBSQL& sql, std::string_view texto);
};
