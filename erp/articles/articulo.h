#pragma once
// Article master record (table ARTICULO).
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

class TIva;
class TSubFamilia;

class TArticulo : public TObjetoGestion {
 public:
  TArticulo();
  ~TArticulo() override;

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  // Loads the article of its code with the VAT type it is sold with (IVA_ and
  // that type's percentages; code 0 and no percentages when it has none) and
  // returns the rows found. With no row the object stays as it was. A
  // database error reaches the caller.
  int Consultar(TIBQuery& query) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Deep copy of every field and satellite of the source.
  TArticulo& Copiar(const TArticulo& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  TSubFamilia& GetSubFamilia() const { return *subfamilia_; }
  // Brand code (MARCA_); empty = none.
  void SetCodigoMarca(const std::string& v) { marca_ = v; }
  const std::string& GetCodigoMarca() const { return marca_; }
  // Whether selling it moves stock (AFECTA_STOCK).
  bool GetAfectaStock() const { return afectaStock_; }
  void SetAfectaStock(bool v) { afectaStock_ = v; }
  // Sales ledger account.
  const std::string& GetCtaConVen() const { return ctaconven_; }
  void SetCtaConVen(const std::string& v) { ctaconven_ = v; }
  // The VAT it is sold with; always present, owned.
  TIva& GetIvaVenta() const { return *ivaVenta_; }

 private:
  std::string codigo_;
  std::string nombre_;
  std::unique_ptr<TSubFamilia> subfamilia_;
  std::string marca_;
  bool afectaStock_ = false;
  std::string ctaconven_;
  std::unique_ptr<TIva> ivaVenta_;
};
