#include "erp/articles/proveedor.h"

#include "platform/db/ibx.h"

TProveedor::TProveedor() {
  NombreEntidad = "Proveedor";
  Tag = "PROV";
  Tabla = "PROVEEDOR";
  CampoClave = "PROVEEDOR_";
  LongitudCodigo = 10;
}

void TProveedor::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TProveedor::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "PROVEEDOR_", codigo_);
  ReadIfPresent(ds, "NOMBRE", nombre_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TProveedor::GetClave() const { return Variant(codigo_); }
void TProveedor::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TProveedor::GetDescripcion() const { return nombre_; }
