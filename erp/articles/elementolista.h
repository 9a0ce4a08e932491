#pragma once
// The lists a business object owns beside its row (a property's values, a
// supplier's contacts, a price list's lines): an element by its 0-based index
// (an index outside the list raises EListError, as the collections'
// GetElemento does), a new element pointing back at its owner, and emptying
// the list with the count it had.
//
// Ownership: the list keeps owning the element; the reference is valid while
// the element stays in the list. Threads: those of the list's owner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/errors.h"

template <class T>
T& ElementoDe(const std::vector<std::unique_ptr<T>>& lista, int32_t index) {
  if (index < 0 || size_t(index) >= lista.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lista[size_t(index)];
}

// Appends a new element whose `padre` member points at `dueno`; returns it.
template <class T, class P>
T& AgregarNuevo(std::vector<std::unique_ptr<T>>& lista, P* T::*padre, std::type_identity_t<P>* dueno) {
  T& nuevo = *lista.emplace_back(std::make_unique<T>());
  nuevo.*padre = dueno;
  return nuevo;
}

// Empties the list (freeing what it owns); returns how many it had.
template <class T>
int Vaciar(std::vector<T>& lista) {
  const int n = int(lista.size());
  lista.clear();
  return n;
}
