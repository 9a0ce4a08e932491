#pragma once
// A cash count: how many coins and notes of each of the 15 euro denominations
// lie in a till's drawer. Wherever a count is stored its columns are
// CANT001C ... CANT500E (Columnas), in the order of the members below.
//
// Ownership: a plain value; its owner (a shift, a cash movement) creates and
// frees it. Threads: one thread at a time, like its owner.
#include <cstdint>

#include "foundation/columnas.h"

class TRecuentoSaldoFinal {
 public:
  TRecuentoSaldoFinal() = default;

  // Every count and the two trailing values back to 0.
  void Inicializar();

  void SetCant001C(int32_t v) { Cant001C = v; }
  void SetCant002C(int32_t v) { Cant002C = v; }
  void SetCant005C(int32_t v) { Cant005C = v; }
  void SetCant010C(int32_t v) { Cant010C = v; }
  void SetCant020C(int32_t v) { Cant020C = v; }
  void SetCant050C(int32_t v) { Cant050C = v; }
  void SetCant001E(int32_t v) { Cant001E = v; }
  void SetCant002E(int32_t v) { Cant002E = v; }
  void SetCant005E(int32_t v) { Cant005E = v; }
  void SetCant010E(int32_t v) { Cant010E = v; }
  void SetCant020E(int32_t v) { Cant020E = v; }
  void SetCant050E(int32_t v) { Cant050E = v; }
  void SetCant100E(int32_t v) { Cant100E = v; }
  void SetCant200E(int32_t v) { Cant200E = v; }
  void SetCant500E(int32_t v) { Cant500E = v; }

  // The 15 count columns, smallest denomination first: read (each required)
  // and bound by their holders' statements.
  static const TColumnas<TRecuentoSaldoFinal>& Columnas();

  // Read directly by the holders, in the order of the columns.
  int32_t Cant001C = 0, Cant002C = 0, Cant005C = 0, Cant010C = 0, Cant020C = 0, Cant050C = 0;
  int32_t Cant001E = 0, Cant002E = 0, Cant005E = 0, Cant010E = 0, Cant020E = 0, Cant050E = 0;
  int32_t Cant100E = 0, Cant200E = 0, Cant500E = 0;
  // Two trailing values no operation here fills; cleared with the counts.
  double Importe = 0;
  int32_t Extra = 0;
};
