#pragma once
// A cash shift: one opening of one till by a seller until its closing (table
// CAJATURNO). Every sales and purchase document embeds one and takes from it
// TURNO, FECHA_APERTURA, CAJA_ and the till's series; a cash movement also
// the till's warehouse.
//
// Ownership: the shift creates and owns its till, its opening and closing
// counts and its movement set (whose `Turno` points back at this shift), and
// creates its two sellers on first use. They live exactly as long as the
// shift. No operation here opens, closes or stores a shift.
// Threads: one thread at a time, like its owner.
#include <cstdint>
#include <memory>

#include "platform/datetime.h"

class TCaja;
class TConjuntoMovimientosCaja;
class TRecuentoSaldoFinal;
class TVendedor;

class TTurno {
 public:
  TTurno();
  virtual ~TTurno();

  // The shift number (TURNO); 0 = none.
  int32_t GetCodigo() const { return codigo_; }
  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetTurno(int32_t v) { codigo_ = v; }
  TDateTime GetFechaApertura() const { return fechaApertura_; }
  void SetFechaApertura(TDateTime v) { fechaApertura_ = v; }

  TCaja& GetCaja() const { return *caja_; }
  TRecuentoSaldoFinal& GetRecuentoInicial() const { return *recuentoInicial_; }
  TRecuentoSaldoFinal& GetRecuentoFinal() const { return *recuentoFinal_; }
  TConjuntoMovimientosCaja& GetMovimientos() const { return *movimientos_; }
  // VENDEDOR_APERTURA and VENDEDOR_CIERRE.
  TVendedor& GetVendedorApertura();
  TVendedor& GetVendedorCierre();

  // Figures of the stored shift (HORA_APERTURA, SALDO_APERTURA,
  // FECHA_CIERRE, SALDO_CIERRE) and its two state flags.
  TDateTime HoraApertura = 0;
  double SaldoApertura = 0;
  TDateTime FechaCierre = 0;
  double SaldoCierre = 0;
  uint8_t Estado1 = 0;
  uint8_t Estado2 = 0;

 private:
  int32_t codigo_ = 0;
  TDateTime fechaApertura_ = 0;
  std::unique_ptr<TVendedor> vendedorApertura_;
  std::unique_ptr<TVendedor> vendedorCierre_;
  std::unique_ptr<TCaja> caja_;
  std::unique_ptr<TRecuentoSaldoFinal> recuentoInicial_;
  std::unique_ptr<TRecuentoSaldoFinal> recuentoFinal_;
  std::unique_ptr<TConjuntoMovimientosCaja> movimientos_;
};
