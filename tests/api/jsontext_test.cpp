// The compact JSON text of the booking-site methods (api/jsontext.h): string
// escapes in both forms, member order, nesting, lists of "--" lines.
#include <gtest/gtest.h>

#include <stdexcept>

#include "api/jsontext.h"
#include "platform/stringlist.h"

namespace {

using booking::JsonText;

// Compares the JSON writer's output with exact expected text, since spacing, member order and the
// form of each escape all count. Quoted covers the default form of AppendJsonString, which appends
// to a string its caller owns; JsonText builds nested text through chained calls and throws
// std::logic_error when they do not match; JsonListOfLines turns a list of "--" lines into an
// object holding one array.
std::string Quoted(std::string_view s) {
  std::string out;
  booking::AppendJsonString(out, s);
  return out;
}

TEST(BookingJsonText, StringsEscapeQuoteBackslashSlashTheFiveNamedControlsAndEveryOtherControl) {
  // Inputs holding a NUL need the explicit length, or the string would end there. Literals are
  // split after \xB1 because a following "a" would be read as another hex digit.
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
  JsonText j(JsonText::Form::Escaped);
  j.BeginObject().Member("A\xC3\xB1O", "1/2").Key("N").Integer(7).EndObject();
  EXPECT_EQ(j.Text(), R"({"A\u00F1O":"1/2","N":7})");
}

TEST(BookingJsonText, IsCompactAndKeepsMembersInWritingOrder) {
  JsonText j;
  j.BeginObject().Key("Z_LIST").BeginArray();
  j.BeginObject().Member("B", "1").Member("A", "x/y").EndObject();
  // Number takes its digits as text and writes them unquoted, which keeps the last zero of 3.50.
  j.BeginObject().Member("B", "").Key("N").Integer(-12).Key("D").Number("3.50").EndObject();
  j.EndArray().Key("EMPTY").BeginArray().EndArray().Key("S").BeginArray().String("a").String("b").EndArray();
  j.EndObject();
  EXPECT_EQ(j.Text(), R"({"Z_LIST":[{"B":"1","A":"x\/y"},{"B":"","N":-12,"D":3.50}],"EMPTY":[],"S":["a","b"]})");
}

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
    // Once the outermost object is closed the text is complete, so a second one is refused.
    j.BeginObject().EndObject();
    EXPECT_THROW(j.BeginObject(), std::logic_error);
  }
}

TEST(BookingLines, JsonListOfLinesCutsEachLineIntoTheNamedFields) {
  // Only the first "--" cuts when two fields are named, so the second keeps "Tierra--de nadie"
  // whole; a line without a separator goes to the last field and leaves the first empty.
  TStringList lines{"724--Espa\xC3\xB1"
                    "a",
                    "999--Tierra--de nadie", "sin separador"};
  EXPECT_EQ(booking::JsonListOfLines("PAISES", lines, {"CODIGO_PAIS", "NOMBRE_PAIS"}),
            "{\"PAISES\":[{\"CODIGO_PAIS\":\"724\",\"NOMBRE_PAIS\":\"Espa\xC3\xB1"
            "a\"},"
            "{\"CODIGO_PAIS\":\"999\",\"NOMBRE_PAIS\":\"Tierra--de nadie\"},"
            "{\"CODIGO_PAIS\":\"\",\"NOMBRE_PAIS\":\"sin separador\"}]}");
  EXPECT_EQ(booking::JsonListOfLines("PAISES", TStringList{}, {"CODIGO_PAIS", "NOMBRE_PAIS"}), R"({"PAISES":[]})");
}

}  // namespace
