#pragma once
// A sale type (table TIPOVENTA, code of up to 8 characters stored
// upper-cased): the category of sale a delivery note or sales invoice
// carries. An invoice takes further delivery notes only of an equal type.
// Ownership: plain values; its document frees it. Threads: one at a time.
#include <string>

#include "foundation/maestrocodigo.h"

class TTipoVenta : public TMaestroCodigo<TTipoVenta> {
 public:
  TTipoVenta();

  // Limpiar: code and description empty, new. CargarDeDataSet: TIPOVENTA_
  // and DESCTIPOVENTA (a row without them raises). Both the base's, from the
  // column table. The insert and the update run the type's own texts.

  TTipoVenta& Copiar(const TTipoVenta& o);
  // The codes differ exactly (case and blanks count), or else the
  // descriptions differ once trimmed.
  bool Distinto(const TTipoVenta& o) const;
  bool Igual(const TTipoVenta& o) const { return !Distinto(o); }

  std::string Codigo;
  std::string Descripcion;

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The description, bound as "descripcion".
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
};
