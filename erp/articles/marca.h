#pragma once
// An article brand (table MARCA, code of up to 8 characters): name MARCA and
// description DESCRIPCION, which is what the brand describes itself with.
// Articles and loyalty rules name a brand by its code.
//
// Ownership: plain values only; whoever creates a brand frees it (a loyalty
// rule owns the brand it names). Lifetime: that of its owner.
// Threads: one thread at a time.
#include <string>

#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TMarca : public TObjetoGestion {
 public:
  TMarca();

  // Limpiar: code, name and description empty, new. CargarDeDataSet:
  // MARCA_, MARCA and DESCRIPCION (a row without one of them raises). Both
  // the base's, from the column table.
  // The code stored as it is.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  // Code, name, description and the common object fields.
  TMarca& Copiar(const TMarca& origen);

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TMarca>& Columnas();

  std::string codigo_;
  std::string nombre_;
  std::string descripcion_;
};
