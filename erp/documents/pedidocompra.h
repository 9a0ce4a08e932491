#pragma once
// The purchase order (type 9): a purchase delivery note's row and lines
// (ENTRADAALMACEN, LINEAENTRADA) with its own columns: expected and actual
// receipt dates, its state, the served state from its lines and a prospect
// supplier that may stand in for a supplier. It moves no stock. It is made
// from a purchase quotation, from one line of an incoming document or from
// one line of a sales document (for the article's usual supplier).
//
// Use: as a purchase delivery note; the generators fill a new order (or add
// to one of the same series and supplier) and the caller stores it with
// Guardar. Ownership: the order owns its prospect supplier besides what the
// note owns; the source documents and lines it is given stay the caller's.
// Lifetime: one document, one caller. Threads: one thread at a time, on the
// caller's query or statement of an open transaction; nothing commits. A
// failure after a write is shown and raised again (the caller rolls back).
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/albarancompra.h"
#include "platform/datetime.h"

class TAlmacen;
class TPosibleProveedor;
class TProveedor;
class TVendedor;

class TPedidoCompra : public TAlbaranCompra {
 public:
  TPedidoCompra();
  ~TPedidoCompra() override;

  // Its own columns (state 1 once served, the actual receipt date from the
  // first served line), then the note's update, then its advances. The rows
  // of its own update; 0 when refused.
  int Actualizar(TIBSQL& sql) override;
  // The note's header, then the dates, served state, state, prospect (read),
  // advances and finished flag. Always 0; a failure is shown and raised.
  int CargarDeDataSet(TIBQuery& ds) override;
  // The note's header reader, then the prospect's code and the state.
  int CargarCabecera(TIBQuery& query) override;
  // The note's insert, then its own columns and advances; the rows of its
  // own update, 0 when refused.
  int InsertarConComprobacion(TIBSQL& sql, bool comprobar) override;
  // Links from and to the order on both sides, then its lines; rows deleted
  // from the outgoing side's links.
  int EliminarReferencias(TIBSQL& sql) override;
  // The note's loader; the query is closed.
  int CargarLineas(TIBQuery& query) override;

  // Takes the lines of a quotation not yet ordered (each for what remains of
  // it, with the amounts of that); 1 when the quotation was taken, else 0.
  // The expected receipt date follows the quotation's reception date either
  // way. Each line taken below carries the amounts of its quantity too.
  virtual int GenerarDesdePropuesta(TEntradaAlmacen* origen, TIBQuery& query);
  // Adds `cantidad` of one line of an incoming document; 1 or 0.
  virtual int AnadirLineaPropuesta(TLineaAlmacen* linea, TIBQuery& query, double cantidad);
  // Adds `cantidad` of one line of a sales document, bought from the line
  // article's usual supplier at its cost price; 1 or 0.
  virtual int AnadirLineaVenta(TLineaAlmacen* linea, TIBQuery& query, TIBSQL& sql, double cantidad);
  // What is still to be received: the total when nothing was served, the
  // pending part of each line when some was, 0 when all was.
  virtual double CalcularImportePendiente(TIBQuery& query);

  TPosibleProveedor& GetPosibleProveedor() const { return *posibleProveedor_; }
  TDateTime GetFechaPrevRecepcion() const { return FECHAPREVRECEPCION; }
  TDateTime GetFechaRealRecepcion() const { return FECHAREALRECEPCION; }
  void SetFechaRealRecepcion(TDateTime v) { FECHAREALRECEPCION = v; }
  int16_t GetEstadoPedido() const { return ESTADOPEDIDO; }
  void SetEstadoPedido(int16_t v) { ESTADOPEDIDO = v; }

 protected:
  TPosibleProveedor* GetPosibleProveedorDocumento() override { return posibleProveedor_.get(); }

 private:
  // What a new order takes from its source: series, seller, supplier and
  // warehouse (the rest by each generator).
  struct Origen {
    int32_t serie;
    const TVendedor& vendedor;
    const TProveedor& proveedor;
    const TAlmacen& almacen;
  };
  // Starts a new order from the source (1), or accepts it when the order
  // has lines of the same series and supplier (1, else 0).
  int TomarCabecera(const Origen& origen, TIBQuery& query);
  // The order's own columns; ESTADOPEDIDO bound as given.
  int GuardarPedido(TIBSQL& sql, int16_t estado, bool minusculas);
  void GuardarAnticiposPedido(TIBSQL& sql);

  TDateTime FECHAPREVRECEPCION = 0;
  TDateTime FECHAREALRECEPCION = 0;
  int16_t ESTADOPEDIDO = 0;
  std::unique_ptr<TPosibleProveedor> posibleProveedor_;
};
