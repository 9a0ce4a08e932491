/*
 * Adds positions already linked back to their salon and searches them by code.
 */
#include "erp/pos/salon.h"

#include "erp/pos/localizador.h"

TSalon::TSalon() = default;

// Defined here because destroying the unique_ptr list needs the complete TLocalizador.
TSalon::~TSalon() = default;

TLocalizador& TSalon::NuevoLocalizador() {
  TLocalizador& l = *Localizadores.emplace_back(std::make_unique<TLocalizador>());
  l.SetSalon(this);
  return l;
}

bool TSalon::TieneCodigo(const std::string& codigo) const {
  for (const auto& l : Localizadores)
    if (l->GetCodigo() == codigo) return true;
  return false;
}
