#pragma once
// A salon of the restaurant as its floor plan holds it (SALON): its code,
// name and plan picture, and the table positions placed on it. The plan's
// editor builds salons and attaches them to positions; a position reads the
// salon's code, name and picture with its own row and proposes codes that no
// position of the salon holds yet.
//
// Ownership: the salon owns the positions of its list; each of them points
// back at the salon without owning it. Lifetime: the caller's. Threads: one
// at a time; no database work here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLocalizador;

class TSalon {
 public:
  TSalon();
  ~TSalon();
  TSalon(const TSalon&) = delete;
  TSalon& operator=(const TSalon&) = delete;

  // Appends a new position standing on this salon.
  TLocalizador& NuevoLocalizador();
  // Whether a position of the list has exactly this code.
  bool TieneCodigo(const std::string& codigo) const;

  int32_t Codigo = 0;     // SALON_
  std::string Nombre;     // NOMBRE
  int32_t CodImagen = 0;  // CODIMAGEN_ of its plan picture
  std::vector<std::unique_ptr<TLocalizador>> Localizadores;
};
