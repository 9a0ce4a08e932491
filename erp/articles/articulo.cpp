#include "erp/articles/articulo.h"

#include "erp/articles/familia.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"

TArticulo::TArticulo() : subfamilia_(std::make_unique<TSubFamilia>()), ivaVenta_(std::make_unique<TIva>()) {
  NombreEntidad = "Art\xC3\xAD" "culo";
  Tag = "ARTIC";
  Tabla = "ARTICULO";
  CampoClave = "ARTICULO_";
  LongitudCodigo = 20;
}

TArticulo::~TArticulo() = default;

void TArticulo::Limpiar() {
  codigo_.clear();
  nombre_.clear();
  marca_.clear();
  subfamilia_->Limpiar();
  afectaStock_ = false;
  ctaconven_.clear();
  ivaVenta_->Limpiar();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TArticulo::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "ARTICULO_", codigo_);
  ReadIfPresent(ds, "DESCRIPCION", nombre_);
  std::string s;
  if (ReadIfPresent(ds, "SUBFAMILIA_", s)) subfamilia_->SetCodigo(s);
  ReadIfPresent(ds, "MARCA_", marca_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TArticulo::GetClave() const { return Variant(codigo_); }
void TArticulo::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TArticulo::GetDescripcion() const { return nombre_; }

TArticulo& TArticulo::Copiar(const TArticulo& origen) {
  codigo_ = origen.codigo_;
  nombre_ = origen.nombre_;
  marca_ = origen.marca_;
  subfamilia_->Copiar(*origen.subfamilia_);
  afectaStock_ = origen.afectaStock_;
  ctaconven_ = origen.ctaconven_;
  ivaVenta_->Copiar(*origen.ivaVenta_);
  CID = origen.CID;
  return *this;
}
