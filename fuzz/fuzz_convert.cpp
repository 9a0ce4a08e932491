// The text-to-value conversions of path parameters. Besides not crashing: an
// integer lies in its range, a double is finite, and a number that is valid
// JSON converts to the same double from the path as from a JSON body.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/wire.h"

using namespace rest::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);

  for (auto [lo, hi] : {std::pair<int64_t, int64_t>{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
                        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}}) {
    try {
      int64_t v = ParseInteger(s, lo, hi);
      FUZZ_CHECK(v >= lo && v <= hi);
    } catch (const EConvertError&) {
    }
  }

  bool path_ok = false;
  double path_value = 0;
  try {
    path_value = ParseDouble(s);
    path_ok = true;
    FUZZ_CHECK(std::isfinite(path_value));
  } catch (const EConvertError&) {
  }
  nlohmann::ordered_json body;
  if (!s.empty() && s.find_first_of(",[]{}\" \t\r\n") == std::string_view::npos &&
      ParseJson("[" + std::string(s) + "]", body) == JsonStatus::Ok && body.size() == 1 && body[0].is_number()) {
    FUZZ_CHECK(path_ok);
    FUZZ_CHECK(path_value == body[0].get<double>());
  }

  try {
    ParseBool(s);
  } catch (const EConvertError&) {
  }
  try {
    TDateTime t = ParseDateTime(s);
    if (!s.empty()) {
      DateParts p = DecodeDate(t);
      FUZZ_CHECK(p.year >= 1 && p.year <= 9999);
    }
  } catch (const EConvertError&) {
  }
  return 0;
}
