#pragma once
// The due dates of invoices and tickets: TVencimientoCobro (a customer's
// instalment of a sales invoice, table VENCIMIENTOCOBRO), TVencimientoPago
// (an instalment owed to a supplier on a purchase invoice, VENCIMIENTOPAGO)
// and TVencimientoTPV (a customer's instalment of a point-of-sale invoice or
// ticket, VENCIMIENTOTPV). Each adds to its VENCIMIENTO row one row that ties
// it to its document, customer or supplier, instalment number and paid flag.
//
// Ownership: each creates and owns its customer or supplier object. The
// document pointers (Factura, FacturaTPV, Ticket) are the caller's and not
// owned, unless the due date created the document itself (Consultar, a
// portfolio's loader, Copiar): then it owns and frees it.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>

#include "erp/documents/vencimiento.h"

class TCliente;
class TProveedor;
class TFacturaSalidaAlmacen;
class TFacturaEntradaAlmacen;
class TFacturaTPV;
class TTicket;

// What the sales and purchase invoice kinds share: the invoice the due date
// belongs to, the caller's or its own.
template <class F>
class TVencimientoDeFactura : public TVencimiento {
 public:
  // What tells the kinds apart besides their class: the kind letter, the
  // notice Eliminar shows for a collected or paid due date (with its code)
  // and its title, the SELECT of the invoice's stored instalment numbers
  // (parameters serie_ and factura_) and the name SiguienteNumeroLibre gives
  // itself when there is no invoice.
  struct TClase {
    char tipo;
    const char* textoPagado;
    const char* tituloEliminar;
    const char* numerosDeFactura;
    const char* nombreSiguiente;
  };

  // Refuses (a notice, 0, nothing deleted) a collected or paid due date and
  // one that belongs to an invoice, then the base's refusals.
  int Eliminar(TIBSQL& sql) override;
  // First free instalment number of the invoice (which must be set).
  int32_t SiguienteNumeroLibre(TIBQuery& query) override;

  // Makes `f` this due date's invoice, owned by it.
  void SetFacturaPropia(std::unique_ptr<F> f) {
    facturaPropia_ = std::move(f);
    Factura = facturaPropia_.get();
  }
  bool GetPropietarioFactura() const { return facturaPropia_ != nullptr; }

  F* Factura = nullptr;  // the invoice; see ownership above

 protected:
  explicit TVencimientoDeFactura(const TClase& clase) : TVencimiento(clase.tipo), clase_(clase) {}

 private:
  const TClase& clase_;
  std::unique_ptr<F> facturaPropia_;
};

class TVencimientoCobro : public TVencimientoDeFactura<TFacturaSalidaAlmacen> {
 public:
  TVencimientoCobro();
  ~TVencimientoCobro() override;

  // VENCIMIENTO, the opening movement (DEBE = IMPORTE), then VENCIMIENTOCOBRO;
  // returns the rows of the last insert.
  int Insertar(TIBSQL& sql) override;
  // Loads the due date of the present code through VIEW_VENCIMIENTOS, with
  // its invoice (created and owned) and customer; returns the rows.
  int Consultar(TIBQuery& query) override;
  char GetCobroPago() const override { return Cobrado; }
  // Stores COBRADO; returns the rows updated.
  int GuardarCobrado(TIBSQL& sql);

  TCliente& GetCliente() const { return *cliente_; }

  char Cobrado = 'N';  // COBRADO: 'S' collected

 protected:
  void GuardarCobroPago(TIBSQL& sql) override { GuardarCobrado(sql); }
  void SetCobroPago(char v) override { Cobrado = v; }

 private:
  std::unique_ptr<TCliente> cliente_;
};

class TVencimientoPago : public TVencimientoDeFactura<TFacturaEntradaAlmacen> {
 public:
  TVencimientoPago();
  ~TVencimientoPago() override;

  // VENCIMIENTO, the opening movement (HABER = IMPORTE), then VENCIMIENTOPAGO.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  char GetCobroPago() const override { return Pagado; }
  // Stores PAGADO; returns the rows updated.
  int GuardarPagado(TIBSQL& sql);

  TProveedor& GetProveedor() const { return *proveedor_; }

  char Pagado = 'N';  // PAGADO: 'S' paid

 protected:
  void GuardarCobroPago(TIBSQL& sql) override { GuardarPagado(sql); }
  void SetCobroPago(char v) override { Pagado = v; }

 private:
  std::unique_ptr<TProveedor> proveedor_;
};

class TVencimientoTPV : public TVencimiento {
 public:
  TVencimientoTPV();
  ~TVencimientoTPV() override;

  // Reads only VENCIMIENTO_, FECHA, NUMERO, CONCEPTO, IMPORTE and CID.
  void CargarDeDataSet(TDataSet& ds) override;
  // VENCIMIENTO, the opening movement, then VENCIMIENTOTPV for the
  // point-of-sale invoice or else the ticket. Without either it raises
  // before writing anything.
  int Insertar(TIBSQL& sql) override;
  // Loads the first row of the union of the view joined with the invoices
  // and with the tickets; returns the rows of the union (2 for a stored one).
  int Consultar(TIBQuery& query) override;
  // First free instalment number of the point-of-sale invoice (till, series,
  // number), which must be set.
  int32_t SiguienteNumeroLibre(TIBQuery& query) override;
  char GetCobroPago() const override { return Cobrado; }
  int GuardarCobrado(TIBSQL& sql);
  // Makes this a copy of `origen` (not the paid letter, seller or CID); its
  // invoice or ticket is copied into one this due date owns. Returns *this.
  TVencimientoTPV& Copiar(const TVencimientoTPV& origen);

  TCliente& GetCliente() const { return *cliente_; }
  void SetFacturaTPVPropia(std::unique_ptr<TFacturaTPV> f);
  void SetTicketPropio(std::unique_ptr<TTicket> t);
  bool GetPropietarioFactura() const { return facturaPropia_ != nullptr; }
  bool GetPropietarioTicket() const { return ticketPropio_ != nullptr; }

  char Cobrado = 'N';
  TFacturaTPV* FacturaTPV = nullptr;  // see ownership above
  TTicket* Ticket = nullptr;          // see ownership above

 protected:
  void GuardarCobroPago(TIBSQL& sql) override { GuardarCobrado(sql); }
  void SetCobroPago(char v) override { Cobrado = v; }

 private:
  std::unique_ptr<TCliente> cliente_;
  std::unique_ptr<TFacturaTPV> facturaPropia_;
  std::unique_ptr<TTicket> ticketPropio_;
};
