#pragma once
// Article families and subfamilies (tables FAMILIA and SUBFAMILIA).
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

class TFamilia : public TObjetoGestion {
 public:
  TFamilia();

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, name and both ledger accounts.
  TFamilia& Copiar(const TFamilia& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  std::string CtaCompras;
  std::string CtaVentas;

 private:
  std::string codigo_;
  std::string nombre_;
};

class TSubFamilia : public TObjetoGestion {
 public:
  TSubFamilia();
  ~TSubFamilia() override;

  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, name, accounts, family and the common object fields.
  TSubFamilia& Copiar(const TSubFamilia& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  TFamilia& GetFamilia() const { return *familia_; }
  std::string CtaCompras;
  std::string CtaVentas;

 private:
  std::string codigo_;
  std::string nombre_;
  std::unique_ptr<TFamilia> familia_;
};
