#pragma once
// A sale type (table TIPOVENTA, code of up to 8 characters stored
// upper-cased): the category of sale a delivery note or sales invoice
// carries. An invoice takes further delivery notes only of an equal type.
// Ownership: plain values; its document frees it. Threads: one at a time.
#include <string>

#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TTipoVenta : public TObjetoGestion {
 public:
  TTipoVenta();

  // Limpiar: code and description empty, new. CargarDeDataSet: TIPOVENTA_
  // and DESCTIPOVENTA (a row without them raises). Both the base's, from the
  // column table.
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return Descripcion; }

  TTipoVenta& Copiar(const TTipoVenta& o);
  // The codes differ exactly (case and blanks count), or else the
  // descriptions differ once trimmed.
  bool Distinto(const TTipoVenta& o) const;
  bool Igual(const TTipoVenta& o) const { return !Distinto(o); }

  std::string Codigo;
  std::string Descripcion;

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TTipoVenta>& Columnas();
};
