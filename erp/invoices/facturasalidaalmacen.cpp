#include "erp/invoices/facturasalidaalmacen.h"

#include "customers/contacto.h"
#include "erp/articles/tipoventa.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/receivables/banco.h"
#include "erp/receivables/cuentabancaria.h"
#include "erp/receivables/vencimientocobro.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/iva.h"
#include "platform/errors.h"
#include "platform/formats.h"

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen()
    : cuenta_(std::make_unique<TCuentaBancaria>()),
      banco_(std::make_unique<TBanco>()),
      ivaPortes_(std::make_unique<TIva>()),
      tipoVenta_(std::make_unique<TTipoVenta>()),
      contacto_(std::make_unique<TContactoCliente>()) {
  NombreClase = "TFacturaSalidaAlmacen";
  Cobrado = 0;
}
TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;
void TFacturaSalidaAlmacen::SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f) {
  rectificativa_ = std::move(f);
}
void TFacturaSalidaAlmacen::LimpiarLineas() {
  for (auto& a : albaranes_) a->SetFacturaContenedora(nullptr);
  albaranes_.clear();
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
void TFacturaSalidaAlmacen::SetValidado(TIBSQL&) { NoDisponible("SetValidado"); }
int TFacturaSalidaAlmacen::CargarDeListado(TDataSet&) { NoDisponible("CargarDeListado"); }
int32_t TFacturaSalidaAlmacen::SiguienteNumero(TIBQuery&) { NoDisponible("SiguienteNumero"); }
