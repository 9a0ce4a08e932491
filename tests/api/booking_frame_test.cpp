// The shared pieces of the booking-site methods: JSON text, "--" lines, ini
// code lists and the choice of schema generation.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "api/generation.h"
#include "api/jsontext.h"
#include "api/servicesettings.h"
#include "api/textlines.h"
#include "platform/inifile.h"
#include "platform/stringlist.h"
#include "support/testdb.h"

namespace {

using booking::JsonText;

// Appends to an empty string in the default form, so the result is exactly what one call adds,
// surrounding quotes included.
std::string Quoted(std::string_view s) {
  std::string out;
  booking::AppendJsonString(out, s);
  return out;
}

// The default form turns a/b into "a\/b". Inputs with control bytes are built with an explicit
// length: from a plain literal, std::string would stop at the NUL and test "a" in place of the
// three bytes a, NUL, b. The literals with accented letters are split because a hex escape takes
// every hex digit that follows, so the "a" after \xB1 would become part of the escape.
TEST(BookingJsonText, StringsEscapeQuoteBackslashSlashTheFiveNamedControlsAndEveryOtherControl) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a/b", R"("a\/b")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"c:\\dir", R"("c:\\dir")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      // Other control characters (NUL too) as \u escapes; DEL and every non-ASCII letter as they are.
      {std::string("x\x01y\x1f\x7f", 5), "\"x\\u0001y\\u001F\x7f\""},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"Espa\xC3\xB1"
       "a \xE2\x82\xAC \xC3\xAD",
       "\"Espa\xC3\xB1"
       "a \xE2\x82\xAC \xC3\xAD\""},
      {"", R"("")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Quoted(c.in), c.out);
  }
}

TEST(BookingJsonText, TheEscapedFormWritesControlsAndNonAsciiAsUtf16EscapesAndTheSlashPlain) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a/b", R"("a/b")"},
      {"say \"hi\" c:\\dir", R"("say \"hi\" c:\\dir")"},
      {"\b\t\n\f\r", R"("\u0008\u0009\u000A\u000C\u000D")"},
      {std::string("x\x01y\x1f\x7f", 5), "\"x\\u0001y\\u001F\x7f\""},
      {"Espa\xC3\xB1"
       "a \xE2\x82\xAC",
       R"("Espa\u00F1a \u20AC")"},
      // Beyond the BMP: a surrogate pair.
      {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")"},
      // A byte that starts no UTF-8 sequence.
      {"a\xFF"
       "b",
       R"("a\uFFFDb")"},
      // A backslash followed by a slash stays two characters.
      {"\\/", R"("\\/")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    booking::AppendJsonString(out, c.in, JsonText::Form::Escaped);
    EXPECT_EQ(out, c.out);
  }
  // The form given to the constructor holds for keys as well as values: the key's letter is
  // escaped and the slash in "1/2" stays plain.
  JsonText j(JsonText::Form::Escaped);
  j.BeginObject().Member("A\xC3\xB1O", "1/2").Key("N").Integer(7).EndObject();
  EXPECT_EQ(j.Text(), R"({"A\u00F1O":"1/2","N":7})");
}

TEST(BookingJsonText, IsCompactAndKeepsMembersInWritingOrder) {
  JsonText j;
  j.BeginObject().Key("Z_LIST").BeginArray();
  j.BeginObject().Member("B", "1").Member("A", "x/y").EndObject();
  // Number takes text and writes it without quotes as given, so 3.50 keeps its last zero; Integer
  // also writes no quotes.
  j.BeginObject().Member("B", "").Key("N").Integer(-12).Key("D").Number("3.50").EndObject();
  j.EndArray().Key("EMPTY").BeginArray().EndArray().Key("S").BeginArray().String("a").String("b").EndArray();
  j.EndObject();
  EXPECT_EQ(j.Text(), R"({"Z_LIST":[{"B":"1","A":"x\/y"},{"B":"","N":-12,"D":3.50}],"EMPTY":[],"S":["a","b"]})");
}

// Each block breaks one rule: an object takes a value after a key, a pending key needs its value
// before the object closes, an array takes neither EndObject nor Key, and a finished document
// takes no second value at the top.
TEST(BookingJsonText, NestingThatDoesNotMatchThrows) {
  {
    JsonText j;
    j.BeginObject();
    EXPECT_THROW(j.String("no key"), std::logic_error);
  }
  {
    JsonText j;
    j.BeginObject().Key("A");
    EXPECT_THROW(j.EndObject(), std::logic_error);
  }
  {
    JsonText j;
    j.BeginArray();
    EXPECT_THROW(j.EndObject(), std::logic_error);
    EXPECT_THROW(j.Key("A"), std::logic_error);
  }
  {
    JsonText j;
    j.BeginObject().EndObject();
    EXPECT_THROW(j.BeginObject(), std::logic_error);
  }
}

// For n fields, n-1 separators are looked for. With "a--b--c" and n = 4, the first two fields take
// a and b, the third finds no separator and is empty, and c goes to the last. By the same rule
// "a-b" with n = 2 gives an empty first field and the whole text in the second.
TEST(BookingLines, SplitCutsFromTheLeftAndTheLastFieldKeepsTheRest) {
  using V = std::vector<std::string>;
  struct Case {
    std::string line;
    std::size_t n;
    V fields;
  } cases[] = {
      {"724--Espa\xC3\xB1"
       "a",
       2,
       {"724", "Espa\xC3\xB1"
               "a"}},
      // A value holding "--" shifts the later fields; the last one takes the rest.
      {"1--Doble--Superior--80", 3, {"1", "Doble", "Superior--80"}},
      {"1--Doble--Superior--80", 2, {"1", "Doble--Superior--80"}},
      // Too few separators: the field that finds none is empty, the rest goes on.
      {"a--b--c", 4, {"a", "b", "", "c"}},
      {"--x", 2, {"", "x"}},
      {"a----b", 3, {"a", "", "b"}},
      {"a-b", 2, {"", "a-b"}},
      {"", 2, {"", ""}},
      {"a--b", 1, {"a--b"}},
      {"a--b", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " / " + std::to_string(c.n));
    EXPECT_EQ(booking::SplitLine(c.line, c.n), c.fields);
  }
}

TEST(BookingLines, FirstFieldAndIniListCodeAreEmptyWithoutTheirSeparator) {
  EXPECT_EQ(booking::FirstField("DBL--Doble--2"), "DBL");
  // Without a separator the answer is empty, not the whole text, in line with what SplitLine gives
  // for its first field.
  EXPECT_EQ(booking::FirstField("DBL"), "");
  EXPECT_EQ(booking::FirstField("--x"), "");

  struct Case {
    const char* key;
    const char* code;
  } cases[] = {
      {"101  ( DBL )", "101"},
      {"DBL  ( Doble  ( vista ) )", "DBL"},  // the first "  (" ends the code
      {"A 1  ( X )", "A 1"},
      {"101 ( DBL )", ""},  // one blank only
      {"101  DBL", ""},
      {"  ( DBL )", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(booking::IniListCode(c.key), c.code);
  }
}

TEST(BookingLines, IniListCodesFollowTheFileOrderOfTheKeys) {
  TempDir dir;
  const std::string path = dir.File("CorvanaSvc.ini");
  {
    // Binary mode writes the \r\n as spelled; a text stream on Windows would turn each \n into
    // \r\n and leave a doubled \r.
    std::ofstream f(path, std::ios::binary);
    f << "[TiposHabitaciones]\r\n"
         "SUI  ( Suite )=1\r\n"
         "DBL  ( Doble )=0\r\n"
         "sin codigo=1\r\n"
         "IND  ( Individual )=\r\n"
         "[NumerosHabitaciones]\r\n"
         "102  ( DBL )=1\r\n";
  }
  TIniFile ini(path);
  // The value after "=" plays no part: 1, 0 and nothing are all listed. A key without a code still
  // holds its place as an empty string, so positions match the file's keys.
  EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRoomTypes),
            (std::vector<std::string>{"SUI", "DBL", "", "IND"}));
  EXPECT_EQ(booking::IniListCodes(ini, booking::kIniSectionRooms), (std::vector<std::string>{"102"}));
  EXPECT_TRUE(booking::IniListCodes(ini, "NoExiste").empty());
}

TEST(BookingLines, LinesPassThroughTheAnsiCodePage) {
  // Windows-1252 holds the Spanish letters and the euro sign; Greek and emoji become "?".
  EXPECT_EQ(booking::AnsiLine("Espa\xC3\xB1"
                              "a \xE2\x82\xAC"),
            "Espa\xC3\xB1"
            "a \xE2\x82\xAC");
  // Replacement goes by character, not by byte: six Greek letters of two bytes each give six
  // question marks, and the four-byte emoji below gives one.
  EXPECT_EQ(booking::AnsiLine("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"), "??????");
  EXPECT_EQ(booking::AnsiLine("a\xF0\x9F\x98\x80z"), "a?z");
  // A "--" inside a field is joined as it is, so this line reads back as the same two fields only
  // when cut with n = 2, where the last field keeps the rest.
  EXPECT_EQ(booking::JoinLine({"30", "Gr\xCE\xB5"
                                     "cia--Hellas"}),
            "30--Gr?cia--Hellas");
  EXPECT_EQ(booking::JoinLine({"", ""}), "--");
}

TEST(BookingLines, JsonListOfLinesCutsEachLineIntoTheNamedFields) {
  TStringList lines{"724--Espa\xC3\xB1"
                    "a",
                    "999--Tierra--de nadie", "sin separador"};
  // The number of names decides how many fields each line is cut into. With two names, "Tierra--de
  // nadie" stays whole in the second, and a line without separator leaves the first one empty.
  EXPECT_EQ(booking::JsonListOfLines("PAISES", lines, {"CODIGO_PAIS", "NOMBRE_PAIS"}),
            "{\"PAISES\":[{\"CODIGO_PAIS\":\"724\",\"NOMBRE_PAIS\":\"Espa\xC3\xB1"
            "a\"},"
            "{\"CODIGO_PAIS\":\"999\",\"NOMBRE_PAIS\":\"Tierra--de nadie\"},"
            "{\"CODIGO_PAIS\":\"\",\"NOMBRE_PAIS\":\"sin separador\"}]}");
  EXPECT_EQ(booking::JsonListOfLines("PAISES", TStringList{}, {"CODIGO_PAIS", "NOMBRE_PAIS"}), R"({"PAISES":[]})");
}

TEST(BookingGeneration, MajorVersionBelowFiveIsTheOlderGeneration) {
  struct Case {
    int major;
    booking::SchemaGeneration gen;
  } cases[] = {{0, booking::SchemaGeneration::Older},
               {4, booking::SchemaGeneration::Older},
               {5, booking::SchemaGeneration::BusinessObjects},
               {9, booking::SchemaGeneration::BusinessObjects}};
  for (const auto& c : cases) EXPECT_EQ(booking::GenerationOf(c.major), c.gen) << c.major;
}

}  // namespace
