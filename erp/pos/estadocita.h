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

#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TEstadoCita : public TObjetoGestion {
 public:
  TEstadoCita();
  ~TEstadoCita() override;

  // The first state number from 1 not in use (up to 99999999).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Limpiar: texts empty, colour and code 0, new. CargarDeDataSet: ESTADO_,
  // NOMBRE, DESCRIPCION and COLOR (a row without one raises). Both the
  // base's, from the column table.
  int Insertar(TIBSQL& sql) override;
  // The row of the code; returns the rows found (0 leaves the state as it was).
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Estado); }
  // The description, not the name.
  std::string GetDescripcion() const override { return Descripcion; }

  void SetEstado(int32_t v) { Estado = v; }
  void SetColor(int32_t v) { Color = v; }

  std::string Nombre;
  std::string Descripcion;
  int32_t Color = 0;
  int32_t Estado = 0;  // 0 = no state

 protected:
  const TColumnasBase* TablaColumnas() const override;
  void TomarClave(TDataSet& ds) override;

 private:
  static const TColumnas<TEstadoCita>& Columnas();
};
