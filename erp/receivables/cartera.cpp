/*
 * Holds a portfolio as two parallel lists, movements and due dates. Anadir appends to both at once
 * and LiberarMovimientos empties both, so equal positions belong together and the lists keep the
 * same length.
 */
#include "erp/receivables/cartera.h"

#include <string>

#include "erp/receivables/movimientocartera.h"
#include "erp/receivables/vencimiento.h"
#include "platform/errors.h"

TCartera::TCartera() = default;

TCartera::~TCartera() { LiberarMovimientos(); }

void TCartera::Limpiar() {
  LiberarMovimientos();
  Nuevo = 0;
  Modificado = 0;
  Cargado = 0;
}

void TCartera::LiberarMovimientos() {
  movimientos_.clear();
  vencimientos_.clear();
}

TMovimientoCartera& TCartera::GetMovimiento(int32_t index) const {
  // Rejects a negative index before the cast to size_t, and the count itself, as the last valid
  // index is one less.
  if (index < 0 || index >= GetNumMovimientos())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *movimientos_[size_t(index)];
}

// Takes ownership of both objects. The movement must not be null, since GetMovimiento dereferences
// it.
void TCartera::Anadir(std::unique_ptr<TMovimientoCartera> m, std::unique_ptr<TVencimiento> v) {
  movimientos_.push_back(std::move(m));
  vencimientos_.push_back(std::move(v));
}

// The loaders come with the portfolio queries.
TCarteraCobros::TCarteraCobros() = default;
TCarteraCobros::~TCarteraCobros() = default;
int TCarteraCobros::CargarMovimientos(TIBQuery&, bool) { return 0; }
int TCarteraCobros::CargarAnticipos(TIBQuery&, bool) { return 0; }
int TCarteraCobros::CargarVencimientosTPV(TIBQuery&) { return 0; }

TCarteraPagos::TCarteraPagos() = default;
TCarteraPagos::~TCarteraPagos() = default;
int TCarteraPagos::CargarMovimientos(TIBQuery&, bool) { return 0; }
int TCarteraPagos::CargarAnticipos(TIBQuery&, bool) { return 0; }
