#pragma once
// What the direct invoices share (TFacturaDirectaSalida,
// TFacturaDirectaEntrada): an invoice entered in one step with the delivery
// note it covers. Storing stores the note (and its stock), builds the invoice
// over that one note, numbers it when needed, marks it direct (FDIRECTA 1)
// and stores it; the direct invoice's own series and number mirror the
// invoice's.
//
// Ownership: the direct invoice owns its note and its invoice, made by the
// constructor of TFacturaDirectaDe; the note goes first, then the invoice.
// Threads: one at a time; every operation runs on the caller's query or
// statement and commits nothing. Database errors reach the caller.
#include <memory>
#include <string>

#include "erp/documents/documento.h"

class TFacturaDirecta : public TDocumento {
 public:
  // Deletes the invoice first: when it refuses (0), nothing is touched.
  // Otherwise the note gives its stock back and goes. The invoice's result.
  int Eliminar(TIBSQL& sql) override;
  // Stores the note, builds the invoice over it and stores it numbered.
  // Raises "¡La serie indicada no existe!", or that the customer, supplier or
  // warehouse does not exist, before any write. 0 when the note was not
  // stored (no invoice then), else 1.
  int Insertar(TIBSQL& sql) override;
  void LimpiarLineas() override {}
  // The note's totals, then the invoice's over it; the total is the invoice's.
  void CalcularTotales(TIBQuery& query) override;
  // The invoice's description.
  std::string GetDescripcion() override;
  // The direct invoice's signature and its invoice's.
  void LimpiarFirma() override;
  // Store note and invoice as the caller's editing left them: the note saved,
  // the invoice built over it and saved (Guardar) or inserted as it is
  // numbered (InsertarDocumentos).
  virtual void GuardarDocumentos(TIBSQL& sql, TIBQuery& query) = 0;
  virtual void InsertarDocumentos(TIBSQL& sql, TIBQuery& query) = 0;

  // The invoice as a document (LimpiarFirma clears its signature too).
  TDocumento& GetFacturaDocumento() const { return *factura_; }

 protected:
  TFacturaDirecta(std::unique_ptr<TDocumento> factura, std::unique_ptr<TDocumento> albaran);
  // Empties the invoice and takes the note in again (not invoiced in
  // memory before, no advances).
  virtual void Reconstruir(TIBQuery& query) = 0;
  // Raises when the note's customer or supplier, or its warehouse, does not
  // exist; clears the note's finished flag.
  virtual void PrepararAlbaran(TIBQuery& query) = 0;
  // After the note is stored and the invoice rebuilt: numbers the invoice
  // when it has no number, dates it with the note and inserts it.
  virtual void InsertarFactura(TIBSQL& sql, TIBQuery& query) = 0;
  // Takes the invoice's series and number; marks the direct invoice stored.
  void TomarClave();
  TDocumento& Albaran() const { return *albaran_; }
  TDocumento& Factura() const { return *factura_; }

 private:
  // Declared so that the note goes before the invoice.
  std::unique_ptr<TDocumento> factura_;
  std::unique_ptr<TDocumento> albaran_;
};

class TAlbaranCompra;
class TAlbaranVenta;
class TFacturaEntradaAlmacen;
class TFacturaSalidaAlmacen;

// The direct invoice of one note class and its invoice class (made for
// TAlbaranCompra with TFacturaEntradaAlmacen and TAlbaranVenta with
// TFacturaSalidaAlmacen in facturadirecta.cpp): the typed note and invoice,
// and what both kinds do with them alike.
template <class TipoAlbaran, class TipoFactura>
class TFacturaDirectaDe : public TFacturaDirecta {
 public:
  TipoAlbaran& GetAlbaran() const { return *albaran_; }
  TipoFactura& GetFactura() const { return *factura_; }
  // TICKETBAI_ID on the row of the invoice's book, by the direct invoice's
  // own series, number and id.
  int GuardarTicketBaiId(TIBSQL& sql) override;

 protected:
  // `libro`: the book of the invoice's row.
  TFacturaDirectaDe(const char* nombreClase, TLibroFacturas libro);
  void Reconstruir(TIBQuery& query) override;
  void PrepararAlbaran(TIBQuery& query) override;
  // Saves the note and applies its stock, rebuilds the invoice over it and
  // saves it, marked direct, as an update.
  void GuardarSobreAlbaran(TIBSQL& sql, TIBQuery& query);

  TipoAlbaran* const albaran_;  // owned by the base
  TipoFactura* const factura_;  // owned by the base

 private:
  const TLibroFacturas libro_;
};

extern template class TFacturaDirectaDe<TAlbaranCompra, TFacturaEntradaAlmacen>;
extern template class TFacturaDirectaDe<TAlbaranVenta, TFacturaSalidaAlmacen>;
