#pragma once
// A point-of-sale invoice. Storing and loading invoices is not available yet:
// its store and load operations raise.
//
// Ownership and lifetime: those of a sales document; it holds nothing more.
// Threads: one at a time.
#include <string>

#include "erp/documents/documentoventa.h"

class TFacturaTPV : public TDocumentoVenta {
 public:
  TFacturaTPV();
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  std::string GetDescripcion() override;
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  void CargarLineas(TIBQuery& query) override;
  void EliminarLineas(TIBSQL& sql) override;
};
