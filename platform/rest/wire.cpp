#include "platform/rest/wire.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/errors.h"
#include "platform/nowait.h"
#include "platform/rest/giveback.h"
#include "platform/rest/json.h"
#include "platform/turn.h"

namespace rest::wire {

using ojson = nlohmann::ordered_json;

namespace {

// What a parsed value is taken to cost in memory: the value itself, the heap
// part of a container or string, an object member's key. Estimates of the
// library's layout (64-bit), malloc's overhead included; they only need to
// keep the budget in proportion.
constexpr size_t kValueCost = sizeof(ojson);
constexpr size_t kHeapCost = 48;
constexpr size_t kMemberCost = 32;

size_t TextCost(size_t length) { return length > 15 ? length + 17 : 0; }  // beyond the in-place buffer

// A DOM builder for the library's SAX parser that refuses, while parsing,
// values nested deeper than kMaxJsonDepth and values past kMaxJsonCost.
// Nothing here recurses per level. Objects take the last of repeated keys at
// the place of the first (the library's own rule), found once per object
// instead of by a linear search per key.
class BoundedBuilder {
 public:
  using number_integer_t = ojson::number_integer_t;
  using number_unsigned_t = ojson::number_unsigned_t;
  using number_float_t = ojson::number_float_t;
  using string_t = ojson::string_t;
  using binary_t = ojson::binary_t;

  explicit BoundedBuilder(ojson& root) : root_(root) {}

  JsonStatus Status() const { return status_; }

  bool null() { return Add(nullptr, 0); }
  bool boolean(bool v) { return Add(v, 0); }
  bool number_integer(number_integer_t v) { return Add(v, 0); }
  bool number_unsigned(number_unsigned_t v) { return Add(v, 0); }
  bool number_float(number_float_t v, const string_t& text) {
    // The parser refuses numbers too large for a double; one too small for it
    // (1e-400) is refused alike instead of becoming 0.
    if (v == 0 && HasNonZeroMantissa(text)) return Fail(JsonStatus::Invalid);
    return Add(v, 0);
  }
  bool string(string_t& v) { return Add(std::move(v), kHeapCost + TextCost(v.size())); }
  bool binary(binary_t&) { return Fail(JsonStatus::Invalid); }  // JSON text has none

  bool start_object(std::size_t) { return Open(ojson::object()); }
  bool key(string_t& k) {
    if (!Spend(kMemberCost + TextCost(k.size()))) return false;
    Members(*stack_.back()).emplace_back(std::move(k), nullptr);
    return true;
  }
  bool end_object() {
    MergeRepeatedKeys(stack_.back()->get_ref<ojson::object_t&>());
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return Open(ojson::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return Fail(JsonStatus::Invalid);
  }

 private:
  using MemberVector = std::vector<std::pair<const std::string, ojson>, ojson::object_t::allocator_type>;
  static MemberVector& Members(ojson& object) { return object.get_ref<ojson::object_t&>(); }

  static bool HasNonZeroMantissa(const string_t& text) {
    for (char c : text) {
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') return true;
    }
    return false;
  }

  bool Fail(JsonStatus s) {
    if (status_ == JsonStatus::Ok) status_ = s;
    return false;
  }

  bool Spend(size_t cost) {
    cost_ += cost;
    return cost_ <= kMaxJsonCost || Fail(JsonStatus::TooLarge);
  }

  // Puts `v` where the parser is: the root, the next array element, or the
  // value of the member whose key came last.
  template <class V>
  ojson* Add(V&& v, size_t extra) {
    if (!Spend(kValueCost + extra)) return nullptr;
    if (stack_.empty()) {
      root_ = ojson(std::forward<V>(v));
      return &root_;
    }
    ojson& parent = *stack_.back();
    if (parent.is_array()) {
      auto& a = parent.get_ref<ojson::array_t&>();
      a.emplace_back(std::forward<V>(v));
      return &a.back();
    }
    ojson& slot = Members(parent).back().second;
    slot = ojson(std::forward<V>(v));
    return &slot;
  }

  bool Open(ojson&& empty) {
    if (stack_.size() >= kMaxJsonDepth) return Fail(JsonStatus::TooDeep);
    ojson* v = Add(std::move(empty), kHeapCost);
    if (!v) return false;
    stack_.push_back(v);  // only the innermost container grows, so these pointers stay valid
    return true;
  }

  static void MergeRepeatedKeys(ojson::object_t& object) {
    MemberVector& members = object;
    const size_t n = members.size();
    if (n < 2) return;
    if (n <= 16) {  // the usual small object: look without allocating
      bool repeated = false;
      for (size_t i = 1; i < n && !repeated; ++i)
        for (size_t j = 0; j < i && !repeated; ++j) repeated = members[i].first == members[j].first;
      if (!repeated) return;
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].first < members[b].first; });
    std::vector<bool> drop(n, false);
    bool any = false;
    for (size_t i = 0; i < n;) {
      size_t j = i + 1;
      while (j < n && members[order[j]].first == members[order[i]].first) drop[order[j++]] = true;
      if (j - i > 1) {
        members[order[i]].second = std::move(members[order[j - 1]].second);
        any = true;
      }
      i = j;
    }
    if (!any) return;
    MemberVector remaining;
    remaining.reserve(n);
    for (size_t i = 0; i < n; ++i)
      if (!drop[i]) remaining.emplace_back(members[i].first, std::move(members[i].second));
    members.swap(remaining);
  }

  ojson& root_;
  std::vector<ojson*> stack_;  // open containers, innermost last
  size_t cost_ = 0;
  JsonStatus status_ = JsonStatus::Ok;
};

}  // namespace

JsonStatus ParseJson(std::string_view text, ojson& out) {
  out = nullptr;
  BoundedBuilder builder(out);
  if (ojson::sax_parse(text.begin(), text.end(), &builder) && builder.Status() == JsonStatus::Ok) return JsonStatus::Ok;
  out = nullptr;
  return builder.Status() == JsonStatus::Ok ? JsonStatus::Invalid : builder.Status();
}

const char* JsonStatusText(JsonStatus s) {
  switch (s) {
    case JsonStatus::Ok: break;
    case JsonStatus::Invalid: return "is not valid JSON";
    case JsonStatus::TooDeep: return "is nested too deeply";
    case JsonStatus::TooLarge: return "is too large";
  }
  return "is valid";
}

}  // namespace rest::wire

// rest::Json lives here too: one file pays for <nlohmann/json.hpp>.
namespace rest {

Json::Json() : value_(std::make_unique<nlohmann::ordered_json>()) {}
Json::Json(const nlohmann::ordered_json& value) : value_(std::make_unique<nlohmann::ordered_json>(value)) {}
Json::Json(nlohmann::ordered_json&& value) : value_(std::make_unique<nlohmann::ordered_json>(std::move(value))) {}
Json::Json(const Json& other) : value_(std::make_unique<nlohmann::ordered_json>(*other.value_)) {}
// A moved-from Json is null, not empty: swap with a fresh null value.
Json::Json(Json&& other) noexcept : Json() { value_.swap(other.value_); }
Json& Json::operator=(const Json& other) {
  if (this != &other) *value_ = *other.value_;
  return *this;
}
Json& Json::operator=(Json&& other) noexcept {
  *value_ = std::move(*other.value_);  // leaves `other` null
  return *this;
}
Json::~Json() = default;

Json Json::Parse(std::string_view text) {
  Json out;
  wire::JsonStatus s = wire::ParseJson(text, *out.value_);
  if (s != wire::JsonStatus::Ok) throw EConvertError(std::string("The JSON value ") + wire::JsonStatusText(s));
  return out;
}

std::string Json::Dump() const {
  return value_->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool Json::IsNull() const { return value_->is_null(); }

}  // namespace rest

namespace rest::wire {

namespace {

std::string DumpJson(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::replace); }

// How a byte goes into a JSON string as DumpJson writes it: kAsIs, the
// length of its escape ("\n" 2, "\u0001" 6), or kNotAscii.
constexpr std::uint8_t kAsIs = 0, kNotAscii = 0xFF;
constexpr auto kEscape = [] {
  std::array<std::uint8_t, 256> t{};
  for (int u = 0; u < 0x20; ++u) t[u] = 6;
  for (const char c : {'\b', '\f', '\n', '\r', '\t', '"', '\\'}) t[static_cast<unsigned char>(c)] = 2;
  for (int u = 0x80; u < 0x100; ++u) t[u] = kNotAscii;
  return t;
}();

// Whether any of the 8 bytes of `w` is a control byte, '"', '\\' or not
// ASCII: text is scanned a word at a time past the long runs that need
// nothing.
bool WordNeedsLook(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t below = (w - 0x20 * kOnes) & ~w & kHigh;
  return ((w & kHigh) | below | hasZero(w ^ ('"' * kOnes)) | hasZero(w ^ ('\\' * kOnes))) != 0;
}

// Index of the first byte at or after `i` that is not written as it is.
std::size_t NextToLook(const std::string& text, std::size_t i) {
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (WordNeedsLook(w)) break;
  }
  while (i < text.size() && kEscape[static_cast<unsigned char>(text[i])] == kAsIs) ++i;
  return i;
}

// The bytes `text` takes written as a JSON string, quotes included;
// std::string::npos when it is not ASCII.
std::size_t AsciiJsonStringSize(const std::string& text) {
  std::size_t size = text.size() + 2;
  for (std::size_t i = NextToLook(text, 0); i < text.size(); i = NextToLook(text, i + 1)) {
    const std::uint8_t e = kEscape[static_cast<unsigned char>(text[i])];
    if (e == kNotAscii) return std::string::npos;
    size += e - 1;
  }
  return size;
}

// Appends `text` as a JSON string, exactly as DumpJson writes it. ASCII text
// (the long replies: calendars, lists) is copied a run at a time between the
// bytes to escape into room made once (`size`, from AsciiJsonStringSize);
// text with other bytes (npos) goes through the JSON library, which checks
// its UTF-8 and replaces what is not.
void AppendJsonString(std::string& out, const std::string& text, std::size_t size) {
  if (size == std::string::npos) {
    out += DumpJson(ojson(text));
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t at = out.size();
  out.resize(at + size);
  char* p = out.data() + at;
  *p++ = '"';
  std::size_t run = 0;
  for (std::size_t i = NextToLook(text, 0); i < text.size(); i = NextToLook(text, i + 1)) {
    std::memcpy(p, text.data() + run, i - run);
    p += i - run;
    run = i + 1;
    const auto u = static_cast<unsigned char>(text[i]);
    *p++ = '\\';
    switch (u) {
      case '"': *p++ = '"'; break;
      case '\\': *p++ = '\\'; break;
      case '\b': *p++ = 'b'; break;
      case '\f': *p++ = 'f'; break;
      case '\n': *p++ = 'n'; break;
      case '\r': *p++ = 'r'; break;
      case '\t': *p++ = 't'; break;
      default:
        p = std::copy_n("u00", 3, p);
        *p++ = kHex[u >> 4];
        *p++ = kHex[u & 15];
    }
  }
  std::memcpy(p, text.data() + run, text.size() - run);
  p += text.size() - run;
  *p = '"';
}

// A reply {"result":[...]} as DumpJson writes it, made in a string sized
// once: a reply carrying a long text (a season's calendar is over 100 KB)
// is written without growing its buffer again and again.
std::string ResultBody(const ojson& results) {
  std::vector<std::size_t> sizes(results.size(), std::string::npos);
  std::size_t total = 16;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!results[i].is_string()) {
      total += 64;
      continue;
    }
    const std::string& text = results[i].get_ref<const std::string&>();
    sizes[i] = AsciiJsonStringSize(text);
    total += (sizes[i] != std::string::npos ? sizes[i] : text.size() + 2) + 1;  // a close guess when not ASCII
  }
  std::string out;
  out.reserve(total);
  out += "{\"result\":[";
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (i) out += ',';
    if (results[i].is_string()) AppendJsonString(out, results[i].get_ref<const std::string&>(), sizes[i]);
    else out += DumpJson(results[i]);
  }
  out += "]}";
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly n decimal digits at s[pos...].
bool FixedDigits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// hh:nn:ss at s[pos...]; false when malformed or out of range.
bool ParseTime(std::string_view s, size_t pos, int& h, int& n, int& sec) {
  return FixedDigits(s, pos, 2, h) && pos + 2 < s.size() && s[pos + 2] == ':' && FixedDigits(s, pos + 3, 2, n) &&
         pos + 5 < s.size() && s[pos + 5] == ':' && FixedDigits(s, pos + 6, 2, sec) && h <= 23 && n <= 59 && sec <= 59;
}

bool TryParseDateTime(std::string_view s, TDateTime& out) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    if (!FixedDigits(s, 0, 4, y) || !FixedDigits(s, 5, 2, m) || !FixedDigits(s, 8, 2, d)) return false;
    if (s.size() > 10) {
      if ((s[10] != ' ' && s[10] != 'T') || s.size() < 19 || !ParseTime(s, 11, h, n, sec)) return false;
      if (s.size() > 19) {  // .z, .zz or .zzz
        size_t digits = s.size() - 20;
        if (s[19] != '.' || digits < 1 || digits > 3 || !FixedDigits(s, 20, digits, ms)) return false;
        for (size_t i = digits; i < 3; ++i) ms *= 10;
      }
    }
  } else if (s.size() >= 10 && s[2] == '/' && s[5] == '/') {
    if (!FixedDigits(s, 0, 2, d) || !FixedDigits(s, 3, 2, m) || !FixedDigits(s, 6, 4, y)) return false;
    if (s.size() > 10 && (s.size() != 19 || s[10] != ' ' || !ParseTime(s, 11, h, n, sec))) return false;
  } else {
    return false;
  }
  TDateTime date;
  if (!TryEncodeDate(y, m, d, date)) return false;
  out = EncodeDateTime(y, m, d, h, n, sec, ms);
  return true;
}

const char* DuplicatesName(TStringList::Dup d) {
  switch (d) {
    case TStringList::Dup::Accept: return "dupAccept";
    case TStringList::Dup::Error: return "dupError";
    case TStringList::Dup::Ignore: break;
  }
  return "dupIgnore";
}

// The arguments of one call: path segments first, then the elements of
// {"_parameters":[...]}; or a body that is the value of the JSON-typed parameter.
// The body is parsed the first time a parameter needs it, so that a method
// that reads none never pays for it; `body` must outlive the call.
class WireCall final : public detail::Call {
 public:
  WireCall(std::vector<std::string> path, std::string_view body) : path_(std::move(path)), body_text_(body) {}

  ojson& Results() { return results_; }

  void ReadText(std::string& v) override {
    Input in = Next();
    if (in.text) v = *in.text;
    else if (!in.json || in.json->is_null()) v.clear();
    else if (in.json->is_string()) v = in.json->get<std::string>();
    else v = DumpJson(*in.json);
  }

  void ReadInt(int& v) override {
    v = int(ReadInteger(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  void ReadInt64(int64_t& v) override {
    v = ReadInteger(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  }

  void ReadDouble(double& v) override {
    Input in = Next();
    try {
      if (in.text) v = ParseDouble(*in.text);
      else if (!in.json || in.json->is_null()) v = 0;
      else if (in.json->is_number()) v = in.json->get<double>();
      else if (in.json->is_string()) v = ParseDouble(in.json->get_ref<const std::string&>());
      else throw EConvertError("");
    } catch (const EConvertError&) {
      Fail("floating point");
    }
  }

  void ReadBool(bool& v) override {
    Input in = Next();
    try {
      if (in.text) v = ParseBool(*in.text);
      else if (!in.json || in.json->is_null()) v = false;
      else if (in.json->is_boolean()) v = in.json->get<bool>();
      else if (in.json->is_number_integer() && (*in.json == 0 || *in.json == 1)) v = *in.json == 1;
      else if (in.json->is_string()) v = ParseBool(in.json->get_ref<const std::string&>());
      else throw EConvertError("");
    } catch (const EConvertError&) {
      Fail("boolean");
    }
  }

  void ReadDateTime(TDateTime& v) override {
    Input in = Next();
    try {
      if (in.text) v = ParseDateTime(*in.text);
      else if (!in.json || in.json->is_null()) v = TDateTime();
      else if (in.json->is_string()) v = ParseDateTime(in.json->get_ref<const std::string&>());
      else throw EConvertError("");
    } catch (const EConvertError&) {
      Fail("date and time");
    }
  }

  void ReadJson(Json& v) override {
    LoadBody(param_no_ + 1);
    if (body_is_param_ && !body_taken_) {
      body_taken_ = true;
      ++param_no_;
      v = Json(std::move(body_));
      return;
    }
    Input in = Next();
    if (in.json) {
      v = Json(std::move(*in.json));  // each element is read once
    } else if (!in.text || IsBlank(*in.text)) {
      v = Json();
    } else {
      ojson parsed;
      if (JsonStatus s = ParseJson(*in.text, parsed); s != JsonStatus::Ok)
        throw EConvertError(std::string("The JSON value ") + JsonStatusText(s) + " (parameter " +
                            std::to_string(param_no_) + ")");
      v = Json(std::move(parsed));
    }
  }

  void WriteText(const std::string& v) override { results_.push_back(v); }
  void WriteText(std::string&& v) override { results_.push_back(std::move(v)); }
  void WriteInt(int64_t v) override { results_.push_back(v); }
  void WriteDouble(double v) override { results_.push_back(v); }
  void WriteBool(bool v) override { results_.push_back(v); }
  void WriteJson(const Json& v) override { results_.push_back(v.Value()); }
  void WriteNull() override { results_.push_back(nullptr); }
  void WriteKept(const KeptText& v) override {
    if (results_.empty() && !kept_) kept_ = v;
    else results_.push_back(v.Text());
  }
  // The kept text that is the call's only result, if it is.
  const std::optional<KeptText>& Kept() const { return kept_; }

  // The marshalled form of a string list; ids go on from 1 across the reply.
  void WriteStrings(const TStringList& list) override {
    ojson out = ojson::object();
    out["type"] = "DBXJSONReflect.TSerStringList";
    out["id"] = next_id_++;
    ojson items = ojson::array();
    for (const std::string& line : list.Lines()) {
      ojson item = ojson::object();
      item["type"] = "DBXJSONReflect.TSerStringItem";
      item["id"] = next_id_++;
      ojson fields = ojson::object();
      fields["FString"] = line;
      fields["FObject"] = nullptr;
      item["fields"] = std::move(fields);
      items.push_back(std::move(item));
    }
    ojson fields = ojson::object();
    fields["FSerStringItemList"] = std::move(items);
    fields["FSorted"] = list.Sorted();
    fields["FDuplicates"] = DuplicatesName(list.Duplicates);
    fields["FCaseSensitive"] = list.CaseSensitive;
    out["fields"] = std::move(fields);
    results_.push_back(std::move(out));
  }

 private:
  struct Input {
    const std::string* text = nullptr;  // from the path
    ojson* json = nullptr;              // from _parameters
  };                                    // both null: not supplied

  Input Next() {
    size_t i = next_++;
    if (i < path_.size()) {
      ++param_no_;
      return {&path_[i], nullptr};
    }
    LoadBody(param_no_ + 1);
    ++param_no_;
    i -= path_.size();
    if (extra_ && i < extra_->size()) return {nullptr, &(*extra_)[i]};
    return {};
  }

  // Parses the body once; a body that does not parse is an error for every
  // parameter that would come from it. Neither the body nor the parser's
  // message (which quotes it) goes into the error.
  void LoadBody(int param_no) {
    if (!body_loaded_) {
      body_loaded_ = true;
      if (IsBlank(body_text_)) return;
      body_status_ = ParseJson(body_text_, body_);
      if (body_status_ != JsonStatus::Ok) {
        body_text_ = {};
      } else if (auto it = body_.find("_parameters"); body_.is_object() && it != body_.end()) {
        extra_ = &*it;
      } else {
        body_is_param_ = true;  // taken by the first JSON-typed parameter, ignored when there is none
      }
    }
    if (body_status_ != JsonStatus::Ok)
      throw EConvertError(std::string("The request body ") + JsonStatusText(body_status_) + " (parameter " +
                          std::to_string(param_no) + ")");
    if (extra_ && !extra_->is_array())
      throw EConvertError("\"_parameters\" is not an array (parameter " + std::to_string(param_no) + ")");
  }

  int64_t ReadInteger(int64_t min, int64_t max) {
    Input in = Next();
    try {
      if (in.text) return ParseInteger(*in.text, min, max);
      if (!in.json || in.json->is_null()) return 0;
      const ojson& j = *in.json;
      if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u <= uint64_t(max)) return int64_t(u);
      } else if (j.is_number_integer()) {
        int64_t x = j.get<int64_t>();
        if (x >= min && x <= max) return x;
      } else if (j.is_number_float()) {
        // Whole numbers written with a fraction (3.0) are accepted; the bounds keep the cast defined.
        double d = j.get<double>();
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
          int64_t x = int64_t(d);
          if (x >= min && x <= max) return x;
        }
      } else if (j.is_string()) {
        return ParseInteger(j.get_ref<const std::string&>(), min, max);
      }
      throw EConvertError("");
    } catch (const EConvertError&) {
      Fail("integer");
    }
  }

  [[noreturn]] void Fail(const char* what) const {
    // The value itself stays out of the message: it goes to the log.
    throw EConvertError("Invalid " + std::string(what) + " value for parameter " + std::to_string(param_no_));
  }

  std::vector<std::string> path_;
  std::string_view body_text_;
  bool body_loaded_ = false;
  JsonStatus body_status_ = JsonStatus::Ok;
  ojson body_;
  ojson* extra_ = nullptr;  // _parameters inside body_
  bool body_is_param_ = false;
  bool body_taken_ = false;
  size_t next_ = 0;
  int param_no_ = 0;
  int next_id_ = 1;
  ojson results_ = ojson::array();
  std::optional<KeptText> kept_;
};

}  // namespace

std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out.push_back(char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

int64_t ParseInteger(std::string_view s, int64_t min, int64_t max) {
  if (s.empty()) return 0;
  std::string_view digits = s;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || (digits.front() == '-' && s.front() == '+')) throw EConvertError("not an integer");
  int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
  if (ec != std::errc() || end != digits.data() + digits.size() || v < min || v > max)
    throw EConvertError("not an integer");
  return v;
}

double ParseDouble(std::string_view s) {
  if (s.empty()) return 0;
  // [sign] digits [(.|,) digits] [(e|E) [sign] digits], at least one mantissa digit.
  std::string text(s);
  size_t i = 0, mantissa = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    text[i++] = '.';
    while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa;
  }
  if (mantissa == 0) throw EConvertError("not a number");
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exp = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exp;
    if (exp == 0) throw EConvertError("not a number");
  }
  if (i != text.size()) throw EConvertError("not a number");
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double v = 0;
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size()) throw EConvertError("not a number");
  return v;
}

bool ParseBool(std::string_view s) {
  if (s.empty() || s == "0" || EqualsNoCase(s, "false")) return false;
  if (s == "1" || EqualsNoCase(s, "true")) return true;
  throw EConvertError("not a boolean");
}

TDateTime ParseDateTime(std::string_view s) {
  if (s.empty()) return TDateTime();
  TDateTime v;
  if (!TryParseDateTime(s, v)) throw EConvertError("not a date");
  return v;
}

std::string ErrorBody(const std::string& message) {
  ojson out = ojson::object();
  out["error"] = message;
  return DumpJson(out);
}

namespace {

Reply Run(const detail::MethodFn& method, void* instance, std::vector<std::string> params, std::string_view body,
          const std::function<void(const std::string&)>& on_error) {
  std::string message;
  try {
    WireCall call(std::move(params), body);
    method(instance, call);
    if (call.Kept()) return {200, call.Kept()->Reply()};
    return {200, ResultBody(call.Results())};
  } catch (const EFalloRegistrado& e) {
    return {500, ErrorBody(e.what())};
  } catch (const WaitRefused&) {
    throw;  // a short call that must go to a worker: the transport runs it there
  } catch (const TurnParked&) {
    throw;  // a call parked for a turn: the transport runs it again when the turn is its own
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  if (on_error) on_error(message);
  return {500, ErrorBody(message)};
}

}  // namespace

std::string TextReplyBody(const std::string& text) { return ResultBody(ojson::array({text})); }

Reply Execute(const detail::MethodFn& method, void* instance, std::vector<std::string> params, std::string_view body,
              const std::function<void(const std::string&)>& on_error) {
  Reply reply = Run(method, instance, std::move(params), body, on_error);
#ifdef __GLIBC__
  if (body.size() >= detail::kTrimAfterBody) {
    detail::KeepFreedMemory();  // the server sets it when it starts; a call made without one too
    // The parsed values were many small blocks: hand the arenas' free pages back.
    malloc_trim(0);
  }
#endif
  return reply;
}

}  // namespace rest::wire

namespace rest {

struct KeptText::Data {
  std::string text, reply;
};

KeptText KeptText::Of(std::string text) {
  auto data = std::make_shared<Data>();
  data->reply = wire::TextReplyBody(text);
  data->text = std::move(text);
  KeptText kept;
  kept.data_ = std::move(data);
  return kept;
}

const std::string& KeptText::Text() const {
  static const std::string kEmpty;
  return data_ ? data_->text : kEmpty;
}

const std::string& KeptText::Reply() const {
  static const std::string kEmptyReply = wire::TextReplyBody(std::string());
  return data_ ? data_->reply : kEmptyReply;
}

}  // namespace rest
