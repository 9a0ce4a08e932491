#pragma once
// The point-of-sale set menu (tables MENU and ARTMENU): a kit whose code is
// the menu code and whose own article is the ARTICULO row of that code
// (family "MEN", subfamily "MENU", VAT 10, unit "U" by default), sold as a
// sequence of course groups, each offering a choice of dishes. It reads its
// groups with their dishes in one joined read, and writes them numbered by
// their place: a group's order number is its index in the list.
//
// Ownership: the menu owns its groups (each owns its dishes and points back
// at the menu); the rest as TKit (erp/articles/kit.h), with its lifetime and
// threads.
#include <cstdint>
#include <memory>
#include <vector>

#include "erp/articles/kit.h"

class TGrupo;

class TMenuTPV : public TKit {
 public:
  TMenuTPV();
  ~TMenuTPV() override;

  // The kit's reset, no dish count and no group; the two flags stay.
  void Limpiar() override;
  // Code (MMENU_, else MENU_), name (MNOMBRE, else NOMBRE), dish count
  // (MNPLATOS, else NPLATOS) and the flags FIJO and ARTINDIVIDUAL, each only
  // when the row has it; the menu is then a stored one.
  void CargarDeDataSet(TDataSet& ds) override;
  void CargarCabeceraDeDataSet(TDataSet& ds) override;
  // The ARTMENU and MENU rows; the groups dropped. The own article stays.
  int Eliminar(TIBSQL& sql) override;
  // The header with its groups and dishes in menu order (dishes withdrawn
  // from sale left out; a dish's chosen variant selected and named after its
  // name), then the own article with its warehouse rows. The rows of the
  // joined read (0: no such menu, which keeps its values and no group).
  int Consultar(TIBQuery& query) override;
  // The sum over the groups with dishes of their average cost × factor,
  // stored as the own article's cost.
  double CalcularPrecioCoste() override;
  // Each dish's extras groups, in menu order; the number of dishes.
  virtual int CargarGruposExtras(TIBQuery& query);
  // The kit's copy, the dish count, the two flags and copies of the other
  // menu's groups (pointing at this menu) with their dishes as chosen (each
  // dish's chosen extras and quantity, TArticulo::CopiarEleccion).
  TMenuTPV& Copiar(const TKit& otro) override;
  std::unique_ptr<TKit> Clonar() const override;

  TGrupo& GetGrupo(int32_t indice) const;
  int32_t GetNumGrupos() const { return int32_t(Grupos.size()); }
  // Appends a new, empty group of this menu.
  TGrupo& NuevoGrupo();
  void LimpiarGrupos() { Grupos.clear(); }
  void SetNPlatos(int32_t v) { NPlatos = v; }
  void SetFijo(bool v) { Fijo = v; }
  void SetArtIndividual(bool v) { ArtIndividual = v; }

  int32_t NPlatos = 0;
  bool Fijo = false;
  bool ArtIndividual = false;
  std::vector<std::unique_ptr<TGrupo>> Grupos;

 protected:
  // The two flags as 1/0.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;
  // Insertar and Actualizar: the kit's write, then one ARTMENU row per dish,
  // each group numbered by its index first (dishes by theirs).
  void GuardarDetalle(TIBSQL& sql) override;
};
