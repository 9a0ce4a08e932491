#pragma once
// A unit of measure (table MAGNITUD, code of up to 2 characters): its
// description, whether its quantities are sexagesimal or counted by boxes
// ("S"/"N") and a further unit code RETO_CODUD.
// Ownership: plain values; the owner (an article, a seller ...) frees it.
// Threads: one thread at a time.
#include <string>

#include "foundation/maestrocodigo.h"

class TMagnitud : public TMaestroCodigo<TMagnitud> {
 public:
  TMagnitud();

  // Limpiar: code, description and RETO_CODUD empty, both flags false, new.
  // CargarDeDataSet: MAGNITUD_ (a row without it raises), then each other
  // column only when the row has it. Both the base's, from the column table.
  // The look-up, insert and update run the unit's own texts; the insert
  // stores the code upper-cased, the object keeps it as it is.
  // The delete is TObjetoGestion's, by the code (a database error reported,
  // not raised).
  int Eliminar(TIBSQL& sql) override;

  // Code, description, both flags and RETO_CODUD; returns this unit.
  TMagnitud& Copiar(const TMagnitud& origen);

  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetSexagesimal(bool v) { sexagesimal_ = v; }
  void SetPorCajas(bool v) { porCajas_ = v; }
  void SetRetoCodUd(const std::string& v) { retoCodUd_ = v; }
  bool GetSexagesimal() const { return sexagesimal_; }
  bool GetPorCajas() const { return porCajas_; }
  const std::string& GetRetoCodUd() const { return retoCodUd_; }

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TMagnitud>& Columnas();

  std::string codigo_;
  std::string descripcion_;
  bool sexagesimal_ = false;
  bool porCajas_ = false;
  std::string retoCodUd_;
};
