/*
 * Converts a four-part version between its numbers, a decimal key, a 12-bit code and text, and
 * reads the version stored in the database. The comparison operators rest on Clave(3) alone, so
 * what it returns decides every ordering. The 12-bit code is packed and unpacked through strings
 * of binary digits. A version owns its list of updates, which Copiar duplicates object by object.
 */
#include "foundation/version.h"

#include "foundation/actualizacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

#include <cstdint>

// Fills from the right, lowest bit last; bits that do not fit are dropped. With 4 digits, 5 gives
// "0101" and 18 gives "0010".
std::string EnteroABinario(uint16_t value, uint16_t digits) {
  std::string text(digits, '0');
  for (int i = int(digits) - 1; i >= 0 && value != 0; --i, value >>= 1)
    if (value & 1) text[size_t(i)] = '1';
  return text;
}

// Doubles and adds digit by digit: "101" runs through 1, 2 and 5. An empty text gives 0.
uint16_t BinarioAEntero(const std::string& text) {
  uint16_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw EConvertError("'" + text + "' is not a valid integer value");
    value = uint16_t(value * 2 + (c - '0'));
  }
  return value;
}

TVersion::TVersion(int major_, int minor_, int release_, int build_) {
  major = major_;
  minor = minor_;
  release = release_;
  build = build_;
}

// Destroying the list needs the complete TActualizacion, which is included here.
TVersion::~TVersion() = default;
TVersion::TVersion(TVersion&&) noexcept = default;
TVersion& TVersion::operator=(TVersion&&) noexcept = default;

void TVersion::Copiar(TVersion& destino, const TVersion& origen) {
  destino.major = origen.major;
  destino.minor = origen.minor;
  destino.release = origen.release;
  destino.build = origen.build;
  // Without this return, copying a version onto itself would clear the list before reading it.
  if (&destino == &origen) return;
  destino.LimpiarActualizaciones();
  for (const auto& a : origen.actualizaciones) {
    auto copia = std::make_unique<TActualizacion>();
    copia->CopiarDe(*a);
    destino.actualizaciones.push_back(std::move(copia));
  }
}

namespace {

// At least `width` digits, zeros in front; a negative value keeps its sign
// in front of them.
std::string Padded(int value, int width) {
  // Widened to 64 bits before the sign change, because negating INT32_MIN overflows an int.
  std::string digits = std::to_string(value < 0 ? -int64_t(value) : int64_t(value));
  if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

int TVersion::Clave(int n) const {
  const std::string text = Padded(major, 2) + Padded(minor, 2) + Padded(release, 2) + Padded(build, n > 0 ? n : 1);
  // Read back as an integer: a leading minus (a negative major part) is a
  // sign; a minus further on spoils the number.
  const bool negative = text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // One above INT32_MAX is let through because it is valid once negated; the test after the loop
    // rejects it for a positive number.
    if (v > int64_t(INT32_MAX) + 1) return -1;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return -1;
  return int(v);
}

// Release takes the high four bits, minor the middle and major the low ones: 2.5.1 gives 0001 0101
// 0010, which is 338. Each part keeps its value modulo 16, and build is left out.
uint16_t TVersion::GetCodigo12() const {
  try {
    return BinarioAEntero(EnteroABinario(uint16_t(release), 4) + EnteroABinario(uint16_t(minor), 4) +
                          EnteroABinario(uint16_t(major), 4));
  } catch (const EConvertError&) {
    return 0;
  }
}

// substr(4) discards the top four of the 16 bits. 338 gives back release 1, minor 5 and major 2;
// build keeps its old value.
void TVersion::SetCodigo12(uint16_t codigo) {
  const std::string bits = EnteroABinario(codigo, 16).substr(4);
  release = BinarioAEntero(bits.substr(0, 4));
  minor = BinarioAEntero(bits.substr(4, 4));
  major = BinarioAEntero(bits.substr(8, 4));
}

std::string TVersion::Texto() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
         std::to_string(build);
}

std::string TVersion::TextoComas() const {
  return std::to_string(major) + "," + std::to_string(minor) + "," + std::to_string(release) + "," +
         std::to_string(build);
}

void TVersion::LimpiarActualizaciones() { actualizaciones.clear(); }

bool operator<(const TVersion& a, const TVersion& b) { return a.Clave(3) < b.Clave(3); }
bool operator>(const TVersion& a, const TVersion& b) { return b.Clave(3) < a.Clave(3); }
bool operator>=(const TVersion& a, const TVersion& b) { return !(a.Clave(3) < b.Clave(3)); }

std::optional<std::array<std::string, 4>> VersionBaseDatos(TIBQuery& query) {
  OpenSQL(query, {"SELECT V_MAYOR,V_MENOR,V_RELEASE,V_COMPILACION FROM APP_VERSION "});
  std::optional<std::array<std::string, 4>> version;
  for (; !query.Eof(); query.Next()) {
    // Each row overwrites the one before, so the last row counts; an empty table leaves the result
    // without a value.
    version = std::array<std::string, 4>{};
    const char* columnas[] = {"V_MAYOR", "V_MENOR", "V_RELEASE", "V_COMPILACION"};
    for (size_t i = 0; i < 4; ++i) (*version)[i] = query.FieldByName(columnas[i]).AsString();
  }
  query.Close();
  return version;
}
