#pragma once
// A four-part program version, major.minor.release.build, with its ordering,
// its text forms and the 12-bit code of its first three parts.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TActualizacion;
class TIBQuery;
struct TPrograma;  // the online updater's descriptor of a program (defined by the updater)

// Text of exactly `digits` binary digits of value, most significant first.
// Bits above `digits` are dropped (16 with 4 digits gives "0000").
std::string EnteroABinario(uint16_t value, uint16_t digits);
// Binary digits, most significant first, read into a 16-bit value (wrapping).
// Any character that is not a decimal digit raises EConvertError; the digits
// 2 to 9 are added with their face value.
uint16_t BinarioAEntero(const std::string& text);

class TVersion {
 public:
  int major = 0;
  int minor = 0;
  int release = 0;
  int build = 0;
  TPrograma* programa = nullptr;                                 // not owned; set by the updater
  std::vector<std::unique_ptr<TActualizacion>> actualizaciones;  // owned

  TVersion(int major_ = 0, int minor_ = 0, int release_ = 0, int build_ = 0);
  ~TVersion();
  TVersion(TVersion&&) noexcept;
  TVersion& operator=(TVersion&&) noexcept;
  // Copying goes through Copiar, which has its own rules.
  TVersion(const TVersion&) = delete;
  TVersion& operator=(const TVersion&) = delete;

  // The four parts of source, whole; the update entries become fresh default
  // entries, one per entry of the source. The program reference is not copied.
  static void Copiar(TVersion& destino, const TVersion& origen);

  // Comparison key: major, minor and release with at least 2 digits and build
  // with at least n digits, joined and read as a signed 32-bit number; -1 when
  // the text is not one (too long, or a minus sign after its start).
  int Clave(int n) const;

  // Release in bits 11..8, minor in 7..4, major in 3..0. Each part keeps only
  // its low 4 bits: a part above 15 (or below 0) does not fit the code and
  // loses its higher bits.
  uint16_t GetCodigo12() const;
  // Sets major, minor and release from bits 3..0, 7..4 and 11..8; bits 12..15
  // are ignored and build is left as it is.
  void SetCodigo12(uint16_t codigo);

  std::string Texto() const;       // "3.1.0.3"
  std::string TextoComas() const;  // "3,1,0,3"

  void LimpiarActualizaciones();
};

// Ordering by Clave(3).
bool operator<(const TVersion& a, const TVersion& b);
bool operator>(const TVersion& a, const TVersion& b);
bool operator>=(const TVersion& a, const TVersion& b);

// The company database's version in APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE,
// V_COMPILACION), each as text; of several rows the last one read; none
// without rows.
std::optional<std::array<std::string, 4>> VersionBaseDatos(TIBQuery& query);
