#pragma once
// Internal to the REST transport: the wire format (text to value, results,
// errors) without any HTTP. Declared here so that the transport and its tests
// share it; nothing outside platform/rest includes it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/rest/server.h"

namespace rest::wire {

// "%XX" decoded; a '%' not followed by two hex digits stays as it is; '+' stays '+'.
std::string PercentDecode(std::string_view s);

// Text to value. An empty text is zero (false, the zero date); anything else
// that does not convert throws EConvertError.
int64_t ParseInteger(std::string_view s, int64_t min, int64_t max);
double ParseDouble(std::string_view s);  // "." or "," as decimal separator
bool ParseBool(std::string_view s);      // true/false in any case, 1/0
// yyyy-mm-dd, yyyy-mm-dd hh:nn:ss[.zzz], yyyy-mm-ddThh:nn:ss[.zzz], dd/mm/yyyy[ hh:nn:ss]
TDateTime ParseDateTime(std::string_view s);

// Client JSON (request bodies, JSON parameters, rest::Json::Parse) is parsed
// with these bounds, checked while parsing: no value nested deeper than
// kMaxJsonDepth, and no more than kMaxJsonCost bytes (estimated) of parsed values,
// several times what a sane body of the 8 MiB limit needs (a flat array of
// a million numbers costs 16 MB) but far less than 8 MiB of "[[],[],...".
constexpr size_t kMaxJsonDepth = 512;
constexpr size_t kMaxJsonCost = 96u << 20;
enum class JsonStatus { Ok, Invalid, TooDeep, TooLarge };
// Parses `text` into `out` (null unless Ok). Numbers out of a double's range,
// too large or too small (1e-400), are Invalid.
JsonStatus ParseJson(std::string_view text, nlohmann::ordered_json& out);
// "is not valid JSON", "is nested too deeply", ...: what went wrong, without the text.
const char* JsonStatusText(JsonStatus s);

// {"error":"<message>"}
std::string ErrorBody(const std::string& message);
// {"result":["<text>"]}: the reply of a call whose only result is `text`.
std::string TextReplyBody(const std::string& text);

struct Reply {
  int status = 200;
  std::string body;
};

// Runs `method` on `instance` with the decoded path parameters and the request
// body and builds the reply: 200 {"result":[...]} or 500 {"error":...}; an
// exception is also reported through `on_error` with its message.
Reply Execute(const detail::MethodFn& method, void* instance, std::vector<std::string> params, std::string_view body,
              const std::function<void(const std::string&)>& on_error);

}  // namespace rest::wire
