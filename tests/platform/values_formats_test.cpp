/*
 * Checks how numbers, dates and strings are turned into text and parsed back. Calls without
 * explicit settings expect Spanish conventions (comma decimals, day first), and InvariantFormat
 * gives the contrasting results with a point and the month first. The parsers come in three kinds
 * that should agree on what is valid: one throws, one returns false and leaves its output alone,
 * and one returns a default. The locale test changes process-wide state and puts it back before it
 * ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Rounding works on the decimal digits, not the binary value: 2.675 is stored slightly below
// 2.675, and rounding that directly would give 2,67. The carry must run before grouping, as
// 999.999 becomes 1.000,00 and gains a separator.
TEST(FormatFloat, PicturesRoundHalfAwayFromZeroOnTheDecimalText) {
  struct {
    const char* pic;
    double v;
    const char* es;
  } cases[] = {
      {"#0.00", 2.675, "2,68"},
      {"#0.00", 1.005, "1,01"},
      {"#0.00", -1.235, "-1,24"},
      {"#0.00", 10.0 / 3, "3,33"},
      {"#0.00", 0, "0,00"},
      {"#0.00", -0.001, "0,00"},  // no "-0,00"
      {"#0.00", 0.995, "1,00"},
      {"0.00", 1234567.891, "1234567,89"},
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 999.999, "1.000,00"},
      {"#,##0.00", 12.5, "12,50"},
      {"0000000", 123, "0000123"},
      {"0000000", 12345678, "12345678"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"######0.00", 7, "7,00"},
      {"#.##", 0.5, ",5"},
      {"#.##", 12, "12"},
      {"0.0#", 1.5, "1,5"},
      {"0.0#", 1.456, "1,46"},
      {"0.00E+00", 12345.5, "1,23E+04"},
      {"0.00E-00", 0.00123, "1,23E-03"},
      {"\"Total: \"#,##0.00 '€'", 1234.5, "Total: 1.234,50 €"},
      {"#,##0.00;(#,##0.00);cero", -1234.5, "(1.234,50)"},
      {"#,##0.00;(#,##0.00);cero", 0.001, "cero"},
      {"#,##0.00;(#,##0.00);cero", 5, "5,00"},
      {"#0.00", 123456789012.345, "123456789012,35"},
      {"#0.00", 1e20, "100000000000000000000,00"},
  };
  // With three sections the order is positive, negative, zero. The negative section supplies its
  // own marking, so no minus sign is added, and the choice of the zero section follows rounding:
  // 0.001 shows as 0,00 and therefore prints cero.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloat(c.pic, c.v), c.es) << c.pic << " " << c.v;
  }
  // In a picture the comma asks for grouping and the point marks the decimals; the characters
  // printed come from the settings.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, InvariantFormat()), "1,234,567.89");
  EXPECT_EQ(FormatFloat("######0.00", 2.675, InvariantFormat()), "2.68");
  // Values that are not finite ignore the picture altogether.
  EXPECT_EQ(FormatFloat("#0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("#0.00", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, NeverDependsOnTheCLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string the pointer refers
  // to.
  std::string saved = old ? old : "C";
  // The second locale is tried if the first is not installed. When both calls fail the locale is
  // unchanged, so skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "es_ES.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(FormatFloat("0.00", 1.5, InvariantFormat()), "1.50");
  EXPECT_EQ(FloatToStr(0.25, InvariantFormat()), "0.25");
  EXPECT_EQ(StrToFloat("0.25", InvariantFormat()), 0.25);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FloatToStr, ShortestTextToFifteenDigits) {
  struct {
    double v;
    const char* es;
  } cases[] = {
      {0, "0"},
      {100, "100"},
      {-2.5, "-2,5"},
      {0.1, "0,1"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1.5e20, "1,5E20"},
      {0.00001, "0,00001"},
      {0.0000099, "9,9E-6"},
      {2.675, "2,675"},
  };
  // Limiting the text to 15 significant digits hides binary noise: 0.1 + 0.2 is
  // 0.30000000000000004 but prints 0,3. Exponent form starts at 1E15 and for values below 0,00001.
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.es) << c.v;
  EXPECT_EQ(FloatToStr(-2.5, InvariantFormat()), "-2.5");
}

TEST(StrToFloat, AcceptsTheFormatsSeparatorOnly) {
  struct {
    const char* text;
    double v;
  } good[] = {
      {"2,5", 2.5}, {"  -2,5  ", -2.5}, {"+3", 3}, {",5", 0.5}, {"5,", 5}, {"1,5E3", 1500}, {"1e-2", 0.01}, {"0", 0},
  };
  for (const auto& g : good) {
    EXPECT_EQ(StrToFloat(g.text), g.v) << g.text;
    double out = -1;
    EXPECT_TRUE(TryStrToFloat(g.text, out));
    EXPECT_EQ(out, g.v);
  }
  // Grouping is refused even when it matches the settings (1.234,5), and 2.5 is an error instead
  // of being read as 25. Overflow (1e999) and nan fail as well, so a successful parse of these
  // never yields infinity or NaN.
  const char* bad[] = {"", " ", "2.5", "1.234,5", "abc", "1,5x", "--1", "1e", ",", "1e999", "nan"};
  for (const char* b : bad) {
    double out = 42;
    EXPECT_FALSE(TryStrToFloat(b, out)) << b;
    // 42 is a marker showing that the failed call did not write to its output.
    EXPECT_EQ(out, 42);
    EXPECT_EQ(StrToFloatDef(b, 7.5), 7.5);
  }
  try {
    StrToFloat("2.5");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'2.5' is not a valid floating point value");
  }
  EXPECT_EQ(StrToFloat("2.5", InvariantFormat()), 2.5);
  double out = 0;
  EXPECT_FALSE(TryStrToFloat("2,5", out, InvariantFormat()));
}

TEST(StrToInt, FollowsTheOriginalParsingRules) {
  struct {
    const char* text;
    int64_t v;
  } good[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"-17", -17},
      {"+5", 5},
      {"$FF", 255},
      {"0x1f", 31},
      {"x10", 16},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
      {"$FFFFFFFF", -1},
  };
  // $, 0x and x introduce hexadecimal. Hex digits fill a 32-bit pattern, so $FFFFFFFF reads as -1,
  // while the decimal 2147483648 is rejected below as out of range.
  for (const auto& g : good) {
    EXPECT_EQ(StrToInt(g.text), g.v) << g.text;
    int out = 0;
    EXPECT_TRUE(TryStrToInt(g.text, out));
  }
  // Leading blanks are accepted but trailing ones are not, unlike StrToFloat, which takes both.
  // $1FFFFFFFF fails because it needs 33 bits.
  const char* bad[] = {"",           " ",           "42 ", "4 2", "1.5",        "abc",
                       "2147483648", "-2147483649", "$",   "0x",  "$1FFFFFFFF", "--1"};
  for (const char* b : bad) {
    int out = 9;
    EXPECT_FALSE(TryStrToInt(b, out)) << b;
    EXPECT_EQ(out, 9);
    EXPECT_EQ(StrToIntDef(b, -3), -3);
  }
  try {
    StrToInt("12a");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
  // Both ends of the 64-bit range must parse; one past the top falls back to the default instead
  // of wrapping.
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 1), 1);
  EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
  EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
}

TEST(FormatDateTime, TokensAndLiterals) {
  TDateTime d = EncodeDateTime(2024, 2, 9, 13, 5, 7, 45);
  struct {
    const char* fmt;
    const char* es;
  } cases[] = {
      {"dd/mm/yyyy", "09/02/2024"},
      {"d/m/yy", "9/2/24"},
      {"yyyy-mm-dd", "2024-02-09"},
      {"yyyy-MM-dd", "2024-02-09"},
      {"yyyymmdd", "20240209"},
      {"hh:nn:ss", "13:05:07"},
      {"dd/mm/yyyy hh:mm:ss", "09/02/2024 13:05:07"},  // mm after hh: minutes
      {"yyyy/mm/dd hh:nn:ss", "2024/02/09 13:05:07"},
      {"dd.mm.yyyy, hh:mm:ss:zzz", "09.02.2024, 13:05:07:045"},
      {"ddmmyyyy_hhmmss", "09022024_130507"},
      {"h:n:s.z", "13:5:7.45"},
      {"ddd dddd", "vie viernes"},
      {"mmm mmmm", "feb febrero"},
      {"hh:nn am/pm", "01:05 pm"},
      {"h a/p", "1 p"},
      {"hh:nn ampm", "01:05 p. m."},
      {"'mm' \"dd\" mm", "mm dd 02"},
      {"c", "09/02/2024 13:05:07"},
      {"ddddd", "09/02/2024"},
      {"dddddd", "viernes, 9 de febrero de 2024"},
      {"t", "13:05"},
      {"tt", "13:05:07"},
  };
  // mm means month unless it follows an hour token, when it means minutes; nn is minutes wherever
  // it stands. An am/pm marker later in the pattern also changes the hour before it, turning 13
  // into 01, so hours cannot be written without looking ahead.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, d), c.es) << c.fmt;

  TFormatSettings fs = SpanishFormat();
  // / and : in a pattern stand for the configured separators, so both change here. A dash typed in
  // a pattern, as in yyyy-mm-dd, is copied as it is.
  fs.DateSeparator = '-';
  fs.TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", d, fs), "09-02-2024 13.05");
  EXPECT_EQ(FormatDateTime("mmm dddd", d, InvariantFormat()), "Feb Friday");
  // Hour 0 is shown as 12 on the 12-hour clock.
  EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(0, 30, 0)), "12:30 am");
  EXPECT_EQ(FormatDateTime("hh:nn", EncodeTime(0, 30, 0)), "00:30");
}

TEST(DateText, ToTextAndBack) {
  TDateTime d = EncodeDate(2024, 2, 9);
  TDateTime dt = EncodeDateTime(2024, 2, 9, 8, 30, 15);
  EXPECT_EQ(DateToStr(dt), "09/02/2024");
  EXPECT_EQ(DateTimeToStr(dt), "09/02/2024 08:30:15");
  EXPECT_EQ(DateTimeToStr(d), "09/02/2024");  // no time part, no time
  EXPECT_EQ(DateToStr(d, InvariantFormat()), "02/09/2024");

  struct {
    const char* text;
    double v;
  } dates[] = {
      {"09/02/2024", d.Val},
      {"9/2/2024", d.Val},
      {" 09/02/2024 ", d.Val},
      {"29/02/2024", EncodeDate(2024, 2, 29).Val},
  };
  for (const auto& c : dates) EXPECT_EQ(StrToDate(c.text).Val, c.v) << c.text;
  // The same text gives 2 September under Spanish settings and 9 February here, because field
  // order comes from the settings.
  EXPECT_EQ(StrToDate("02/09/2024", InvariantFormat()).Val, d.Val);
  // A date without a year takes the current one.
  EXPECT_EQ(StrToDate("9/2").Val, EncodeDate(DecodeDate(Date()).year, 2, 9).Val);
  int thisYear = DecodeDate(Date()).year;
  // A two-digit year must resolve to the century that holds the present: in 2024, 24 becomes 2024.
  EXPECT_EQ(DecodeDate(StrToDate("01/01/" + std::to_string(thisYear % 100))).year, thisYear);

  const char* badDates[] = {"",           "31/02/2024", "09-02-2024",      "2024", "09/02/2024x",
                            "09/13/2024", "aa/bb/cccc", "09/02/2024 10:00"};
  // StrToDate refuses text with a time after the date, while StrToDateTime below accepts it.
  for (const char* b : badDates) {
    TDateTime out(5.0);
    EXPECT_FALSE(TryStrToDate(b, out)) << b;
    EXPECT_EQ(out.Val, 5.0);
  }
  try {
    StrToDate("31/02/2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'31/02/2024' is not a valid date");
  }

  EXPECT_EQ(StrToDateTime("09/02/2024 08:30:15").Val, dt.Val);
  EXPECT_EQ(StrToDateTime("09/02/2024 08:30").Val, EncodeDateTime(2024, 2, 9, 8, 30, 0).Val);
  EXPECT_EQ(StrToDateTime("09/02/2024").Val, d.Val);
  // A time on its own gets day zero as its date, so the result equals a bare EncodeTime value.
  EXPECT_EQ(StrToDateTime("08:30 PM").Val, EncodeTime(20, 30, 0).Val);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)).Val, dt.Val);
  const char* badDateTimes[] = {"09/02/2024 25:00", "09/02/2024 08", "09/02/2024 08:61", "13:00 PM", "x"};
  for (const char* b : badDateTimes) {
    TDateTime out;
    EXPECT_FALSE(TryStrToDateTime(b, out)) << b;
  }
  EXPECT_THROW(StrToDateTime("x"), EConvertError);
}

TEST(Format, PrintfStyleFormatStrings) {
  // For %d the precision is a minimum digit count: 3 with %0.2d gives 03, and -7 with %.3d gives
  // -007, the sign not being counted.
  EXPECT_EQ(Format("CorvanaSvc_%0.4d-%0.2d.log", 2024, 3), "CorvanaSvc_2024-03.log");
  EXPECT_EQ(Format("Factura de Venta : %0.4d/%0.7d", 1, 123), "Factura de Venta : 0001/0000123");
  EXPECT_EQ(Format("%s/%i:%s", "host", 3050, "/db.fdb"), "host/3050:/db.fdb");
  EXPECT_EQ(Format("%s, %d, %s, %s", std::string("a"), -5, "b", 'c'), "a, -5, b, c");
  // Floats use the settings' decimal character and round halves away from zero, so -1.25 with one
  // decimal is -1,3. A bare %f prints two decimals, where C's printf would print six.
  EXPECT_EQ(Format("%.2f|%5.2f|%-6.1f|%f", 2.675, 3.14159, -1.25, 2.0), "2,68| 3,14|-1,3  |2,00");
  EXPECT_EQ(Format(InvariantFormat(), "%.2f", 1.5), "1.50");
  EXPECT_EQ(Format("%.3d|%5d|%-5d|%d", -7, 42, 42, int64_t(9000000000LL)), "-007|   42|42   |9000000000");
  // A negative int prints as its 32-bit pattern.
  EXPECT_EQ(Format("%x|%.4x|%x", 255, 10, -1), "FF|000A|FFFFFFFF");
  EXPECT_EQ(Format("%n|%m|%m", 1234567.891, 1234.5, -2.0), "1.234.567,89|1.234,50 €|-2,00 €");
  EXPECT_EQ(Format("%e|%g|%g", 12345.678, 0.1, 1e20), "1,23456780000000E+004|0,1|1E20");
  EXPECT_EQ(Format("100%% %s", "ok"), "100% ok");
  // An index also moves the position for what follows: after %0:s the next plain %s takes argument
  // 1, which gives the second b.
  EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
  // Each * consumes an argument before the value itself: 4 is the width for 7, and 1 is the
  // precision for 2.25.
  EXPECT_EQ(Format("%*d|%.*f", 4, 7, 1, 2.25), "   7|2,3");
  // Width counts characters, not bytes: ñ takes two bytes in UTF-8 but is still padded with three
  // blanks to reach four.
  EXPECT_EQ(Format("%.3s|%4s|%-4s|", "abcdef", "ñ", "ñ"), "abc|   ñ|ñ   |");
  EXPECT_EQ(Format("%.2f", 3), "3,00");  // whole numbers print as floats
  EXPECT_EQ(Format("no args"), "no args");

  // Whole numbers are accepted for %f, but a fraction is refused for %d instead of being cut. Too
  // few arguments, an unknown letter and a lone % also throw.
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%d", "x"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  EXPECT_THROW(Format("%d %d", 5), EConvertError);
  EXPECT_THROW(Format("%q", 5), EConvertError);
  EXPECT_THROW(Format("%", 5), EConvertError);
  try {
    Format("%d", 1.5);
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
  }
}

TEST(TextHelpers, TrimCaseSearchAndCopy) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x  "), "x  ");
  EXPECT_EQ(TrimRight("  x  "), "  x");
  // The bytes of ñ are negative where char is signed, so a signed test for "not above blank" would
  // strip them.
  EXPECT_EQ(Trim("  ñ  "), "ñ");  // UTF-8 bytes are not blanks
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(UpperCase("abc ñ"), "ABC ñ");  // ASCII only
  EXPECT_EQ(LowerCase("ABC Ñ"), "abc Ñ");
  EXPECT_TRUE(SameText("Hotel", "hOTEL"));
  EXPECT_FALSE(SameText("Hotel", "Hotels"));

  EXPECT_EQ(StringReplace("a,b,c", ",", ".", true, false), "a.b.c");
  EXPECT_EQ(StringReplace("a,b,c", ",", ".", false, false), "a.b,c");
  // Ignoring case covers Ñ as well, unlike UpperCase above, which changes ASCII letters alone.
  EXPECT_EQ(StringReplace("Año AÑO año", "año", "X", true, true), "X X X");
  EXPECT_EQ(StringReplace("Año AÑO año", "año", "X", true, false), "Año AÑO X");
  // Inserted text is not searched again; otherwise this call would not end.
  EXPECT_EQ(StringReplace("aaa", "a", "aa", true, false), "aaaaaa");
  // An empty search text matches nothing and returns the input unchanged.
  EXPECT_EQ(StringReplace("abc", "", "x", true, false), "abc");

  // Positions start at 1, which leaves 0 free to mean not found.
  EXPECT_EQ(Pos("lo", "hello"), 4);
  EXPECT_EQ(Pos("x", "hello"), 0);
  EXPECT_EQ(Pos("", "hello"), 0);
  EXPECT_EQ(Copy("hello", 2, 3), "ell");
  // A start below 1 is treated as 1 and the count is kept whole, so two characters come back, not
  // one.
  EXPECT_EQ(Copy("hello", 0, 2), "he");
  EXPECT_EQ(Copy("hello", 4, 100), "lo");
  EXPECT_EQ(Copy("hello", 6, 1), "");
  EXPECT_EQ(Copy("hello", 2, -1), "");
}

}  // namespace
