#pragma once
// An allergen (table ALERGENO): code, description and the path of the picture
// that shows it. It has the shape of an output device so that an article
// keeps its allergens (ARTALER, written by the article) the way it keeps its
// printers and kitchen monitors. Read, copied and deleted here; never
// inserted or updated. Ownership and threads: as TDispositivoSalida.
#include <string>

#include "erp/articles/dispositivosalida.h"

class TAlergeno : public TDispositivoSalida {
 public:
  TAlergeno();

  // Nothing: nothing in the system clears an allergen.
  void Limpiar() override {}
  // CODALER_, DESCALER and PATHIMG (a row without one raises); the flags stay.
  void CargarDeDataSet(TDataSet& ds) override;
  // Nothing: no caller looks an allergen up by name.
  bool BuscarCodigo(TIBQuery&, bool) override { return false; }

  // Code, description and picture path; the linked articles stay.
  TAlergeno& Copiar(const TAlergeno& o);

  std::string PathImg;
};
