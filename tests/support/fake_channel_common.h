#pragma once
// What the fake channel-manager services share: strict integers, days
// written "yyyy-mm-dd" or "dd/mm/yyyy", XML escaping of values, the replies
// that are not the service's own, and the one-shot faults a test asks for.
// Plain functions without state; usable from any thread.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_http_server.h"

namespace testing_support {

enum class DayFormat { Iso, DayMonthYear };  // "yyyy-mm-dd", "dd/mm/yyyy"

// An optional "-" and decimal digits, nothing else; nothing when out of range.
std::optional<long long> ParseWholeNumber(const std::string& text);
// Digits with at most one "." (no exponent, no ","), like "110.00".
bool IsPlainDecimal(const std::string& text);
// A valid day written exactly in the format; nothing otherwise.
std::optional<std::chrono::sys_days> ParseDayText(const std::string& text, DayFormat format);
std::string FormatDayText(std::chrono::sys_days day, DayFormat format);

// Appends `text` to `out` with & < > " ' and line breaks and tabs as
// references, so that it survives as an attribute value or element text.
void AppendXmlEscaped(const std::string& text, std::string& out);

// 404 for a page the service does not have; 500 with `message` as its text.
FakeHttpResponse FakeNotFound();
FakeHttpResponse FakeServerError(const std::string& message);
// Sends the response's body in about 50 pieces 200 ms apart.
void TrickleOverTenSeconds(FakeHttpResponse& response);

// Takes off the list the first fault asked for `call`, or for any call (an
// empty Fault::call); nothing when there is none.
template <class Fault>
std::optional<Fault> TakeFault(std::vector<Fault>& pending, const std::string& call) {
  auto it =
      std::find_if(pending.begin(), pending.end(), [&](const Fault& f) { return f.call.empty() || f.call == call; });
  if (it == pending.end()) return std::nullopt;
  Fault taken = *it;
  pending.erase(it);
  return taken;
}

}  // namespace testing_support
