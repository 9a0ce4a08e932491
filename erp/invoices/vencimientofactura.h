#pragma once
// The due dates of invoices: TVencimientoCobro (a customer's instalment of a
// sales invoice, table VENCIMIENTOCOBRO) and TVencimientoPago (an instalment
// owed to a supplier on a purchase invoice, VENCIMIENTOPAGO). Each adds to
// its VENCIMIENTO row one row that ties it to its invoice, customer or
// supplier, instalment number and paid flag.
//
// Ownership: each creates and owns its customer or supplier object. The
// invoice (Factura) is the caller's and not owned, unless the due date
// created it itself (Consultar, a portfolio's loader): then it owns and
// frees it.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>

#include "erp/receivables/vencimientocobro.h"

class TCliente;
class TProveedor;
class TFacturaSalidaAlmacen;
class TFacturaEntradaAlmacen;

// What the sales and purchase invoice kinds share: the invoice (F) the due
// date belongs to, the caller's or its own, and its customer or supplier (T).
template <class F, class T>
class TVencimientoDeFactura : public TVencimientoCobroPago {
 public:
  // What tells the kinds apart besides their class: the kind letter, the
  // entity's name and tag, the insert of the kind's row (parameters SERIE_,
  // FACTURA_, NUMERO, VENCIMIENTO_, the paid letter's column and the
  // customer's or supplier's column), the update of the paid letter, the
  // look-up's select list and FROM, the notice Eliminar shows for a
  // collected or paid due date (with its code) and its title, the SELECT of
  // the invoice's stored instalment numbers (parameters serie_ and factura_)
  // and the name SiguienteNumeroLibre gives itself when there is no invoice.
  struct TClase {
    char tipo;
    const char *nombre, *tag;
    const char *insertar, *columnaTercero;
    const char *guardarLetra, *columnaLetra;
    const char *columnas, *desde;
    const char *textoPagado, *tituloEliminar;
    const char *numerosDeFactura, *nombreSiguiente;
  };

  ~TVencimientoDeFactura() override;

  // VENCIMIENTO, the opening movement, then the kind's row; returns the rows
  // of the last insert.
  int Insertar(TIBSQL& sql) override;
  // Loads the due date of the present code through VIEW_VENCIMIENTOS, with
  // its invoice (created and owned) and its customer or supplier; returns
  // the rows.
  int Consultar(TIBQuery& query) override;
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
  // `letra`: the kind's paid letter member.
  TVencimientoDeFactura(const TClase& clase, char& letra);

  T& Tercero() const { return *tercero_; }

 private:
  const TClase& clase_;
  std::unique_ptr<T> tercero_;
  std::unique_ptr<F> facturaPropia_;
};

class TVencimientoCobro : public TVencimientoDeFactura<TFacturaSalidaAlmacen, TCliente> {
 public:
  TVencimientoCobro();

  // Stores COBRADO; returns the rows updated.
  int GuardarCobrado(TIBSQL& sql) { return GuardarLetra(sql); }
  TCliente& GetCliente() const { return Tercero(); }

  char Cobrado = 'N';  // COBRADO: 'S' collected
};

class TVencimientoPago : public TVencimientoDeFactura<TFacturaEntradaAlmacen, TProveedor> {
 public:
  TVencimientoPago();

  // Stores PAGADO; returns the rows updated.
  int GuardarPagado(TIBSQL& sql) { return GuardarLetra(sql); }
  TProveedor& GetProveedor() const { return Tercero(); }

  char Pagado = 'N';  // PAGADO: 'S' paid
};
