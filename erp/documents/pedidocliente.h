#pragma once
// A customer order (SALIDAALMACEN, TIPO_ 9): a delivery note's header and
// lines with an expected and an actual delivery date, an order state, the
// purchased state of its lines (COMPRADO) and the prospect customer it may
// be addressed to. Numbered from the series' next order number; moves no
// stock and is not collected. Delivery notes serve its lines; it is built
// from a sales quotation.
//
// Ownership: the order owns its prospect and what a delivery note owns.
// Lifetime: that of its holder. Threads: one thread at a time; operations
// run on the caller's query or statement and commit nothing.
#include <cstdint>
#include <memory>

#include "erp/documents/albaranventa.h"

class TPosibleCliente;
class TPresupuesto;

class TPedidoCliente : public TAlbaranVenta {
 public:
  TPedidoCliente();
  ~TPedidoCliente() override;

  // The advance test (its refusal shown alone, 0), the delivery note's
  // insert, then the order's own columns with the served and purchased
  // states of the lines. The rows of the order's statement.
  int Insertar(TIBSQL& sql) override;
  // The same around the delivery note's update; ESTADOPEDIDO is stored as 1
  // once lines are served, and becomes 1 in memory when all are.
  int Actualizar(TIBSQL& sql) override;
  // References from and to the order (both sides), its lines, its header.
  int Eliminar(TIBSQL& sql) override;
  int EliminarReferencias(TIBSQL& sql) override;
  int CargarDeDataSet(TIBQuery& ds) override;
  int CargarLineas(TIBQuery& query) override;

  // Takes `cantidad` of a quotation line (not fully ordered) into the
  // order: an order without lines starts from the quotation (its prospect
  // too) and is not stored here; the quotation line's ordered quantity grows
  // in memory and in its row. 1 when the line was taken; it carries the
  // amounts of its quantity, as the lines GenerarDesdePresupuesto takes do.
  int ServirLinea(TLineaAlmacen* origen, TIBQuery& query, double cantidad) override;
  // Takes what is left to order of every quotation line not fully ordered;
  // the expected delivery is the quotation's delivery day unless it is past.
  // 1 when the lines were taken; 0 for no quotation, a fully ordered one or
  // one of another series or customer.
  int GenerarDesdePresupuesto(TPresupuesto* presupuesto, TIBQuery& query);

  // What is not served yet: TOTAL when nothing is; for a partly served order
  // each stored line's share of its amount with VAT and surcharge by the
  // quantity not served (lines of quantity 0 have none); 0 when all is.
  double CalcularImportePendiente(TIBQuery& query);

  void SetFechaPrevEntrega(TDateTime v) { FECHAPREVENTREGA = v; }
  void SetComprado(int32_t v) { COMPRADO = v; }
  void SetEstadoPedido(int16_t v) { ESTADOPEDIDO = v; }
  int16_t GetEstadoPedido() const { return ESTADOPEDIDO; }
  int32_t GetComprado() const { return COMPRADO; }
  TPosibleCliente& GetPosibleCliente() const { return *posible_; }

  TDateTime FECHAPREVENTREGA = 0;  // 0: not set, stored as NULL
  TDateTime FECHAREALENTREGA = 0;  // stored only while served or partly served
  int16_t ESTADOPEDIDO = 0;
  int32_t COMPRADO = 0;

 protected:
  TPosibleCliente* GetPosible() const override { return posible_.get(); }
  void LeerCabeceraPropia(TDataSet& ds) override;

 private:
  int GrabarPedido(TIBSQL& sql, int16_t estado);
  // The advance test; false (its text shown) when refused.
  bool AnticipoAdmitido();

  std::unique_ptr<TPosibleCliente> posible_;
};
