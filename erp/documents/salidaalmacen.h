#pragma once
// Outgoing stock documents (table SALIDAALMACEN): sales orders (type 9) and
// delivery notes (type 10), which may hold customer advance payments. This
// holds what those documents share; storing and loading them is not
// available yet (those operations raise).
//
// Ownership: the document creates and owns its customer object (the base's
// customer pointer points at it) and its payment method.
// Threads: one thread at a time.
#include <memory>
#include <string>

#include "erp/documents/documento.h"

class TFormaPago;

class TSalidaAlmacen : public TDocumento {
 public:
  TSalidaAlmacen();
  ~TSalidaAlmacen() override;

  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  // "Pedido 0001/0000045" or "Albarán 0001/0000045" by type.
  std::string GetDescripcion() override;

  // The document's own customer (the same object as GetCliente()).
  TCliente& GetClienteSalida() const { return *cliente_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }

 private:
  std::unique_ptr<TCliente> cliente_;
  std::unique_ptr<TFormaPago> formaPago_;
};
