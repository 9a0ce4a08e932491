#pragma once
// Intermediate base of the purchase invoices: adds the shift, the seller and
// the table position (embedded), the supplier (owned) and the header amounts
// per VAT rate.
#include <memory>
#include <string>

#include "erp/documents/documento.h"
#include "erp/articles/vendedor.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"

class TProveedor;

class TDocumentoCompra : public TDocumento {
 public:
  TDocumentoCompra();
  ~TDocumentoCompra() override;

  virtual void CargarDeDataSet(TDataSet& ds) = 0;
  // The documents invoiced, read (rows found) or released (rows updated).
  virtual int CargarLineas(TIBQuery& query) = 0;
  virtual int EliminarLineas(TIBSQL& sql) = 0;

  TTurno& GetTurno() { return Turno; }
  TVendedor& GetVendedor() { return Vendedor; }
  TLocalizador& GetLocalizador() { return Localizador; }
  TProveedor& GetProveedor() const { return *Proveedor; }

  std::string NOMPROVEEDOR;
  double PORDTO = 0, IMPORTEDTO = 0, SUBTOTAL = 0, TOTALIVA = 0, TOTALRECARGO = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  double IVA1 = 0, IVA2 = 0, IVA3 = 0;
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;

 protected:
  TTurno Turno;
  TVendedor Vendedor;
  TLocalizador Localizador;
  std::unique_ptr<TProveedor> Proveedor;
};
