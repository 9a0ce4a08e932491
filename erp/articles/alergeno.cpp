/*
 * Reads and copies an allergen's three fields one by one, so that neither a load nor a copy
 * touches the state inherited from the output device.
 */
#include "erp/articles/alergeno.h"

#include "platform/db/ibx.h"

TAlergeno::TAlergeno() : TDispositivoSalida("ALERGENO", "CODALER_", "Al\xC3\xA9rgeno", "", "ARTALER") {}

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
