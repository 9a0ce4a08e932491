/*
 * Checks the scrambling of settings text: ScrambleString turns bytes into upper-case hex under
 * three numeric keys, and UnscrambleString reverses it only when given well-formed hex. The tests
 * use the shared settings keys, because text written with one set must be readable with the same
 * set.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/scramble.h"

namespace {

constexpr int K = kSettingsScrambleKey, C1 = kSettingsScrambleC1, C2 = kSettingsScrambleC2;

TEST(Scramble, RoundTripsAndStaysPrintable) {
  // The explicit length 8 keeps the zero byte and what follows it; a plain literal would stop
  // after "nul".
  const std::string texts[] = {
      "", "a", "secreto", "contraseña €uro", "aaaaaaaa", std::string("nul\0byte", 8), "ñ中\xF0\x9F\x98\x80"};
  for (const std::string& t : texts) {
    std::string s = ScrambleString(t, K, C1, C2);
    // Sizes count bytes, not characters: each byte gives two hex digits.
    EXPECT_EQ(s.size(), t.size() * 2);
    for (char c : s) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << s;
    EXPECT_EQ(UnscrambleString(s, K, C1, C2), t);
  }
}

TEST(Scramble, HidesTheTextAndDependsOnTheKeys) {
  std::string s = ScrambleString("aaaaaaaa", K, C1, C2);
  EXPECT_EQ(s.find("61"), std::string::npos);  // the plain bytes do not show
  EXPECT_NE(s.substr(0, 2), s.substr(2, 2));   // equal letters differ
  EXPECT_NE(ScrambleString("aaaaaaaa", K + 1, C1, C2), s);
  EXPECT_EQ(ScrambleString("aaaaaaaa", K, C1, C2), s);  // stable: both programs must agree
  EXPECT_EQ(UnscrambleString("", K, C1, C2), "");
}

TEST(Scramble, RejectsTextItDidNotWrite) {
  EXPECT_THROW(UnscrambleString("ABC", K, C1, C2), EConvertError);  // odd length
  EXPECT_THROW(UnscrambleString("ZZ", K, C1, C2), EConvertError);   // not hex
  EXPECT_THROW(UnscrambleString("plaintext!", K, C1, C2), EConvertError);
  // Lower-case hex is read too (a hand-edited file).
  std::string s = ScrambleString("clave", K, C1, C2);
  std::string lower;
  // The cast matters because tolower is undefined for negative char values.
  for (char c : s) lower += char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(UnscrambleString(lower, K, C1, C2), "clave");
}

}  // namespace
