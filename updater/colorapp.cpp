/*
 * Finds a product's bar colour in a fixed table, for a code passed in or for the one process-wide
 * code stored beforehand.
 */
#include "updater/colorapp.h"

namespace {
std::string& CodigoActual() {
  static std::string codigo;
  return codigo;
}
}  // namespace

int ColorProducto(const std::string& codigo) {
  struct Fila {
    const char* codigo;
    int color;
  };
  static constexpr Fila kColores[] = {
      {"KRUP", 197628},   {"FENO", 1029114},  {"WOSP", 1029114},  {"YADE", 12870037},
      {"BRAQ", 11024143}, {"ZUBE", 11024143}, {"QEWA", 11024143},
  };
  for (const Fila& f : kColores)
    if (codigo == f.codigo) return f.color;
  // An unset or unknown code matches no row and gets red 8, green 158, blue 95.
  return 6266376;
}

void SetCodigoAplicacion(const std::string& codigo) { CodigoActual() = codigo; }

int GetColorAplicacion() { return ColorProducto(CodigoActual()); }
