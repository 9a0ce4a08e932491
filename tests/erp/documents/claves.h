#pragma once
// The documents of a list as "class type/series/number", joined by commas:
// what the loaders of referenced documents are checked by.
#include <memory>
#include <string>
#include <vector>

#include "foundation/serie.h"

template <class D>
std::string ClavesDocumentos(const std::vector<std::unique_ptr<D>>& lista) {
  std::string r;
  for (const auto& d : lista)
    r += (r.empty() ? "" : ",") + d->GetNombreClase() + " " + std::to_string(d->GetTipo()) + "/" +
         std::to_string(d->GetSerie()->GetSerie()) + "/" + std::to_string(d->GetNumero());
  return r;
}
