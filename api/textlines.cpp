/*
 * Builds and cuts lines of fields separated by "--", with no escaping, so a field containing the
 * separator does not survive a round trip unless it is the last one.
 */
#include "api/textlines.h"

#include "platform/codepage.h"

namespace booking {

std::string AnsiLine(std::string_view utf8) { return Cp1252ToUtf8(Utf8ToCp1252(utf8)); }

std::string JoinLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  // A flag rather than a test for an empty line, so an empty first field keeps its place: {"",
  // "a"} gives "--a".
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) line += kFieldSeparator;
    line += f;
    first = false;
  }
  return AnsiLine(line);
}

std::vector<std::string> SplitLine(std::string_view line, std::size_t fieldCount) {
  std::vector<std::string> fields;
  if (fieldCount == 0) return fields;
  fields.reserve(fieldCount);
  std::string_view rest = line;
  // Stops one field short; "a--b--c" cut into 2 gives "a" and "b--c", and "a" cut into 3 gives "",
  // "" and "a".
  for (std::size_t i = 0; i + 1 < fieldCount; ++i) {
    const std::size_t sep = rest.find(kFieldSeparator);
    if (sep == std::string_view::npos) {
      fields.emplace_back();
      continue;
    }
    fields.emplace_back(rest.substr(0, sep));
    rest.remove_prefix(sep + kFieldSeparator.size());
  }
  fields.emplace_back(rest);
  return fields;
}

std::string FirstField(std::string_view line) {
  const std::size_t sep = line.find(kFieldSeparator);
  return sep == std::string_view::npos ? std::string() : std::string(line.substr(0, sep));
}

}  // namespace booking
