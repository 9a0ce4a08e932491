#include "erp/articles/magnitud.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TMagnitud::TMagnitud() {
  NombreEntidad = "Magnitud";
  Tag = "MAGN";
  Tabla = "MAGNITUD";
  CampoClave = "MAGNITUD_";
  LongitudCodigo = 10;
}

void TMagnitud::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  retoCodUd_.clear();
  sexagesimal_ = false;
  porCajas_ = false;
  Nuevo = 1;
}

void TMagnitud::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "MAGNITUD_", codigo_);
  ReadIfPresent(ds, "DESCRIPCION", descripcion_);
  ReadYesNoIfPresent(ds, "SEXAGESIMAL", sexagesimal_);
  ReadYesNoIfPresent(ds, "PORCAJAS", porCajas_);
  ReadIfPresent(ds, "RETO_CODUD", retoCodUd_);
  Cargado = 1;
  Nuevo = 0;
  Modificado = 0;
}

int TMagnitud::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM magnitud WHERE magnitud_ = :magnitud_"}, {{"magnitud_", codigo_}});
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  return n;
}

Variant TMagnitud::GetClave() const { return Variant(codigo_); }
void TMagnitud::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMagnitud::GetDescripcion() const { return descripcion_; }

TMagnitud& TMagnitud::Copiar(const TMagnitud& origen) {
  codigo_ = origen.codigo_;
  descripcion_ = origen.descripcion_;
  sexagesimal_ = origen.sexagesimal_;
  porCajas_ = origen.porCajas_;
  retoCodUd_ = origen.retoCodUd_;
  return *this;
}
