#include "erp/invoices/facturadirectaentrada.h"

#include <memory>

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

// What the direct invoice asks of the purchase invoice besides the
// document's operations.
[[noreturn]] void SinFacturaCompra(const char* op) {
  throw Exception(std::string("TFacturaEntradaAlmacen.") + op + ": operaci\xC3\xB3n no disponible");
}
int AnadirAlbaran(TFacturaEntradaAlmacen&, TAlbaranCompra&, TIBQuery&) { SinFacturaCompra("AnadirAlbaran"); }
void SetAnticipoTotal(TFacturaEntradaAlmacen&, double) { SinFacturaCompra("SetAnticipoTotal"); }
int32_t SiguienteNumero(TFacturaEntradaAlmacen&, TIBQuery&) { SinFacturaCompra("SiguienteNumero"); }
void SetFDirecta(TFacturaEntradaAlmacen&, int32_t) { SinFacturaCompra("SetFDirecta"); }

}  // namespace

TFacturaDirectaEntrada::TFacturaDirectaEntrada()
    : TFacturaDirecta(std::make_unique<TFacturaEntradaAlmacen>(), std::make_unique<TAlbaranCompra>()),
      albaran_(static_cast<TAlbaranCompra*>(&Albaran())),
      factura_(static_cast<TFacturaEntradaAlmacen*>(&Factura())) {
  NombreClase = "TFacturaDirectaEntrada";
}

TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;

void TFacturaDirectaEntrada::Reconstruir(TIBQuery& query) {
  factura_->LimpiarLineas();
  SetAnticipoTotal(*factura_, 0);
  albaran_->SetFacturado(0);
  AnadirAlbaran(*factura_, *albaran_, query);
}

void TFacturaDirectaEntrada::PrepararAlbaran(TIBQuery& query) {
  if (!albaran_->GetProveedor().Existe(query)) throw Exception("\xC2\xA1" "El proveedor indicado no existe!");
  if (albaran_->GetAlmacen().Consultar(query) == 0) throw Exception("\xC2\xA1" "El almac\xC3\xA9n indicado no existe!");
  albaran_->SetFinalizado(0);
}

void TFacturaDirectaEntrada::Numerar(TIBSQL& sql, TIBQuery& query) {
  TSerie& serie = *factura_->GetSerie();
  serie.ActualizarSiguienteFacturaCompra(sql, SiguienteNumero(*factura_, query) + 1);
  factura_->SetNumero(serie.GetContador(TSerie::SigFacturaCompra) - 1);
}

void TFacturaDirectaEntrada::InsertarFactura(TIBSQL& sql, TIBQuery& query) {
  if (factura_->GetNumero() == 0) Numerar(sql, query);
  factura_->SetFechaFactura(albaran_->GetFecha());
  SetFDirecta(*factura_, 1);
  factura_->Insertar(sql);
}

int TFacturaDirectaEntrada::Actualizar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  albaran_->Guardar(sql);
  albaran_->AplicarStock(sql);
  Reconstruir(query);
  factura_->SetNuevo(0);
  SetFDirecta(*factura_, 1);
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
  SetFDirecta(*factura_, 1);
  factura_->Insertar(sql);
  TomarClave();
}
