/*
 * Stores, totals and deletes a delivery note and the invoice over it as one document. The base
 * class fixes the order of the steps on plain TDocumento objects, TFacturaDirectaDe supplies the
 * steps that need the concrete classes, and its subclasses number and insert the invoice. Storing
 * or totalling the note is followed by Reconstruir, because the invoice is made up again from the
 * note, and TomarClave then brings the invoice's key up to the direct invoice.
 */
#include "erp/invoices/facturadirecta.h"

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

TFacturaDirecta::TFacturaDirecta(std::unique_ptr<TDocumento> factura, std::unique_ptr<TDocumento> albaran)
    : factura_(std::move(factura)), albaran_(std::move(albaran)) {}

int TFacturaDirecta::Eliminar(TIBSQL& sql) {
  const int filas = factura_->Eliminar(sql);
  if (filas == 0) return 0;
  albaran_->RevertirStock(sql);
  albaran_->Eliminar(sql);
  return filas;
}

int TFacturaDirecta::Insertar(TIBSQL& sql) {
  // Opened on the statement's own transaction, so its reads see what `sql` has written and not yet
  // committed.
  TIBQuery query(sql.Database(), sql.Transaction());
  if (albaran_->GetSerie()->Consultar(query) == 0) throw Exception("\xC2\xA1La serie indicada no existe!");
  PrepararAlbaran(query);
  if (albaran_->Insertar(sql) == 0) return 0;
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  // Rebuilding can give the invoice the note's series, and InsertarFactura may number from that
  // series' counters, so they are read in between.
  factura_->GetSerie()->Consultar(query);
  InsertarFactura(sql, query);
  TomarClave();
  return 1;
}

void TFacturaDirecta::CalcularTotales(TIBQuery& query) {
  albaran_->CalcularTotales(query);
  // Read before Reconstruir, because taking a note into an emptied invoice can mark it for
  // insertion; an invoice already stored is then marked back as an update.
  const bool guardada = !factura_->GetNuevo();
  Reconstruir(query);
  if (guardada) factura_->MarcarPorActualizar();
  factura_->CalcularTotales(query);
  Total = factura_->GetTotal();
}

std::string TFacturaDirecta::GetDescripcion() { return factura_->GetDescripcion(); }

void TFacturaDirecta::LimpiarFirma() {
  TDocumento::LimpiarFirma();
  factura_->LimpiarFirma();
}

void TFacturaDirecta::TomarClave() {
  Serie->SetSerie(factura_->GetSerie()->GetSerie());
  Numero = factura_->GetNumero();
  MarcarGuardado();
}

// The typed pointers point at the two documents just handed to the base, which is built first. The
// casts hold because this same constructor made the objects with those types.
template <class TipoAlbaran, class TipoFactura>
TFacturaDirectaDe<TipoAlbaran, TipoFactura>::TFacturaDirectaDe(const char* nombreClase, TLibroFacturas libro)
    : TFacturaDirecta(std::make_unique<TipoFactura>(), std::make_unique<TipoAlbaran>()),
      albaran_(static_cast<TipoAlbaran*>(&Albaran())),
      factura_(static_cast<TipoFactura*>(&Factura())),
      libro_(libro) {
  NombreClase = nombreClase;
}

template <class TipoAlbaran, class TipoFactura>
int TFacturaDirectaDe<TipoAlbaran, TipoFactura>::GuardarTicketBaiId(TIBSQL& sql) {
  return GuardarTicketBaiIdFactura(sql, libro_);
}

template <class TipoAlbaran, class TipoFactura>
void TFacturaDirectaDe<TipoAlbaran, TipoFactura>::Reconstruir(TIBQuery& query) {
  // The order counts. The purchase invoice's AnadirAlbaran refuses a note flagged as invoiced, and
  // takes series and supplier from a note only while it holds none, so the invoice is emptied and
  // the flag cleared first.
  factura_->LimpiarLineas();
  factura_->SetAnticipoTotal(0);
  albaran_->SetFacturado(0);
  factura_->AnadirAlbaran(albaran_, query);
}

namespace {

// Raises when the note's supplier, respectively customer, does not exist.
void ComprobarTercero(TAlbaranCompra& albaran, TIBQuery& query) {
  if (!albaran.GetProveedor().Existe(query))
    throw Exception("\xC2\xA1"
                    "El proveedor indicado no existe!");
}

void ComprobarTercero(TAlbaranVenta& albaran, TIBQuery& query) {
  if (!albaran.GetClienteSalida().Existe(query))
    throw Exception("\xC2\xA1"
                    "El cliente indicado no existe!");
}

}  // namespace

template <class TipoAlbaran, class TipoFactura>
void TFacturaDirectaDe<TipoAlbaran, TipoFactura>::PrepararAlbaran(TIBQuery& query) {
  // The note's class picks the overload: supplier for purchases, customer for sales.
  ComprobarTercero(*albaran_, query);
  if (albaran_->GetAlmacen().Consultar(query) == 0)
    throw Exception("\xC2\xA1"
                    "El almac\xC3\xA9n indicado no existe!");
  albaran_->SetFinalizado(0);
}

template <class TipoAlbaran, class TipoFactura>
void TFacturaDirectaDe<TipoAlbaran, TipoFactura>::GuardarSobreAlbaran(TIBSQL& sql, TIBQuery& query) {
  albaran_->Guardar(sql);
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  // Reconstruir can leave the invoice marked for insertion, while its row already exists; the mark
  // must be changed before Guardar.
  factura_->MarcarPorActualizar();
  factura_->SetFDirecta(1);
  factura_->Guardar(sql);
}

// The header declares these two as extern templates, so the units that include it depend on the
// code made here.
template class TFacturaDirectaDe<TAlbaranCompra, TFacturaEntradaAlmacen>;
template class TFacturaDirectaDe<TAlbaranVenta, TFacturaSalidaAlmacen>;
