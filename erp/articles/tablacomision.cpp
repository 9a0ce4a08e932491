#include "erp/articles/tablacomision.h"

#include "erp/documents/lineatablacomision.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

TTablaComision::TTablaComision() {
  NombreEntidad = "Tabla de comisiones";
  Tag = "TCOM";
  Tabla = "COMISIONVENDEDOR";
  CampoClave = "TABLACOMISION_";
  CodigoNumerico = 1;
}

TTablaComision::~TTablaComision() = default;

void TTablaComision::LiberarLineas() { lineas_.clear(); }

void TTablaComision::Limpiar() {
  codigo_ = 0;
  LiberarLineas();
  Nuevo = 1;
  Modificado = 0;
  Cargado = 0;
}

void TTablaComision::CargarDeDataSet(TDataSet& ds) {
  int32_t c = codigo_;
  if (ReadIfPresent(ds, "TABLACOMISION_", c)) codigo_ = int16_t(c);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

Variant TTablaComision::GetClave() const { return Variant(int(codigo_)); }
void TTablaComision::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? 0 : int16_t(clave.AsInteger()); }

TTablaComision& TTablaComision::Copiar(const TTablaComision& origen) {
  if (&origen == this) return *this;
  LiberarLineas();
  codigo_ = origen.codigo_;
  for (const auto& l : origen.lineas_) {
    auto copia = std::make_unique<TLineaTablaComision>();
    copia->Copiar(*l);
    AnadirLinea(copia.release());
  }
  return *this;
}

void TTablaComision::AnadirLinea(TLineaTablaComision* linea) {
  if (!linea) return;
  linea->SetTabla(this);
  lineas_.emplace_back(linea);
  linea->SetNumLinea(int32_t(lineas_.size()) - 1);
}

TLineaTablaComision* TTablaComision::GetLinea(int32_t index) const {
  if (index < 0 || index >= int32_t(lineas_.size())) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return lineas_[size_t(index)].get();
}
