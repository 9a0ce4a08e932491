#pragma once
// A JSON value as REST methods take and return it (the one JSON-typed
// parameter of a method, or a JSON result). The value lives behind a pointer
// so that this header stays light; code that builds or reads JSON includes
// <nlohmann/json.hpp> itself and works on Value().
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace rest {

class Json {
 public:
  Json();                                     // null
  Json(const nlohmann::ordered_json& value);  // NOLINT: a JSON value is a Json
  Json(nlohmann::ordered_json&& value);       // NOLINT
  Json(const Json& other);
  Json(Json&& other) noexcept;
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  // Parses a JSON text; throws EConvertError when it is not valid JSON or is
  // beyond the bounds client JSON is held to (nesting, size; see wire.h).
  static Json Parse(std::string_view text);
  // Compact text (no blanks), UTF-8; invalid UTF-8 in strings becomes U+FFFD.
  std::string Dump() const;
  bool IsNull() const;

  nlohmann::ordered_json& Value() { return *value_; }
  const nlohmann::ordered_json& Value() const { return *value_; }

 private:
  std::unique_ptr<nlohmann::ordered_json> value_;  // never null
};

}  // namespace rest
