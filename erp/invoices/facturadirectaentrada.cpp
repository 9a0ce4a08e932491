/*
 * Completes the direct invoice for purchases: numbers the invoice from its series' purchase
 * counter and inserts, updates or loads it together with its receipt, whose date it takes in
 * InsertarFactura.
 */
#include "erp/invoices/facturadirectaentrada.h"

#include "erp/documents/albarancompra.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

TFacturaDirectaEntrada::TFacturaDirectaEntrada()
    : TFacturaDirectaDe("TFacturaDirectaEntrada", TLibroFacturas::Compras) {}

void TFacturaDirectaEntrada::Numerar(TIBSQL& sql, TIBQuery& query) {
  TSerie& serie = *factura_->GetSerie();
  // The counter is stored one past the free number and the invoice takes the counter less one:
  // with 42 free, the counter becomes 43 and the invoice 42. This relies on the update also
  // leaving the new value in `serie`.
  serie.ActualizarSiguienteFacturaCompra(sql, factura_->SiguienteNumero(query) + 1);
  factura_->SetNumero(serie.GetContador(TSerie::SigFacturaCompra) - 1);
}

void TFacturaDirectaEntrada::InsertarFactura(TIBSQL& sql, TIBQuery& query) {
  if (factura_->GetNumero() == 0) Numerar(sql, query);
  // Replaces the current time that AnadirAlbaran gave the invoice.
  factura_->SetFechaFactura(albaran_->GetFecha());
  factura_->SetFDirecta(1);
  factura_->Insertar(sql);
}

int TFacturaDirectaEntrada::Actualizar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  GuardarSobreAlbaran(sql, query);
  MarcarGuardado();
  return 1;
}

int TFacturaDirectaEntrada::Cargar(TIBQuery& query) {
  albaran_->Cargar(query);
  const int filas = factura_->Cargar(query);
  Total = factura_->GetTotal();
  // Needs the invoice loaded, since the direct invoice's own key is overwritten from it.
  TomarClave();
  return filas;
}

void TFacturaDirectaEntrada::GuardarDocumentos(TIBSQL& sql, TIBQuery&) {
  if (Nuevo) Insertar(sql);
  else Actualizar(sql);
}

void TFacturaDirectaEntrada::InsertarDocumentos(TIBSQL& sql, TIBQuery& query) {
  albaran_->Insertar(sql);
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  factura_->GetSerie()->Consultar(query);
  Numerar(sql, query);
  factura_->SetFDirecta(1);
  factura_->Insertar(sql);
  TomarClave();
}
