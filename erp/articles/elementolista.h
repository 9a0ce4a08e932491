#pragma once
// The element of a list a business object owns beside its row (a property's
// values, a supplier's contacts, a price list's lines), by its 0-based
// index: an index outside the list raises EListError, as the collections'
// GetElemento does.
//
// Ownership: the list keeps owning the element; the reference is valid while
// the element stays in the list. Threads: those of the list's owner.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"

template <class T>
T& ElementoDe(const std::vector<std::unique_ptr<T>>& lista, int32_t index) {
  if (index < 0 || size_t(index) >= lista.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *lista[size_t(index)];
}
