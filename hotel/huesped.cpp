#include "hotel/huesped.h"

#include "foundation/dbfields.h"

THuesped::THuesped() {
  NombreEntidad = "Huesped";
  Tag = "HUESP";
  Tabla = "HUESPED";
  CampoClave = "HUESPED_";
  CodigoNumerico = 1;
}

void THuesped::Limpiar() {
  codigo_ = 0;
  Nuevo = 1;
  Modificado = 0;
}

void THuesped::CargarDeDataSet(TDataSet& ds) { ReadIfPresent(ds, "HUESPED_", codigo_); }

Variant THuesped::GetClave() const { return Variant(codigo_); }

void THuesped::SetClave(const Variant& clave) { codigo_ = clave.AsInteger(); }
