/*
 * Builds invoice objects in memory and hands them their parts; nothing here touches the database.
 * Constructors record the class name and create the parts that getters return by reference, while
 * the setters take over documents attached later. The calls that would store or load an invoice
 * all end in NoDisponible, which raises, so a caller can fill and describe these invoices but must
 * not expect a row to be read or written.
 */
#include "erp/invoices/facturas.h"

#include "erp/documents/albaranventa.h"
#include "erp/receivables/banco.h"
#include "erp/receivables/cuentabancaria.h"
#include "platform/errors.h"
#include "platform/formats.h"

// ---- TFacturaSalidaAlmacen ----

TFacturaSalidaAlmacen::TFacturaSalidaAlmacen()
    : cuenta_(std::make_unique<TCuentaBancaria>()), banco_(std::make_unique<TBanco>()) {
  // The body runs after the base constructor, so a derived class that assigns NombreClase in its
  // own body replaces this value.
  NombreClase = "TFacturaSalidaAlmacen";
}
// Defined here because the header only forward-declares the account and the bank, and unique_ptr
// needs the complete types to delete them.
TFacturaSalidaAlmacen::~TFacturaSalidaAlmacen() = default;
void TFacturaSalidaAlmacen::SetRectificativa(std::unique_ptr<TFacturaSalidaRectificativa> f) {
  // The corrective invoice held before is deleted, so a pointer got earlier from GetRectificativa
  // dangles; passing null detaches it.
  rectificativa_ = std::move(f);
}
// NoDisponible raises instead of returning, which is why these overrides need no return statement
// despite their result types.
int TFacturaSalidaAlmacen::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TFacturaSalidaAlmacen::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TFacturaSalidaAlmacen::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TFacturaSalidaAlmacen::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
// Number 15 gives "Factura 15"; the series is not part of the text.
std::string TFacturaSalidaAlmacen::GetDescripcion() { return "Factura " + IntToStr(Numero); }
void TFacturaSalidaAlmacen::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TFacturaSalidaAlmacen::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TFacturaSalidaAlmacen::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TFacturaSalidaAlmacen::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }

// ---- TFacturaSalidaRectificativa ----

TFacturaSalidaRectificativa::TFacturaSalidaRectificativa() { NombreClase = "TFacturaSalidaRectificativa"; }
TFacturaSalidaRectificativa::~TFacturaSalidaRectificativa() = default;
void TFacturaSalidaRectificativa::SetRectificada(std::unique_ptr<TFacturaSalidaAlmacen> f) {
  rectificada_ = std::move(f);
}

// ---- TFacturaDirectaSalida ----

TFacturaDirectaSalida::TFacturaDirectaSalida() : albaran_(std::make_unique<TAlbaranVenta>()) {
  // The delivery note already exists at this point, so GetAlbaran can return a reference without a
  // null check.
  NombreClase = "TFacturaDirectaSalida";
}
TFacturaDirectaSalida::~TFacturaDirectaSalida() = default;

// ---- TFacturaEntradaAlmacen ----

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

// ---- TFacturaDirectaEntrada ----

TFacturaDirectaEntrada::TFacturaDirectaEntrada() { NombreClase = "TFacturaDirectaEntrada"; }
TFacturaDirectaEntrada::~TFacturaDirectaEntrada() = default;
// Takes the base document type and becomes its owner; until a call passes one, GetAlbaran gives
// nullptr.
void TFacturaDirectaEntrada::SetAlbaran(std::unique_ptr<TDocumento> d) { albaran_ = std::move(d); }

// ---- TFacturaTPV ----

TFacturaTPV::TFacturaTPV() { NombreClase = "TFacturaTPV"; }
int TFacturaTPV::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TFacturaTPV::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TFacturaTPV::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TFacturaTPV::Cargar(TIBQuery&) { NoDisponible("Cargar"); }
std::string TFacturaTPV::GetDescripcion() { return "Factura TPV " + IntToStr(Numero); }
void TFacturaTPV::CargarDeDataSet(TDataSet&) { NoDisponible("CargarDeDataSet"); }
bool TFacturaTPV::Existe(TIBQuery&) { NoDisponible("Existe"); }
void TFacturaTPV::CargarLineas(TIBQuery&) { NoDisponible("CargarLineas"); }
void TFacturaTPV::EliminarLineas(TIBSQL&) { NoDisponible("EliminarLineas"); }
