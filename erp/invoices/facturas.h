#pragma once
// Invoices: sales invoices (from delivery notes, and direct ones that embed
// their delivery note), corrective sales invoices, purchase invoices (from
// goods receipts, and direct ones), and point-of-sale invoices.
//
// Ownership: a sales or purchase invoice owns its bank account and the bank
// beside it; a sales invoice owns the corrective invoice hung from it, and a
// corrective invoice the invoice it corrects. Threads: one at a time.
#include <memory>
#include <string>

#include "erp/documents/documentocompra.h"
#include "erp/documents/documentoventa.h"

class TAlbaranVenta;
class TBanco;
class TCuentaBancaria;
class TFacturaSalidaRectificativa;

// Storing and loading invoices is not available yet: the store and load
// operations of these classes raise.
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

 private:
  // Declared so that the bank is freed before the account.
  std::unique_ptr<TCuentaBancaria> cuenta_;
  std::unique_ptr<TBanco> banco_;
  std::unique_ptr<TFacturaSalidaRectificativa> rectificativa_;
};

// A corrective sales invoice: a sales invoice of a corrective series that
// corrects another one.
class TFacturaSalidaRectificativa : public TFacturaSalidaAlmacen {
 public:
  TFacturaSalidaRectificativa();
  ~TFacturaSalidaRectificativa() override;
  // The invoice this one corrects; nullptr when not known.
  TFacturaSalidaAlmacen* GetRectificada() const { return rectificada_.get(); }
  void SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f);

 private:
  std::unique_ptr<TFacturaSalidaAlmacen> rectificada_;
};

class TFacturaDirectaSalida : public TFacturaSalidaAlmacen {
 public:
  TFacturaDirectaSalida();
  ~TFacturaDirectaSalida() override;
  // The delivery note the invoice embeds.
  TAlbaranVenta& GetAlbaran() const { return *albaran_; }

 private:
  std::unique_ptr<TAlbaranVenta> albaran_;
};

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

class TFacturaDirectaEntrada : public TFacturaEntradaAlmacen {
 public:
  TFacturaDirectaEntrada();
  ~TFacturaDirectaEntrada() override;
  // The goods receipt the invoice embeds; nullptr while none is attached.
  TDocumento* GetAlbaran() const { return albaran_.get(); }
  void SetAlbaran(std::unique_ptr<TDocumento> d);

 private:
  std::unique_ptr<TDocumento> albaran_;
};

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
