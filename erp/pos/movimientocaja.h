#pragma once
// A cash movement (table MOVIMIENTOCAJA): money put into or taken out of a
// till during a shift. A portfolio movement may point to one; it then stores
// the cash movement's code and the series of the till of its shift.
//
// Ownership: the movement creates and owns its shift and its amounts per
// payment method. Threads: one thread at a time.
#include <cstdint>
#include <memory>

class TTurno;
class TConjuntoImportesFP;

class TMovimientoCaja {
 public:
  TMovimientoCaja();
  ~TMovimientoCaja();
  TMovimientoCaja(const TMovimientoCaja&) = delete;
  TMovimientoCaja& operator=(const TMovimientoCaja&) = delete;

  int32_t GetCodigo() const { return codigo_; }  // MOVIMIENTO_
  void SetCodigo(int32_t v) { codigo_ = v; }
  TTurno& GetTurno() const { return *turno_; }
  TConjuntoImportesFP& GetImportesFP() const { return *importes_; }

 private:
  int32_t codigo_ = 0;
  std::unique_ptr<TTurno> turno_;
  std::unique_ptr<TConjuntoImportesFP> importes_;
};
