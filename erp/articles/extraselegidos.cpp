// The extras chosen with an article on a sale line.
#include "erp/articles/articulo.h"
#include "erp/articles/grupoextra.h"
#include "platform/errors.h"

TExtraArticulo& TArticulo::NuevoExtraArticulo() {
  auto extra = std::make_unique<TExtraArticulo>();
  extra->CrearArticulo();
  extra->Orden = int32_t(ExtrasElegidos.size()) + 1;
  ExtrasElegidos.push_back(std::move(extra));
  return *ExtrasElegidos.back();
}

TExtraArticulo& TArticulo::NuevoExtraComentario() {
  auto extra = std::make_unique<TExtraArticulo>();
  extra->Comentario = std::string();
  extra->Orden = int32_t(ExtrasElegidos.size()) + 1;
  ExtrasElegidos.push_back(std::move(extra));
  return *ExtrasElegidos.back();
}

TExtraArticulo& TArticulo::GetExtraArticulo(int32_t indice) const {
  if (indice < 0 || indice >= GetNumExtras())
    throw EListError("List index out of bounds (" + std::to_string(indice) + ")");
  return *ExtrasElegidos[size_t(indice)];
}

void TArticulo::CopiarEleccion(const TArticulo& otro) {
  if (&otro == this) return;
  ExtrasElegidos.clear();
  for (const auto& e : otro.ExtrasElegidos) ExtrasElegidos.emplace_back(std::make_unique<TExtraArticulo>())->Copiar(*e);
  CantidadElegida = otro.CantidadElegida;
  COMANDAIMPRESA = otro.COMANDAIMPRESA;
  ACTCOM = otro.ACTCOM;
  ORDENVIADO = otro.ORDENVIADO;
}

double TArticulo::GetImporteExtras() const {
  double suma = 0;
  for (const auto& e : ExtrasElegidos) suma += e->Incremento;
  return suma;
}
