/*
 * Pairs the 15 counts with their column names in one static table, which the holders' statements
 * and the clearing here share.
 */
#include "erp/pos/recuentosaldofinal.h"

const TColumnas<TRecuentoSaldoFinal>& TRecuentoSaldoFinal::Columnas() {
  using namespace columnas;
  using R = TRecuentoSaldoFinal;
  constexpr unsigned uso = kFila | kRequerida;
  static const TColumnas<R> columnas{
      {"CANT001C", &R::Cant001C, uso}, {"CANT002C", &R::Cant002C, uso}, {"CANT005C", &R::Cant005C, uso},
      {"CANT010C", &R::Cant010C, uso}, {"CANT020C", &R::Cant020C, uso}, {"CANT050C", &R::Cant050C, uso},
      {"CANT001E", &R::Cant001E, uso}, {"CANT002E", &R::Cant002E, uso}, {"CANT005E", &R::Cant005E, uso},
      {"CANT010E", &R::Cant010E, uso}, {"CANT020E", &R::Cant020E, uso}, {"CANT050E", &R::Cant050E, uso},
      {"CANT100E", &R::Cant100E, uso}, {"CANT200E", &R::Cant200E, uso}, {"CANT500E", &R::Cant500E, uso},
  };
  return columnas;
}

void TRecuentoSaldoFinal::Inicializar() {
  Columnas().Limpiar(*this);
  // Importe and Extra have no entry in the table, so clearing through it does not reach them.
  Importe = 0;
  Extra = 0;
}
