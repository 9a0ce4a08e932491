#pragma once
// One stock row of an article's variant in one warehouse (table
// DESG_ALMACEN): stock, minimum, maximum and when the row was made.
//
// Ownership: owns its warehouse object (only its code is used here);
// `DesglosePadre` is the owning variant, set by it, never owned. Every
// operation returns 0 and runs nothing without an owning variant.
// Threads: one at a time; database errors reach the caller.
#include <memory>

#include "platform/datetime.h"

class TAlmacen;
class TDesglose;
class TIBSQL;

class TStock {
 public:
  TStock();
  ~TStock();
  TStock(const TStock&) = delete;
  TStock& operator=(const TStock&) = delete;

  // The row, with its stock; made now when FechaAlta is 0.
  int Insertar(TIBSQL& sql);
  // Minimum and maximum only: the stock moves through DescontarStock.
  int Actualizar(TIBSQL& sql);
  // Takes `cantidad` out (a negative one puts it in).
  int DescontarStock(TIBSQL& sql, double cantidad);
  // The four figures, the warehouse and the owner.
  void Copiar(const TStock& otro);

  void SetStock(double v) { Stock = v; }
  void SetExMin(double v) { ExMin = v; }
  void SetExMax(double v) { ExMax = v; }
  TAlmacen& GetAlmacen() const { return *Almacen; }

  std::unique_ptr<TAlmacen> Almacen;
  double Stock = 0, ExMin = 0, ExMax = 0;
  TDateTime FechaAlta;
  TDesglose* DesglosePadre = nullptr;
};
