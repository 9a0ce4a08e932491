#include "erp/articles/familia.h"

#include "platform/db/ibx.h"

// ---- TFamilia ----

TFamilia::TFamilia() {
  NombreEntidad = "Familia";
  Tag = "FAM";
  Tabla = "FAMILIA";
  CampoClave = "FAMILIA_";
  LongitudCodigo = 10;
}

void TFamilia::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  CtaCompras.clear();
  CtaVentas.clear();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TFamilia::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "FAMILIA_", codigo_);
  ReadIfPresent(ds, "NOMBRE", nombre_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TFamilia::GetClave() const { return Variant(codigo_); }
void TFamilia::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TFamilia::GetDescripcion() const { return nombre_; }

TFamilia& TFamilia::Copiar(const TFamilia& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  CtaCompras = origen.CtaCompras;
  CtaVentas = origen.CtaVentas;
  return *this;
}

// ---- TSubFamilia ----

TSubFamilia::TSubFamilia() : familia_(std::make_unique<TFamilia>()) {
  NombreEntidad = "Subfamilia";
  Tag = "SUBFAM";
  Tabla = "SUBFAMILIA";
  CampoClave = "SUBFAMILIA_";
  LongitudCodigo = 10;
}

TSubFamilia::~TSubFamilia() = default;

void TSubFamilia::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  CtaCompras.clear();
  CtaVentas.clear();
  familia_->Limpiar();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TSubFamilia::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "SUBFAMILIA_", codigo_);
  ReadIfPresent(ds, "NOMBRE", nombre_);
  std::string fam;
  if (ReadIfPresent(ds, "FAMILIA_", fam)) familia_->SetCodigo(fam);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TSubFamilia::GetClave() const { return Variant(codigo_); }
void TSubFamilia::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TSubFamilia::GetDescripcion() const { return nombre_; }

TSubFamilia& TSubFamilia::Copiar(const TSubFamilia& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  CtaCompras = origen.CtaCompras;
  CtaVentas = origen.CtaVentas;
  familia_->Copiar(*origen.familia_);
  CID = origen.CID;
  return *this;
}
