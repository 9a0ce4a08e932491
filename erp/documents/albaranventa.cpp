#include "erp/documents/albaranventa.h"

#include "erp/documents/lineaalmacen.h"
#include "platform/errors.h"
#include "platform/formats.h"

TAlbaranVenta::TAlbaranVenta() {
  Tipo = 10;
  MueveStock = 1;
  NombreClase = "TAlbaranVenta";
}

TAlbaranVenta::~TAlbaranVenta() = default;

int TAlbaranVenta::Eliminar(TIBSQL&) { NoDisponible("Eliminar"); }
int TAlbaranVenta::Actualizar(TIBSQL&) { NoDisponible("Actualizar"); }
int TAlbaranVenta::Insertar(TIBSQL&) { NoDisponible("Insertar"); }
int TAlbaranVenta::Cargar(TIBQuery&) { NoDisponible("Cargar"); }

void TAlbaranVenta::LimpiarLineas() { lineas_.clear(); }

std::string TAlbaranVenta::GetDescripcion() { return "Albar\xC3\xA1n de venta " + IntToStr(Numero); }

TLineaAlmacen* TAlbaranVenta::AnadirLinea(std::unique_ptr<TLineaAlmacen> linea) {
  lineas_.push_back(std::move(linea));
  return lineas_.back().get();
}

TLineaAlmacen& TAlbaranVenta::GetLinea(int32_t index) const {
  if (index < 0 || index >= GetNumLineas()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lineas_[size_t(index)];
}
