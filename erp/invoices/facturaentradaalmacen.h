#pragma once
// A purchase invoice made from goods receipts. Storing and loading invoices is
// not available yet: its store and load operations raise.
//
// Ownership: the invoice owns its bank account and the bank beside it.
// Lifetime: what the getters return lives as long as the invoice. Threads: one
// at a time.
#include <memory>
#include <string>

#include "erp/documents/documentocompra.h"

class TBanco;
class TCuentaBancaria;

class TFacturaEntradaAlmacen : public TDocumentoCompra {
 public:
  TFacturaEntradaAlmacen();
  ~TFacturaEntradaAlmacen() override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  std::string GetDescripcion() override;
  void CargarDeDataSet(TDataSet& ds) override;
  void CargarLineas(TIBQuery& query) override;
  void EliminarLineas(TIBSQL& sql) override;

  TDateTime GetFechaFactura() const { return GetFecha(); }
  void SetFechaFactura(TDateTime v) { SetFecha(v); }
  // The supplier's own reference of the invoice (REFERENCIA).
  const std::string& GetReferencia() const { return referencia_; }
  void SetReferencia(const std::string& v) { referencia_ = v; }
  TCuentaBancaria& GetCuentaBancaria() const { return *cuenta_; }
  TBanco& GetBanco() const { return *banco_; }

 private:
  std::string referencia_;
  std::unique_ptr<TCuentaBancaria> cuenta_;
  std::unique_ptr<TBanco> banco_;
};
