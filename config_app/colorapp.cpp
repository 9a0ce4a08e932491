/*
 * Keeps one process-wide product code and finds its colour by an exact-match scan of a small
 * table.
 */
#include "config_app/colorapp.h"

namespace {

std::string& Codigo() {
  static std::string codigo;
  return codigo;
}

struct ColorProducto {
  const char* codigo;
  int32_t color;
};

constexpr ColorProducto kColores[] = {
    {"KRUP", 197628},   {"FENO", 1029114},  {"WOSP", 1029114},  {"YADE", 12870037},
    {"BRAQ", 11024143}, {"ZUBE", 11024143}, {"QEWA", 11024143},
};
// Also the answer while the code is still empty, since no table entry matches an empty string.
constexpr int32_t kColorOtros = 6266376;

}  // namespace

void SetCodigoAplicacion(const std::string& codigo) { Codigo() = codigo; }
const std::string& GetCodigoAplicacion() { return Codigo(); }

int32_t GetColorAplicacion() {
  for (const ColorProducto& c : kColores)
    if (Codigo() == c.codigo) return c.color;
  return kColorOtros;
}
