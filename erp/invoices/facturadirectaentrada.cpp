#include "erp/invoices/facturadirectaentrada.h"

#include <memory>

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

TFacturaDirectaEntrada::TFacturaDirectaEntrada()
    : TFacturaDirecta(std::make_unique<TFacturaEntradaAlmacen>(), std::make_unique<TAlbaranCompra>()),
      albaran_(static_cast<TAlbaranCompra*>(&Albaran())),
      factura_(static_cast<TFacturaEntradaAlmacen*>(&Factura())) {
  NombreClase = "TFacturaDirectaEntrada";
}

TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;

void TFacturaDirectaEntrada::Reconstruir(TIBQuery& query) {
  factura_->LimpiarLineas();
  factura_->SetAnticipoTotal(0);
  albaran_->SetFacturado(0);
  factura_->AnadirAlbaran(albaran_, query);
}

void TFacturaDirectaEntrada::PrepararAlbaran(TIBQuery& query) {
  if (!albaran_->GetProveedor().Existe(query)) throw Exception("\xC2\xA1" "El proveedor indicado no existe!");
  if (albaran_->GetAlmacen().Consultar(query) == 0) throw Exception("\xC2\xA1" "El almac\xC3\xA9n indicado no existe!");
  albaran_->SetFinalizado(0);
}

void TFacturaDirectaEntrada::Numerar(TIBSQL& sql, TIBQuery& query) {
  TSerie& serie = *factura_->GetSerie();
  serie.ActualizarSiguienteFacturaCompra(sql, factura_->SiguienteNumero(query) + 1);
  factura_->SetNumero(serie.GetContador(TSerie::SigFacturaCompra) - 1);
}

void TFacturaDirectaEntrada::InsertarFactura(TIBSQL& sql, TIBQuery& query) {
  if (factura_->GetNumero() == 0) Numerar(sql, query);
  factura_->SetFechaFactura(albaran_->GetFecha());
  factura_->SetFDirecta(1);
  factura_->Insertar(sql);
}

int TFacturaDirectaEntrada::Actualizar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  albaran_->Guardar(sql);
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  factura_->SetNuevo(0);
  factura_->SetFDirecta(1);
  factura_->Guardar(sql);
  LimpiarIndicadores();
  return 1;
}

int TFacturaDirectaEntrada::Cargar(TIBQuery& query) {
  albaran_->Cargar(query);
  const int filas = factura_->Cargar(query);
  Total = factura_->GetTotal();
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
