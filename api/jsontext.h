#pragma once
// The compact JSON text the booking site and the payment gateway parse, and
// the escaped form of the rate data. A JsonText is one answer being written,
// owned by its writer on one thread; the functions keep no state.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TStringList;

namespace booking {

// Writes the compact JSON text that the booking site parses: no blank or line
// break anywhere, members in the order they are written. In strings only the
// quotation mark, the backslash and the slash are escaped with a backslash, and
// backspace, tab, line feed, form feed and carriage return become \b \t \n \f
// \r; the other control characters (below 32) become \u00 and two upper-case
// hex digits; every other character, non-ASCII letters included, is written
// as it is. Strings are UTF-8.
//
//   JsonText j;
//   j.BeginObject().Key("PAISES").BeginArray();
//   j.BeginObject().Member("CODIGO_PAIS", "724").EndObject();
//   j.EndArray().EndObject();
//   j.Text()  ->  {"PAISES":[{"CODIGO_PAIS":"724"}]}
//
// Nesting that does not match (closing what is not open, a value where a key
// is due) throws std::logic_error.
//
// The escaped form (JsonText(JsonText::Form::Escaped)), which the rate-data
// method answers in, writes every character below 32 and above 127 as \u
// and four upper-case hex digits of its UTF-16 units ("\u00F1" for an n with
// tilde, a surrogate pair beyond the BMP, "\u0009" for a tab), the quotation
// mark and the backslash with a backslash, and the slash plain.
class JsonText {
 public:
  enum class Form : unsigned char { Compact, Escaped };
  explicit JsonText(Form form = Form::Compact) : form_(form) {}

  JsonText& BeginObject();
  JsonText& EndObject();
  JsonText& BeginArray();
  JsonText& EndArray();
  JsonText& Key(std::string_view name);
  JsonText& String(std::string_view value);
  JsonText& Integer(int64_t value);
  // A number already written in the form its method states (e.g. "12.50").
  JsonText& Number(std::string_view literal);
  JsonText& Member(std::string_view name, std::string_view value) { return Key(name).String(value); }

  const std::string& Text() const { return out_; }

 private:
  enum class Scope : unsigned char { Object, Array };
  void BeforeValue();
  void Open(Scope scope, char bracket);
  void Close(Scope scope, char bracket);

  Form form_;
  std::string out_;
  std::vector<Scope> scopes_;
  bool needComma_ = false;  // an element or member precedes in the open scope
  bool afterKey_ = false;   // a key was written and waits for its value
};

// Appends value as a JSON string (with its quotation marks) under the rules of
// JsonText in the given form.
void AppendJsonString(std::string& out, std::string_view value, JsonText::Form form = JsonText::Form::Compact);

// {"<listKey>":[{"<name 1>":"<field 1>",...},...]}: one object per line, its
// fields cut from the left with SplitLine into as many fields as names.
std::string JsonListOfLines(std::string_view listKey, const TStringList& lines,
                            std::initializer_list<std::string_view> fieldNames);

}  // namespace booking
