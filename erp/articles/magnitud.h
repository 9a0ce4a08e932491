#pragma once
// A unit of measure (table MAGNITUD, code of up to 2 characters): its
// description, whether its quantities are sexagesimal or counted by boxes
// ("S"/"N") and a further unit code RETO_CODUD.
// Ownership: plain values; the owner (an article, a seller ...) frees it.
// Threads: one thread at a time.
#include <string>

#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TMagnitud : public TObjetoGestion {
 public:
  TMagnitud();

  // Limpiar: code, description and RETO_CODUD empty, both flags false, new.
  // CargarDeDataSet: MAGNITUD_ (a row without it raises), then each other
  // column only when the row has it. Both the base's, from the column table.
  int Consultar(TIBQuery& query) override;
  // Stores the code upper-cased; the object keeps it as it is.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, description, both flags and RETO_CODUD; returns this unit.
  TMagnitud& Copiar(const TMagnitud& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetSexagesimal(bool v) { sexagesimal_ = v; }
  void SetPorCajas(bool v) { porCajas_ = v; }
  void SetRetoCodUd(const std::string& v) { retoCodUd_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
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
