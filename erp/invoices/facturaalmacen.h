#pragma once
// What the invoices over delivery notes are alike, the purchase invoice
// (TFacturaEntradaAlmacen, over TDocumentoCompra) and the sales invoice
// (TFacturaSalidaAlmacen, over TDocumentoCaja): the copies of the notes they
// hold, their due dates and the advances they loaded, with the work both do
// alike on those lists (made for both in facturaalmacen.cpp).
//
// Ownership: the invoice owns the notes it holds (each points at the invoice
// while held), its due dates and the advances it loaded. Lifetime: what the
// getters return lives as long as the invoice, or until the next load
// replaces it. Threads: one thread at a time; database work on the caller's
// statement or query, never committed here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/statement.h"

template <class Base, class Albaran, class Vencimiento, class Anticipo>
class TFacturaAlmacen : public Base {
 public:
  using Albaranes = std::vector<std::unique_ptr<Albaran>>;
  using Vencimientos = std::vector<std::unique_ptr<Vencimiento>>;
  using Anticipos = std::vector<std::unique_ptr<Anticipo>>;

  // The held notes are told first that no invoice holds them any more.
  ~TFacturaAlmacen() override;

  // Frees the held notes (each forgets this invoice first).
  void LimpiarLineas() override;
  // Stores VALIDADO alone.
  void SetValidado(TIBSQL& sql) override;
  // "Factura de Compra : 0001/0000042": the invoice's name, series and
  // number.
  std::string GetDescripcion() override;
  // TICKETBAI_ID on the invoice's row of its book.
  int GuardarTicketBaiId(TIBSQL& sql) override;
  // Frees the loaded advances; how many there were.
  int LimpiarAnticipos();
  // Every held note loads itself; the number held.
  int CargarAlbaranes(TIBQuery& query);

  Albaranes& GetAlbaranes() { return albaranes_; }
  // The due dates: loaded, or added by the caller before storing (owned).
  Vencimientos& GetVencimientos() { return vencimientos_; }
  // The advances the stored invoice applies (CargarAnticipos).
  Anticipos& GetAnticipos() { return anticipos_; }

 protected:
  // What tells the sides apart here: the invoice's name in descriptions, the
  // update of VALIDADO (parameters VALIDADO, FACTURA_ and SERIE_) and the
  // book the invoice's row is kept in.
  struct TFicha {
    const char* nombre;
    const char* validado;
    typename Base::TLibroFacturas libro;
  };

  explicit TFacturaAlmacen(const TFicha& ficha) : ficha_(ficha) {}

  // "0001/0000042": the series and number.
  std::string Clave() const;
  // Whether every held note is paid (collected).
  bool AlbaranesCobrados() const;
  // Advances are settled on the last due date: an invoice that applies them
  // (`anticipo`) without a due date raises, before anything is written.
  void ExigirVencimientos(double anticipo) const;
  // Hands each due date to `insertar` with the amount it adds: without
  // advances each with its amount, in order; with them (`conAnticipos`) the
  // last one first, as it takes them, then the others whose amount rounded
  // to cents is not 0, with that rounded amount.
  void InsertarEnOrden(bool conAnticipos, const std::function<void(Vencimiento&, double)>& insertar);
  // Replaces the held notes with those the rows of `select` with `clave`
  // name by TIPO_, SERIE_ and `columnaNumero` (a delivery note for type 10),
  // each pointing at this invoice and loaded whole; `query` is closed after.
  // The rows found.
  int CargarAlbaranesDe(TIBQuery& query, SqlLines select, SqlParams clave, const char* columnaNumero);
  // Asks the user whether a direct invoice's notes go with it.
  bool QuiereEliminarAlbaranes() const;
  // The stored notes, loaded again on `query`, give their stock back and go.
  void EliminarAlbaranes(TIBSQL& sql, TIBQuery& query);
  // Counts what this invoice uses of the advance `a` (portfolio side `es`)
  // as used by each of its movements after the opening one and settles that
  // much of the last due date, adding it to `suma`.
  void AplicarAnticipo(TIBSQL& sql, TIBQuery& query, Anticipo& a, char es, double& suma);

  Albaranes albaranes_;
  Vencimientos vencimientos_;
  Anticipos anticipos_;

 private:
  const TFicha ficha_;
};
