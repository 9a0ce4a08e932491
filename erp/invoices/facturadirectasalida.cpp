/*
 * Completes the direct invoice for sales, where the note to edit is put together from the stored
 * invoice. Cargar gathers the lines of the invoice's sales notes into the one note and empties the
 * invoice, and every storing path fills it again through Reconstruir. Insertar also carries the
 * note's discount to the invoice, and Actualizar stores the due dates anew.
 */
#include "erp/invoices/facturadirectasalida.h"

#include "customers/cliente.h"
#include "customers/direccionenvio.h"
#include "customers/subcuenta.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/albaranventa.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/masters/formapago.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"

namespace {

// What the note takes of the first note its invoice holds when loaded.
void CopiarDatos(TAlbaranVenta& d, const TAlbaranVenta& o) {
  // Header data only; Cargar adds the lines itself. It calls this for one note, so later notes
  // with another discount or address do not overwrite the first one's.
  d.GetClienteSalida().Copiar(o.GetClienteSalida());
  d.SetNumeroTarjeta(o.GetNumeroTarjeta());
  d.GetSubcuenta().Copiar(o.GetSubcuenta());
  d.GetDireccionEnvio().Copiar(o.GetDireccionEnvio());
  d.GetVendedor().Asignar(o.GetVendedor());
  d.REFERENCIA = o.REFERENCIA;
  d.NUMBULTOS = o.NUMBULTOS;
  d.PORDTO = o.PORDTO;
  d.SetPorRecFinanciero(o.GetPorRecFinanciero());
  d.GetFormaPago().Copiar(o.GetFormaPago());
  d.IMPRETENCION = o.IMPRETENCION;
  d.TOTALTASAS = o.TOTALTASAS;
  d.TOTALIVA_TASAS = o.TOTALIVA_TASAS;
  d.TOTALRECARGO_TASAS = o.TOTALRECARGO_TASAS;
}

}  // namespace

TFacturaDirectaSalida::TFacturaDirectaSalida() : TFacturaDirectaDe("TFacturaDirectaSalida", TLibroFacturas::Ventas) {}

void TFacturaDirectaSalida::InsertarFactura(TIBSQL& sql, TIBQuery& query) {
  // Set before the totals so that they can use it, and again after them in case the calculation
  // clears it, as the purchase invoice's does.
  factura_->PORDTO = albaran_->PORDTO;
  if (factura_->GetNumero() == 0) {
    TSerie& serie = *factura_->GetSerie();
    // The same scheme as for purchases, on the sales counter. An invoice that already has a number
    // leaves the counter alone.
    serie.ActualizarSiguienteFactura(sql, factura_->SiguienteNumero(query) + 1);
    factura_->SetNumero(serie.GetContador(TSerie::SiguienteFactura) - 1);
  }
  factura_->SetFechaFactura(albaran_->GetFecha());
  factura_->CalcularTotales(query);
  factura_->PORDTO = albaran_->PORDTO;
  factura_->SetFDirecta(1);
  factura_->Insertar(sql);
}

int TFacturaDirectaSalida::Actualizar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  GuardarSobreAlbaran(sql, query);
  factura_->EliminarVencimientos(sql);
  // The balance is read after the old due dates have gone and before the new ones are added, so
  // the insertion starts from the current figure.
  factura_->GetClienteDocumento().ConsultarSaldo(query);
  factura_->InsertarVencimientos(sql, true);
  MarcarGuardado();
  return 1;
}

int TFacturaDirectaSalida::Cargar(TIBQuery& query) {
  // Only the direct invoice's key needs to be set by the caller; it is passed down here.
  factura_->GetSerie()->SetSerie(Serie->GetSerie());
  factura_->SetNumero(Numero);
  const int filas = factura_->Cargar(query);
  bool primera = true;
  for (const auto& nota : factura_->GetAlbaranes()) {
    auto* venta = dynamic_cast<const TAlbaranVenta*>(nota.get());
    // Notes of type 10 are the ones built as TAlbaranVenta; others are skipped and leave `primera`
    // true for the next.
    if (!venta) continue;
    albaran_->AgregarLineas(*venta);
    if (primera) CopiarDatos(*albaran_, *venta);
    primera = false;
  }
  // Must wait until the loop is over, because it destroys the notes that `venta` points at.
  factura_->LimpiarLineas();
  factura_->LimpiarVencimientos();
  Total = factura_->GetTotal();
  TomarClave();
  return filas;
}

void TFacturaDirectaSalida::GuardarDocumentos(TIBSQL& sql, TIBQuery& query) {
  // Adds no step of its own for the due dates after saving, where Actualizar does.
  GuardarSobreAlbaran(sql, query);
  MarcarGuardado();
}

void TFacturaDirectaSalida::InsertarDocumentos(TIBSQL& sql, TIBQuery& query) {
  albaran_->Insertar(sql);
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  factura_->SetFDirecta(1);
  factura_->Insertar(sql);
  TomarClave();
}
