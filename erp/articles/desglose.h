#pragma once
// One variant of an article (table DESGLOSE): a combination of the article's
// property values (DESG_PROP_VAL) with its own number, prices, margins,
// factors, cost, fee, picture, expiry date and visibility, its stock per
// warehouse (DESG_ALMACEN, one TStock each) and its barcodes (CODIGOBARRAS).
// The article's variant list (TConjuntoDesgloses) loads, generates and saves
// them; document lines pick one and move its stock with DescontarStock.
//
// Ownership: owns its values, stock rows and barcodes (each pointing back at
// it); `Articulo` is the owning article, never owned. Lifetime: that of its
// list. Threads: one at a time; no operation catches a database error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/propiedad.h"
#include "foundation/objetogestion.h"

class TAlmacen;
class TArticulo;
class TCodigoBarras;
class TStock;

class TDesglose : public TObjetoGestion {
 public:
  TDesglose();
  ~TDesglose() override;

  // Frees the barcodes, zeroes the margins and expiry date, makes it visible
  // and new; number, prices, factors, values and stock rows stay.
  void Limpiar() override;
  // Reads this variant from the variant list's rows (one per value and
  // warehouse, grouped by variant, warehouse, property) and leaves the
  // dataset on the next variant's first row or at its end.
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // The row, its values, stock rows and barcodes; nothing (0) for a variant
  // of a variable-values property.
  int Insertar(TIBSQL& sql) override;
  // Issues nothing.
  int Eliminar(TIBSQL& sql) override;
  // The row, the minimum and maximum of its stock rows (adding and deleting
  // rows as the list says) and its barcodes; not its values.
  int Actualizar(TIBSQL& sql) override;
  int ActualizarPrecios(TIBSQL& sql);

  // Every field and flag, copies of the values (naming the same properties)
  // and of the stock rows (owned by this one); not the barcodes.
  void Copiar(const TDesglose& otro);
  void LimpiarValores() { Valores.clear(); }
  void LimpiarStock();
  void LimpiarCodigosBarras();
  // The stored stock rows of the variant; returns how many.
  int CargarStock(TIBQuery& query);
  bool ExisteEnAlmacen(TIBQuery& query, const TAlmacen& almacen);
  // Index of the stock row of that warehouse's code, or -1.
  int BuscarStock(const TAlmacen& almacen) const;
  // No value belongs to a property with variable values.
  bool SinValoresVariables() const;
  // Takes `cantidad` (already multiplied by the line's factor; negative puts
  // it in) out of this variant's stock row in `almacen`, or, for a
  // variable-values variant, out of the article's ARTALMACEN row there.
  // False when that row is missing; true, with no statement, when the
  // article does not move stock.
  bool DescontarStock(TIBSQL& sql, TAlmacen& almacen, double cantidad);
  double GetFactorUnidades() const { return 1; }
  // "Color: Rojo, Talla: XL 03/03/2025": the values with their properties'
  // names, then the expiry date when it has one.
  std::string GetDescripcionPropiedades() const;
  // "Rojo, XL 03/03/2025".
  std::string GetDescripcionValores() const;

  int InsertarValores(TIBSQL& sql);
  int InsertarStock(TIBSQL& sql);
  int InsertarCodigosBarras(TIBSQL& sql);
  void ActualizarStock(TIBSQL& sql);
  int EliminarStockSobrante(TIBSQL& sql);
  int ActualizarCodigosBarras(TIBSQL& sql);
  int EliminarCodigosBarrasSobrantes(TIBSQL& sql);

  TStock& NuevoStock();
  TCodigoBarras& NuevoCodigoBarras();

  void SetDesglose(int32_t v) { Desglose = v; }
  void SetFactor(double v) { Factor = v; }
  void SetFactorCompra(double v) { FactorCompra = v; }
  void SetImpTasa(double v) { ImpTasa = v; }
  void SetPorTasa(double v) { PorTasa = v; }
  void SetDtoCompra(double v) { DtoCompra = v; }
  void SetCosteBruto(double v) { CosteBruto = v; }

  int32_t Desglose = 1;
  double Tarifa1 = 0, Tarifa2 = 0, Tarifa3 = 0, Tarifa1S = 0, Tarifa2S = 0, Tarifa3S = 0;
  double MargenT1 = 0, MargenT2 = 0, MargenT3 = 0, MargenT1S = 0, MargenT2S = 0, MargenT3S = 0;
  double MargenComT1 = 0, MargenComT2 = 0, MargenComT3 = 0, MargenComT1S = 0, MargenComT2S = 0, MargenComT3S = 0;
  double Factor = 1, FactorCompra = 1;
  bool Generado = false;
  TArticulo* Articulo = nullptr;
  bool Seleccionado = false;
  std::string Imagen;
  double Cantidad = 0;
  double PrecioCoste = 0, ImpTasa = 0, PorTasa = 0, DtoCompra = 0, CosteBruto = 0;
  TDateTime FechaCad;
  bool Visible = true;
  std::vector<TValorPropiedad> Valores;  // each owns the property that names it
  std::vector<std::unique_ptr<TStock>> Stocks;
  std::vector<std::unique_ptr<TCodigoBarras>> CodigosBarras;

 private:
  void EnlazarFila(TIBSQL& sql) const;
  std::string Describir(bool conPropiedades) const;
};
