/*
 * Pins down how a four-part version is ordered, written as text, packed into 12 bits, copied and
 * read from the company database. Ordering goes by one integer key made by joining the parts as
 * decimal digits, so a part wider than its field shifts the ones before it and can change the
 * order. The 12-bit code cuts its parts to 4 bits, while a copy keeps them whole. The cases are
 * small tables run in a loop, with the failing row named in the message.
 */
#include "foundation/version.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "foundation/actualizacion.h"
#include "platform/errors.h"
#include "support/testdb.h"
#include "updater/programa.h"

namespace {
struct V {
  int a, b, c, d;
};
TVersion Make(V v) { return TVersion(v.a, v.b, v.c, v.d); }
}  // namespace

TEST(Version, Ordering) {
  const V ascending[] = {{3, 1, 0, 3}, {3, 1, 0, 4}, {3, 1, 1, 0}, {3, 2, 0, 0}, {4, 0, 0, 0}};
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    TVersion lo = Make(ascending[i]), hi = Make(ascending[i + 1]);
    EXPECT_TRUE(lo < hi) << lo.Texto() << " < " << hi.Texto();
    EXPECT_TRUE(hi > lo);
    EXPECT_TRUE(hi >= lo);
    EXPECT_FALSE(lo >= hi);
  }
  TVersion a(3, 1, 0, 3), b(3, 1, 0, 3);
  EXPECT_TRUE(a >= b);
  EXPECT_FALSE(a > b);
  EXPECT_FALSE(a < b);

  // The widths are minimums: build 1000 lengthens the key and outweighs the minor part.
  EXPECT_TRUE(TVersion(3, 1, 0, 1000) > TVersion(3, 2, 0, 0));
  // The minimum database version against the ones the service meets.
  EXPECT_TRUE(TVersion(8, 9, 9, 9) < TVersion(9, 0, 5, 0));
  EXPECT_TRUE(TVersion(9, 0, 5, 0) >= TVersion(9, 0, 5, 0));
}

TEST(Version, ComparisonKey) {
  struct Case {
    V v;
    int n;
    int key;
  };
  const Case cases[] = {
      {{3, 1, 0, 3}, 3, 30100003},                                 // "03" "01" "00" "003"
      {{3, 1, 0, 1000}, 3, 301001000},                             // "03" "01" "00" "1000"
      {{3, 2, 0, 0}, 3, 30200000},     {{30, 1, 0, 1000}, 3, -1},  // 3001001000 does not fit 32 bits
      {{100, 0, 0, 0}, 3, 1000000000},                             // three digits shift the others
      {{1, 0, 0, 7}, 1, 100007},       {{1, 2, 3, 4}, 0, 102034}, {{1, -2, 0, 0}, 3, -1},  // a minus inside the text
  };
  for (const auto& c : cases) EXPECT_EQ(Make(c.v).Clave(c.n), c.key) << Make(c.v).Texto() << " n=" << c.n;
}

TEST(Version, Texts) {
  TVersion v(1, 0, 0, 0);
  EXPECT_EQ(v.Texto(), "1.0.0.0");
  EXPECT_EQ(v.TextoComas(), "1,0,0,0");
  EXPECT_EQ(TVersion(3, 1, 0, 3).Texto(), "3.1.0.3");
  EXPECT_EQ(TVersion(3, 1, 0, 3).TextoComas(), "3,1,0,3");
}

TEST(Version, BinaryDigits) {
  struct Case {
    uint16_t value, digits;
    const char* text;
  };
  // The number is cut to its lowest digits, not widened: 16 in 4 digits loses its only set bit and
  // gives "0000", and 31 gives "1111". Zero digits give an empty text.
  const Case cases[] = {{0, 4, "0000"},
                        {1, 4, "0001"},
                        {10, 4, "1010"},
                        {3, 4, "0011"},
                        {19, 16, "0000000000010011"},
                        {16, 4, "0000"},
                        {31, 4, "1111"},
                        {65535, 16, "1111111111111111"},
                        {5, 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(EnteroABinario(c.value, c.digits), c.text) << c.value;

  EXPECT_EQ(BinarioAEntero("1010"), 10);
  EXPECT_EQ(BinarioAEntero("000000010011"), 19);
  // An empty text counts as zero, but a character other than 0 or 1 throws, a leading space
  // included.
  EXPECT_EQ(BinarioAEntero(""), 0);
  EXPECT_THROW(BinarioAEntero("10a1"), EConvertError);
  EXPECT_THROW(BinarioAEntero(" 1"), EConvertError);
}

TEST(Version, TwelveBitCode) {
  // Major takes the lowest 4 bits, minor the next 4 and release the top 4: 3 + 1*16 + 0*256 = 19.
  // The build of 9 leaves no trace.
  EXPECT_EQ(TVersion(3, 1, 0, 9).GetCodigo12(), 19);
  EXPECT_EQ(TVersion(15, 15, 15, 0).GetCodigo12(), 4095);
  // Parts above 15 keep their low 4 bits.
  EXPECT_EQ(TVersion(17, 1, 0, 0).GetCodigo12(), TVersion(1, 1, 0, 0).GetCodigo12());

  struct Case {
    uint16_t code;
    int major, minor, release;
  };
  // Bits above the twelfth are ignored, so 19 | 0x1000 reads the same as 19.
  const Case cases[] = {{19, 3, 1, 0}, {19 | 0x1000, 3, 1, 0}, {255, 15, 15, 0}, {0xFFFF, 15, 15, 15}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    // Starting from 9s shows that code 0 really writes zeros, and 42 that the build is left alone.
    TVersion v(9, 9, 9, 42);
    v.SetCodigo12(c.code);
    EXPECT_EQ(v.major, c.major) << c.code;
    EXPECT_EQ(v.minor, c.minor) << c.code;
    EXPECT_EQ(v.release, c.release) << c.code;
    EXPECT_EQ(v.build, 42) << "build is not part of the code";
  }
}

TEST(Version, Copy) {
  TVersion src(3, 1, 0, 3);
  auto entry = std::make_unique<TActualizacion>();
  entry->urlInstalacion = "https://updates.test/x.exe";
  entry->major = 4;
  src.actualizaciones.push_back(std::move(entry));
  src.actualizaciones.push_back(std::make_unique<TActualizacion>());
  TPrograma programa;
  src.programa = &programa;

  TVersion dst(0, 0, 0, 0);
  // An entry already in the target shows that copying replaces the list: appending would leave
  // three entries, not two.
  dst.actualizaciones.push_back(std::make_unique<TActualizacion>());
  TVersion::Copiar(dst, src);
  EXPECT_EQ(dst.Texto(), "3.1.0.3");
  // The source points at a program, yet the copy has none: that link is not carried over.
  EXPECT_EQ(dst.programa, nullptr);
  ASSERT_EQ(dst.actualizaciones.size(), 2u);
  EXPECT_EQ(dst.actualizaciones[0]->urlInstalacion, "0") << "entries come back with their defaults";
  EXPECT_EQ(dst.actualizaciones[0]->major, 1);

  // Every part is copied whole, whatever its size: the installed program's
  // version is compared with the service's versions as it is.
  const V partes[] = {{20, 1, 0, 5}, {3, 16, 17, 0}, {255, 300, 65536, 70000}, {0, 0, 0, 0}};
  for (const V& v : partes) {
    TVersion origen = Make(v), copia(9, 9, 9, 9);
    SCOPED_TRACE(origen.Texto());
    TVersion::Copiar(copia, origen);
    EXPECT_EQ(copia.Texto(), origen.Texto());
  }

  dst.LimpiarActualizaciones();
  EXPECT_TRUE(dst.actualizaciones.empty());
}

// The company database's version: its last row's four columns as texts;
// none without rows.
TEST(Version, OfTheCompanyDatabase) {
  // One query object serves both reads, so the call that finds no row must leave it fit for the
  // next.
  TestDb t;
  auto q = t.Query();
  t.Exec("DELETE FROM APP_VERSION");
  EXPECT_FALSE(VersionBaseDatos(*q).has_value());
  t.Exec("INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (3, 1, 0, 27)");
  const auto version = VersionBaseDatos(*q);
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(*version, (std::array<std::string, 4>{"3", "1", "0", "27"}));
}
