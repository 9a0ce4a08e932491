#pragma once
// The cash movements of a shift. A movement reaches its till, warehouse and
// series through the set that holds it: movement -> set -> shift -> till.
//
// Ownership: the set owns the movements of its list and frees them in Limpiar
// and with itself. `Turno` is the shift behind the set, not owned: set by the
// shift that owns the set, null for the set a till holds (its movements then
// reach no till). `Vista1` and `Vista2` are lists of movements that the
// caller keeps; the set never frees what they point at. Threads: one thread
// at a time, like its owner.
#include <memory>
#include <vector>

class TMovimientoCaja;
class TTurno;

class TConjuntoMovimientosCaja {
 public:
  TConjuntoMovimientosCaja();
  ~TConjuntoMovimientosCaja();
  TConjuntoMovimientosCaja(const TConjuntoMovimientosCaja&) = delete;
  TConjuntoMovimientosCaja& operator=(const TConjuntoMovimientosCaja&) = delete;

  // Frees the movements of the list; empties the two views without freeing
  // what they point at.
  void Limpiar();
  // Places the movement in the set (the set becomes its set) and keeps it.
  TMovimientoCaja& Agregar(std::unique_ptr<TMovimientoCaja> movimiento);

  int GetNumElementos() const { return int(movimientos_.size()); }
  // 0-based; an index outside the list raises EListError.
  TMovimientoCaja& GetElemento(int index) const;

  TTurno* Turno = nullptr;
  std::vector<TMovimientoCaja*> Vista1;
  std::vector<TMovimientoCaja*> Vista2;

 private:
  std::vector<std::unique_ptr<TMovimientoCaja>> movimientos_;
};
