#pragma once
// A sales invoice made from delivery notes. Storing and loading invoices is not
// available yet: its store and load operations raise.
//
// Ownership: the invoice owns its bank account, the bank beside it and the
// corrective invoice issued for it. Lifetime: what the getters return lives as
// long as the invoice. Threads: one at a time.
#include <memory>
#include <string>

#include "erp/documents/documentoventa.h"

class TBanco;
class TCuentaBancaria;
class TFacturaSalidaRectificativa;

class TFacturaSalidaAlmacen : public TDocumentoVenta {
 public:
  TFacturaSalidaAlmacen();
  ~TFacturaSalidaAlmacen() override;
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

  // The invoice date (FECHA of the invoice).
  TDateTime GetFechaFactura() const { return GetFecha(); }
  void SetFechaFactura(TDateTime v) { SetFecha(v); }
  TCuentaBancaria& GetCuentaBancaria() const { return *cuenta_; }
  TBanco& GetBanco() const { return *banco_; }
  // The corrective invoice issued for this one; nullptr when there is none.
  TFacturaSalidaRectificativa* GetRectificativa() const { return rectificativa_.get(); }
  void SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f);

  // --- From notes, due dates and advances ---
  // --- end ---

 private:
  // Declared so that the bank is freed before the account.
  std::unique_ptr<TCuentaBancaria> cuenta_;
  std::unique_ptr<TBanco> banco_;
  std::unique_ptr<TFacturaSalidaRectificativa> rectificativa_;
};
