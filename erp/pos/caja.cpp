#include "erp/pos/caja.h"

#include "erp/articles/almacen.h"
#include "erp/pos/movimientocaja.h"
#include "erp/pos/turno.h"
#include "erp/receivables/importesfp.h"
#include "foundation/serie.h"

TCaja::TCaja() : serie_(std::make_unique<TSerie>()), almacen_(std::make_unique<TAlmacen>()) {
  for (auto& i : importes_) i = std::make_unique<TConjuntoImportesFP>();
}
TCaja::~TCaja() = default;

void TCaja::Limpiar() {
  codigo_ = 0;
  for (auto& i : importes_) i->Limpiar();
}

TTurno::TTurno() : caja_(std::make_unique<TCaja>()) {}
TTurno::~TTurno() = default;

TMovimientoCaja::TMovimientoCaja()
    : turno_(std::make_unique<TTurno>()), importes_(std::make_unique<TConjuntoImportesFP>()) {}
TMovimientoCaja::~TMovimientoCaja() = default;
