// Reading columns of the current row, parameter values, Locate.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/db/ibx_internal.h"

using namespace ibx_detail;

namespace {

// TField keeps its owner as an untyped pointer, so each read depends on it pointing to a live
// StatementImpl; the cast checks nothing.
const StatementImpl& Owner(const void* p) { return *static_cast<const StatementImpl*>(p); }

// Returns 1 for zero or negative n. 10^18 is the largest power that fits int64_t, so n must not
// exceed 18.
int64_t Pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Exact decimal text of a scaled integer, without trailing zeros.
std::string ScaledToString(int64_t v, int scale) {
  if (scale >= 0) return std::to_string(v * Pow10(scale));
  int digits = -scale;
  bool neg = v < 0;
  // Negating in unsigned arithmetic keeps INT64_MIN defined; its magnitude has no int64_t
  // counterpart.
  uint64_t a = neg ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  uint64_t p = uint64_t(Pow10(digits));
  uint64_t whole = a / p, frac = a % p;
  std::string s = neg ? "-" : "";
  s += std::to_string(whole);
  if (frac) {
    std::string f = std::to_string(frac);
    // The remainder has lost its leading zeros, so they are put back up to the scale before the
    // trailing ones go. With scale -2, 5 gives "05" and then "0.05", while -1050 gives "50" and
    // then "-10.5".
    f.insert(0, size_t(digits) - f.size(), '0');
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += '.' + f;
  }
  return s;
}

// Called with the column's own precision: as a float, 0.1 prints as "0.1", while the same value
// widened to double would print the extra digits of its binary approximation.
template <class T>
std::string ShortestFixed(T v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // Plain digits in the everyday range, like Variant's text of a double.
  char buf[64];
  T a = std::fabs(v);
  // Without a precision, to_chars writes the fewest digits that read back to the same value.
  // Outside the everyday range the overload without a format may choose an exponent.
  auto r = (a == 0 || (a >= T(1e-5) && a < T(1e15))) ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                                                     : std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s == "-0") s = "0";
  return s;
}

// Civil date from days since 1970-01-01 and back (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves day zero to 0000-03-01. With years starting in March the leap day comes last, so month
  // lengths follow one formula. For z = 0 this gives era 4, yoe 369 and doy 306, which is
  // 1970-01-01.
  z += 719468;
  // Integer division rounds toward zero, so negative values are shifted first to round down. Each
  // era is 400 years, or 146097 days.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t yy = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year that began before them, so they need one
  // year added.
  y = int(yy + (m <= 2));
}

// Inverse of CivilFromDays. It doesn't validate: an excess day simply runs on into the next month,
// so 2023-02-30 yields the same number as 2023-03-02. TextToDateTime relies on this.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t kUnixEpochMjd = 40587;  // 1970-01-01

// ISC_DATE counts days from 1858-11-17, so it is rebased to 1970 first. For example, 40588 becomes
// "02/01/1970".
std::string FormatDate(ISC_DATE dt) {
  int y, m, d;
  CivilFromDays(int64_t(dt) - kUnixEpochMjd, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y);
  return buf;
}

// ISC_TIME counts ten-thousandths of a second; the fraction is dropped. 495000000 is 49500 seconds
// and prints "13:45:00".
std::string FormatTime(ISC_TIME t) {
  unsigned secs = unsigned(t / 10000);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// The whole trimmed text must be one integer in range: empty text, "12a", "1.5" and overflowing
// digits all throw. The message quotes the text as it came, before trimming.
int64_t TextToInt64(std::string_view text) {
  std::string t = Trim(text);
  const char* b = t.data();
  // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over.
  if (!t.empty() && t[0] == '+') ++b;
  int64_t v = 0;
  auto r = std::from_chars(b, t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return v;
}

double TextToDouble(std::string_view text) {
  std::string t = Trim(text);
  // from_chars knows only the point, whatever the locale, so "1,5" reads as 1.5. A number with
  // both separators, such as "1.234,5", ends up with two points and is rejected by the full-length
  // check below.
  for (char& c : t)
    if (c == ',') c = '.';
  const char* b = t.data();
  if (!t.empty() && t[0] == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return v;
}

// "dd/mm/yyyy[ hh:nn[:ss]]" or "yyyy-mm-dd[ hh:nn[:ss]]".
double TextToDateTime(std::string_view text) {
  std::string t = Trim(text);
  int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0, n = 0;
  int y, m, d;
  // %n stores how many characters the date took and isn't counted in the result, hence the test
  // against 3. The time part is later cut off at that offset.
  if (std::sscanf(t.c_str(), "%d-%d-%d%n", &a, &b, &c, &n) == 3 && t.find('-') < t.find(' ')) {
    y = a, m = b, d = c;
  } else if (std::sscanf(t.c_str(), "%d/%d/%d%n", &a, &b, &c, &n) == 3) {
    d = a, m = b, y = c;
  } else {
    throw EConvertError("'" + std::string(text) + "' is not a valid date");
  }
  int cy = 0, cm = 0, cd = 0;
  // Converting to days and back exposes impossible dates: 2023-02-30 returns as 2023-03-02,
  // differs from the input and throws.
  if (y >= 1 && y <= 9999) CivilFromDays(DaysFromCivil(y, m, d), cy, cm, cd);
  if (cy != y || cm != m || cd != d) throw EConvertError("'" + std::string(text) + "' is not a valid date");
  // TDateTime counts days from 1899-12-30, which puts 1970-01-01 at 25569. The time is added as a
  // fraction of a day, so 18:00 adds 0.75.
  double days = double(DaysFromCivil(y, m, d) + 25569);
  std::string rest = Trim(std::string_view(t).substr(size_t(n)));
  if (!rest.empty()) {
    int got = std::sscanf(rest.c_str(), "%d:%d:%d", &h, &mi, &s);
    // Seconds are optional and stay 0 when only two numbers are read.
    if (got < 2 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
      throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    }
    days += (h * 3600 + mi * 60 + s) / 86400.0;
  }
  return days;
}

}  // namespace

// ---------------------------------------------------------------- TField

TField::TField(std::string name, TFieldType type, int index, const void* owner)
    : name_(std::move(name)), type_(type), index_(index), owner_(owner) {}

// Values follow the owner's current row, so the answer changes as that row moves. The typed
// getters turn null into an empty or zero value; only this test or AsVariant tells them apart.
bool TField::IsNull() const { return Owner(owner_).CellPtr(index_) == nullptr; }

std::string TField::AsString() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return {};
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return std::string(s.Bytes(*cell));
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: return c.scale ? ScaledToString(int64_t(*cell), c.scale) : std::to_string(int64_t(*cell));
    case SQL_FLOAT: {
      double d;
      // The cell holds the bits of a double even for a FLOAT column. memcpy reads them without
      // breaking aliasing rules, and narrowing to float restores the short text.
      std::memcpy(&d, cell, 8);
      return ShortestFixed(float(d));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double d;
      std::memcpy(&d, cell, 8);
      return ShortestFixed(d);
    }
    case SQL_TYPE_DATE: return FormatDate(ISC_DATE(uint32_t(*cell)));
    case SQL_TYPE_TIME: return FormatTime(ISC_TIME(uint32_t(*cell)));
    case SQL_TIMESTAMP: {
      // A timestamp packs the date into the upper 32 bits and the time into the lower 32.
      ISC_DATE d = ISC_DATE(uint32_t(*cell >> 32));
      ISC_TIME t = ISC_TIME(uint32_t(*cell));
      // A time within the first second of the day is left out, so midnight shows as the date
      // alone.
      return t / 10000 ? FormatDate(d) + " " + FormatTime(t) : FormatDate(d);
    }
    case SQL_BOOLEAN: return *cell ? "True" : "False";
    default: return {};
  }
}

int64_t TField::AsInt64() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return 0;
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (!c.scale) return int64_t(*cell);
      // Rounds to nearest, and in the default rounding mode ties go to the even number: 2.5 gives
      // 2 and 3.5 gives 4.
      return int64_t(std::nearbyint(AsFloat()));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return int64_t(std::nearbyint(AsFloat()));
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return TextToInt64(s.Bytes(*cell));
    case SQL_BOOLEAN: return int64_t(*cell);
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: return int64_t(std::trunc(AsFloat()));
    default: return 0;
  }
}

int TField::AsInteger() const { return int(AsInt64()); }

// Numeric base for the other getters: scaled integers, dates and booleans all pass through here.
// Dates come back as TDateTime day counts, and a scale of -2 turns 1050 into 10.5.
double TField::AsFloat() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return 0.0;
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int64_t v = int64_t(*cell);
      if (c.scale < 0) return double(v) / double(Pow10(-c.scale));
      if (c.scale > 0) return double(v) * double(Pow10(c.scale));
      return double(v);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      double d;
      std::memcpy(&d, cell, 8);
      return d;
    }
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return TextToDouble(s.Bytes(*cell));
    case SQL_BOOLEAN: return double(*cell);
    case SQL_TYPE_DATE: return IscDateToDays(ISC_DATE(uint32_t(*cell)));
    case SQL_TYPE_TIME: return IscTimeToDays(ISC_TIME(uint32_t(*cell)));
    case SQL_TIMESTAMP: return IscTimestampToDays(ISC_DATE(uint32_t(*cell >> 32)), ISC_TIME(uint32_t(*cell)));
    default: return 0.0;
  }
}

TDateTime TField::AsDateTime() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return TDateTime(0.0);
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return TDateTime(TextToDateTime(s.Bytes(*cell)));
    case SQL_BOOLEAN: throw EConvertError("Cannot read a boolean as a date");
    // Numeric columns are taken as day counts, the same unit AsFloat gives for real date columns.
    default: return TDateTime(AsFloat());
  }
}

bool TField::AsBoolean() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return false;
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
      std::string t = Trim(s.Bytes(*cell));
      if (t.empty()) return false;
      // Only the first character after trimming decides, so "True", "t" and "1" are equal. Blank
      // text is false, but any other first character throws.
      switch (t[0]) {
        case 'S':
        case 's':
        case 'Y':
        case 'y':
        case 'T':
        case 't':
        case '1': return true;
        case 'N':
        case 'n':
        case 'F':
        case 'f':
        case '0': return false;
        default: throw EConvertError("'" + t + "' is not a valid boolean value");
      }
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: throw EConvertError("Cannot read a date as a boolean");
    default: return AsFloat() != 0.0;
  }
}

Variant TField::AsVariant() const {
  const StatementImpl& s = Owner(owner_);
  const uint64_t* cell = s.CellPtr(index_);
  if (!cell) return Variant::Null();
  const Column& c = s.cols[size_t(index_)];
  switch (c.sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return Variant(std::string(s.Bytes(*cell)));
    case SQL_SHORT:
    case SQL_LONG:
    // Unscaled integers stay exact as int64_t; scaled ones go through double.
    case SQL_INT64: return c.scale ? Variant(AsFloat()) : Variant(int64_t(*cell));
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Variant(AsFloat());
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: return Variant(AsDateTime());
    case SQL_BOOLEAN: return Variant(*cell != 0);
    default: return Variant::Null();
  }
}

// Columns that aren't text or blob give their formatted text here, not their raw storage.
std::string TField::AsBytes() const { return AsString(); }

// ---------------------------------------------------------------- TParam

void TParam::Clear() {
  kind_ = Kind::Null;
  s_.clear();
  i_ = 0;
  d_ = 0;
}
bool TParam::IsNull() const { return kind_ == Kind::Null; }
void TParam::SetString(const std::string& v) {
  Clear();
  kind_ = Kind::String;
  s_ = v;
}
void TParam::SetInteger(int32_t v) {
  Clear();
  kind_ = Kind::Int32;
  i_ = v;
}
void TParam::SetInt64(int64_t v) {
  Clear();
  kind_ = Kind::Int64;
  i_ = v;
}
void TParam::SetDouble(double v) {
  Clear();
  kind_ = Kind::Double;
  d_ = v;
}
void TParam::SetFloat(float v) {
  Clear();
  kind_ = Kind::Float;
  d_ = v;
}
void TParam::SetDate(TDateTime v) {
  Clear();
  kind_ = Kind::Date;
  d_ = std::trunc(v.Val);
}
void TParam::SetTime(TDateTime v) {
  Clear();
  kind_ = Kind::Time;
  // Keeps only the time of day, without sign: both 1.25 and -1.25 store 0.25.
  d_ = std::fabs(v.Val - std::trunc(v.Val));
}
void TParam::SetDateTime(TDateTime v) {
  Clear();
  kind_ = Kind::TimeStamp;
  d_ = v.Val;
}
void TParam::SetBlob(const std::string& bytes) {
  Clear();
  kind_ = Kind::Blob;
  s_ = bytes;
}
void TParam::SetBoolean(bool v) {
  Clear();
  kind_ = Kind::Boolean;
  i_ = v ? 1 : 0;
}

void TParam::SetVariant(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Unassigned:
    case Variant::Kind::Null: Clear(); break;
    case Variant::Kind::Int: {
      int64_t x = v.AsInt64();
      // Picks the narrowest integer kind that holds the value, so 5 becomes Int32 and 3000000000
      // becomes Int64.
      if (x >= INT32_MIN && x <= INT32_MAX) SetInteger(int32_t(x));
      else SetInt64(x);
      break;
    }
    case Variant::Kind::Double: SetDouble(v.AsDouble()); break;
    case Variant::Kind::Bool: SetBoolean(v.AsBool()); break;
    case Variant::Kind::Text: SetString(v.AsString()); break;
    case Variant::Kind::DateTime: SetDateTime(v.AsDateTime()); break;
  }
}

Variant TParam::Value() const {
  switch (kind_) {
    case Kind::Null: return Variant::Null();
    case Kind::String:
    case Kind::Blob: return Variant(s_);
    case Kind::Int32:
    case Kind::Int64: return Variant(i_);
    case Kind::Double:
    case Kind::Float: return Variant(d_);
    case Kind::Date:
    case Kind::Time:
    // The three date kinds merge into one variant kind, so passing the result to SetVariant always
    // gives a TimeStamp parameter.
    case Kind::TimeStamp: return Variant(TDateTime(d_));
    case Kind::Boolean: return Variant(i_ != 0);
  }
  return Variant::Null();
}

// ---------------------------------------------------------------- Locate

namespace {

// Case folding for comparisons: ASCII and the Latin-1 letters in UTF-8.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      // Upper and lower case letters lie 0x20 apart in the second byte: C3 89 becomes C3 A9. 0x97
      // is the multiplication sign, which has no lower case and would turn into the division sign.
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = char(n + 0x20);
      ++i;
    }
  }
  return out;
}

std::string RTrimSpaces(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An empty wanted value matches only a null field, and a null field matches nothing else. The
// field's type picks the comparison, and a failed conversion counts as no match.
bool FieldMatches(const TField& f, const Column& c, const Variant& want, bool ci, bool partial) {
  if (want.IsEmpty()) return f.IsNull();
  if (f.IsNull()) return false;
  try {
    switch (f.DataType()) {
      case TFieldType::String:
      case TFieldType::Memo:
      case TFieldType::Blob: {
        std::string have = f.AsString();
        std::string w = want.AsString();
        // CHAR values can carry trailing padding, so it is removed from both sides before
        // comparing.
        if (c.isChar) {
          have = RTrimSpaces(have);
          w = RTrimSpaces(w);
        }
        if (ci) {
          have = Fold(have);
          w = Fold(w);
        }
        // A partial match is a prefix test: "Ann" finds "Anna", and an empty text finds every
        // non-null value.
        return partial ? have.compare(0, w.size(), w) == 0 : have == w;
      }
      case TFieldType::SmallInt:
      case TFieldType::Integer:
      case TFieldType::BigInt:
        // Compared as doubles so that a wanted 2.5 isn't cut to 2 and matched by mistake.
        if (want.kind() == Variant::Kind::Double) return double(f.AsInt64()) == want.AsDouble();
        return f.AsInt64() == want.AsInt64();
      case TFieldType::Date: return f.AsDateTime().Val == std::trunc(want.AsDateTime().Val);
      case TFieldType::Time:
      // Day fractions are rarely exact in binary, so times less than half a millisecond apart
      // count as equal.
      case TFieldType::TimeStamp: return std::fabs(f.AsDateTime().Val - want.AsDateTime().Val) < 0.5 / 86400000.0;
      case TFieldType::Boolean: return f.AsBoolean() == want.AsBool();
      default: return f.AsFloat() == want.AsDouble();
    }
  } catch (const EConvertError&) {
    return false;  // a value of another kind never matches
  }
}

}  // namespace

bool TIBQuery::Locate(const std::string& keyFields, const std::vector<Variant>& values, bool caseInsensitive,
                      bool partialKey) {
  StatementImpl& s = *impl_;
  if (!s.active) throw EDatabaseError("Cannot perform this operation on a closed dataset");
  std::vector<TField*> keys;
  size_t start = 0;
  // Splits the names at semicolons, trimming spaces and skipping blank entries: "ID; NAME;" gives
  // two keys. The <= lets the loop see the end of the string as a last, possibly empty, entry.
  while (start <= keyFields.size()) {
    size_t end = keyFields.find(';', start);
    if (end == std::string::npos) end = keyFields.size();
    std::string name = keyFields.substr(start, end - start);
    size_t a = name.find_first_not_of(' '), b = name.find_last_not_of(' ');
    if (a != std::string::npos) keys.push_back(&FieldByName(name.substr(a, b - a + 1)));
    start = end + 1;
  }
  // The scan indexes values by key position, so both lists must have the same length.
  if (keys.empty() || keys.size() != values.size()) {
    throw EDatabaseError("Locate: " + std::to_string(keys.size()) + " fields but " + std::to_string(values.size()) +
                         " values");
  }
  int saved = s.cur;
  for (int r = 0; r < s.rowCount; ++r) {
    // The key fields read through the current row, so the cursor itself must move for each test.
    // The scan starts at row 0 wherever the cursor was, and stops on the first match.
    s.cur = r;
    bool all = true;
    for (size_t k = 0; k < keys.size() && all; ++k) {
      all = FieldMatches(*keys[k], s.cols[size_t(keys[k]->Index())], values[k], caseInsensitive, partialKey);
    }
    if (all) {
      s.bof = s.eof = false;
      return true;
    }
  }
  // A failed search leaves the cursor on its earlier row and the bof and eof flags untouched.
  s.cur = saved;
  return false;
}
