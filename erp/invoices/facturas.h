#pragma once
// Invoices: sales invoices (from delivery notes, and direct ones that embed
// their delivery note), purchase invoices (from goods receipts, and direct
// ones), and point-of-sale invoices.
#include <memory>
#include <string>

#include "foundation/documentocompra.h"
#include "foundation/documentoventa.h"

class TAlbaranVenta;

// Storing and loading invoices is not available yet: the store and load
// operations of these classes raise.
class TFacturaSalidaAlmacen : public TDocumentoVenta {
 public:
  TFacturaSalidaAlmacen();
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
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override {}
  std::string GetDescripcion() override;
  void CargarDeDataSet(TDataSet& ds) override;
  void CargarLineas(TIBQuery& query) override;
  void EliminarLineas(TIBSQL& sql) override;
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
