#pragma once
// A plain font value: name, colour, size and a set of styles, as the
// point-of-sale buttons and printers store them. No GUI toolkit behind it.
//
// Ownership: a value; copy it freely. Threads: as any value.
#include <cstdint>
#include <string>

struct TFuente {
  enum Estilo : uint8_t { kNegrita = 1u << 0, kCursiva = 1u << 1, kSubrayado = 1u << 2, kTachado = 1u << 3 };

  std::string Nombre = "Arial";
  int32_t Color = 0;  // blue, green, red bytes from high to low
  int16_t Tamano = 7;
  uint8_t Estilos = kNegrita;

  bool Tiene(Estilo e) const { return (Estilos & e) != 0; }
  bool operator==(const TFuente&) const = default;
};
