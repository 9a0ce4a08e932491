#pragma once
// A VAT type: an integer code with a VAT percentage and an
// equivalence-surcharge percentage (table IVA). Does no arithmetic: callers
// apply the percentages.
#include <cstdint>
#include <string>

#include "foundation/objetogestion.h"

class TIva : public TObjetoGestion {
 public:
  TIva();

  bool Siguiente() override;
  bool Anterior() override;
  bool Primero() override;
  bool Ultimo() override;
  // Code 0, both percentages 0.
  void Limpiar() override;
  // First free positive code, never above 99.
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // iva_ (required), iva and rec (each when present).
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  // The VAT percentage as "#0.##%" in the regional format ("21%", "10,5%").
  std::string GetDescripcion() const override;

  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetIva(double v) { iva_ = v; }
  void SetRecargo(double v) { rec_ = v; }
  int32_t GetCodigo() const { return codigo_; }
  double GetIva() const { return iva_; }
  double GetRecargo() const { return rec_; }
  // Code and both percentages (not the base settings or flags).
  void Copiar(const TIva& o);

  // Readers of a caller's joined row that carries several VAT types under aliases:
  // ivacompra_ (required) / iva1 / rec1 ...
  void CargarIvaCompra(TDataSet& ds);
  // ivacompra_tasa_ / iva2 / rec2, each when present.
  void CargarIvaCompraTasas(TDataSet& ds);
  // ivaventa_tasa_ / iva3 / rec3, each when present.
  void CargarIvaVentaTasas(TDataSet& ds);

 private:
  bool SetCodigoFromRow();
  void MarkLoaded();

  int32_t codigo_ = -1;
  double iva_ = 0;
  double rec_ = 0;
};
