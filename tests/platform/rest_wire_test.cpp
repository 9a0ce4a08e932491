// Text-to-value rules and header parsing of the REST transport, without HTTP.
#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/core.h"
#include "platform/rest/giveback.h"
#include "platform/rest/json.h"
#include "platform/rest/wire.h"

namespace {

using namespace rest::wire;

// The caller passes the range, so the same parser can serve integer parameters of several widths.
// The whole text must be a decimal number with at most one sign. An empty text counts as 0, while
// a lone sign, a blank at either end or an exponent raises EConvertError.
TEST(RestWireTest, IntegersAreDecimalWithinTheTargetRange) {
  // The bounds are those of int but held as int64_t. 2147483648 therefore fits the type of the
  // result and must still be refused, by the range check alone.
  const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  struct Case {
    const char* text;
    std::optional<int64_t> value;  // nullopt: does not convert
  } cases[] = {
      {"0", 0},           {"", 0},     {"-17", -17}, {"+17", 17}, {"007", 7}, {"2147483647", hi}, {"-2147483648", lo},
      {"2147483648", {}}, {"1e3", {}}, {"0x10", {}}, {"$10", {}}, {" 1", {}}, {"1 ", {}},         {"+-1", {}},
      {"-", {}},          {"1.0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An engaged optional means the text converts, even to 0. The empty text expects the value 0,
    // whereas "-" carries nullopt and must throw.
    if (c.value) EXPECT_EQ(ParseInteger(c.text, lo, hi), *c.value);
    else EXPECT_THROW(ParseInteger(c.text, lo, hi), EConvertError);
  }
}

// Point and comma both mark decimals, but only one mark may appear, so "1.234,5" is refused rather
// than read with a thousands separator. A number too small for a double is an error and not a
// silent zero: "-2e-324" would round to zero and throws, "1e-310" is still representable as a
// subnormal, and "0e-999" is truly zero and passes.
TEST(RestWireTest, DoublesTakePointOrComma) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.5", 2.5},  {"2,5", 2.5},    {"-0,125", -0.125}, {"+3", 3.0},        {"5.", 5.0},
      {",5", 0.5},   {"1e3", 1000.0}, {"", 0.0},          {"1.234,5", {}},    {"1,2,3", {}},
      {"nan", {}},   {"inf", {}},     {"1e", {}},         {".", {}},          {"12abc", {}},
      {"1e999", {}}, {"1e-400", {}},  {"-2e-324", {}},    {"1e-310", 1e-310}, {"0e-999", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The comparison is exact, with no tolerance, so parsing must give the same double the
    // compiler makes of the literal, also for 1e-310.
    if (c.value) EXPECT_EQ(ParseDouble(c.text), *c.value);
    else EXPECT_THROW(ParseDouble(c.text), EConvertError);
  }
}

// An empty text is false, in line with the 0 that the number parsers give for it. Blanks are not
// trimmed, and no number other than 1 or 0 is taken.
TEST(RestWireTest, BooleansAreTrueFalseInAnyCaseOrOneZero) {
  for (const char* t : {"true", "TRUE", "True", "1"}) EXPECT_TRUE(ParseBool(t)) << t;
  for (const char* f : {"false", "FaLsE", "0", ""}) EXPECT_FALSE(ParseBool(f)) << f;
  for (const char* bad : {"yes", "2", "t", " true"}) EXPECT_THROW(ParseBool(bad), EConvertError) << bad;
}

// Year-first dates may carry a time after a blank or a "T", with up to three decimals of a second.
// Day-first dates take a time without decimals. Decimals are a fraction and not a count of
// milliseconds: ".5" is 500 ms. Digits must fill their places, so "2024-5-1" fails, and the
// calendar is checked, so 29 February passes in 2024 but not in 2023.
TEST(RestWireTest, DateTimesInTheFourAcceptedForms) {
  struct Case {
    const char* text;
    std::optional<TDateTime> value;
  } cases[] = {
      {"2024-05-01", EncodeDate(2024, 5, 1)},
      {"2024-05-01 13:45:10", EncodeDateTime(2024, 5, 1, 13, 45, 10, 0)},
      {"2024-05-01T13:45:10.250", EncodeDateTime(2024, 5, 1, 13, 45, 10, 250)},
      {"2024-05-01 13:45:10.5", EncodeDateTime(2024, 5, 1, 13, 45, 10, 500)},
      {"29/02/2024", EncodeDate(2024, 2, 29)},
      {"31/12/1899 23:59:59", EncodeDateTime(1899, 12, 31, 23, 59, 59, 0)},
      {"", TDateTime()},
      {"2023-02-29", {}},
      {"2024-13-01", {}},
      {"2024-05-01 24:00:00", {}},
      {"2024-05-01 12:60:00", {}},
      {"2024-05-01 12:00", {}},
      {"2024-05-01T12:00:00Z", {}},
      {"2024-05-01 12:00:00.1234", {}},
      {"01/05/2024 12:00:00.500", {}},
      {"1/5/2024", {}},
      {"2024/05/01", {}},
      {"20240501", {}},
      {"2024-5-1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Val is compared exactly, so the parser has to reach the very value that EncodeDate or
    // EncodeDateTime gives for the same parts.
    if (c.value) EXPECT_EQ(ParseDateTime(c.text).Val, c.value->Val);
    else EXPECT_THROW(ParseDateTime(c.text), EConvertError);
  }
}

// Decoding never fails: an escape without two hex digits after it stays in the text as it came.
TEST(RestWireTest, PercentDecodingLeavesPlusAndBrokenEscapesAlone) {
  EXPECT_EQ(PercentDecode("a%2Fb%2fc"), "a/b/c");
  EXPECT_EQ(PercentDecode("%22Name%22"), "\"Name\"");
  // "+" stands for a blank only in form encoding. Turning it into one here would change values
  // that really contain a plus.
  EXPECT_EQ(PercentDecode("a+b%20c"), "a+b c");
  EXPECT_EQ(PercentDecode("100%"), "100%");
  EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
  // Each escape yields one byte, so two of them together make up this single UTF-8 character.
  EXPECT_EQ(PercentDecode("%C3%B1"), "ñ");
}

// The header is a comma-separated list of items. Names match in any case, blanks after a comma are
// skipped, and an absent id gives an empty string.
TEST(RestWireTest, SessionIdIsTakenFromThePragmaHeader) {
  using rest::detail::SessionIdFromPragma;
  EXPECT_EQ(SessionIdFromPragma("dssession=AB12,dssessionexpires=2400000"), "AB12");
  EXPECT_EQ(SessionIdFromPragma("no-cache, dssession=CD34"), "CD34");
  // The longer name comes first on purpose: a search for the bare prefix "dssession" would stop at
  // dssessionexpires and miss the id.
  EXPECT_EQ(SessionIdFromPragma("dssessionexpires=5,DSSESSION=EF56"), "EF56");
  EXPECT_EQ(SessionIdFromPragma("no-cache"), "");
  EXPECT_EQ(SessionIdFromPragma(""), "");
}

TEST(RestWireTest, UserAndPasswordComeFromBasicAuthorizationOnly) {
  struct Case {
    const char* header;
    bool present;
    const char* user;
    const char* password;
  };
  // The scheme name matches in any case and extra blanks around the encoded part are ignored.
  // Another scheme, or text that is not base64, leaves present false and both strings empty.
  const Case cases[] = {
      {"Basic WkVLVDpzZWNyZXQ=", true, "ZEKT", "secret"},            // ZEKT:secret
      {"basic WkVLVA==", true, "ZEKT", ""},                          // no password
      {"Basic OnNlY3JldA==", true, "", "secret"},                    // :secret
      {"Basic  cGFzYXJlbGE6YTpiOmM=  ", true, "pasarela", "a:b:c"},  // the first ":" splits
      {"Bearer abc", false, "", ""},
      {"Basic !!!", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    rest::BasicCredentials got = rest::detail::CredentialsFromAuthorization(c.header);
    EXPECT_EQ(got.present, c.present);
    EXPECT_EQ(got.user, c.user);
    EXPECT_EQ(got.password, c.password);
    // The shortcut must agree with the full parse. Its empty result is ambiguous, as it arises
    // both from an unusable header and from credentials with an empty user; only present tells
    // these apart.
    EXPECT_EQ(rest::detail::UserFromAuthorization(c.header), c.user);
    // got is read after the move on purpose: moving must leave no password behind in the source. A
    // defaulted move would just copy the bool, so present turning false requires the type to reset
    // it itself.
    rest::BasicCredentials moved = std::move(got);
    EXPECT_EQ(moved.password, c.password);
    EXPECT_TRUE(got.password.empty());
    EXPECT_FALSE(got.present);
  }
}

}  // namespace

namespace {

TEST(RestJsonTest, ParseKeepsKeyOrderAndCopiesAreIndependent) {
  rest::Json a = rest::Json::Parse(R"( {"z": 1, "a": [true, null, "ñ"]} )");
  // "z" stays before "a"; a JSON object with sorted keys would swap them.
  EXPECT_EQ(a.Dump(), R"({"z":1,"a":[true,null,"ñ"]})");
  rest::Json b = a;
  // The change goes through the copy. If both objects shared one tree, the next check on a would
  // see 2 instead of 1.
  b.Value()["z"] = 2;
  EXPECT_EQ(a.Dump(), R"({"z":1,"a":[true,null,"ñ"]})");
  rest::Json c = std::move(b);
  EXPECT_EQ(c.Dump(), R"({"z":2,"a":[true,null,"ñ"]})");
  EXPECT_TRUE(rest::Json().IsNull());
  EXPECT_THROW(rest::Json::Parse("{\"a\":"), EConvertError);
  // Empty text is an error and does not become null, unlike a default-constructed Json.
  EXPECT_THROW(rest::Json::Parse(""), EConvertError);
}

}  // namespace

namespace {

using rest::wire::JsonStatus;

// Gives arrays within arrays, closed properly: Nested(2) is "[[]]". Its depth equals the argument,
// which lets the cases sit exactly on either side of the limit of 512.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Limits must act during parsing and not on a finished tree, since building the tree is the cost
// they bound. The unfinished text with 600 open brackets shows it: it reports TooDeep, although
// reading to its end would make it Invalid.
TEST(RestWireJsonTest, ClientJsonIsBoundedWhileParsing) {
  std::string many_keys = "{";
  // The 1000 entries reuse 400 names. "k0" is written with 0, 400 and 800, and "k399" with 399 and
  // 799, so the last values are 800 and 799.
  for (int i = 0; i < 1000; ++i) many_keys += "\"k" + std::to_string(i % 400) + "\":" + std::to_string(i) + ",";
  // Overwrites the comma left by the last entry, which closes the object without a trailing comma.
  many_keys.back() = '}';
  // Grows to just over 8 MiB, some 2.8 million empty arrays of three characters each. Nesting
  // stays at two levels, so only the size bound can refuse it.
  std::string many_tiny = "[[]";
  while (many_tiny.size() < 8u * 1024 * 1024) many_tiny += ",[]";
  // Closing the array keeps the text well formed, so TooLarge cannot be mistaken for a syntax
  // error.
  many_tiny += "]";
  struct Case {
    std::string text;
    JsonStatus status;
    std::string dump;  // when Ok
  } cases[] = {
      {Nested(512), JsonStatus::Ok, Nested(512)},
      {Nested(513), JsonStatus::TooDeep, ""},
      {"[" + Nested(200000) + "]", JsonStatus::TooDeep, ""},
      {R"({"a":)" + std::string(600, '['), JsonStatus::TooDeep, ""},  // refused before the text ends
      {many_tiny, JsonStatus::TooLarge, ""},
      {"[1e400]", JsonStatus::Invalid, ""},
      {"[-1e-400]", JsonStatus::Invalid, ""},
      {"[0e-400,0.000e999,1e-310]", JsonStatus::Ok, "[0.0,0.0,1e-310]"},
      {R"({"_parameters":[7,"2,5",true,"x")", JsonStatus::Invalid, ""},
      {"", JsonStatus::Invalid, ""},
      // Repeated keys: the last value, at the place of the first.
      {R"({"b":1,"a":2,"b":3,"c":{"x":1,"x":[2]}})", JsonStatus::Ok, R"({"b":3,"a":2,"c":{"x":[2]}})"},
      {R"({"s":"ñ\u00e9","n":null,"t":true,"i":-5,"u":18446744073709551615,"d":2.5})", JsonStatus::Ok,
       R"({"s":"ñé","n":null,"t":true,"i":-5,"u":18446744073709551615,"d":2.5})"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters because some texts run to megabytes and would flood a failure message.
    SCOPED_TRACE(c.text.substr(0, 60));
    nlohmann::ordered_json v;
    // On anything but Ok the output must be null, so a caller can't pick up a half-built tree.
    EXPECT_EQ(ParseJson(c.text, v), c.status);
    if (c.status == JsonStatus::Ok) EXPECT_EQ(v.dump(), c.dump);
    else EXPECT_TRUE(v.is_null());
  }
  // Many repeated keys in one object: each key once, in first-seen order, with its last value.
  nlohmann::ordered_json v;
  // Fatal checks, because the lookups below use operator[], which would insert a null for a
  // missing key.
  ASSERT_EQ(ParseJson(many_keys, v), JsonStatus::Ok);
  ASSERT_EQ(v.size(), 400u);
  EXPECT_EQ(v.begin().key(), "k0");
  EXPECT_EQ(v["k0"], 800);
  EXPECT_EQ(v["k399"], 799);
  // rest::Json::Parse, for methods that parse JSON text themselves, has the same bounds.
  EXPECT_THROW(rest::Json::Parse(Nested(100000)), EConvertError);
  EXPECT_EQ(rest::Json::Parse(Nested(512)).Dump(), Nested(512));
}

// Every parameter kind, given back as one text.
struct TEveryKind {
  // Joins the arguments with "|" so one reply string shows how each was converted. Doubles go
  // through the JSON library, which writes 3.0 where std::to_string would write 3.000000; the date
  // appears as its raw Val, 45413.0 for 2024-05-01.
  std::string Call(const std::string& s, int i, int64_t l, double d, bool b, TDateTime t, const rest::Json& j) {
    return s + "|" + std::to_string(i) + "|" + std::to_string(l) + "|" + nlohmann::json(d).dump() + "|" +
           (b ? "true" : "false") + "|" + nlohmann::json(t.Val).dump() + "|" + j.Dump();
  }
  std::string None() { return "none"; }
};

// Path segments fill parameters from the left and the "_parameters" array supplies those after
// them. With path {"a"}, the first array element goes to parameter 2. A body without that array is
// the JSON parameter's value. Parameters given by neither take defaults such as 0, false or null.
// Errors number parameters from 1.
TEST(RestWireJsonTest, TheBodyIsReadOnlyWhenAParameterComesFromIt) {
  rest::ServerClass<TEveryKind> cls("TEveryKind");
  cls.Method("Call", &TEveryKind::Call).Method("None", &TEveryKind::None);
  TEveryKind instance;
  struct Case {
    const char* method;
    std::vector<std::string> path;
    std::string body;
    int status;
    std::string reply;  // 200: the whole body; 500: the error message
  } cases[] = {
      {"None", {}, "{not json", 200, R"({"result":["none"]})"},
      {"None", {}, Nested(1000), 200, R"({"result":["none"]})"},
      {"Call",
       {"a", "1", "2", "3", "1", "2024-05-01", "[null]"},
       "",
       200,
       R"({"result":["a|1|2|3.0|true|45413.0|[null]"]})"},
      // A body is the JSON parameter's value even when the path could give one.
      {"Call",
       {"a", "1", "2", "3", "1", "2024-05-01", "[null]"},
       "{broken",
       500,
       "The request body is not valid JSON (parameter 7)"},
      {"Call",
       {"a", "1", "2", "3", "1", "2024-05-01"},
       R"({"z":[1]})",
       200,
       R"({"result":["a|1|2|3.0|true|45413.0|{\"z\":[1]}"]})"},
      {"Call",
       {},
       R"({"_parameters":["a",1,"2",3.5,1,"01/05/2024",{"k":"v"}]})",
       200,
       R"({"result":["a|1|2|3.5|true|45413.0|{\"k\":\"v\"}"]})"},
      {"Call", {"a"}, R"({"_parameters":[[1,{"x":2}]]})", 500, "Invalid integer value for parameter 2"},
      {"Call", {}, R"({"_parameters":[[1,{"x":2}]]})", 200, R"({"result":["[1,{\"x\":2}]|0|0|0.0|false|0.0|null"]})"},
      {"Call", {"a", "1"}, "{broken", 500, "The request body is not valid JSON (parameter 3)"},
      {"Call",
       {"a", "1", "2", "3", "1", "2024-05-01"},
       "{broken",
       500,
       "The request body is not valid JSON (parameter 7)"},
      {"Call",
       {},
       R"({"_parameters":[)" + Nested(600) + "]}",
       500,
       "The request body is nested too deeply (parameter 1)"},
      {"Call",
       {"a", "1", "2", "3", "1", "2024-05-01", Nested(600)},
       "",
       500,
       "The JSON value is nested too deeply (parameter 7)"},
      {"Call", {"a"}, R"({"_parameters":"x"})", 500, "\"_parameters\" is not an array (parameter 2)"},
      {"Call", {"a"}, R"({"_parameters":[1e-400]})", 500, "The request body is not valid JSON (parameter 2)"},
      {"Call", {"a", "1e-400"}, "", 500, "Invalid integer value for parameter 2"},
      {"Call", {"a", "1", "2", "1e-400"}, "", 500, "Invalid floating point value for parameter 4"},
      {"Call", {"a", "1", "2", "3"}, R"({"_parameters":["2e-324"]})", 500, "Invalid boolean value for parameter 5"},
      {"Call", {"a", "1", "2"}, R"({"_parameters":["2e-324"]})", 500, "Invalid floating point value for parameter 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.body.substr(0, 40));
    std::vector<std::string> logged;
    // The path is handed over already split and the body as raw text. None succeeds even with a
    // broken body, since it has no parameter that would cause the body to be parsed.
    Reply r = Execute(cls.Def().methods.at(c.method), &instance, c.path, c.body,
                      [&](const std::string& m) { logged.push_back(m); });
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r.body, c.reply);
      EXPECT_TRUE(logged.empty());
    } else {
      // The client's error and the log carry the same message, and it is logged exactly once.
      EXPECT_EQ(r.body, ErrorBody(c.reply));
      EXPECT_EQ(logged, std::vector<std::string>{c.reply});
    }
  }
}

// The reply is written as the JSON library writes {"result":[...]}, byte for
// byte, whatever the texts hold: escapes, control characters, UTF-8 and
// bytes that are not UTF-8 (replaced), beside results of other kinds.
struct TReplies {
  std::string Text(const std::string& s) { return s; }
  // Out parameters come first in the reply, in declaration order, and the return value last: for
  // "x" the result is [7,"xx","x"].
  std::string Pair(const std::string& s, rest::Out<int>& n, rest::Out<std::string>& t) {
    n.value = 7;
    t.value = s + s;
    return s;
  }
  // The same texts kept: alone, after an out parameter, and a default one.
  rest::KeptText Kept(const std::string& s) { return rest::KeptText::Of(s); }
  rest::KeptText KeptAfter(const std::string& s, rest::Out<int>& n) {
    n.value = 7;
    return rest::KeptText::Of(s);
  }
  rest::KeptText KeptNone() { return rest::KeptText(); }
};

TEST(RestWireJsonTest, RepliesAreWrittenAsTheJsonLibraryWritesThem) {
  rest::ServerClass<TReplies> cls("TReplies");
  cls.Method("Text", &TReplies::Text)
      .Method("Pair", &TReplies::Pair)
      .Method("Kept", &TReplies::Kept)
      .Method("KeptAfter", &TReplies::KeptAfter)
      .Method("KeptNone", &TReplies::KeptNone);
  TReplies instance;
  // The nul is appended as a char because a string literal passed alone would end there. The last
  // entry is longer than 140000 bytes and half of it needs escaping, so the output grows well
  // beyond the input.
  std::vector<std::string> texts = {
      "",
      "plain",
      "quote \" backslash \\ slash / del \x7f",
      std::string("controls \b\f\n\r\t \x01\x1f and nul ") + '\0' + " end",
      "{\"FECHAS\":[\"2027-06-10\",\"2027-06-11\"],\"PRECIO\":\"99.5\"}",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\xA8",
      "broken \xC3 utf-8 \xFF\xFE here \"quoted\"",
      std::string(70000, 'x') + "\"" + std::string(70000, '\\'),
  };
  // Each byte that needs care at every place of a text read a word at a time.
  for (const std::string special : {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", " ", "\xC3\xA9"})
    for (std::size_t at = 0; at < 17; ++at) texts.push_back(std::string(at, 'a') + special + std::string(17 - at, 'b'));
  // Compact output with UTF-8 left unescaped. The replace handler matters: by default the library
  // throws on invalid UTF-8, while replies must substitute those bytes.
  const auto dump = [](const nlohmann::ordered_json& v) {
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  // Eight listed texts plus eight special marks at 17 places make 144. At place 7 a mark ends the
  // first eight-byte word, at place 8 it opens the second, and the two-byte "é" at 7 straddles
  // both.
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    Reply r = Execute(cls.Def().methods.at("Text"), &instance, {text}, "", nullptr);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, dump({{"result", {text}}}));
    r = Execute(cls.Def().methods.at("Pair"), &instance, {text}, "", nullptr);
    EXPECT_EQ(r.body, dump({{"result", {7, text + text, text}}}));
    r = Execute(cls.Def().methods.at("Kept"), &instance, {text}, "", nullptr);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, dump({{"result", {text}}}));
    r = Execute(cls.Def().methods.at("KeptAfter"), &instance, {text}, "", nullptr);
    EXPECT_EQ(r.body, dump({{"result", {7, text}}}));
  }
  // A default KeptText must still write an empty string, neither null nor an empty array.
  EXPECT_EQ(Execute(cls.Def().methods.at("KeptNone"), &instance, {}, "", nullptr).body, dump({{"result", {""}}}));
}

}  // namespace

namespace {

// What a thread frees at the top of its own malloc arena (the replies of a
// flood, once their connections close) stays there after malloc_trim alone;
// after a give-back the thread hands it back once it is asked to.
TEST(RestWireMemoryTest, AGiveBackReachesTheTopOfEachThreadsArena) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator has no glibc arenas to give back.
  GTEST_SKIP() << "glibc's arenas are not in use under AddressSanitizer";
#endif
  // What the allocator holds besides depends on where the thread's arena
  // lies (a new one, or one an ended thread left); a measure is taken again
  // when the arena's top was not the thread's own, at most five times.
  rest::detail::KeepFreedMemory();
  size_t held = 0, trimmed = 0, given = 0;
  // True when trimming freed less than 1 MiB and the thread's own give-back more than 2 MiB, out
  // of the roughly 2.8 MiB it had freed. The terms are added rather than subtracted because size_t
  // would wrap if given exceeded trimmed.
  auto visto = [&] { return trimmed + (1u << 20) > held && given + (2u << 20) < trimmed; };
  // Stops after the first round that shows both effects; otherwise the checks at the end judge the
  // fifth round.
  for (int vez = 0; vez < 5 && !(vez > 0 && visto()); ++vez) {
    malloc_trim(0);  // what earlier tests left in this thread's arena goes first
    rest::detail::KeepArenaTopsAgain();
    std::mutex mu;
    std::condition_variable cv;
    // Guarded by mu, it orders the two threads: 1 means the blocks are freed, 2 that the trim has
    // been measured, 3 that the thread has given its top back. The thread stays alive through both
    // earlier measures, so its exit cannot disturb them.
    int step = 0;
    auto go = [&](int to) {
      std::lock_guard lock(mu);
      step = to;
      cv.notify_all();
    };
    auto until = [&](int at) {
      std::unique_lock lock(mu);
      // Comparing with >= lets a waiter that arrives late pass at once, even if the step has
      // already moved on.
      cv.wait(lock, [&] { return step >= at; });
    };
    // Below glibc's default mmap threshold of 128 KiB, so blocks come from the arena and not from
    // mappings of their own, and far above the thread cache's default limit, so freed blocks merge
    // into the top.
    constexpr size_t kBlock = 48 * 1024;
    std::thread thread([&] {
      // On the stack: a growing vector's buffers would lie between the blocks
      // and keep them from the arena's top until the thread's exit freed them.
      std::array<void*, 60> blocks;
      for (void*& b : blocks) {
        b = std::malloc(kBlock);
        std::memset(b, 1, kBlock);
      }
      for (void* b : blocks) std::free(b);  // some 2.8 MB free at the top of this thread's arena
      go(1);
      until(2);
      // Has to run on this thread, as it acts on the caller's own arena.
      rest::detail::GiveBackOwnArenaTop();
      go(3);
    });
    until(1);
    held = mallinfo2().arena;  // bytes the arenas hold from the system
    // Called from the main thread, it can't shrink the worker's arena top, so trimmed should stay
    // close to held.
    rest::detail::GiveBackFreedMemory();
    trimmed = mallinfo2().arena;
    go(2);
    until(3);
    given = mallinfo2().arena;
    // The thread holds references to mu, cv and step, so it must end before they leave scope.
    thread.join();
    rest::detail::KeepArenaTopsAgain();
  }
  EXPECT_GT(trimmed + (1u << 20), held) << "malloc_trim alone leaves the thread's arena top";
  EXPECT_LT(given + (2u << 20), trimmed) << "the thread hands its arena's top back";
}

}  // namespace
