#pragma once
// A point-of-sale ticket (document type 13).
#include <string>

#include "erp/documents/documentoventa.h"

// Storing and loading tickets is not available yet: the store and load
// operations raise.
class TTicket : public TDocumentoVenta {
 public:
  TTicket();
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
