#pragma once
// Intermediate base of the purchase invoices: adds the seller, the supplier
// and the header amounts per VAT rate. A purchase has no till, shift or table
// position.
// Ownership: the document owns its supplier (made by the constructor, so
// there always is one) and embeds its seller.
// Threads: one at a time, as every document.
#include <memory>
#include <string>

#include "erp/articles/vendedor.h"
#include "erp/documents/documento.h"

class TProveedor;

class TDocumentoCompra : public TDocumento {
 public:
  TDocumentoCompra();
  ~TDocumentoCompra() override;

  // The row `fila` stands on, with what it refers to read through a query of
  // its own on the same connection and transaction.
  virtual void CargarDeDataSet(TIBQuery& fila) = 0;
  // The documents invoiced, read (rows found) or released (rows updated).
  virtual int CargarLineas(TIBQuery& query) = 0;
  virtual int EliminarLineas(TIBSQL& sql) = 0;

  TVendedor& GetVendedor() { return Vendedor; }
  TProveedor& GetProveedor() const { return *Proveedor; }

  std::string NOMPROVEEDOR;
  double PORDTO = 0, IMPORTEDTO = 0, SUBTOTAL = 0, TOTALIVA = 0, TOTALRECARGO = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  double IVA1 = 0, IVA2 = 0, IVA3 = 0;
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;

 protected:
  TVendedor Vendedor;
  std::unique_ptr<TProveedor> Proveedor;
};
