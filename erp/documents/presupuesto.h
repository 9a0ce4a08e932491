#pragma once
// A sales quotation (SALIDAALMACEN, TIPO_ 8): a delivery note's header and
// lines with a validity date, a promised delivery date, a quotation state,
// the ordered state of its lines (PEDIDO) and the prospect customer it may
// be addressed to. Numbered from the series' next quotation number; moves
// no stock and is not collected. Customer orders are built from it.
//
// Ownership: the quotation owns its prospect and what a delivery note owns.
// Lifetime: that of its holder. Threads: one thread at a time; operations
// run on the caller's query or statement and commit nothing.
#include <cstdint>
#include <memory>

#include "erp/documents/albaranventa.h"

class TPosibleCliente;

class TPresupuesto : public TAlbaranVenta {
 public:
  TPresupuesto();
  ~TPresupuesto() override;

  // Raises (writing nothing) for a warehouse that does not exist; numbers a
  // new quotation from the series, inserts the header and stores the
  // quotation's own columns. A refusal of the header once the counter was
  // written raises for the caller's rollback. The rows of the last statement.
  int Insertar(TIBSQL& sql) override;
  // The delivery note's update, then the quotation's columns; the state
  // becomes 1 in the row once lines are ordered, and in memory when all are.
  int Actualizar(TIBSQL& sql) override;
  int CargarDeDataSet(TIBQuery& ds) override;
  int CargarLineas(TIBQuery& query) override;

  void SetEstadoPresupuesto(int16_t v) { ESTADOPRESUPUESTO = v; }
  int16_t GetEstadoPresupuesto() const { return ESTADOPRESUPUESTO; }
  TPosibleCliente& GetPosibleCliente() const { return *posible_; }

  TDateTime FECHAVIGENCIA = 0;  // 0: not set, stored as NULL
  TDateTime FECHAENTREGA = 0;   // promised delivery; 0: not set
  int16_t ESTADOPRESUPUESTO = 0;

 protected:
  TPosibleCliente* GetPosible() const override { return posible_.get(); }
  void LeerCabeceraPropia(TDataSet& ds) override;

 private:
  int GrabarPresupuesto(TIBSQL& sql, int16_t estado);

  std::unique_ptr<TPosibleCliente> posible_;
};
