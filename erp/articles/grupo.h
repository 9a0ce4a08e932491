#pragma once
// One course group of a point-of-sale set menu (TMenuTPV, erp/articles/menutpv.h):
// the ARTMENU rows of one menu and group order number, that is the course's
// name, the least and most dishes the customer picks from it and the dish
// articles with their quantity (factor), price increment (IncPrecio) and
// serving order (ordart). Also TComentario, the free text an extra of a sale
// line holds instead of an article.
//
// Ownership: the group owns its dish articles; it points at its menu without
// owning it (the menu owns its groups). Lifetime: that of its menu or sale
// line. Threads: one thread at a time; Cargar runs on the caller's query of
// an open transaction and lets database errors pass.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TArticulo;
class TIBQuery;
class TMenuTPV;

class TGrupo {
 public:
  TGrupo();
  virtual ~TGrupo();
  TGrupo(const TGrupo&) = delete;
  TGrupo& operator=(const TGrupo&) = delete;

  // The dishes of Menu's group OrdGrupo (inner join: a dish whose article
  // is missing is not read), with the group's name and limits from the first
  // row; the rows read. Without a menu: 0, no statement, no dish.
  virtual int Cargar(TIBQuery& query);

  // The kitchen-order line number for a dish of the group at index `grupo`:
  // the lowest of grupo × 1000 + 1000 + i (i below the dish count) that no
  // dish carries; with all carried, grupo × 1000 + 1000 + the dish count.
  int32_t SiguienteNumLinComanda(int32_t grupo) const;
  // Index of the first dish carrying that kitchen-order line number, or -1.
  int32_t BuscarNumLinComanda(int32_t numero) const;

  TArticulo& GetArticulo(int32_t indice) const;
  int32_t GetNumArticulos() const { return int32_t(Articulos.size()); }
  // Appends a new, empty dish.
  TArticulo& NuevoArticulo();
  void LimpiarArticulos() { Articulos.clear(); }
  void SetOrdGrupo(int32_t v) { OrdGrupo = v; }
  void SetDescripcion(const std::string& v) { Descripcion = v; }

  int32_t OrdGrupo = 0;
  std::string Descripcion;
  int32_t MinPlatos = 0;
  int32_t MaxPlatos = 1;
  TMenuTPV* Menu = nullptr;  // not owned
  std::vector<std::unique_ptr<TArticulo>> Articulos;
};

// A free-text remark held by an extra of a sale line.
struct TComentario {
  std::string Texto;

  TComentario& Asignar(const TComentario& otro) {
    Texto = otro.Texto;
    return *this;
  }
};
