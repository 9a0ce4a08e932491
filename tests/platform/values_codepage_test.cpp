/*
 * Checks conversion between UTF-8 and Windows-1252, plus the case and comparison functions that
 * follow that code page. The conversion tests spell out bytes as escapes, while the case and
 * comparison tests hold accented literals, so this source has to stay saved as UTF-8. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

TEST(Codepage, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // The range takes in bytes that Windows-1252 leaves undefined, such as 0x81, so those must
  // survive the trip too.
  for (int b = 1; b < 256; ++b) all += char(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Codepage, MapsTheWindowsSpecificCharacters) {
  struct {
    const char* utf8;
    const char* cp;
  } cases[] = {
      {"\xE2\x82\xAC", "\x80"},  // €
      {"\xC3\xB1", "\xF1"},      // ñ
      {"\xC3\x91", "\xD1"},      // Ñ
      {"\xE2\x80\x9C"
       "a"
       "\xE2\x80\x9D",
       "\x93"
       "a"
       "\x94"},              // “a”
      {"\xC5\xA0", "\x8A"},  // Š
      {"\xC5\xB8", "\x9F"},  // Ÿ
      {"\xC2\x81", "\x81"},  // undefined byte kept as U+0081
      {"\xC2\x9D", "\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp) << c.utf8;
    EXPECT_EQ(Cp1252ToUtf8(c.cp), c.utf8);
  }
}

TEST(Codepage, UnmappableAndBrokenTextBecomesQuestionMarks) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xAD
  // escape.
  EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD"
                         "b"),
            "a?b");                                  // 中
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // emoji
  EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");            // cut sequence
  // 0xC0 cannot start a valid sequence, so each of the two bytes gets its own mark.
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");         // overlong form
  EXPECT_EQ(Utf8ToCp1252("\xC2\x80"), "?");          // U+0080 has no byte
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));         // surrogate
}

TEST(Codepage, AnsiCaseFollowsWindows1252) {
  struct {
    const char* lower;
    const char* upper;
  } pairs[] = {
      {"ñandú", "ÑANDÚ"}, {"àéîõü", "ÀÉÎÕÜ"}, {"šœž", "ŠŒŽ"}, {"ÿ", "Ÿ"}, {"abc xyz", "ABC XYZ"},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(AnsiUpperCase(p.lower), p.upper);
    EXPECT_EQ(AnsiLowerCase(p.upper), p.lower);
  }
  // No single-byte counterpart: unchanged. Outside the code page: unchanged, not '?'.
  EXPECT_EQ(AnsiUpperCase("ß µ ÷"), "ß µ ÷");
  EXPECT_EQ(AnsiUpperCase("中a"), "中A");
  // × is 0xD7 and ÷ is 0xF7, 0x20 apart like a letter pair, so a plain offset would wrongly swap
  // them.
  EXPECT_EQ(AnsiLowerCase("×Þ"), "×þ");
}

TEST(Codepage, AnsiCompareTextInSpanishDictionaryOrder) {
  EXPECT_EQ(AnsiCompareText("Hotel", "HOTEL"), 0);
  EXPECT_EQ(AnsiCompareText("ÑANDÚ", "ñandú"), 0);
  // Outside the code page: different texts never compare equal.
  EXPECT_NE(AnsiCompareText("中", "日"), 0);
  EXPECT_EQ(AnsiCompareText("中a", "中A"), 0);
  EXPECT_EQ(AnsiCompareText("中", "日") < 0, AnsiCompareText("日", "中") > 0);
  struct {
    const char* a;
    const char* b;
  } ordered[] = {
      {"nube", "ñandu"}, {"ñandu", "oso"}, {"camion", "camión"}, {"camión", "camiones"},
      {"a", "B"},        {"B", "c"},       {"1", "a"},           {"-", "1"},
      {"abc", "abcd"},   {"", "a"},        {"éclair", "fin"},
  };
  // ñ sorts as a letter between n and o. Other accents only break ties: camion < camión, yet
  // camión < camiones because length is weighed first.
  for (const auto& o : ordered) {
    EXPECT_LT(AnsiCompareText(o.a, o.b), 0) << o.a << " < " << o.b;
    EXPECT_GT(AnsiCompareText(o.b, o.a), 0) << o.b << " > " << o.a;
  }
}

}  // namespace
