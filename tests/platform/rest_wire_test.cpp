// Text-to-value rules and header parsing of the REST transport, without HTTP.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/rest/core.h"
#include "platform/rest/json.h"
#include "platform/rest/wire.h"

namespace {

using namespace rest::wire;

TEST(RestWireTest, IntegersAreDecimalWithinTheTargetRange) {
  const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  struct Case {
    const char* text;
    std::optional<int64_t> value;  // nullopt: does not convert
  } cases[] = {
      {"0", 0},          {"", 0},           {"-17", -17},         {"+17", 17},          {"007", 7},
      {"2147483647", hi}, {"-2147483648", lo}, {"2147483648", {}}, {"1e3", {}},         {"0x10", {}},
      {"$10", {}},       {" 1", {}},        {"1 ", {}},           {"+-1", {}},          {"-", {}},
      {"1.0", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.value) EXPECT_EQ(ParseInteger(c.text, lo, hi), *c.value);
    else EXPECT_THROW(ParseInteger(c.text, lo, hi), EConvertError);
  }
}

TEST(RestWireTest, DoublesTakePointOrComma) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.5", 2.5}, {"2,5", 2.5},  {"-0,125", -0.125}, {"+3", 3.0},  {"5.", 5.0},     {",5", 0.5},
      {"1e3", 1000.0}, {"", 0.0}, {"1.234,5", {}},   {"1,2,3", {}}, {"nan", {}},     {"inf", {}},
      {"1e", {}},   {".", {}},     {"12abc", {}},     {"1e999", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.value) EXPECT_EQ(ParseDouble(c.text), *c.value);
    else EXPECT_THROW(ParseDouble(c.text), EConvertError);
  }
}

TEST(RestWireTest, BooleansAreTrueFalseInAnyCaseOrOneZero) {
  for (const char* t : {"true", "TRUE", "True", "1"}) EXPECT_TRUE(ParseBool(t)) << t;
  for (const char* f : {"false", "FaLsE", "0", ""}) EXPECT_FALSE(ParseBool(f)) << f;
  for (const char* bad : {"yes", "2", "t", " true"}) EXPECT_THROW(ParseBool(bad), EConvertError) << bad;
}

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
      {"2023-02-29", {}},              {"2024-13-01", {}},          {"2024-05-01 24:00:00", {}},
      {"2024-05-01 12:60:00", {}},     {"2024-05-01 12:00", {}},    {"2024-05-01T12:00:00Z", {}},
      {"2024-05-01 12:00:00.1234", {}}, {"01/05/2024 12:00:00.500", {}}, {"1/5/2024", {}},
      {"2024/05/01", {}},              {"20240501", {}},            {"2024-5-1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.value) EXPECT_EQ(ParseDateTime(c.text).Val, c.value->Val);
    else EXPECT_THROW(ParseDateTime(c.text), EConvertError);
  }
}

TEST(RestWireTest, PercentDecodingLeavesPlusAndBrokenEscapesAlone) {
  EXPECT_EQ(PercentDecode("a%2Fb%2fc"), "a/b/c");
  EXPECT_EQ(PercentDecode("%22Name%22"), "\"Name\"");
  EXPECT_EQ(PercentDecode("a+b%20c"), "a+b c");
  EXPECT_EQ(PercentDecode("100%"), "100%");
  EXPECT_EQ(PercentDecode("%zz%4"), "%zz%4");
  EXPECT_EQ(PercentDecode("%C3%B1"), "ñ");
}

TEST(RestWireTest, SessionIdIsTakenFromThePragmaHeader) {
  using rest::detail::SessionIdFromPragma;
  EXPECT_EQ(SessionIdFromPragma("dssession=AB12,dssessionexpires=2400000"), "AB12");
  EXPECT_EQ(SessionIdFromPragma("no-cache, dssession=CD34"), "CD34");
  EXPECT_EQ(SessionIdFromPragma("dssessionexpires=5,DSSESSION=EF56"), "EF56");
  EXPECT_EQ(SessionIdFromPragma("no-cache"), "");
  EXPECT_EQ(SessionIdFromPragma(""), "");
}

TEST(RestWireTest, UserNameComesFromBasicAuthorizationOnly) {
  using rest::detail::UserFromAuthorization;
  EXPECT_EQ(UserFromAuthorization("Basic WkVLVDpzZWNyZXQ="), "ZEKT");  // ZEKT:secret
  EXPECT_EQ(UserFromAuthorization("basic WkVLVA=="), "ZEKT");         // no password
  EXPECT_EQ(UserFromAuthorization("Basic OnNlY3JldA=="), "");         // :secret
  EXPECT_EQ(UserFromAuthorization("Bearer abc"), "");
  EXPECT_EQ(UserFromAuthorization("Basic !!!"), "");
  EXPECT_EQ(UserFromAuthorization(""), "");
}

}  // namespace

namespace {

TEST(RestJsonTest, ParseKeepsKeyOrderAndCopiesAreIndependent) {
  rest::Json a = rest::Json::Parse(R"( {"z": 1, "a": [true, null, "ñ"]} )");
  EXPECT_EQ(a.Dump(), R"({"z":1,"a":[true,null,"ñ"]})");
  rest::Json b = a;
  b.Value()["z"] = 2;
  EXPECT_EQ(a.Dump(), R"({"z":1,"a":[true,null,"ñ"]})");
  rest::Json c = std::move(b);
  EXPECT_EQ(c.Dump(), R"({"z":2,"a":[true,null,"ñ"]})");
  EXPECT_TRUE(rest::Json().IsNull());
  EXPECT_THROW(rest::Json::Parse("{\"a\":"), EConvertError);
  EXPECT_THROW(rest::Json::Parse(""), EConvertError);
}

}  // namespace
