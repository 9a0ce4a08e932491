/*
 * Holds cash movements in the order they were added, owns them, and links each one back to the set
 * on arrival.
 */
#include "erp/pos/conjuntomovimientoscaja.h"

#include "erp/articles/elementolista.h"
#include "erp/pos/movimientocaja.h"

TConjuntoMovimientosCaja::TConjuntoMovimientosCaja() = default;

TConjuntoMovimientosCaja::~TConjuntoMovimientosCaja() { Limpiar(); }

void TConjuntoMovimientosCaja::Limpiar() {
  movimientos_.clear();
  Vista1.clear();
  Vista2.clear();
}

TMovimientoCaja& TConjuntoMovimientosCaja::Agregar(std::unique_ptr<TMovimientoCaja> movimiento) {
  // Must come before the move, which leaves the argument empty. The movement may not be null.
  movimiento->Conjunto = this;
  movimientos_.push_back(std::move(movimiento));
  return *movimientos_.back();
}

TMovimientoCaja& TConjuntoMovimientosCaja::GetElemento(int index) const { return ElementoDe(movimientos_, index); }
