#pragma once
// Incoming stock documents (table ENTRADAALMACEN, key TIPO_, SERIE_,
// NUMEROENTRADA_): purchase quotes (8), purchase orders (9) and goods
// receipts (10), which may hold supplier advance payments. This holds what
// those documents share; storing and loading them is not available yet
// (those operations raise).
//
// Ownership: the document creates and owns its supplier and its payment
// method. Threads: one thread at a time.
#include <memory>
#include <string>

#include "erp/documents/documento.h"

class TFormaPago;
class TProveedor;

class TEntradaAlmacen : public TDocumento {
 public:
  TEntradaAlmacen();
  ~TEntradaAlmacen() override;

  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  // "Pedido de compra 0001/0000045", "Albarán de compra ..." or
  // "Presupuesto de compra ..." by type.
  std::string GetDescripcion() override;

  TProveedor& GetProveedor() const { return *proveedor_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }
  // NOMPROVEEDOR: the supplier's name as the document stores it.
  void SetNomProveedor(const std::string& v) { nomProveedor_ = v; }
  const std::string& GetNomProveedor() const { return nomProveedor_; }

 private:
  std::unique_ptr<TProveedor> proveedor_;
  std::unique_ptr<TFormaPago> formaPago_;
  std::string nomProveedor_;
};
