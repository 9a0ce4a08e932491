/*
 * Builds JSON text by appending to one string as the calls come. A stack of open scopes and two
 * flags, for a comma due and a key awaiting its value, decide what each call may write; a
 * misplaced one throws before it appends anything. Strings take one of two paths: the compact form
 * copies bytes, the escaped form decodes UTF-8 into code points first. The list function drives
 * the same writer over delimited lines.
 */
#include "api/jsontext.h"

#include <stdexcept>

#include "api/textlines.h"
#include "platform/stringlist.h"

namespace booking {

namespace {

// Takes one 16-bit unit, highest digit first: 0xF1 gives 0, 0, F, 1. Higher bits would be dropped,
// so the caller splits larger code points.
void AppendUnicodeEscape(std::string& out, unsigned unit) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The next code point of UTF-8 text at i (moved past it); a byte that starts
// no valid sequence gives U+FFFD and moves one byte.
unsigned NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  // Checking the length here keeps the loop below from reading past the end of a cut-off sequence.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits: for C3 B1, 0xC3 & 0x1F is 3, and (3 << 6) | 0x31 gives 0xF1.
  unsigned cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded in its own
      // right next.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

void AppendEscapedJsonString(std::string& out, std::string_view value) {
  out += '"';
  for (std::size_t i = 0; i < value.size();) {
    const unsigned cp = NextCodePoint(value, i);
    if (cp == '"' || cp == '\\') {
      out += '\\';
      out += char(cp);
    } else if (cp >= 32 && cp <= 127) {
      out += char(cp);
    } else if (cp > 0xFFFF) {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
      AppendUnicodeEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendUnicodeEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendUnicodeEscape(out, cp);
    }
  }
  out += '"';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view value, JsonText::Form form) {
  if (form == JsonText::Form::Escaped) {
    AppendEscapedJsonString(out, value);
    return;
  }
  out += '"';
  for (char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '/': out += "\\/"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be escaped here.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Any other control character a stored text may hold: JSON allows it only escaped.
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
        break;
    }
  }
  out += '"';
}

void JsonText::BeforeValue() {
  // Key has already written any comma, so the value follows the colon directly.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!scopes_.empty() && scopes_.back() == Scope::Object)
    throw std::logic_error("JsonText: a member needs its key first");
  if (scopes_.empty() && !out_.empty()) throw std::logic_error("JsonText: the text holds one value");
  if (needComma_) out_ += ',';
}

void JsonText::Open(Scope scope, char bracket) {
  BeforeValue();
  out_ += bracket;
  scopes_.push_back(scope);
  needComma_ = false;
}

void JsonText::Close(Scope scope, char bracket) {
  if (scopes_.empty() || scopes_.back() != scope || afterKey_)
    throw std::logic_error("JsonText: closing what is not open");
  scopes_.pop_back();
  out_ += bracket;
  // The closed scope is itself an element of its parent, so whatever follows it there needs a
  // comma.
  needComma_ = true;
}

JsonText& JsonText::BeginObject() {
  Open(Scope::Object, '{');
  return *this;
}
JsonText& JsonText::EndObject() {
  Close(Scope::Object, '}');
  return *this;
}
JsonText& JsonText::BeginArray() {
  Open(Scope::Array, '[');
  return *this;
}
JsonText& JsonText::EndArray() {
  Close(Scope::Array, ']');
  return *this;
}

JsonText& JsonText::Key(std::string_view name) {
  if (scopes_.empty() || scopes_.back() != Scope::Object || afterKey_)
    throw std::logic_error("JsonText: a key belongs in an object");
  if (needComma_) out_ += ',';
  AppendJsonString(out_, name, form_);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

JsonText& JsonText::String(std::string_view value) {
  BeforeValue();
  AppendJsonString(out_, value, form_);
  needComma_ = true;
  return *this;
}

JsonText& JsonText::Integer(int64_t value) { return Number(std::to_string(value)); }

// The literal goes in unquoted and unchecked; the caller answers for its being valid JSON.
JsonText& JsonText::Number(std::string_view literal) {
  BeforeValue();
  out_ += literal;
  needComma_ = true;
  return *this;
}

std::string JsonListOfLines(std::string_view listKey, const TStringList& lines,
                            std::initializer_list<std::string_view> fieldNames) {
  JsonText j;
  j.BeginObject().Key(listKey).BeginArray();
  for (const std::string& line : lines.Lines()) {
    const std::vector<std::string> fields = SplitLine(line, fieldNames.size());
    j.BeginObject();
    std::size_t i = 0;
    // Fields pair with names by position, unchecked, so SplitLine must return at least one per
    // name.
    for (std::string_view name : fieldNames) j.Member(name, fields[i++]);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

}  // namespace booking
