#pragma once
// Intermediate base of the sales invoices and tickets: adds the seller and
// the customer, the header amounts per VAT rate, the lines and the payment
// split. The till's shift and the table position are the point of sale's
// (TDocumentoCaja, erp/pos/documentocaja.h), which answers the till's series
// and code asked here.
//
// Ownership: the document owns its seller and customer (embedded), its lines
// and its payment split (made by the subclasses that keep one).
// A line handed out by GetLinea or GetLineas is the document's: callers
// never free it, and it lives until the list is emptied (LimpiarLineas) or
// the document goes. An entry of the list may be empty (nullptr); whoever
// walks the lines skips it.
// Threads: one at a time, as every document.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documento.h"

class TConjuntoImportesFP;
class TLineaVenta;
class TVencimientoTPV;

class TDocumentoVenta : public TDocumento {
 public:
  TDocumentoVenta();
  ~TDocumentoVenta() override;

  // The row `fila` stands on, with what it refers to read through a query of
  // its own on the same connection and transaction.
  virtual void CargarDeDataSet(TIBQuery& fila) = 0;
  virtual bool Existe(TIBQuery& query) = 0;
  virtual void Limpiar() {}
  virtual void CargarLineas(TIBQuery& query) = 0;
  virtual void EliminarLineas(TIBSQL& sql) = 0;

  // Passes the total to the payment split (when the document has one).
  void SetTotalFormasPago(double total);

  TVendedor& GetVendedor() { return Vendedor; }
  // The customer the document embeds (the base's customer reference is separate).
  TCliente& GetClienteDocumento() { return ClienteDoc; }
  using TLineasVenta = std::vector<std::unique_ptr<TLineaVenta>>;
  // The line list, owned by the document (empty for a document that keeps
  // no sale lines).
  TLineasVenta& GetLineas() { return Lineas; }
  const TLineasVenta& GetLineas() const { return Lineas; }
  // Appends the line (the document takes it); the line.
  TLineaVenta& AgregarLinea(std::unique_ptr<TLineaVenta> linea);
  // The entry at `indice` of the line list; an index outside the list
  // raises EListError.
  TLineaVenta* GetLinea(int32_t indice) const;
  // The payment split; nullptr for a document that keeps none.
  TConjuntoImportesFP* GetFormasPago() const { return FormasPago.get(); }
  // The next NUM_LIN its sale lines take in their line table; each row a
  // line writes (line, dish, extra) takes one. 0 after construction.
  int32_t GetContadorLineas() const { return ContadorLineas; }
  void SetContadorLineas(int32_t v) { ContadorLineas = v; }

  std::string NOMCLI;
  double BONIFICACION = 0;  // amount taken off the total
  double APAGAR = 0;        // amount to pay
  std::string OBSERVACIONES;
  TDateTime FECHACIERRE = 0;
  double PORDTO = 0, IMPORTEDTO = 0, SUBTOTAL = 0, CUANTIAIVA = 0, CUANTIARECARGO = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  double IMPORTEIVA1 = 0, IMPORTEIVA2 = 0, IMPORTEIVA3 = 0;
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
  double PORCOMI_VENDEDOR = 0;  // the seller's commission rate
  // The cash desk's amounts: paid in cash, change given, put on the account,
  // paid by card, paid with vouchers.
  double CONTADO = 0, CAMBIO = 0, CUENTA = 0, TARJETA = 0, VALE = 0;
  // When set, an update leaves the stored shift opening date as it is.
  bool MantenerFechaApertura = false;

  // ---- what the lines ask of the sales document they belong to
  const TCliente* GetClienteLineas() const override { return &ClienteDoc; }
  TDocumentoVenta* GetDocumentoVenta() override { return this; }
  // The ticket number its lines take in LINEAVENTA_TEMP; 0 but for a ticket.
  virtual int32_t GetTicketTemporal() const { return 0; }
  // The parked ticket and kitchen order the kitchen rows of its lines belong
  // to; only a ticket has one: the others raise "Las comandas de cocina son
  // de un ticket aparcado".
  struct TComandaAparcada {
    int32_t idComanda = 0, ticket = 0, serie = 0, caja = 0;
  };
  virtual TComandaAparcada GetComandaAparcada() const;
  // How the customer vouchers its lines sell name the document: the sale
  // document kind ("ticket_", "factura_"), the observations ("Ticket
  // 1/25"), the block and the delegation they are numbered in. A document
  // that is neither ticket nor point-of-sale invoice names none of these.
  struct TOrigenBonos {
    std::string docVenta, observaciones;
    int32_t bloque = 0, delegacion = -1;
  };
  virtual TOrigenBonos GetOrigenBonos() const { return {}; }
  // Names this document as the one a point-of-sale due date belongs to (a
  // ticket or a point-of-sale invoice); the others name none.
  virtual void NombrarEnVencimiento(TVencimientoTPV&) {}
  // The series and the code of the till of the document's shift (the
  // point-of-sale documents' identity).
  virtual int32_t SerieCaja() const = 0;
  virtual int32_t CodigoCaja() const = 0;

 protected:
  // Frees the lines of the list and empties it.
  void VaciarLineas();

  TVendedor Vendedor;
  TCliente ClienteDoc;
  TLineasVenta Lineas;
  // Made by the subclasses that keep a payment split; none here.
  std::unique_ptr<TConjuntoImportesFP> FormasPago;
  int32_t ContadorLineas = 0;
};
