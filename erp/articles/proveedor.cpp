#include "erp/articles/proveedor.h"

#include "erp/receivables/cartera.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/notifier.h"

TProveedor::TProveedor() : cartera_(std::make_unique<TCarteraPagos>()) {
  NombreEntidad = "Proveedor";
  Tag = "PROV";
  Tabla = "PROVEEDOR";
  CampoClave = "PROVEEDOR_";
  LongitudCodigo = 10;
  cartera_->SetProveedor(this);
}

TProveedor::~TProveedor() = default;

void TProveedor::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  ctaContable_.clear();
  ctaConAnticipos_.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
  // As for customers: the supplier is cleared even if its portfolio cannot be.
  try {
    cartera_->Limpiar();
  } catch (const std::exception& e) {
    ShowMessage(e.what());
  }
}

void TProveedor::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "PROVEEDOR_", codigo_);
  ReadIfPresent(ds, "NOMBRE", nombre_);
  ReadIfPresent(ds, "CTACONTABLE", ctaContable_);
  ReadIfPresent(ds, "CTACONANTICIPOS", ctaConAnticipos_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TProveedor::GetClave() const { return Variant(codigo_); }
void TProveedor::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TProveedor::GetDescripcion() const { return nombre_; }
