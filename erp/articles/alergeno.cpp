#include "erp/articles/alergeno.h"

#include "platform/db/ibx.h"

TAlergeno::TAlergeno() {
  NombreEntidad = "Al\xC3\xA9rgeno";
  Tabla = "ALERGENO";
  CampoClave = "CODALER_";
  tablaEnlace_ = "ARTALER";
}

void TAlergeno::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("CODALER_").AsString();
  Descripcion = ds.FieldByName("DESCALER").AsString();
  PathImg = ds.FieldByName("PATHIMG").AsString();
}

TAlergeno& TAlergeno::Copiar(const TAlergeno& o) {
  Codigo = o.Codigo;
  Descripcion = o.Descripcion;
  PathImg = o.PathImg;
  return *this;
}
