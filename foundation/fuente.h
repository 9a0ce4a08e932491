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

  // The point of sale's text font (table labels, kitchen monitors): Arial
  // 11 in the system's window-text colour, no style.
  static TFuente DeTexto() { return TFuente{"Arial", kColorTextoVentana, 11, 0}; }
  static constexpr int32_t kColorTextoVentana = -16777208;

  bool Tiene(Estilo e) const { return (Estilos & e) != 0; }
  bool operator==(const TFuente&) const = default;
};
