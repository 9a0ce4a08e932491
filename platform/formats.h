#pragma once
// Number, date and text formatting with an explicit regional-format object.
// Nothing here reads or changes the process-wide C locale: the Spanish format
// and the invariant one ('.' decimals for JSON and SQL text) are used side by side.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/datetime.h"

struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "a. m.";
  std::string TimePMString = "p. m.";
  std::string CurrencyString = "\xE2\x82\xAC";  // €
  int CurrencyDecimals = 2;
  bool CurrencyAfter = true;  // "1.234,56 €" rather than "€1.234,56"
  std::string ShortMonthNames[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                     "jul", "ago", "sep", "oct", "nov", "dic"};
  std::string LongMonthNames[12] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  // Sunday first, as DayOfWeek numbers them.
  std::string ShortDayNames[7] = {"dom",
                                  "lun",
                                  "mar",
                                  "mi\xC3\xA9",
                                  "jue",
                                  "vie",
                                  "s\xC3\xA1"
                                  "b"};
  std::string LongDayNames[7] = {"domingo",
                                 "lunes",
                                 "martes",
                                 "mi\xC3\xA9rcoles",
                                 "jueves",
                                 "viernes",
                                 "s\xC3\xA1"
                                 "bado"};
};

// The system's format (Spanish: ',' decimals, '.' thousands, dd/mm/yyyy, hh:nn:ss, €).
const TFormatSettings& SpanishFormat();
// '.' decimals, ',' thousands, MM/dd/yyyy, English names: for machine-read text.
const TFormatSettings& InvariantFormat();

// ---- dates ----
// Tokens: yyyy yy mm m dd d ddd dddd ddddd dddddd mmm mmmm hh h nn n ss s z zzz
// t tt c am/pm a/p ampm, '/' and ':' print the separators, "..." and '...' are
// literal. Letters are case-insensitive; m/mm right after h/hh are minutes.
std::string FormatDateTime(std::string_view fmt, TDateTime dt, const TFormatSettings& fs = SpanishFormat());
std::string DateToStr(TDateTime d, const TFormatSettings& fs = SpanishFormat());
std::string DateTimeToStr(TDateTime d, const TFormatSettings& fs = SpanishFormat());  // no time when it is 00:00:00.000

// Date in the order of fs.ShortDateFormat with fs.DateSeparator; one- or two-digit
// days and months; a two-digit year falls within 50 years of today; day/month alone means this year.
TDateTime StrToDate(std::string_view s,
                    const TFormatSettings& fs = SpanishFormat());  // EConvertError "'x' is not a valid date"
bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs = SpanishFormat());
// A date, a date and a time "h:n[:s[.z]]" (optional AM/PM), or a time alone.
TDateTime StrToDateTime(std::string_view s,
                        const TFormatSettings& fs = SpanishFormat());  // "'x' is not a valid date and time"
bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = SpanishFormat());

// ---- numbers ----
// Pictures: 0 # . , E+ E- "..." '...' and up to three sections pos;neg;zero.
// Rounds half away from zero on the value's 15-digit decimal form.
std::string FormatFloat(std::string_view fmt, double v, const TFormatSettings& fs = SpanishFormat());
// Shortest text of the value to 15 significant digits; exponent form below 1E-5 or from 1E15.
std::string FloatToStr(double v, const TFormatSettings& fs = SpanishFormat());
// Blanks around, sign, digits with fs.DecimalSeparator, optional exponent. No thousands separators.
double StrToFloat(std::string_view s,
                  const TFormatSettings& fs = SpanishFormat());  // "'x' is not a valid floating point value"
bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs = SpanishFormat());
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs = SpanishFormat());

std::string IntToStr(int64_t v);
// Leading blanks, a sign, decimal digits or hex after "$", "x" or "0x"; nothing after the number.
int StrToInt(std::string_view s);  // EConvertError "'x' is not a valid integer value"
int StrToIntDef(std::string_view s, int def);
bool TryStrToInt(std::string_view s, int& out);
int64_t StrToInt64(std::string_view s);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt64(std::string_view s, int64_t& out);

// ---- text ----
std::string Trim(std::string_view s);  // drops characters up to ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
// ignoreCase compares by the Windows-1252 case rules.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          bool replaceAll = true, bool ignoreCase = false);
int Pos(std::string_view sub, std::string_view s);            // 1-based, 0 when missing or sub is empty
std::string Copy(std::string_view s, int index1, int count);  // 1-based, clamped to the text
// Bytes of the first `chars` UTF-8 characters of `s` (all of it when shorter).
size_t Utf8Prefix(std::string_view s, int chars);

// ---- Format ----
// One argument of Format: integers, floating-point numbers, texts and characters.
class FormatArg {
 public:
  enum class Kind { Int, Double, Text };
  template <class T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T v) : kind_(Kind::Int), i_(static_cast<int64_t>(v)), wide_(sizeof(T) > 4) {}  // NOLINT
  FormatArg(bool v) : kind_(Kind::Int), i_(v ? 1 : 0) {}                                   // NOLINT
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}                                      // NOLINT
  FormatArg(float v) : kind_(Kind::Double), d_(v) {}                                       // NOLINT
  FormatArg(char c) : kind_(Kind::Text), s_(&c_, 1), c_(c) {}                              // NOLINT
  FormatArg(const char* s) : kind_(Kind::Text), s_(s ? s : "") {}                          // NOLINT
  FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}                              // NOLINT
  FormatArg(const std::string& s) : kind_(Kind::Text), s_(s) {}                            // NOLINT
  FormatArg(const FormatArg& o) : kind_(o.kind_), i_(o.i_), d_(o.d_), s_(o.s_), c_(o.c_), wide_(o.wide_) {
    if (o.s_.data() == &o.c_) s_ = std::string_view(&c_, 1);
  }
  FormatArg& operator=(const FormatArg&) = delete;

  Kind kind() const { return kind_; }
  int64_t i() const { return i_; }
  double d() const { return d_; }
  std::string_view s() const { return s_; }
  bool wide() const { return wide_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double d_ = 0;
  std::string_view s_;
  char c_ = 0;
  bool wide_ = false;
};

// "%" [index ":"] ["-"] [width] ["." precision] type, with width/precision "*"
// taken from the arguments. Types: d i u x (precision = minimum digits), f e g n m
// (precision = decimals, default 2; e/g: significant digits, default 15), s
// (precision = maximum characters), %% for '%'. A missing or unsuitable
// argument raises EConvertError.
std::string FormatArgs(const TFormatSettings& fs, std::string_view fmt, std::initializer_list<FormatArg> args);

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
  return FormatArgs(SpanishFormat(), fmt, {FormatArg(args)...});
}
template <class... A>
std::string Format(const TFormatSettings& fs, std::string_view fmt, const A&... args) {
  return FormatArgs(fs, fmt, {FormatArg(args)...});
}
