#pragma once
// The base of the portfolio's objects (portfolios, due dates, portfolio
// movements): business objects that are reached through their owner and
// never navigated, so that every moving operation does nothing.
//
// Ownership, lifetime and threads: those of TObjetoGestion; this base adds
// no state.
#include "foundation/objetogestion.h"

class TObjetoCartera : public TObjetoGestion {
 public:
  explicit TObjetoCartera(const TFichaObjeto& ficha) : TObjetoGestion(ficha) {}

  void Localizar() override {}
  bool BuscarPrimero() override { return false; }
  bool Siguiente() override { return false; }
  bool Anterior() override { return false; }
  bool Primero() override { return false; }
  bool Ultimo() override { return false; }
};
