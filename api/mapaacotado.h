#pragma once
// A map of keys that callers make up (names, addresses, sections) that holds
// no more than a fixed number of entries, so that a flood of new keys fills
// nothing: the memory of the bounds on log-in attempts.
//
//   MapaAcotado<Contador> cuentas(100000);
//   Contador* c = cuentas.Entrada(clave, Contador{}, [&](const Contador& v) { return Vencida(v, ahora); });
//   if (!c) ... the key is not tracked ...
//
// Entrada gives a key's entry, made from `nuevo` when absent. When the map is
// full it first drops every entry that `suelta` lets go (its window ended,
// nobody uses it); while it stays full it makes none and answers nullptr, and
// the caller does without tracking that key.
//
// Ownership and lifetime: owns its entries; a pointer it gives stays good
// until that entry is dropped (Entrada of another key on a full map, Borrar,
// Vaciar). Threads: none of its own; its owner's mutex guards it.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace api {

template <class Valor>
class MapaAcotado {
 public:
  explicit MapaAcotado(std::size_t capacidad) : capacidad_(capacidad) {}

  // The key's entry; nullptr when absent.
  Valor* Buscar(const std::string& clave) {
    const auto it = mapa_.find(clave);
    return it == mapa_.end() ? nullptr : &it->second;
  }
  template <class Suelta>
  Valor* Entrada(const std::string& clave, Valor nuevo, Suelta&& suelta) {
    if (Valor* v = Buscar(clave)) return v;
    if (mapa_.size() >= capacidad_) {
      for (auto i = mapa_.begin(); i != mapa_.end();) i = suelta(i->second) ? mapa_.erase(i) : ++i;
      if (mapa_.size() >= capacidad_) return nullptr;
    }
    return &mapa_.emplace(clave, std::move(nuevo)).first->second;
  }
  void Borrar(const std::string& clave) { mapa_.erase(clave); }
  void Vaciar() { mapa_.clear(); }

 private:
  std::size_t capacidad_;
  std::unordered_map<std::string, Valor> mapa_;
};

}  // namespace api
