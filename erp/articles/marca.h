#pragma once
// An article brand (table MARCA, code of up to 8 characters): name MARCA and
// description DESCRIPCION, which is what the brand describes itself with.
// Articles and loyalty rules name a brand by its code.
//
// Ownership: plain values only; whoever creates a brand frees it (a loyalty
// rule owns the brand it names). Lifetime: that of its owner.
// Threads: one thread at a time.
#include <string>

#include "foundation/maestrocodigo.h"

class TMarca : public TMaestroCodigo<TMarca> {
 public:
  TMarca();

  // Limpiar: code, name and description empty, new. CargarDeDataSet:
  // MARCA_, MARCA and DESCRIPCION (a row without one of them raises). Both
  // the base's, from the column table. The insert and the update run the
  // brand's own texts (the code stored as it is); GetDescripcion is the
  // description. The look-up and the delete are TObjetoGestion's, by the
  // code (a database error reported, not raised).
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;

  // Code, name, description and the common object fields.
  TMarca& Copiar(const TMarca& origen);

  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  const std::string& GetNombre() const { return nombre_; }

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TMarca>& Columnas();

  std::string codigo_;
  std::string nombre_;
  std::string descripcion_;
};
