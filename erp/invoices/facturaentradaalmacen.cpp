#include "erp/invoices/facturaentradaalmacen.h"

#include "erp/receivables/banco.h"
#include "erp/receivables/cuentabancaria.h"
#include "platform/errors.h"
#include "platform/formats.h"

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen()
    : cuenta_(std::make_unique<TCuentaBancaria>()), banco_(std::make_unique<TBanco>()) {
  NombreClase = "TFacturaEntradaAlmacen";
}
TFacturaEntradaAlmacen::~TFacturaEntradaAlmacen() = default;
int TFacturaEntradaAlmacen::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TFacturaEntradaAlmacen::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TFacturaEntradaAlmacen::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TFacturaEntradaAlmacen::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TFacturaEntradaAlmacen::GetDescripcion() { return "Factura de compra " + IntToStr(Numero); }
void TFacturaEntradaAlmacen::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
void TFacturaEntradaAlmacen::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TFacturaEntradaAlmacen::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }
