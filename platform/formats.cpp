/*
 * Turns numbers, dates and printf-like formats into text and reads numbers and dates back, with
 * the separators and names of a TFormatSettings. Finite doubles go through one decimal form:
 * ToDecimal takes the digits, RoundDigits rounds them as text where a picture or place count asks,
 * and the renderers lay out IntegerPart and FractionPart. Dates are read by a Scanner that
 * ScanDate and ScanTime advance in turn, and written by AppendDateTime, which calls itself for
 * formats that name other formats. The Try functions return false and leave their output alone on
 * bad text; their StrTo counterparts throw EConvertError.
 */
#include "platform/formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"

namespace {

// ---------- decimal form of a double ----------

// |v| = 0.d1d2d3... x 10^exp, digits without trailing zeros; empty digits means zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  // Where the point stands against the digits: 1234.5 is "12345" with 4, 0.5 is "5" with 0, and
  // 0.05 is "5" with -1.
  int exp = 0;
};

// The value to `sig` significant digits, correctly rounded (no binary noise
// beyond the 15 digits a double holds reliably).
Decimal ToDecimal(double v, int sig = 15) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) {
    // Negative zero has its sign bit set and would otherwise print a minus.
    d.negative = false;
    return d;
  }
  char buf[64];
  // Scientific form puts one digit before the point, hence sig - 1 after it. to_chars ignores the
  // locale, so the point is a '.': 1234.5 gives 1.23450000000000e+03.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, sig - 1);
  std::string_view t(buf, r.ptr - buf);
  size_t e = t.find('e');
  for (size_t i = 0; i < e; ++i)
    if (t[i] != '.') d.digits += t[i];
  int exp10 = 0;
  // from_chars takes a minus sign but refuses a plus, so a '+' is stepped over.
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+'), t.data() + t.size(), exp10);
  // The point moves from behind the first digit to in front of it, so e+03 becomes exp 4.
  d.exp = exp10 + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero on the digit text.
void RoundDigits(Decimal& d, int keep) {
  if (keep >= int(d.digits.size())) return;
  // The cut lies at least one place left of the first digit, so the value is below half a unit:
  // 0.04 to no decimals has keep -1 and becomes zero.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.digits[i];
    } else {
      // Nothing but nines was kept, or no digit at all, so the carry becomes a new leading digit:
      // 9.99 to one place turns "99" into "100" with exp 2, trimmed to "1", which is 10.0.
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Rounds to `decimals` places after the point.
void RoundDecimals(Decimal& d, int decimals) {
  if (d.digits.empty()) return;
  // 2.675 to 2 places keeps 1 + 2 = 3 digits of "2675" and gives 2.68, although the double itself
  // lies just below the half.
  RoundDigits(d, d.exp + decimals);
  // A value rounded away to nothing drops its sign: -0.004 to 2 places shows as 0.00.
  if (d.digits.empty()) d.negative = false;
}

// Empty for values below 1, so that the caller decides whether a zero shows. Places past the last
// kept digit are filled: "12" with exp 4 gives 1200.
std::string IntegerPart(const Decimal& d) {
  if (d.exp <= 0) return "";
  std::string s = d.digits.substr(0, std::min<size_t>(d.exp, d.digits.size()));
  s.append(d.exp - s.size(), '0');
  return s;
}

// The fraction digits, exactly `n` of them (zeros after the significant ones).
std::string FractionPart(const Decimal& d, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    // Negative while zeros still follow the point: 0.05 has exp -1, so k = 0 gives '0' and k = 1
    // gives the 5.
    int pos = d.exp + k;  // index into digits
    s += (pos >= 0 && pos < int(d.digits.size())) ? d.digits[pos] : '0';
  }
  return s;
}

std::string Group(const std::string& intDigits, char sep) {
  std::string out;
  size_t n = intDigits.size();
  for (size_t i = 0; i < n; ++i) {
    out += intDigits[i];
    // A separator follows a digit when the digits left form whole groups of three: in 1234567 six
    // are left after the 1 and three after the 4.
    size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// Fixed notation: [-]int[sep frac], `decimals` digits, optional grouping.
std::string FixedText(double v, int decimals, const TFormatSettings& fs, bool thousands) {
  // ToDecimal needs a finite value, since it looks for an exponent in the text; RealText turns the
  // others away before they come here.
  Decimal d = ToDecimal(v);
  RoundDecimals(d, decimals);
  std::string ip = IntegerPart(d);
  if (ip.empty()) ip.push_back('0');
  std::string out = d.negative ? "-" : "";
  out += thousands ? Group(ip, fs.ThousandSeparator) : ip;
  if (decimals > 0) {
    out += fs.DecimalSeparator;
    out += FractionPart(d, decimals);
  }
  return out;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// General form with `precision` significant digits (FloatToStr and %g).
std::string GeneralText(double v, int precision, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return NonFinite(v);
  // A precision out of range is brought to the nearest of 1 and 15, not refused.
  if (precision < 1) precision = 1;
  if (precision > 15) precision = 15;
  Decimal d = ToDecimal(v, precision);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  // The exponent form starts where fixed notation would need more integer places than the
  // precision, or more than four zeros after the point. With 15 digits, 1e15 (exp 16) gives 1E15,
  // 0.00001 (exp -4) stays fixed, and 0.000001 gives 1E-6.
  if (d.exp > precision || d.exp < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) {
      out += fs.DecimalSeparator;
      out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exp - 1);
    return out;
  }
  std::string ip = IntegerPart(d);
  out += ip.empty() ? "0" : ip;
  // Digits to the right of the point: 0.05 needs 1 + 1 = 2 of them, while 1200, "12" with exp 4,
  // gives -2 and shows no separator.
  int fracLen = int(d.digits.size()) - d.exp;
  if (fracLen > 0) {
    out += fs.DecimalSeparator;
    out += FractionPart(d, fracLen);
  }
  return out;
}

// ---------- FormatFloat pictures ----------

std::vector<std::string_view> SplitSections(std::string_view fmt) {
  // Semicolons inside quotes do not split. There is at least one section, even for an empty text,
  // and the views point into `fmt`, which must outlive them.
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(fmt.substr(start, i - start));
      start = i + 1;
      if (out.size() == 2) break;  // a third section runs to the end
    }
  }
  out.push_back(fmt.substr(start));
  return out;
}

// What one section asks for, counted outside quotes and ahead of any exponent. RenderPicture
// places digits by these counts, so they must come from the same section it renders.
struct Picture {
  int intPlaces = 0;   // placeholders before the point
  int intMin = 0;      // digits always shown before the point
  int fracPlaces = 0;  // placeholders after the point
  int fracMin = 0;     // digits always shown after the point
  bool thousands = false;
  bool scientific = false;
};

// For "#,##0.0#" this gives four integer places with the first zero at index 3, so intMin is 1,
// then fracPlaces 2, fracMin 1 and thousands set.
Picture Analyse(std::string_view sec) {
  Picture p;
  bool point = false;
  int firstZero = -1;
  char quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '0':
      case '#':
        if (!point) {
          if (c == '0' && firstZero < 0) firstZero = p.intPlaces;
          ++p.intPlaces;
        } else {
          ++p.fracPlaces;
          // The last '0' sets the minimum, so a '#' to its left shows as well: "0.#0" has fracMin
          // 2.
          if (c == '0') p.fracMin = p.fracPlaces;
        }
        break;
      case '.': point = true; break;
      case ',': p.thousands = true; break;
      case 'E':
      case 'e':
        // An E with no sign after it is plain text, and RenderPicture makes the same test.
        if (i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
          p.scientific = true;
          i = sec.size();  // what follows is the exponent
        }
        break;
      default: break;
    }
  }
  // From the leftmost '0' on, each integer place shows: "#00" has its first zero at index 1, so at
  // least 3 - 1 = 2 digits.
  p.intMin = firstZero < 0 ? 0 : p.intPlaces - firstZero;
  return p;
}

std::string RenderPicture(std::string_view sec, const Picture& p, const Decimal& value, const TFormatSettings& fs,
                          bool withMinus) {
  // The section is walked again here, each placeholder taking its digits and other characters
  // copied as they stand. The digits are rounded, trimmed and padded first, because the walk needs
  // their final count to line them up.
  Decimal d = value;
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (p.scientific) {
    int sig = p.intPlaces + p.fracPlaces;
    if (sig < 1) sig = 1;
    RoundDigits(d, sig);
    // Taken after the rounding, which may add a digit. 1234.5 with "0.00E+00" keeps "123" with exp
    // 4, so the exponent is 4 - 1 = 3 and the text 1, the separator, 23E+03; 9.999 becomes "1"
    // with exp 2 and exponent 1.
    if (!d.digits.empty()) exponent = d.exp - p.intPlaces;
    Decimal m = d;
    // The mantissa is the same digits with the point moved behind the picture's integer places.
    m.exp = d.digits.empty() ? 0 : p.intPlaces;
    intDigits = IntegerPart(m);
    fracDigits = FractionPart(m, p.fracPlaces);
  } else {
    RoundDecimals(d, p.fracPlaces);
    intDigits = IntegerPart(d);
    fracDigits = FractionPart(d, p.fracPlaces);
  }
  while (int(fracDigits.size()) > p.fracMin && fracDigits.back() == '0') fracDigits.pop_back();
  // Zeros asked for by the picture are added in front: 7 with "000" becomes 007. Zero itself
  // arrives with no digits and gets its '0' here.
  if (int(intDigits.size()) < p.intMin) intDigits.insert(0, p.intMin - intDigits.size(), '0');

  const int len = int(intDigits.size());
  std::string out;
  // Decided on the rounded digits, so that -0.004 with "0.00" shows no minus.
  if (withMinus && !d.digits.empty()) out += '-';
  auto emitInt = [&](int k) {
    out += intDigits[k];
    int left = len - 1 - k;
    if (p.thousands && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  };
  int intIndex = 0, fracIndex = 0;
  bool point = false;
  char quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '0':
      case '#':
        if (!point) {
          // A number longer than its placeholders spills out at the first one: 1234 with "0"
          // writes 1, 2 and 3 here, then the 4 at pos 3.
          if (intIndex == 0)
            for (int k = 0; k < len - p.intPlaces; ++k) emitInt(k);
          int pos = len - p.intPlaces + intIndex;
          // Negative where the picture has more places than the number: 5 with "###" gives pos -2,
          // -1 and 0, so the first two placeholders write nothing.
          if (pos >= 0) emitInt(pos);
          ++intIndex;
        } else {
          if (fracIndex < int(fracDigits.size())) out += fracDigits[fracIndex];
          ++fracIndex;
        }
        break;
      case '.':
        if (!point) {
          // With no placeholder ahead of the point the integer digits have had no place to go, and
          // come out here: 12.5 with ".0" keeps its 12.
          if (p.intPlaces == 0)
            for (int k = 0; k < len; ++k) emitInt(k);
          point = true;
          // The point goes when trimming left no fraction: 3 with "0.##" is written "3".
          if (!fracDigits.empty()) out += fs.DecimalSeparator;
        }
        break;
      // The comma already set the grouping in Analyse; where it stands in the section makes no
      // difference.
      case ',': break;
      case 'E':
      case 'e':
        if (p.scientific && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
          out += c;
          // "E+" shows the sign of each exponent, "E-" a minus alone.
          if (exponent < 0) out += '-';
          else if (sec[i + 1] == '+') out += '+';
          i += 2;
          int width = 0;
          // The zeros after the sign, four at most, are the exponent's least width; a longer
          // exponent is written whole.
          while (i < sec.size() && sec[i] == '0' && width < 4) {
            ++width;
            ++i;
          }
          std::string e = std::to_string(std::abs(exponent));
          if (int(e.size()) < width) e.insert(0, width - e.size(), '0');
          out += e;
          // The loop's own increment steps over the last character taken.
          --i;
          break;
        }
        out += c;
        break;
      default: out += c; break;
    }
  }
  return out;
}

// ---------- date parsing ----------

enum class DateOrder { DMY, MDY, YMD };

// The first of the letters d, m and y decides: "dd/MM/yyyy" reads day first. A format with none of
// them also reads as DMY.
DateOrder OrderOf(const std::string& shortDate) {
  for (char c : shortDate) {
    switch (c) {
      case 'y':
      case 'Y': return DateOrder::YMD;
      case 'm':
      case 'M': return DateOrder::MDY;
      case 'd':
      case 'D': return DateOrder::DMY;
      default: break;
    }
  }
  return DateOrder::DMY;
}

// A cursor over the text being read. Each reader skips spaces first, so "1 / 2 / 2024" reads like
// "1/2/2024". After a failure `i` may have moved, so a caller that tries another reading must set
// it back.
struct Scanner {
  std::string_view s;
  size_t i = 0;
  void Blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  bool AtEnd() {
    Blanks();
    return i == s.size();
  }
  bool Number(int& n, int& digits, int maxDigits = 4) {
    Blanks();
    n = 0;
    digits = 0;
    // Reaching maxDigits is no failure: further digits stay in the text for whatever reads next.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < maxDigits) {
      n = n * 10 + (s[i] - '0');
      ++i;
      ++digits;
    }
    return digits > 0;
  }
  bool Char(char c) {
    Blanks();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    Blanks();
    // An empty word never matches, so settings without am/pm strings do not make every time a
    // morning one.
    if (w.empty() || s.size() - i < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k) {
      char a = s[i + k], b = w[k];
      if (a >= 'a' && a <= 'z') a -= 32;
      if (b >= 'a' && b <= 'z') b -= 32;
      if (a != b) return false;
    }
    i += w.size();
    return true;
  }
};

int ExpandYear(int y, int digits) {
  if (digits > 2) return y;
  // Two-digit years fall within the 50 years before and after this year.
  int current = DecodeDate(Date()).year;
  int pivot = current - 50;
  // The year goes into the pivot's century, then up one if it falls before the pivot. In 2024 the
  // pivot is 1974: 74 becomes 1974, while 73 gives 1973 and so 2073.
  y += (pivot / 100) * 100;
  if (y < pivot) y += 100;
  return y;
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& out) {
  int n1, n2, n3, d1, d2, d3;
  // Two numbers and a separator are the least a date can have. The digit counts are kept because
  // ExpandYear treats "24" and "0024" differently.
  if (!sc.Number(n1, d1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, d2)) return false;
  DateOrder order = OrderOf(fs.ShortDateFormat);
  int y, m, d;
  size_t save = sc.i;
  if (sc.Char(fs.DateSeparator)) {
    // A second separator commits to a third number: "1/2/" is refused rather than read with the
    // current year.
    if (!sc.Number(n3, d3)) return false;
    switch (order) {
      case DateOrder::DMY:
        d = n1;
        m = n2;
        y = ExpandYear(n3, d3);
        break;
      case DateOrder::MDY:
        m = n1;
        d = n2;
        y = ExpandYear(n3, d3);
        break;
      default:
        y = ExpandYear(n1, d1);
        m = n2;
        d = n3;
        break;
    }
  } else {
    sc.i = save;
    // Day and month alone fall in the current year. A year-first format reads them as month, then
    // day.
    y = DecodeDate(Date()).year;
    if (order == DateOrder::MDY) {
      m = n1;
      d = n2;
    } else if (order == DateOrder::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& out) {
  int h, n = 0, s = 0, z = 0, dg;
  // Hour and minutes are required, seconds and milliseconds optional, so a lone number is not a
  // time.
  if (!sc.Number(h, dg, 2) || !sc.Char(fs.TimeSeparator) || !sc.Number(n, dg, 2)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(s, dg, 2)) return false;
    // A '.' is taken before the milliseconds whatever the decimal separator of the settings.
    if (sc.Char(fs.DecimalSeparator) || sc.Char('.')) {
      if (!sc.Number(z, dg, 3)) return false;
    }
  }
  // Longer markers are tried before the single letter; "A" first would match "AM" and leave the M
  // behind to spoil the end of the text.
  bool am = sc.Word("AM") || sc.Word(fs.TimeAMString) || sc.Word("A");
  bool pm = !am && (sc.Word("PM") || sc.Word(fs.TimePMString) || sc.Word("P"));
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    // 12 AM is hour 0, while 12 PM stays 12; the other afternoon hours gain 12.
    if (am && h == 12) h = 0;
    if (pm && h < 12) h += 12;
  }
  if (h > 23 || n > 59 || s > 59) return false;
  out = EncodeTime(h, n, s, z);
  return true;
}

[[noreturn]] void ConvertError(const char* pattern, std::string_view s) {
  std::string msg = pattern;
  // The pattern must hold a "%s": without one, replace would throw std::out_of_range in place of
  // EConvertError. The text put in is not searched again, so a "%s" inside it does no harm.
  size_t p = msg.find("%s");
  msg.replace(p, 2, std::string(s));
  throw EConvertError(msg);
}

// ---------- integers ----------

template <class T>
bool ParseInt(std::string_view s, T& out) {
  using U = std::make_unsigned_t<T>;
  // Leading spaces are skipped; trailing ones are refused by the digit loop, which takes nothing
  // but digits.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or a hex prefix with no digits behind it is not a number, nor is an empty text.
  if (i == s.size()) return false;
  U value = 0;
  // Two's complement reaches one further below zero than above: for 32 bits the limit is
  // 2147483647, or 2147483648 after a minus.
  const U maxMagnitude = hex ? U(~U(0)) : (neg ? U(U(1) << (sizeof(T) * 8 - 1)) : U(std::numeric_limits<T>::max()));
  const unsigned base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Tested before multiplying, so that `value` never wraps. For 2147483648 as an int the last
    // step compares 214748364 with (2147483647 - 8) / 10 = 214748363 and refuses; after a minus
    // the bound is 214748364 and it passes.
    if (value > (maxMagnitude - digit) / base) return false;
    value = value * base + digit;
  }
  // Hex text covers the whole unsigned range and is read as two's complement: "$FFFFFFFF" is -1 for 32 bits.
  out = neg ? T(U(0) - value) : T(value);
  return true;
}

// ---------- Format ----------

[[noreturn]] void BadFormat(std::string_view fmt) {
  ConvertError("Format '%s' invalid or incompatible with argument", fmt);
}

std::string Hex(uint64_t v, bool lower = false) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string s(buf, r.ptr);
  if (!lower)
    for (char& c : s)
      if (c >= 'a' && c <= 'f') c -= 32;
  return s;
}

// Widths and precisions count characters, not UTF-8 bytes.
int CharCount(std::string_view s) {
  int n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the others counts characters, so a
  // two-byte "ñ" adds one.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string MoneyText(double v, int decimals, const TFormatSettings& fs) {
  std::string num = FixedText(v, decimals, fs, true);
  bool neg = !num.empty() && num[0] == '-';
  // The minus is taken off so that it can go ahead of the currency sign as well as the number.
  if (neg) num.erase(0, 1);
  std::string out = neg ? "-" : "";
  if (fs.CurrencyAfter) out += num + " " + fs.CurrencyString;
  else out += fs.CurrencyString + num;
  return out;
}

std::string ScientificText(double v, int precision, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (precision < 1) precision = 1;
  if (precision > 15) precision = 15;
  Decimal d = ToDecimal(v, precision);
  std::string digits = d.digits;
  // ToDecimal trimmed the trailing zeros, and the full count is put back here. It also gives zero
  // its digits, so digits[0] below exists.
  digits.resize(precision, '0');
  int e = d.digits.empty() ? 0 : d.exp - 1;
  std::string out = d.negative ? "-" : "";
  out += digits[0];
  if (precision > 1) {
    out += fs.DecimalSeparator;
    out += digits.substr(1);
  }
  out += e < 0 ? "E-" : "E+";
  std::string es = std::to_string(std::abs(e));
  // The exponent has at least three digits: 1234.5 with precision 3 gives 1, the separator,
  // 23E+003.
  if (es.size() < 3) es.insert(0, 3 - es.size(), '0');
  return out + es;
}

}  // namespace

// The length in bytes of the first `chars` characters, or of the whole text when it has fewer. It
// stops at the lead byte of the character after them, so a cut there never splits one.
size_t Utf8Prefix(std::string_view s, int chars) {
  size_t i = 0;
  for (int n = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
  }
  return i;
}

// The settings are TFormatSettings as its defaults leave it, built at the first call; the
// reference stays good for later calls.
const TFormatSettings& SpanishFormat() {
  static const TFormatSettings fs;
  return fs;
}

// The table is filled by a lambda so that the static can be const; C++ runs it once even when
// several threads make the first call.
const TFormatSettings& InvariantFormat() {
  static const TFormatSettings fs = [] {
    TFormatSettings f;
    f.DecimalSeparator = '.';
    f.ThousandSeparator = ',';
    f.DateSeparator = '/';
    f.TimeSeparator = ':';
    f.ShortDateFormat = "MM/dd/yyyy";
    f.LongDateFormat = "dddd, dd MMMMM yyyy HH:mm:ss";
    f.ShortTimeFormat = "HH:mm";
    f.LongTimeFormat = "HH:mm:ss";
    f.TimeAMString = "AM";
    f.TimePMString = "PM";
    f.CurrencyString = "\xC2\xA4";  // ¤
    f.CurrencyAfter = false;
    const char* sm[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* lm[12] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
    const char* sd[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* ld[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
      f.ShortMonthNames[i] = sm[i];
      f.LongMonthNames[i] = lm[i];
    }
    for (int i = 0; i < 7; ++i) {
      f.ShortDayNames[i] = sd[i];
      f.LongDayNames[i] = ld[i];
    }
    return f;
  }();
  return fs;
}

// ---------- FormatDateTime ----------

namespace {

// Pads with zeros but cuts nothing: 2024 with 2 digits stays 2024, which is why the two-digit year
// is reduced by its caller.
void AppendNumber(std::string& out, int v, int digits) {
  std::string s = std::to_string(v);
  if (int(s.size()) < digits) out.append(digits - s.size(), '0');
  out += s;
}

bool StartsNoCase(std::string_view s, size_t i, std::string_view w) {
  // `i` must not lie past the end of `s`, or the unsigned subtraction would wrap and let the loop
  // read outside the text.
  if (s.size() - i < w.size()) return false;
  for (size_t k = 0; k < w.size(); ++k) {
    char a = s[i + k], b = w[k];
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return false;
  }
  return true;
}

// True when the format holds an am/pm marker after position i (before the next hour token).
bool TwelveHourClock(std::string_view f, size_t i) {
  char quote = 0;
  for (; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    // A marker governs the hour nearest before it: in "hh:nn hh:nn am/pm" the first hour counts to
    // 24 and the second to 12.
    if (c == 'h' || c == 'H') return false;
    if ((c == 'a' || c == 'A') &&
        (StartsNoCase(f, i, "AM/PM") || StartsNoCase(f, i, "A/P") || StartsNoCase(f, i, "AMPM")))
      return true;
  }
  return false;
}

// Declared ahead because the field writers below call back into it for formats that name others.
void AppendDateTime(std::string& out, std::string_view f, TDateTime dt, const TFormatSettings& fs, int depth);

// The moment being formatted, decoded once.
struct Moment {
  TDateTime dt;
  DateParts dp;
  TimeParts tp;
};

// A format letter in upper case; an "m" right after an hour is minutes ('N').
// `last` follows the letters seen.
char FieldToken(char starter, char& last) {
  char token = starter;
  if (token >= 'a' && token <= 'z') token -= 32;
  if (token >= 'A' && token <= 'Z') {
    // In "hh:mm MM" the first run becomes minutes. `last` then holds 'N', so the second run is the
    // month; punctuation leaves `last` as it was, but another letter in between ends the link to
    // the hour.
    if (token == 'M' && last == 'H') token = 'N';
    last = token;
  }
  return token;
}

// A run of n letters Y, M or D.
void AppendDateField(std::string& out, char token, int n, const Moment& m, const TFormatSettings& fs, int depth) {
  if (token == 'Y') {
    // One or two letters give two digits, 2005 as 05; three or more give the year in at least
    // four.
    if (n <= 2) AppendNumber(out, m.dp.year % 100, 2);
    else AppendNumber(out, m.dp.year, 4);
  } else if (token == 'M') {
    if (n <= 2) AppendNumber(out, m.dp.month, n);
    else if (n == 3) out += fs.ShortMonthNames[m.dp.month - 1];
    else out += fs.LongMonthNames[m.dp.month - 1];
  } else if (n <= 2) {
    AppendNumber(out, m.dp.day, n);
  } else if (n == 3) {
    // The day number counts from 1 and the name arrays from 0.
    out += fs.ShortDayNames[DayOfWeek(m.dt) - 1];
  } else if (n == 4) {
    out += fs.LongDayNames[DayOfWeek(m.dt) - 1];
  } else {
    // Five letters stand for the settings' short date format, six or more for the long one, each
    // written with its own letter tracking.
    AppendDateTime(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, m.dt, fs, depth + 1);
  }
}

// A run of n letters H, N, S or Z; the hour counts to 12 when an am/pm
// marker follows.
void AppendTimeField(std::string& out, char token, int n, bool twelveHours, const Moment& m) {
  switch (token) {
    case 'H': {
      int h = m.tp.hour;
      if (twelveHours) {
        // On a twelve-hour clock midnight is 12 and 13 becomes 1; noon is left at 12.
        if (h == 0) h = 12;
        else if (h > 12) h -= 12;
      }
      // Longer runs are capped, so "hhhh" pads no further than "hh".
      AppendNumber(out, h, n > 2 ? 2 : n);
      break;
    }
    case 'N': AppendNumber(out, m.tp.minute, n > 2 ? 2 : n); break;
    case 'S': AppendNumber(out, m.tp.second, n > 2 ? 2 : n); break;
    default: AppendNumber(out, m.tp.msec, n > 3 ? 3 : n); break;
  }
}

// "t" (short time), "tt" (long time) or "c" (short date, and the long time
// when there is one).
void AppendNamedFormat(std::string& out, char token, int n, TDateTime dt, const TFormatSettings& fs, int depth) {
  if (token == 'T') {
    AppendDateTime(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
    return;
  }
  AppendDateTime(out, fs.ShortDateFormat, dt, fs, depth + 1);
  if (dt.HasTime()) {
    out += ' ';
    AppendDateTime(out, fs.LongTimeFormat, dt, fs, depth + 1);
  }
}

// An am/pm marker at `start` ("am/pm", "a/p", "ampm"), or the letter as it
// stands; returns where the format goes on.
size_t AppendAmPm(std::string& out, std::string_view f, size_t start, bool pm, const TFormatSettings& fs) {
  if (StartsNoCase(f, start, "AM/PM")) {
    // The letters are copied from the format, which keeps their case: "am/pm" gives pm and "AM/PM"
    // gives PM. The strings of the settings serve "ampm" alone.
    out += f.substr(pm ? start + 3 : start, 2);
    return start + 5;
  }
  if (StartsNoCase(f, start, "A/P")) {
    out += f[pm ? start + 2 : start];
    return start + 3;
  }
  if (StartsNoCase(f, start, "AMPM")) {
    out += pm ? fs.TimePMString : fs.TimeAMString;
    return start + 4;
  }
  out += f[start];
  return start + 1;
}

// A quoted text from `i` (after the quote) to the closing quote or the end;
// returns where the format goes on.
size_t AppendQuoted(std::string& out, std::string_view f, size_t i, char quote) {
  size_t end = f.find(quote, i);
  if (end == std::string_view::npos) end = f.size();
  out.append(f.substr(i, end - i));
  return end < f.size() ? end + 1 : end;
}

void AppendDateTime(std::string& out, std::string_view f, TDateTime dt, const TFormatSettings& fs, int depth) {
  // The caller's format has depth 0, the short date named by "c" has 1, and a format named inside
  // that has 2. Anything deeper adds nothing, so settings that name themselves end.
  if (depth > 2) return;  // formats naming formats: stop at a loop
  const Moment m{dt, DecodeDate(dt), DecodeTime(dt)};
  char last = 0;
  size_t i = 0;
  while (i < f.size()) {
    const char starter = f[i];
    // It sees each starting character, so `last` stays current; the inside of a quoted text or
    // am/pm marker is jumped over and does not count.
    const char token = FieldToken(starter, last);
    const size_t start = i++;
    if (token != 0 && std::string_view("YMDHNSZTC").find(token) != std::string_view::npos) {
      while (i < f.size() && f[i] == starter) ++i;
      // A run is one letter in one case: "dD" is two runs of one, not a run of two.
      const int n = int(i - start);
      if (token == 'Y' || token == 'M' || token == 'D') AppendDateField(out, token, n, m, fs, depth);
      else if (token == 'T' || token == 'C') AppendNamedFormat(out, token, n, dt, fs, depth);
      else AppendTimeField(out, token, n, token == 'H' && TwelveHourClock(f, i), m);
    } else if (token == 'A') {
      i = AppendAmPm(out, f, start, m.tp.hour >= 12, fs);
    } else if (token == '/') {
      out += fs.DateSeparator;
    } else if (token == ':') {
      out += fs.TimeSeparator;
    } else if (token == '"' || token == '\'') {
      i = AppendQuoted(out, f, i, starter);
    } else {
      out += starter;
    }
  }
}

}  // namespace

std::string FormatDateTime(std::string_view fmt, TDateTime dt, const TFormatSettings& fs) {
  std::string out;
  // An empty format means "c", the short date and any time.
  AppendDateTime(out, fmt.empty() ? std::string_view("c") : fmt, dt, fs, 0);
  return out;
}

std::string DateToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, d, fs); }
std::string DateTimeToStr(TDateTime d, const TFormatSettings& fs) { return FormatDateTime("c", d, fs); }

bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
  Scanner sc{s};
  TDateTime d;
  // Text after the date, a time included, makes it fail; trailing spaces do not. The result goes
  // through `d` so that `out` keeps its value on failure.
  if (!ScanDate(sc, fs, d) || !sc.AtEnd()) return false;
  out = d;
  return true;
}

TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDate(s, d, fs)) ConvertError("'%s' is not a valid date", s);
  return d;
}

bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs) {
  Scanner sc{s};
  TDateTime d, t;
  if (ScanDate(sc, fs, d)) {
    if (sc.AtEnd()) {
      out = d;
      return true;
    }
    if (!ScanTime(sc, fs, t) || !sc.AtEnd()) return false;
    // On a negative date the time counts away from zero: -2 with a time of 0.25 becomes -2.25, not
    // -1.75.
    out = TDateTime(d.Val < 0 ? d.Val - t.Val : d.Val + t.Val);
    return true;
  }
  // The date reading may have taken digits before it failed, as the 10 of "10:30", so the time
  // starts from the beginning.
  sc.i = 0;
  if (!ScanTime(sc, fs, t) || !sc.AtEnd()) return false;
  out = t;
  return true;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDateTime(s, d, fs)) ConvertError("'%s' is not a valid date and time", s);
  return d;
}

// ---------- numbers ----------

std::string FormatFloat(std::string_view fmt, double v, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (fmt.empty()) return FloatToStr(v, fs);
  std::vector<std::string_view> secs = SplitSections(fmt);
  int idx = 0;
  bool minus = v < 0;
  // The second section brings its own sign marks, so no minus is added: -5 with "0;(0)" gives (5).
  // An empty second section falls back to the first, with the minus.
  if (v < 0 && secs.size() >= 2 && !secs[1].empty()) {
    idx = 1;
    minus = false;
  }
  Picture p = Analyse(secs[idx]);
  Decimal d = ToDecimal(v);
  // Rounded on a copy just to see whether anything is left at this picture's precision: 0.004 with
  // "0.00;;-" is written as "-". RenderPicture gets the unrounded `d` and rounds it itself.
  Decimal rounded = d;
  if (p.scientific) RoundDigits(rounded, std::max(1, p.intPlaces + p.fracPlaces));
  else RoundDecimals(rounded, p.fracPlaces);
  if (rounded.digits.empty() && secs.size() >= 3 && !secs[2].empty()) {
    Picture z = Analyse(secs[2]);
    return RenderPicture(secs[2], z, Decimal{}, fs, false);
  }
  return RenderPicture(secs[idx], p, d, fs, minus);
}

// Fifteen digits print 0.1 as 0.1 without binary noise, but the text may not read back as the
// identical double.
std::string FloatToStr(double v, const TFormatSettings& fs) { return GeneralText(v, 15, fs); }

bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  // The number is rewritten with a '.' for from_chars, which knows no other separator. Thousands
  // separators are not skipped: they stop the digit loop and the text is refused.
  std::string t;
  size_t i = b;
  if (i < e && (s[i] == '+' || s[i] == '-')) {
    // A leading '+' is accepted but not copied, because from_chars refuses one.
    if (s[i] == '-') t += '-';
    ++i;
  }
  int mantissaDigits = 0;
  while (i < e && s[i] >= '0' && s[i] <= '9') {
    t += s[i++];
    ++mantissaDigits;
  }
  if (i < e && s[i] == fs.DecimalSeparator) {
    t += '.';
    ++i;
    while (i < e && s[i] >= '0' && s[i] <= '9') {
      t += s[i++];
      ++mantissaDigits;
    }
  }
  // Digits on either side of the separator are enough, so "5," and ",5" pass where the comma is
  // the separator, but a lone "," does not.
  if (mantissaDigits == 0) return false;
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    t += 'e';
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) t += s[i++];
    int expDigits = 0;
    while (i < e && s[i] >= '0' && s[i] <= '9') {
      t += s[i++];
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  if (i != e) return false;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // Text of the right shape can still be out of range: 1E400 makes from_chars report an error.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) ConvertError("'%s' is not a valid floating point value", s);
  return v;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

bool TryStrToInt(std::string_view s, int& out) { return ParseInt<int>(s, out); }
bool TryStrToInt64(std::string_view s, int64_t& out) { return ParseInt<int64_t>(s, out); }

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) ConvertError("'%s' is not a valid integer value", s);
  return v;
}

// The default also stands in for numbers too large for an int, not just for text that is no
// number.
int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) ConvertError("'%s' is not a valid integer value", s);
  return v;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------- text ----------

namespace {
// Control characters, tabs and line ends count as blank. The unsigned cast keeps UTF-8 bytes from
// 0x80 up from looking negative and being trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Changes a to z alone; accented letters, stored as bytes from 0x80 up, pass through unchanged.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c -= 32;
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c += 32;
  return r;
}

// Folds the case of a to z alone, so "É" and "é" differ. Different byte lengths settle it at once.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern, bool replaceAll,
                          bool ignoreCase) {
  // An empty pattern would be found at each position without moving on, so the text comes back as
  // it is.
  if (oldPattern.empty()) return std::string(s);
  // The Windows-1252 case rules keep every character's UTF-8 length, so
  // positions in the case-folded copy are positions in the original.
  std::string hay = ignoreCase ? AnsiUpperCase(s) : std::string(s);
  std::string needle = ignoreCase ? AnsiUpperCase(oldPattern) : std::string(oldPattern);
  std::string out;
  size_t from = 0;
  while (true) {
    size_t p = hay.find(needle, from);
    if (p == std::string::npos) break;
    // Copied from `s`, not from the folded copy, so that the text around the matches keeps its
    // case.
    out.append(s.substr(from, p - from));
    out.append(newPattern);
    // The search goes on behind the match, so a replacement that contains the pattern is not
    // replaced again.
    from = p + needle.size();
    if (!replaceAll) break;
  }
  out.append(s.substr(from));
  return out;
}

// Positions are bytes counted from 1, which leaves 0 for "not found" and for an empty `sub`.
int Pos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : int(p) + 1;
}

// Counts bytes from 1, like Pos: "abcdef" from 3 for 2 gives "cd". A start below 1 becomes 1
// without shortening the count, and a count past the end stops there.
std::string Copy(std::string_view s, int index1, int count) {
  if (index1 < 1) index1 = 1;
  if (count <= 0 || size_t(index1) > s.size()) return "";
  return std::string(s.substr(index1 - 1, size_t(count)));
}

// ---------- Format ----------

namespace {

// One conversion of a format: [index ":"] ["-"] [width] ["." prec] type.
struct FormatSpec {
  bool left = false;
  int width = 0;
  // Negative means not given, and each type then uses its own default.
  int prec = -1;
  char type = 0;  // in lower case
};

// Walks a format's text and its arguments in order.
class FormatReader {
 public:
  // Keeps a view of the format and a pointer to the arguments, so the reader must not outlive the
  // call that passed them.
  FormatReader(std::string_view fmt, std::initializer_list<FormatArg> args)
      : fmt_(fmt), argv_(args.begin()), argc_(args.size()) {}

  bool Done() const { return i_ >= fmt_.size(); }
  char Next() { return fmt_[i_++]; }
  // A "%%" after the '%' just read: skipped.
  bool Percent() {
    if (i_ < fmt_.size() && fmt_[i_] == '%') {
      ++i_;
      return true;
    }
    return false;
  }
  const FormatArg& TakeArg() {
    if (next_ >= argc_) ConvertError("No argument for format '%s'", fmt_);
    return argv_[next_++];
  }
  // The conversion after a '%'.
  FormatSpec Spec() {
    // The index comes first because it and the width both begin with digits.
    Index();
    FormatSpec spec;
    if (i_ < fmt_.size() && fmt_[i_] == '-') {
      spec.left = true;
      ++i_;
    }
    Number(spec.width);
    // A '*' width can be negative, which means left-aligned at that size: -8 is the same as "-8"
    // written out.
    if (spec.width < 0) {
      spec.left = true;
      spec.width = -spec.width;
    }
    if (i_ < fmt_.size() && fmt_[i_] == '.') {
      ++i_;
      // A point with no digits asks for precision 0, so "%.f" shows no decimals.
      if (!Number(spec.prec)) spec.prec = 0;
    }
    // The text ended inside a conversion, as in "100%"; a literal percent sign has to be doubled.
    if (i_ >= fmt_.size()) BadFormat(fmt_);
    spec.type = fmt_[i_++];
    if (spec.type >= 'A' && spec.type <= 'Z') spec.type += 32;
    return spec;
  }

 private:
  // An argument index ("2:") sets the next argument.
  void Index() {
    // Looks ahead with `j` and moves `i_` only once a ':' is found, so the 10 of "%10d" is still
    // there to be read as a width.
    size_t j = i_;
    size_t index = 0;
    while (j < fmt_.size() && fmt_[j] >= '0' && fmt_[j] <= '9' && index < 100000)
      index = index * 10 + (fmt_[j++] - '0');
    if (j > i_ && j < fmt_.size() && fmt_[j] == ':') {
      if (index >= argc_) ConvertError("No argument for format '%s'", fmt_);
      // Indexes count from 0 and later conversions go on from there: "%1:s %s" uses the second
      // argument and then the third.
      next_ = index;
      i_ = j + 1;
    }
  }
  // A width or precision: digits, or '*' for the next argument (an integer).
  bool Number(int& n) {
    if (i_ < fmt_.size() && fmt_[i_] == '*') {
      const FormatArg& a = TakeArg();
      if (a.kind() != FormatArg::Kind::Int) BadFormat(fmt_);
      n = int(a.i());
      ++i_;
      return true;
    }
    bool any = false;
    n = 0;
    while (i_ < fmt_.size() && fmt_[i_] >= '0' && fmt_[i_] <= '9') {
      n = n * 10 + (fmt_[i_] - '0');
      // The bound keeps `n` from overflowing and limits the padding a written width or precision
      // can ask for.
      if (n > 100000) BadFormat(fmt_);
      ++i_;
      any = true;
    }
    return any;
  }

  std::string_view fmt_;
  const FormatArg* argv_;
  size_t argc_;
  size_t next_ = 0;
  size_t i_ = 0;
};

// d, i, u, x: at least `prec` digits.
std::string IntegerText(const FormatArg& a, const FormatSpec& spec, std::string_view fmt) {
  if (a.kind() != FormatArg::Kind::Int) BadFormat(fmt);
  int64_t v = a.i();
  std::string digits;
  bool neg = false;
  if (spec.type == 'x') {
    uint64_t u = uint64_t(v);
    // A negative 32-bit argument arrives widened to 64 bits; cutting it back shows -1 as FFFFFFFF
    // rather than sixteen Fs.
    if (v < 0 && !a.wide() && v >= INT32_MIN) u = uint32_t(v);
    digits = Hex(u);
  } else if (spec.type == 'u' && v < 0) {
    // The unsigned reading uses the argument's own width: -1 becomes 4294967295, or
    // 18446744073709551615 when it is wide.
    digits = std::to_string(a.wide() ? uint64_t(v) : uint64_t(uint32_t(v)));
  } else {
    neg = v < 0;
    digits = std::to_string(v);
    // The sign stays off until the zeros are in, so -42 with "%.5d" gives -00042.
    if (neg) digits.erase(0, 1);
  }
  if (spec.prec > int(digits.size())) digits.insert(0, spec.prec - digits.size(), '0');
  return neg ? "-" + digits : digits;
}

// f, n, m, e, g of a number.
std::string RealText(const FormatArg& a, const FormatSpec& spec, const TFormatSettings& fs, std::string_view fmt) {
  double v;
  if (a.kind() == FormatArg::Kind::Double) v = a.d();
  else if (a.kind() == FormatArg::Kind::Int) v = double(a.i());
  else BadFormat(fmt);
  // Infinities and NaN stop here, before FixedText and MoneyText, which have no test of their own.
  if (!std::isfinite(v)) return NonFinite(v);
  const int prec = spec.prec > 18 ? 18 : spec.prec;
  switch (spec.type) {
    case 'f': return FixedText(v, prec < 0 ? 2 : prec, fs, false);
    case 'n': return FixedText(v, prec < 0 ? 2 : prec, fs, true);
    case 'm': return MoneyText(v, prec < 0 ? fs.CurrencyDecimals : prec, fs);
    case 'e': return ScientificText(v, prec < 0 ? 15 : prec, fs);
    default: return GeneralText(v, prec < 0 ? 15 : prec, fs);
  }
}

// s: at most `prec` characters.
std::string StringText(const FormatArg& a, const FormatSpec& spec, std::string_view fmt) {
  if (a.kind() != FormatArg::Kind::Text) BadFormat(fmt);
  std::string_view s = a.s();
  // The precision counts characters, so the cut goes through Utf8Prefix rather than a plain
  // substr.
  if (spec.prec >= 0) s = s.substr(0, Utf8Prefix(s, spec.prec));
  return std::string(s);
}

std::string ConversionText(const FormatArg& a, const FormatSpec& spec, const TFormatSettings& fs,
                           std::string_view fmt) {
  switch (spec.type) {
    case 'd':
    case 'i':
    case 'u':
    case 'x': return IntegerText(a, spec, fmt);
    case 'f':
    case 'n':
    case 'm':
    case 'e':
    case 'g': return RealText(a, spec, fs, fmt);
    case 's': return StringText(a, spec, fmt);
    default: BadFormat(fmt);
  }
}

}  // namespace

// Literal text is copied, and each conversion is read, rendered and padded in turn. Arguments left
// over at the end are ignored, while a missing one or one of the wrong kind throws EConvertError.
std::string FormatArgs(const TFormatSettings& fs, std::string_view fmt, std::initializer_list<FormatArg> args) {
  FormatReader reader(fmt, args);
  std::string out;
  while (!reader.Done()) {
    const char c = reader.Next();
    if (c != '%') {
      out += c;
      continue;
    }
    if (reader.Percent()) {
      out += '%';
      continue;
    }
    const FormatSpec spec = reader.Spec();
    // The value is taken after Spec has run, because a '*' width or precision uses up its argument
    // first.
    std::string text = ConversionText(reader.TakeArg(), spec, fs, fmt);
    const int shown = CharCount(text);
    // The width is a minimum: a longer text is written whole.
    if (shown < spec.width) {
      if (spec.left) text.append(spec.width - shown, ' ');
      else text.insert(0, spec.width - shown, ' ');
    }
    out += text;
  }
  return out;
}
