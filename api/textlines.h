#pragma once
// The "--" lines of the text lists the booking site and the payment gateway
// receive, and how they are cut again. Nothing here keeps state; any thread.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace booking {

// Joins the fields of one text-list line.
inline constexpr std::string_view kFieldSeparator = "--";

// The line as the booking site has always received it: built in the ANSI code
// page (Windows-1252), so a character that page cannot hold arrives as "?".
// Input and output are UTF-8.
std::string AnsiLine(std::string_view utf8);

// The fields joined with "--" (no quoting of any kind), then AnsiLine.
std::string JoinLine(std::initializer_list<std::string_view> fields);

// Cuts a line into fieldCount fields from the left: each field but the last
// is the text before the next "--", and the last is whatever remains. A field
// that itself holds "--" therefore shifts every later one. A field that finds
// no further "--" is empty and leaves the rest of the line to the next ones.
// fieldCount 0 gives no fields.
std::vector<std::string> SplitLine(std::string_view line, std::size_t fieldCount);

// The text before the first "--"; empty for a line without one.
std::string FirstField(std::string_view line);

}  // namespace booking
