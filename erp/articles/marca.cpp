#include "erp/articles/marca.h"

#include "platform/db/ibx.h"

TMarca::TMarca() {
  NombreEntidad = "Marca";
  Tag = "MARCA";
  Tabla = "MARCA";
  CampoClave = "MARCA_";
  LongitudCodigo = 10;
}

void TMarca::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TMarca::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "MARCA_", codigo_);
  ReadIfPresent(ds, "MARCA", nombre_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TMarca::GetClave() const { return Variant(codigo_); }
void TMarca::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMarca::GetDescripcion() const { return nombre_; }

TMarca& TMarca::Copiar(const TMarca& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  CID = origen.CID;
  return *this;
}
