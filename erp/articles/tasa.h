#pragma once
// A fee charged with an article on top of its price (table TASAS, integer
// code): a percentage and/or a fixed amount, its own sale and purchase VAT
// types, sales and purchase ledger accounts, and whether the price already
// includes it ("S"/"N"). An article has at most one (its TASA_).
// Ownership: the fee owns its two VAT types. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/maestrocodigo.h"

class TIva;

class TTasa : public TMaestroCodigo<TTasa, int32_t> {
 public:
  TTasa();
  ~TTasa() override;

  void Limpiar() override;
  // TASA_ (required), then each other column only when the row has it: the
  // article reads its fee from its own joined row.
  void CargarDeDataSet(TDataSet& ds) override;
  // The look-up, insert and update run the fee's own texts; the delete is
  // the base's, by the code.

  TTasa& Copiar(const TTasa& o);
  TIva& GetIvaVenta() const { return *ivaVenta_; }
  TIva& GetIvaCompra() const { return *ivaCompra_; }

  int32_t Codigo = 0;
  std::string Nombre;
  double Porcentaje = 0;
  double Importe = 0;
  bool Incluida = false;
  std::string CtaVenta;
  std::string CtaCompra;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The two VAT types, NULL without a code above 0.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  std::unique_ptr<TIva> ivaVenta_;
  std::unique_ptr<TIva> ivaCompra_;
};
