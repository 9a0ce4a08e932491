#pragma once
// A collection of business objects kept in a list of its own: the part every
// collection writes alike (clearing, the element by index, the count).
// A collection derives from TConjuntoLista<T> and writes only its Cargar
// (its SELECT, usually through CargarLista of foundation/cargarlista.h on
// Elementos) and what it adds:
//
//   class TConjuntoRegimenes : public TConjuntoLista<TRegimen> {
//    public:
//     int Cargar(TIBQuery& query) override {
//       Limpiar();
//       return CargarLista(query, Elementos, {"SELECT * FROM REGIMEN ..."});
//     }
//   };
//
// AnadirCopias appends to a list of owned objects a copy (T::Copiar) of each
// object of another, in order, each prepared by the caller's step (an owner
// pointer) before it goes in.
//
// Ownership: the collection owns its elements; GetElemento hands out a
// pointer the collection keeps owning, valid until the next Limpiar or Cargar
// or the collection's end. Lifetime: the elements go with Limpiar and with
// the collection, first to last. Threads: one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/objetogestion.h"

template <class T>
class TConjuntoLista : public TConjuntoBaseClass {
 public:
  ~TConjuntoLista() override = default;

  // Frees every element; the list is empty after.
  void Limpiar() override { Elementos.clear(); }
  // 0-based; an index outside 0..count-1 raises EListError.
  T* GetElemento(int32_t index) const override {
    CheckIndex(index, GetNumElementos());
    // CheckIndex has raised for any index out of the list; at() only keeps
    // the compiler from seeing a path past it.
    return Elementos.at(size_t(index)).get();
  }
  int32_t GetNumElementos() const override { return int32_t(Elementos.size()); }

 protected:
  TConjuntoLista() = default;

  // Position of the first element (list order) for which `cumple` holds, -1
  // when none does.
  template <class P>
  int32_t Posicion(P&& cumple) const {
    for (size_t i = 0; i < Elementos.size(); ++i)
      if (cumple(*Elementos[i])) return int32_t(i);
    return -1;
  }

  std::vector<std::unique_ptr<T>> Elementos;
};

template <class T, class Preparar>
void AnadirCopias(std::vector<std::unique_ptr<T>>& destino, const std::vector<std::unique_ptr<T>>& origen,
                  Preparar&& preparar) {
  for (const auto& o : origen) {
    auto copia = std::make_unique<T>();
    copia->Copiar(*o);
    preparar(*copia);
    destino.push_back(std::move(copia));
  }
}

template <class T>
void AnadirCopias(std::vector<std::unique_ptr<T>>& destino, const std::vector<std::unique_ptr<T>>& origen) {
  AnadirCopias(destino, origen, [](T&) {});
}
