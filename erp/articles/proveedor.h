#pragma once
// Supplier master record (table PROVEEDOR): code (text), name, ledger
// accounts, and the supplier's payables portfolio.
//
// Ownership: the supplier creates its portfolio (TCarteraPagos), makes itself
// the portfolio's owner and frees it with itself. Threads: one at a time.
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

class TCarteraPagos;

class TProveedor : public TObjetoGestion {
 public:
  TProveedor();
  ~TProveedor() override;

  // Back to a new, empty supplier; the portfolio is emptied too (an error
  // while emptying it is shown and does not stop the rest).
  void Limpiar() override;
  // Each column only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetCtaContable(const std::string& v) { ctaContable_ = v; }
  void SetCtaConAnticipos(const std::string& v) { ctaConAnticipos_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  const std::string& GetCtaContable() const { return ctaContable_; }
  const std::string& GetCtaConAnticipos() const { return ctaConAnticipos_; }
  TCarteraPagos& GetCartera() const { return *cartera_; }

 private:
  std::string codigo_;
  std::string nombre_;
  std::string ctaContable_;
  std::string ctaConAnticipos_;  // ledger account of the supplier's advances
  std::unique_ptr<TCarteraPagos> cartera_;
};
