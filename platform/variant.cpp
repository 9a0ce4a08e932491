/*
 * Reads one tagged value as text, whole number, double, boolean or date, and compares two such
 * values. Each conversion switches on kind(), which comes from the alternative held in v_, so a
 * value is converted at each read and the stored one stays as it was. Unassigned and Null read as
 * the empty or zero result instead of failing. Conversions that cannot be made throw
 * EConvertError, either here or through the helpers.
 */
#include "platform/variant.h"

#include <charconv>
#include <cmath>

#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Being noreturn, it can end a switch case without a break: AsBool and AsDateTime rely on it not
// to fall into the next case.
[[noreturn]] void CannotConvert(const char* from, const char* to) {
  throw EConvertError(std::string("Could not convert variant of type (") + from + ") into type (" + to + ")");
}

// Doubles to whole numbers round half to even: 2.5 gives 2, 3.5 gives 4.
int64_t RoundToInt(double d, const char* from) {
  // The bound sits just under 2^63 (about 9.223e18), since casting a double outside int64_t's
  // range is undefined. NaN needs isfinite, as it would pass the comparison.
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) CannotConvert(from, "Int64");
  return int64_t(std::nearbyint(d));
}

// Shortest text that reads back as the same double, '.' as decimal point,
// plain digits in the everyday range.
std::string DoubleText(double d) {
  char buf[64];
  double a = std::fabs(d);
  std::to_chars_result r;
  // Zero is tested apart because it lies below 1e-5. So 1e14 is written out in full, while 1e15
  // becomes "1e+15".
  if (a == 0 || (a >= 1e-5 && a < 1e15)) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  else r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// Text to double: the system's decimal comma, or the '.' that AsString writes.
bool TextToDouble(const std::string& s, double& out) {
  // The order matters: text that both formats accept gets its Spanish reading.
  return TryStrToFloat(s, out, SpanishFormat()) || TryStrToFloat(s, out, InvariantFormat());
}

}  // namespace

// The enumerators of Kind must stay in the order of v_'s alternatives, or every switch here reads
// the wrong one.
Variant::Kind Variant::kind() const { return static_cast<Kind>(v_.index()); }

std::string Variant::AsString() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return "";
    case Kind::Int: return std::to_string(std::get<int64_t>(v_));
    case Kind::Double: return DoubleText(std::get<double>(v_));
    case Kind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case Kind::Text: return std::get<std::string>(v_);
    case Kind::DateTime: return DateTimeToStr(std::get<TDateTime>(v_), SpanishFormat());
  }
  return "";
}

int64_t Variant::AsInt64() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return 0;
    case Kind::Int: return std::get<int64_t>(v_);
    case Kind::Double: return RoundToInt(std::get<double>(v_), "Double");
    case Kind::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Text: return StrToInt64(std::get<std::string>(v_));
    // Rounded, not cut: a Val of 45000.75 gives 45001.
    case Kind::DateTime: return RoundToInt(std::get<TDateTime>(v_).Val, "Date");
  }
  return 0;
}

double Variant::AsDouble() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return 0.0;
    case Kind::Int: return double(std::get<int64_t>(v_));
    case Kind::Double: return std::get<double>(v_);
    case Kind::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Text: {
      const std::string& s = std::get<std::string>(v_);
      double d;
      if (!TextToDouble(s, d)) throw EConvertError("'" + s + "' is not a valid floating point value");
      return d;
    }
    case Kind::DateTime: return std::get<TDateTime>(v_).Val;
  }
  return 0.0;
}

bool Variant::AsBool() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return false;
    case Kind::Int: return std::get<int64_t>(v_) != 0;
    case Kind::Double: return std::get<double>(v_) != 0;
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Text: {
      const std::string& s = std::get<std::string>(v_);
      // The words are tried before numbers, so "0" and "0,0" give false and "2" gives true.
      std::string t = Trim(s);
      if (SameText(t, "true")) return true;
      if (SameText(t, "false")) return false;
      double d;
      if (TextToDouble(t, d)) return d != 0;
      CannotConvert("String", "Boolean");
    }
    case Kind::DateTime: return std::get<TDateTime>(v_).Val != 0;
  }
  return false;
}

TDateTime Variant::AsDateTime() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return TDateTime(0.0);
    case Kind::Int: return TDateTime(double(std::get<int64_t>(v_)));
    case Kind::Double: return TDateTime(std::get<double>(v_));
    case Kind::Bool: CannotConvert("Boolean", "Date");
    case Kind::Text: {
      const std::string& s = std::get<std::string>(v_);
      TDateTime d;
      if (!TryStrToDateTime(s, d, SpanishFormat())) throw EConvertError("'" + s + "' is not a valid date and time");
      return d;
    }
    case Kind::DateTime: return std::get<TDateTime>(v_);
  }
  return TDateTime(0.0);
}

bool Variant::operator==(const Variant& o) const {
  const Kind a = kind(), b = o.kind();
  auto numeric = [](Kind k) { return k == Kind::Int || k == Kind::Double || k == Kind::DateTime; };
  // Two Ints are compared as integers because doubles merge neighbours above 2^53:
  // 9007199254740993 would equal 9007199254740992.
  if (a == Kind::Int && b == Kind::Int) return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
  if (numeric(a) && numeric(b)) return AsDouble() == o.AsDouble();
  // Outside the numeric kinds nothing is converted: Text "1" differs from Int 1, Bool true from
  // Int 1, and Null from Unassigned.
  if (a != b) return false;
  switch (a) {
    case Kind::Unassigned:
    case Kind::Null: return true;
    case Kind::Bool: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Kind::Text: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    default: return false;
  }
}
