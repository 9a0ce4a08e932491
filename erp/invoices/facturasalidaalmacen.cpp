#include "erp/invoices/facturasalidaalmacen.h"

#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/receivables/banco.h"
#include "erp/receivables/cuentabancaria.h"
#include "platform/errors.h"
#include "platform/formats.h"

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen()
    : cuenta_(std::make_unique<TCuentaBancaria>()), banco_(std::make_unique<TBanco>()) {
  NombreClase = "TFacturaSalidaAlmacen";
}
TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;
void TFacturaSalidaAlmacen::SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f) {
  rectificativa_ = std::move(f);
}
int TFacturaSalidaAlmacen::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TFacturaSalidaAlmacen::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TFacturaSalidaAlmacen::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TFacturaSalidaAlmacen::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TFacturaSalidaAlmacen::GetDescripcion() { return "Factura " + IntToStr(Numero); }
void TFacturaSalidaAlmacen::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TFacturaSalidaAlmacen::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TFacturaSalidaAlmacen::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TFacturaSalidaAlmacen::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }
