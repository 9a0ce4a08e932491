#pragma once
// Extras offered with an article at the point of sale, in groups (table
// GRUPOEXTRA, code of up to 8 characters, with a minimum and a maximum number
// of extras to take, NULL when not set). An extra (EXTRAART, rewritten whole
// with its group) is another article (shown with its own text DESCEXTRA), a
// free comment, or, when its row has neither, empty; it has a quantity
// factor, a price increment and an order. An article lists the groups it
// offers with its own order and limits.
//
// Ownership: a group owns its extras and its article list (which nothing
// fills); an extra owns its article (which owns its own related objects).
// Lifetime: that of the owner. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/maestrocodigo.h"

class TArticulo;

class TExtraArticulo {
 public:
  TExtraArticulo();
  ~TExtraArticulo();
  TExtraArticulo(const TExtraArticulo&) = delete;
  TExtraArticulo& operator=(const TExtraArticulo&) = delete;

  // A row of the group's extras joined with their articles: an article
  // (named by DESCEXTRA when it has one), else a comment, else empty.
  void CargarDeDataSet(TDataSet& ds);
  // The article's name, else the comment, else "".
  std::string GetDescripcion() const;
  void SetOrden(int32_t v) { Orden = v; }
  // Factor, increment, order and group code; a copy of the source's article
  // or comment in place of its own.
  TExtraArticulo& Copiar(const TExtraArticulo& o);

  TArticulo* GetArticulo() const { return articulo_.get(); }
  TArticulo& CrearArticulo();
  void QuitarArticulo() { articulo_.reset(); }

  double Factor = 1.0;
  double Incremento = 0.0;
  double Cantidad = 1.0;  // taken out of stock per unit of the line
  int32_t Orden = 1;
  std::string GrupoExtra;  // the group it was chosen from, on a sale line
  std::optional<std::string> Comentario;

 private:
  std::unique_ptr<TArticulo> articulo_;
};

class TGrupoExtraArticulo : public TMaestroCodigo<TGrupoExtraArticulo> {
 public:
  TGrupoExtraArticulo();
  ~TGrupoExtraArticulo() override;

  // Code and description empty, order 1, no limits, no extras, new (the
  // article list stays).
  void Limpiar() override;
  // GRUPOEXTRA_ and DESCGRUPOEXTRA, then each when the row has it: ORDENEXTRA,
  // MINIMO, MAXIMO, MINEXTRAS, MAXEXTRAS (an article's own limits win); NULL
  // numbers read 0.
  void CargarDeDataSet(TDataSet& ds) override;
  // The group row, then its extras; returns the group's rows.
  int Insertar(TIBSQL& sql) override;
  // The group with its extras; 0 for an unknown code (no extras then).
  int Consultar(TIBQuery& query) override;
  // The group row, then its extras rewritten whole; returns the UPDATE's rows.
  int Actualizar(TIBSQL& sql) override;
  // Eliminar (the base's): the group row only; its extras and the articles'
  // links stay.

  int CargarExtras(TIBQuery& query);
  int InsertarExtras(TIBSQL& sql);
  int EliminarExtras(TIBSQL& sql);
  int LimpiarExtras();
  TExtraArticulo& GetExtra(int32_t index) const;
  // Appends an extra (the group takes it) and returns it.
  TExtraArticulo& AgregarExtra(std::unique_ptr<TExtraArticulo> e);
  int32_t GetNumExtras() const { return int32_t(extras_.size()); }
  int LimpiarArticulos();
  // Code, description, limits and a copy of every extra; not the order.
  TGrupoExtraArticulo& Copiar(const TGrupoExtraArticulo& o);

  std::string Codigo;
  std::string Descripcion;
  int32_t Orden = 1;
  int32_t Minimo = 0;  // 0 = not set
  int32_t Maximo = 0;  // 0 = not set
  std::vector<std::unique_ptr<TArticulo>> Articulos;

 protected:
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TGrupoExtraArticulo>& Columnas();

  std::vector<std::unique_ptr<TExtraArticulo>> extras_;
};
