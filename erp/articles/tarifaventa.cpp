#include "erp/articles/tarifaventa.h"

#include "foundation/dbfields.h"

TTarifaVenta::TTarifaVenta() {
  NombreEntidad = "Tarifa de venta";
  Tag = "TARIF";
  Tabla = "TARIFAVENTA";
  CampoClave = "TARIFA_";
  CodigoNumerico = 1;
}

void TTarifaVenta::Limpiar() {
  codigo_ = 0;
  descripcion_.clear();
  Nuevo = 1;
  Modificado = 0;
}

void TTarifaVenta::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "TARIFA_", codigo_);
  ReadIfPresent(ds, "DESCRIPCION", descripcion_);
}

Variant TTarifaVenta::GetClave() const { return Variant(codigo_); }

void TTarifaVenta::SetClave(const Variant& clave) { codigo_ = clave.AsInteger(); }

TTarifaVenta& TTarifaVenta::Copiar(const TTarifaVenta& o) {
  codigo_ = o.codigo_;
  descripcion_ = o.descripcion_;
  return *this;
}
