/*
 * Parses and formats the numbers, days and XML values that the fake services exchange, and builds
 * canned replies. The parsers accept a text only when it is used up to its last character, and
 * answer nothing or false otherwise instead of throwing. ParseDayText relies on ParseWholeNumber
 * for its three fields.
 */
#include "support/fake_channel_common.h"

#include <charconv>
#include <cstdio>

namespace testing_support {

std::optional<long long> ParseWholeNumber(const std::string& text) {
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use: "12a" gives 12 with end at the "a", and
  // is refused.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

bool IsPlainDecimal(const std::string& text) {
  double v = 0;
  // With fixed, "1e2" stops at the "e" and fails the end check.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::optional<std::chrono::sys_days> ParseDayText(const std::string& text, DayFormat format) {
  if (text.size() != 10) return std::nullopt;
  const bool iso = format == DayFormat::Iso;
  const char sep = iso ? '-' : '/';
  if (text[iso ? 4 : 2] != sep || text[iso ? 7 : 5] != sep) return std::nullopt;
  auto y = ParseWholeNumber(text.substr(iso ? 0 : 6, 4)), m = ParseWholeNumber(text.substr(iso ? 5 : 3, 2)),
       d = ParseWholeNumber(text.substr(iso ? 8 : 0, 2));
  // A sign can hide in a field: "2024--1-05" gives month -1, which must be refused before the cast
  // to unsigned.
  if (!y || !m || !d || *y < 0 || *m < 0 || *d < 0) return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(int(*y)), std::chrono::month(unsigned(*m)),
                                  std::chrono::day(unsigned(*d))};
  // Refuses days the calendar lacks, such as 30 February.
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd);
}

std::string FormatDayText(std::chrono::sys_days day, DayFormat format) {
  std::chrono::year_month_day ymd(day);
  char buf[16];
  if (format == DayFormat::Iso)
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  else std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", unsigned(ymd.day()), unsigned(ymd.month()), int(ymd.year()));
  return buf;
}

void AppendXmlEscaped(const std::string& text, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // An XML parser turns a raw line break or tab in an attribute value into a space; a
      // reference survives.
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
}

FakeHttpResponse FakeNotFound() {
  FakeHttpResponse r;
  r.status = 404;
  r.reason = "Not Found";
  r.headers = {{"Content-Type", "text/plain"}};
  r.body = "no such page";
  return r;
}

FakeHttpResponse FakeServerError(const std::string& message) {
  FakeHttpResponse r;
  r.status = 500;
  r.reason = "Internal Server Error";
  r.headers = {{"Content-Type", "text/plain"}};
  r.body = message;
  return r;
}

void TrickleOverTenSeconds(FakeHttpResponse& response) {
  // 5000 bytes give 50 pieces of 100. The floor of 1 matters because a trickleBytes of 0 means no
  // trickling; a 10-byte body then takes about 2 s.
  response.trickleBytes = std::max<size_t>(1, response.body.size() / 50);
  response.trickleDelayMs = 200;
}

}  // namespace testing_support
