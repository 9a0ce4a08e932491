/*
 * Reads the dishes of one menu course into owned articles and hands out kitchen-order line numbers
 * for them. Menu and OrdGrupo must be set before Cargar, since together they select the rows. The
 * numbering looks only at the dishes held in memory, so it depends on what was loaded or appended
 * before.
 */
#include "erp/articles/grupo.h"

#include "erp/articles/articulo.h"
#include "erp/articles/elementolista.h"
#include "erp/articles/menutpv.h"
#include "foundation/cargarlista.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

TGrupo::TGrupo() = default;

TGrupo::~TGrupo() = default;

int TGrupo::Cargar(TIBQuery& query) {
  LimpiarArticulos();
  if (!Menu) return 0;
  return CargarLista(
      query, Articulos,
      {"SELECT AM.MENU_, AM.ORDGRUPO, AM.ARTICULO_, AM.CANTIDAD, AM.DESCRIPCION, AM.INCPRECIO, AM.MINPLATOS, "
       "AM.MAXPLATOS, MORDART, A.*",
       "FROM ARTMENU AM JOIN ARTICULO A ON AM.ARTICULO_=A.ARTICULO_",
       "WHERE AM.menu_ = :menu_ AND AM.ordgrupo = :ordgrupo", "ORDER BY AM.menu_, AM.ordgrupo"},
      {{"menu_", Menu->GetCodigo()}, {"ordgrupo", OrdGrupo}}, {.despues = [this, &query](TArticulo& plato) {
        // Each row repeats the course's name and limits, so they are taken once, while the list
        // holds just the first dish.
        if (Articulos.size() == 1) {
          Descripcion = query.FieldByName("descripcion").AsString();
          MinPlatos = query.FieldByName("MINPLATOS").AsInteger();
          MaxPlatos = query.FieldByName("MAXPLATOS").AsInteger();
        }
        plato.SetFactor(query.FieldByName("cantidad").AsFloat());
        plato.IncPrecio = query.FieldByName("INCPRECIO").AsFloat();
        plato.SetOrdArt(int16_t(query.FieldByName("MORDART").AsInteger()));
      }});
}

int32_t TGrupo::SiguienteNumLinComanda(int32_t grupo) const {
  // Group 1 with three dishes starts at 2000. If 2000 and 2001 are carried, the result is 2002. If
  // 2000 to 2002 are all carried, the three dishes are used up, so 2003 is free.
  const int32_t primero = grupo * 1000 + 1000;
  const int32_t platos = GetNumArticulos();
  for (int32_t i = 0; i < platos; ++i)
    if (BuscarNumLinComanda(primero + i) == -1) return primero + i;
  return primero + platos;
}

int32_t TGrupo::BuscarNumLinComanda(int32_t numero) const {
  for (size_t i = 0; i < Articulos.size(); ++i)
    if (Articulos[i] && Articulos[i]->NumLinComanda == numero) return int32_t(i);
  return -1;
}

TArticulo& TGrupo::GetArticulo(int32_t indice) const { return ElementoDe(Articulos, indice); }

TArticulo& TGrupo::NuevoArticulo() { return *Articulos.emplace_back(std::make_unique<TArticulo>()); }
