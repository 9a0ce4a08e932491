#pragma once
// The purchase quotation (type 8): a quotation asked of a supplier or of a
// prospect supplier, stored as a purchase delivery note is (ENTRADAALMACEN,
// LINEAENTRADA) with its own columns: reception and validity dates, its
// state, its ordered state and the prospect supplier. It moves no stock and
// is never paid.
//
// Use: as a purchase delivery note; Insertar numbers a new quotation from
// its series. Ownership: the quotation owns its prospect supplier besides
// what the note owns. Lifetime: one document, one caller. Threads: one
// thread at a time, on the caller's query or statement of an open
// transaction; nothing commits. A failure after a write is shown and raised
// again (the caller rolls back).
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/albarancompra.h"
#include "platform/datetime.h"

class TPosibleProveedor;

class TPropuestaCompra : public TAlbaranCompra {
 public:
  TPropuestaCompra();
  ~TPropuestaCompra() override;

  // Checks the warehouse, numbers a new quotation (the series counter moves),
  // stores it as a note, then its own columns; the rows of the last.
  int Insertar(TIBSQL& sql) override;
  // As a note, then its own columns: a fully ordered quotation is stored
  // (and held) in state 1. Rows of the last; 0 when the note's update
  // refused or found no row.
  int Actualizar(TIBSQL& sql) override;
  // The note's header, then the dates, states, prospect (read) and the
  // finished flag. Always 0; a failure is shown and raised.
  int CargarDeDataSet(TIBQuery& ds) override;
  // The note's header reader, then the prospect's code and the state; the
  // query is left open on the row.
  int CargarCabecera(TIBQuery& query) override;
  // The note's lines, then the ordered state from them.
  int CargarLineas(TIBQuery& query) override;

  TPosibleProveedor& GetPosibleProveedor() const { return *posibleProveedor_; }
  TDateTime GetFechaRecepcion() const { return FECHARECEPCION; }
  void SetFechaRecepcion(TDateTime v) { FECHARECEPCION = v; }
  TDateTime GetFechaVigencia() const { return FECHAVIGENCIA; }
  int16_t GetEstadoPropuesta() const { return ESTADOPROPUESTA; }
  void SetEstadoPropuesta(int16_t v) { ESTADOPROPUESTA = v; }

 protected:
  TPosibleProveedor* GetPosibleProveedorDocumento() override { return posibleProveedor_.get(); }
  bool ComprobacionesSiempre() const override { return true; }

 private:
  // The quotation's own columns on its row, with the state given.
  int GuardarPropuesta(TIBSQL& sql, int16_t estado);

  TDateTime FECHARECEPCION = 0;
  int16_t ESTADOPROPUESTA = 0;
  TDateTime FECHAVIGENCIA = 0;
  std::unique_ptr<TPosibleProveedor> posibleProveedor_;
};
