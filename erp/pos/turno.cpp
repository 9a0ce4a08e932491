/*
 * Builds a shift together with its till, counts and movement set, leaving both sellers uncreated
 * until asked for.
 */
#include "erp/pos/turno.h"

#include "erp/articles/vendedor.h"
#include "erp/pos/caja.h"
#include "erp/pos/conjuntomovimientoscaja.h"
#include "erp/pos/recuentosaldofinal.h"

TTurno::TTurno()
    : caja_(std::make_unique<TCaja>()),
      recuentoInicial_(std::make_unique<TRecuentoSaldoFinal>()),
      recuentoFinal_(std::make_unique<TRecuentoSaldoFinal>()),
      movimientos_(std::make_unique<TConjuntoMovimientosCaja>()) {
  // The pointer stays good because a shift can be neither copied nor moved.
  movimientos_->Turno = this;
}

// The movement set goes first: its movements may still point at the till.
TTurno::~TTurno() { movimientos_.reset(); }

// Null means nobody has asked yet; later calls return the same seller.
TVendedor& TTurno::GetVendedorApertura() {
  if (!vendedorApertura_) vendedorApertura_ = std::make_unique<TVendedor>();
  return *vendedorApertura_;
}

TVendedor& TTurno::GetVendedorCierre() {
  if (!vendedorCierre_) vendedorCierre_ = std::make_unique<TVendedor>();
  return *vendedorCierre_;
}
