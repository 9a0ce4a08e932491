#pragma once
// A small variant in place of the platform's: unassigned, null, integer,
// double, boolean, text or date-time. Conversions follow what the business
// code expects (null reads as 0 / "" / false; a text that does not convert raises).
#include <cstdint>
#include <string>
#include <variant>

#include "platform/datetime.h"

class Variant {
 public:
  enum class Kind { Unassigned, Null, Int, Double, Bool, Text, DateTime };

  Variant() = default;
  static Variant Null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
  }
  Variant(int x) : v_(int64_t(x)) {}
  Variant(int64_t x) : v_(x) {}
  Variant(double x) : v_(x) {}
  Variant(bool x) : v_(x) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(TDateTime d) : v_(d) {}

  Kind kind() const;
  bool IsUnassigned() const { return kind() == Kind::Unassigned; }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsEmpty() const { return IsUnassigned() || IsNull(); }

  std::string AsString() const;  // integers plain, doubles shortest round-trip with ".", dates "dd/mm/yyyy[ hh:nn:ss]"
  int64_t AsInt64() const;       // raises EConvertError on a text that is not an integer
  int AsInteger() const { return int(AsInt64()); }
  double AsDouble() const;
  bool AsBool() const;
  TDateTime AsDateTime() const;

  bool operator==(const Variant& o) const;

 private:
  struct Unassigned {
    bool operator==(const Unassigned&) const { return true; }
  };
  struct NullTag {
    bool operator==(const NullTag&) const { return true; }
  };
  std::variant<Unassigned, NullTag, int64_t, double, bool, std::string, TDateTime> v_;
};
