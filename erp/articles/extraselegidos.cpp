// The extras chosen with an article on a sale line.
#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/grupoextra.h"

namespace {

// A new, empty extra appended and numbered by the list's new size.
TExtraArticulo& NuevoExtra(std::vector<std::unique_ptr<TExtraArticulo>>& extras) {
  TExtraArticulo& extra = *extras.emplace_back(std::make_unique<TExtraArticulo>());
  // Taken after the append, so numbering starts at 1.
  extra.Orden = int32_t(extras.size());
  return extra;
}

}  // namespace

TExtraArticulo& TArticulo::NuevoExtraArticulo() {
  TExtraArticulo& extra = NuevoExtra(ExtrasElegidos);
  extra.CrearArticulo();
  return extra;
}

TExtraArticulo& TArticulo::NuevoExtraComentario() {
  TExtraArticulo& extra = NuevoExtra(ExtrasElegidos);
  extra.Comentario = std::string();
  return extra;
}

TExtraArticulo& TArticulo::GetExtraArticulo(int32_t indice) const { return ElementoDe(ExtrasElegidos, indice); }

void TArticulo::CopiarEleccion(const TArticulo& otro) {
  // Without this test a self-copy would empty the very list it is about to read.
  if (&otro == this) return;
  ExtrasElegidos.clear();
  // Each extra is copied into a new object, so the two articles share none and either can be
  // changed or freed alone.
  for (const auto& e : otro.ExtrasElegidos) ExtrasElegidos.emplace_back(std::make_unique<TExtraArticulo>())->Copiar(*e);
  CantidadElegida = otro.CantidadElegida;
  COMANDAIMPRESA = otro.COMANDAIMPRESA;
  ACTCOM = otro.ACTCOM;
  ORDENVIADO = otro.ORDENVIADO;
}

// Adds the increments as they stand, without multiplying by CantidadElegida: 0.5 and 1.25 give
// 1.75, and no extras give 0.
double TArticulo::GetImporteExtras() const {
  double suma = 0;
  for (const auto& e : ExtrasElegidos) suma += e->Incremento;
  return suma;
}
