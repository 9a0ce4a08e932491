/*
 * Pins down the text and number helpers by tables of inputs and exact results: decimal rounding,
 * zero padding, capitalizing, URL escaping and the splitting of search text into words. Each table
 * is walked by one loop that calls the helper and compares. The tests share no state, so they can
 * run in any order. The last two cover the same splitting rules, once through the SQL condition
 * with its bound parameters and once as a plain word list.
 */
#include "foundation/stringsutils.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace {

TEST(Redondear, HalfAwayFromZeroOnTheScaledDouble) {
  struct {
    int decimals;
    double value, expected;
  } cases[] = {
      {2, 2.675, 2.68},
      {2, 1.005, 1.0},
      {2, -1.235, -1.24},
      {2, 10.0 / 3, 3.33},
      {0, 2.5, 3},
      {0, -2.5, -3},
      {2, 0, 0},
      // Every step is a double: 0.49999999999999994 + 0.5 is already 1.0.
      {0, 0.49999999999999994, 1},
      {3, 1.0005, 1.001},
      {1, 0.05, 0.1},
      {2, -0.001, -0.0},
      {-1, 15, 20},
      {2, 123456.785, 123456.79},
  };
  // The comparison is exact, with no tolerance, but -0.0 equals 0.0, so the sign of a zero goes
  // unchecked.
  for (const auto& c : cases) EXPECT_EQ(Redondear(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
}

// Blanks go even from the middle, and surplus leading zeros are dropped: "00012" at 4 gives
// "0012". Longer text stays whole. Length counts characters, not bytes, so "ñ" at 3 gets two
// zeros.
TEST(RellenarConCeros, PadsWithoutEverCutting) {
  struct {
    const char* text;
    int length;
    const char* expected;
  } cases[] = {
      {" 12 3 ", 6, "000123"}, {"00012", 4, "0012"},   {"0", 4, "0000"},    {"", 4, "0000"},
      {"123456", 4, "123456"}, {"\t1\r\n", 4, "0001"}, {"0 0 7", 3, "007"}, {"1", 4, "0001"},
      {"123", 7, "0000123"},   {"A1", 4, "00A1"},      {"5", 0, "5"},       {"ñ", 3, "00ñ"},
  };
  for (const auto& c : cases) EXPECT_EQ(RellenarConCeros(c.text, c.length), c.expected) << "'" << c.text << "'";
}

// Only the very first character is raised; in " A" that is the blank, so the letter ends up lower
// case.
TEST(Capitalize, LowerCaseWithACapitalFirstLetter) {
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"mARIA jose", "Maria jose"}, {"x", "X"}, {"ÑANDÚ", "Ñandú"}, {"ñu", "Ñu"}, {"1ABC", "1abc"}, {" A", " a"},
  };
  for (const auto& c : cases) EXPECT_EQ(Capitalize(c.text), c.expected);
  EXPECT_THROW(Capitalize(""), ERangeError);
  // The same error must also be caught by a handler for the base Exception.
  EXPECT_THROW(Capitalize(""), Exception);
}

TEST(CodeLetters, TwentyCapitalsWithoutIOT) {
  EXPECT_EQ(kCodeLetters.size(), 20u);
  for (char c : {'I', 'O', 'T'}) EXPECT_EQ(kCodeLetters.find(c), std::string_view::npos);
  EXPECT_EQ(kCodeLetters.front(), 'A');
  EXPECT_EQ(kCodeLetters.back(), 'W');
}

TEST(SegmentoURL, KeepsTheUnreservedAsciiAndEncodesEveryOtherByteInCapitalHex) {
  struct {
    // A std::string with an explicit length carries the embedded zero byte, which a plain C string
    // would end at.
    std::string text, expected;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
      {"100% ok+", "100%25%20ok%2B"},
      {"..", ".."},
      {"Espa\xC3\xB1"
       "a",
       "Espa%C3%B1a"},
      {"\xE9\xFF", "%E9%FF"},
      {std::string("a\0b\x7F", 4), "a%00b%7F"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SegmentoURL(c.text), c.expected);
  }
}

}  // namespace

TEST(CondicionContiene, OneBoundWordPerTermPhrasesKeptWhole) {
  struct Case {
    const char* texto;
    std::vector<std::string> palabras;
  } cases[] = {
      {"juan \"de la\" o'neil", {"juan", "de la", "o'neil"}},
      {"  ana   12  ", {"ana", "12"}},
      {"\"sin cierre", {"sin", "cierre"}},
      {"\"", {}},
      {"   ", {}},
      {"50% PeÃ±"
       "a",
       {"50%", "PeÃ±"
               "a"}},
      {"x\"y", {"x\"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    const TCondicionSQL cond = CondicionContiene("UPPER(C.NOMBRE)", c.texto, "UPPER", "P");
    std::string texto = "(";
    std::vector<std::pair<std::string, std::string>> parametros;
    // Parameters are numbered from 1, so two words bind P1 and P2 joined by AND; with no words the
    // expected text is just "()".
    for (size_t i = 0; i < c.palabras.size(); ++i) {
      const std::string nombre = std::string("P").append(std::to_string(i + 1));
      texto +=
          (i ? " AND " : "") + std::string("UPPER(C.NOMBRE) CONTAINING UPPER(CAST(:") + nombre + " AS VARCHAR(8191)))";
      parametros.emplace_back(nombre, c.palabras[i]);
    }
    EXPECT_EQ(cond.texto, texto + ")");
    EXPECT_EQ(cond.parametros, parametros);
  }
}

// The one rule every search window splits its criterion by: blanks, control
// characters and commas separate words; a double-quoted phrase is one word,
// its blanks and commas kept.
TEST(PalabrasBusqueda, BlanksAndCommasSeparateAPhraseInQuotesStaysWhole) {
  // Runs of separators yield no empty words. A quote left open is dropped and its text split as
  // usual, while one inside a word, as in x"y, stays.
  struct Case {
    const char* texto;
    std::vector<std::string> palabras;
  } cases[] = {
      {"ana 12", {"ana", "12"}},
      {"ana,12", {"ana", "12"}},
      {"garcia, juan", {"garcia", "juan"}},
      {" ,ana,, 12 ,", {"ana", "12"}},
      {"ana\t12", {"ana", "12"}},
      {"\"mayor, 5\" madrid", {"mayor, 5", "madrid"}},
      {"\"de la\",pe\xc3\xb1"
       "a",
       {"de la", "pe\xc3\xb1"
                 "a"}},
      {"o'neil 50%", {"o'neil", "50%"}},
      {"x\"y", {"x\"y"}},
      {"\"sin cierre", {"sin", "cierre"}},
      {", ,", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(PalabrasBusqueda(c.texto), c.palabras);
  }
}
