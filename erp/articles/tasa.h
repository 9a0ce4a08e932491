#pragma once
// A fee charged with an article on top of its price (table TASAS, integer
// code): a percentage and/or a fixed amount, its own sale and purchase VAT
// types, sales and purchase ledger accounts, and whether the price already
// includes it ("S"/"N"). An article has at most one (its TASA_).
// Ownership: the fee owns its two VAT types. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/objetogestion.h"
#include "platform/db/statement.h"

class TIva;
template <class T>
class TColumnas;

class TTasa : public TObjetoGestion {
 public:
  TTasa();
  ~TTasa() override;

  void Limpiar() override;
  // TASA_ (required), then each other column only when the row has it: the
  // article reads its fee from its own joined row.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  void SetClave(const Variant& clave) override { Codigo = clave.AsInteger(); }
  std::string GetDescripcion() const override { return Nombre; }

  TTasa& Copiar(const TTasa& o);
  void SetCodigo(int32_t v) { Codigo = v; }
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

 private:
  static const TColumnas<TTasa>& Columnas();
  int Grabar(TIBSQL& sql, SqlLines texto, bool alta);

  std::unique_ptr<TIva> ivaVenta_;
  std::unique_ptr<TIva> ivaCompra_;
};
