#include "erp/invoices/facturas.h"

#include "erp/documents/albaranventa.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {
[[noreturn]] void NoDisponible(const std::string& clase, const char* op) {
  throw Exception(clase + "." + op + ": operaci\xC3\xB3n no disponible");
}
}  // namespace

// ---- TFacturaSalidaAlmacen ----

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen() { NombreClase = "TFacturaSalidaAlmacen"; }
int TFacturaSalidaAlmacen::Eliminar(TIBSQL&) { NoDisponible(NombreClase, "Eliminar"); }
int TFacturaSalidaAlmacen::Actualizar(TIBSQL&) { NoDisponible(NombreClase, "Actualizar"); }
int TFacturaSalidaAlmacen::Insertar(TIBSQL&) { NoDisponible(NombreClase, "Insertar"); }
int TFacturaSalidaAlmacen::Cargar(TIBQuery&) { NoDisponible(NombreClase, "Cargar"); }
std::string TFacturaSalidaAlmacen::GetDescripcion() { return "Factura " + IntToStr(Numero); }
void TFacturaSalidaAlmacen::CargarDeDataSet(TDataSet&) { NoDisponible(NombreClase, "CargarDeDataSet"); }
bool TFacturaSalidaAlmacen::Existe(TIBQuery&) { NoDisponible(NombreClase, "Existe"); }
void TFacturaSalidaAlmacen::CargarLineas(TIBQuery&) { NoDisponible(NombreClase, "CargarLineas"); }
void TFacturaSalidaAlmacen::EliminarLineas(TIBSQL&) { NoDisponible(NombreClase, "EliminarLineas"); }

// ---- TFacturaDirectaSalida ----

TFacturaDirectaSalida::TFacturaDirectaSalida() : albaran_(std::make_unique<TAlbaranVenta>()) {
  NombreClase = "TFacturaDirectaSalida";
}
TFacturaDirectaSalida::~TFacturaDirectaSalida() = default;

// ---- TFacturaEntradaAlmacen ----

TFacturaEntradaAlmacen::TFacturaEntradaAlmacen() { NombreClase = "TFacturaEntradaAlmacen"; }
int TFacturaEntradaAlmacen::Eliminar(TIBSQL&) { NoDisponible(NombreClase, "Eliminar"); }
int TFacturaEntradaAlmacen::Actualizar(TIBSQL&) { NoDisponible(NombreClase, "Actualizar"); }
int TFacturaEntradaAlmacen::Insertar(TIBSQL&) { NoDisponible(NombreClase, "Insertar"); }
int TFacturaEntradaAlmacen::Cargar(TIBQuery&) { NoDisponible(NombreClase, "Cargar"); }
std::string TFacturaEntradaAlmacen::GetDescripcion() { return "Factura de compra " + IntToStr(Numero); }
void TFacturaEntradaAlmacen::CargarDeDataSet(TDataSet&) { NoDisponible(NombreClase, "CargarDeDataSet"); }
void TFacturaEntradaAlmacen::CargarLineas(TIBQuery&) { NoDisponible(NombreClase, "CargarLineas"); }
void TFacturaEntradaAlmacen::EliminarLineas(TIBSQL&) { NoDisponible(NombreClase, "EliminarLineas"); }

// ---- TFacturaDirectaEntrada ----

TFacturaDirectaEntrada::TFacturaDirectaEntrada() { NombreClase = "TFacturaDirectaEntrada"; }
TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;
void TFacturaDirectaEntrada::SetAlbaran(std::unique_ptr<TDocumento> d) { albaran_ = std::move(d); }

// ---- TFacturaTPV ----

TFacturaTPV::TFacturaTPV() { NombreClase = "TFacturaTPV"; }
int TFacturaTPV::Eliminar(TIBSQL&) { NoDisponible(NombreClase, "Eliminar"); }
int TFacturaTPV::Actualizar(TIBSQL&) { NoDisponible(NombreClase, "Actualizar"); }
int TFacturaTPV::Insertar(TIBSQL&) { NoDisponible(NombreClase, "Insertar"); }
int TFacturaTPV::Cargar(TIBQuery&) { NoDisponible(NombreClase, "Cargar"); }
std::string TFacturaTPV::GetDescripcion() { return "Factura TPV " + IntToStr(Numero); }
void TFacturaTPV::CargarDeDataSet(TDataSet&) { NoDisponible(NombreClase, "CargarDeDataSet"); }
bool TFacturaTPV::Existe(TIBQuery&) { NoDisponible(NombreClase, "Existe"); }
void TFacturaTPV::CargarLineas(TIBQuery&) { NoDisponible(NombreClase, "CargarLineas"); }
void TFacturaTPV::EliminarLineas(TIBSQL&) { NoDisponible(NombreClase, "EliminarLineas"); }
