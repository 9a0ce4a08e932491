#pragma once
// Texts shared by the fake channel-manager services: strict integers, days
// written "yyyy-mm-dd" or "dd/mm/yyyy", and XML escaping of values.
// Plain functions without state; usable from any thread.
#include <chrono>
#include <optional>
#include <string>

namespace testing_support {

enum class DayFormat { Iso, DayMonthYear };  // "yyyy-mm-dd", "dd/mm/yyyy"

// An optional "-" and decimal digits, nothing else; nothing when out of range.
std::optional<long long> ParseWholeNumber(const std::string& text);
// A valid day written exactly in the format; nothing otherwise.
std::optional<std::chrono::sys_days> ParseDayText(const std::string& text, DayFormat format);
std::string FormatDayText(std::chrono::sys_days day, DayFormat format);

// Appends `text` to `out` with & < > " ' and line breaks and tabs as
// references, so that it survives as an attribute value or element text.
void AppendXmlEscaped(const std::string& text, std::string& out);

}  // namespace testing_support
