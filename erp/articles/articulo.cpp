#include "erp/articles/articulo.h"

#include "erp/articles/familia.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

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

int TArticulo::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM ARTICULO WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", codigo_}});
  const int filas = query.RecordCount();
  if (filas == 0) {
    query.Close();
    return 0;
  }
  CargarDeDataSet(query);
  TField* columnaIva = query.FindField("IVA_");
  const bool conIva = columnaIva != nullptr && !columnaIva->IsNull();
  const int32_t codigoIva = conIva ? columnaIva->AsInteger() : 0;
  query.Close();
  ivaVenta_->Limpiar();
  if (conIva) {
    ivaVenta_->SetCodigo(codigoIva);
    ivaVenta_->Consultar(query);
  }
  Nuevo = 0;
  Modificado = 0;
  return filas;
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
