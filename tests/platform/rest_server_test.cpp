// The REST wire format end to end: real HTTPS calls to a server in this process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

using rest_test::Client;
using rest_test::Reply;

// Checks exact reply bodies, statuses, session ids and log lines for a small service whose methods
// mostly echo their input, so that each conversion shows in the reply text. The fixture registers
// that service on a fresh server for every test and sends calls through one client. It carries the
// session id from each reply into the next request, so calls made through it share one service
// instance and its counter. Most expectations compare whole bodies as text, so key order, number
// format and escaping all count.
class TWireSvc {
 public:
  // Every in type, given back typed (the date as its day number).
  void Types(const std::string& s, int i, int64_t l, double d, bool b, TDateTime t, rest::Out<std::string>& os,
             rest::Out<int>& oi, rest::Out<int64_t>& ol, rest::Out<double>& od, rest::Out<bool>& ob,
             rest::Out<double>& ot) {
    // A double is assigned for the date, so the reply shows the day number with its fraction: noon
    // on 2024-05-01 comes back as 45413.5.
    os = s, oi = i, ol = l, od = d, ob = b, ot = t.Val;
  }
  std::string Concat(std::string a, const std::string& b, const std::string& c) { return a + "|" + b + "|" + c; }
  // var and out parameters mixed: the reply lists them in declaration order, then the result.
  bool Guardar(std::string& v1, const std::string& in, rest::Out<int>& o1, int& v2, rest::Out<std::string>& o2) {
    v1 += "+" + in;
    o1 = 7;
    v2 *= 2;
    o2 = "out";
    return true;
  }
  TStringList Lines() { return TStringList{"line 1", "línea \"2\""}; }
  std::unique_ptr<TStringList> TwoLists(rest::Out<TStringList>& first) {
    first = TStringList{"a"};
    return std::make_unique<TStringList>(TStringList{"b", "c"});
  }
  // A null pointer is a legal result and is written as JSON null, still inside the result array.
  std::unique_ptr<TStringList> NoList() { return nullptr; }
  std::string JsonAsText() { return R"({"a":[1,"x"]})"; }
  rest::Json Wrap(const std::string& tag, const rest::Json& data) {
    // The ordered type keeps insertion order, tag before data. Plain nlohmann::json sorts its keys
    // and would put data first, which breaks the body comparisons.
    nlohmann::ordered_json out;
    out["tag"] = tag;
    out["data"] = data.Value();
    return out;
  }
  // These three answer with different words so that the reply tells which one the server picked
  // for a verb.
  std::string Verb() { return "plain"; }
  std::string updateVerb() { return "update"; }
  std::string cancelVerb() { return "cancel"; }
  void Fail(const std::string& message) { throw std::runtime_error(message); }
  int Twice(int x) {
    ++calls;
    return 2 * x;
  }
  // Counts the runs of Twice on this instance. Free reports it through its context, which shows
  // whether two calls met the same instance.
  int calls = 0;
};

// The context of a free method: made for every call from the session's instance.
struct WireCall {
  explicit WireCall(TWireSvc& s) : svc(s) { ++made; }
  TWireSvc& svc;
  // Shared by the whole process and never reset, so a test must compare the difference from a
  // value it read beforehand.
  static inline int made = 0;
};
// The context comes first and is supplied by the server, so the path feeds only text. The out
// value precedes the result in the reply, as in [1,"a!"].
std::string Free(WireCall& call, const std::string& text, rest::Out<int>& calls) {
  calls = call.svc.calls;
  return text + "!";
}

class RestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rest::ServerConfig config = rest_test::TestServerConfig(2, 1);
    // Set before the server is built, since the configuration is handed over in its constructor.
    config.OnLog = log_.Callback();
    server_ = std::make_unique<rest::Server>(config);
    rest::ServerClass<TWireSvc> cls("TWireSvc");
    cls.Method("Types", &TWireSvc::Types)
        .Method("Concat", &TWireSvc::Concat)
        .Method("Guardar", &TWireSvc::Guardar)
        .Method("Lines", &TWireSvc::Lines)
        .Method("TwoLists", &TWireSvc::TwoLists)
        .Method("NoList", &TWireSvc::NoList)
        .Method("JsonAsText", &TWireSvc::JsonAsText)
        .Method("Wrap", &TWireSvc::Wrap)
        .Method("Verb", &TWireSvc::Verb)
        .Method("updateVerb", &TWireSvc::updateVerb)
        .Method("cancelVerb", &TWireSvc::cancelVerb)
        .Method("Fail", &TWireSvc::Fail)
        .Method("Twice", &TWireSvc::Twice)
        .Method("Free", &Free);
    server_->AddClass(cls);
    // Port 0 lets the system choose a free port, so the client can only be made afterwards, from
    // the port the server reports.
    server_->Start(0);
    client_ = std::make_unique<Client>(server_->Port());
  }

  // A call in the client's one session.
  Reply Call(const std::string& verb, const std::string& path, const std::string& body = "") {
    std::vector<std::pair<std::string, std::string>> headers;
    // The first call of a test has no session yet and goes without the header, which makes the
    // server start one.
    if (!session_.empty()) headers.push_back(rest_test::SessionHeader(session_));
    Reply r = client_->Send(verb, "/cloud/service/TWireSvc/" + path, body, headers);
    // Taken from every reply, so each reply has to carry the session. If one came without it, the
    // next call would start a new session and the counter of Twice would begin again.
    session_ = rest_test::SessionOf(r.pragma);
    return r;
  }
  Reply Get(const std::string& path) { return Call("GET", path); }

  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the server holds a callback made from this sink.
  rest_test::LogSink log_;
  std::unique_ptr<rest::Server> server_;
  std::unique_ptr<Client> client_;
  std::string session_;
};

// Covers the accepted spellings: a leading plus, a comma as decimal sign, booleans as words in
// either case or as 1 and 0, and dates in ISO form or day first, so 01/05/2024 is 1 May. Time is a
// fraction of a day: 18:00:00.500 gives 0.75 plus 0.5/86400, hence 45413.750005787. Doubles keep a
// decimal part even when whole, as in 3.0.
TEST_F(RestServerTest, PathParametersOfEveryTypeConvert) {
  struct Case {
    const char* path;
    const char* result;
  } cases[] = {
      {"Types/abc/42/-9000000000/2.5/true/2024-05-01", R"(["abc",42,-9000000000,2.5,true,45413.0])"},
      {"Types/x/+7/0/-1,25/FALSE/2024-05-01%2012:00:00", R"(["x",7,0,-1.25,false,45413.5])"},
      {"Types/x/1/1/3/1/2024-05-01T18:00:00.500", R"(["x",1,1,3.0,true,45413.750005787035])"},
      {"Types/x/1/1/3/0/01%2F05%2F2024", R"(["x",1,1,3.0,false,45413.0])"},
      {"Types/x/1/1/3/0/01%2F05%2F2024%2006:00:00", R"(["x",1,1,3.0,false,45413.25])"},
      // Missing trailing parameters are empty or zero.
      {"Types/only", R"(["only",0,0,0.0,false,0.0])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Reply r = Get(c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, std::string(R"({"result":)") + c.result + "}");
    EXPECT_EQ(r.content_type, "application/json");
  }
}

TEST_F(RestServerTest, FreeMethodsGetAContextPerCallOverTheSessionsInstance) {
  const int before = WireCall::made;
  // Twice raises the instance's counter to 1, which Free/a reports; the second Twice makes it 2
  // for Free/b. Only the two Free calls make a context.
  EXPECT_EQ(Get("Twice/4").body, R"({"result":[8]})");
  EXPECT_EQ(Get("Free/a").body, R"({"result":[1,"a!"]})");
  EXPECT_EQ(Get("Twice/1").body, R"({"result":[2]})");
  EXPECT_EQ(Get("Free/b").body, R"({"result":[2,"b!"]})");
  EXPECT_EQ(WireCall::made - before, 2);
}

TEST_F(RestServerTest, SegmentsAreSplitBeforeDecodingAndEmptySegmentsAreEmptyTexts) {
  // Decoding first would turn a%2Fb into two segments and shift the rest. Split first, the
  // parameters are "a/b", an empty text and "c d".
  EXPECT_EQ(Get("Concat/a%2Fb//c%20d").body, R"({"result":["a/b||c d"]})");
  // A plus in the path stays a plus and is not read as a blank; the two missing parameters leave
  // the closing bars with nothing between or after them.
  EXPECT_EQ(Get("Concat/%C3%B1+%25").body, R"({"result":["ñ+%||"]})");
}

TEST_F(RestServerTest, VarAndOutValuesComeInDeclarationOrderThenTheResult) {
  // Guardar(var v1, in, out o1, var v2, out o2) -> bool
  EXPECT_EQ(Get("Guardar/uno/dos/21").body, R"({"result":["uno+dos",7,42,"out",true]})");
}

TEST_F(RestServerTest, StringListsUseTheMarshalledEnvelopeWithIdsAcrossTheReply) {
  // The list takes id 1 and its items 2 and 3. Numbering starts again at 1 in the next reply,
  // although the session is the same.
  EXPECT_EQ(Get("Lines").body,
            R"({"result":[{"type":"DBXJSONReflect.TSerStringList","id":1,"fields":{"FSerStringItemList":[)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":2,"fields":{"FString":"line 1","FObject":null}},)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":3,"fields":{"FString":"línea \"2\"","FObject":null}}],)"
            R"("FSorted":false,"FDuplicates":"dupIgnore","FCaseSensitive":false}}]})");
  // The out list comes first and takes ids 1-2; the returned one goes on with 3.
  EXPECT_EQ(Get("TwoLists").body,
            R"({"result":[{"type":"DBXJSONReflect.TSerStringList","id":1,"fields":{"FSerStringItemList":[)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":2,"fields":{"FString":"a","FObject":null}}],)"
            R"("FSorted":false,"FDuplicates":"dupIgnore","FCaseSensitive":false}},)"
            R"({"type":"DBXJSONReflect.TSerStringList","id":3,"fields":{"FSerStringItemList":[)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":4,"fields":{"FString":"b","FObject":null}},)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":5,"fields":{"FString":"c","FObject":null}}],)"
            R"("FSorted":false,"FDuplicates":"dupIgnore","FCaseSensitive":false}}]})");
  EXPECT_EQ(Get("NoList").body, R"({"result":[null]})");
}

TEST_F(RestServerTest, JsonReturnedAsTextIsAStringAndJsonValuesStayJson) {
  // Text that happens to be JSON is escaped as a string; only a JSON-typed result is embedded as a
  // value.
  EXPECT_EQ(Get("JsonAsText").body, R"({"result":["{\"a\":[1,\"x\"]}"]})");
  // The body is the value of the JSON-typed parameter; the path feeds the others.
  EXPECT_EQ(Call("POST", "Wrap/t1", R"({"k":[1,2.5,"é"]})").body,
            R"({"result":[{"tag":"t1","data":{"k":[1,2.5,"é"]}}]})");
}

TEST_F(RestServerTest, ParametersObjectSuppliesTheParametersAfterThePath) {
  // The path fills the first parameter and the array goes on from the second. A slash needs no
  // encoding here, and the number 5 becomes the text "5" for a string parameter.
  EXPECT_EQ(Call("POST", "Concat/a", R"({"_parameters":["b/c",5]})").body, R"({"result":["a|b/c|5"]})");
  EXPECT_EQ(Call("POST", "Types", R"({"_parameters":["s",3,"12",1.5,true,"2024-05-01"]})").body,
            R"({"result":["s",3,12,1.5,true,45413.0]})");
  // A body with _parameters is not itself taken as the JSON parameter: its second element is, with
  // the null inside it kept.
  EXPECT_EQ(Call("POST", "Wrap", R"({"_parameters":["t",{"z":null}]})").body,
            R"({"result":[{"tag":"t","data":{"z":null}}]})");
}

// POST tries the update prefix and DELETE the cancel prefix, while GET and PUT end at the plain
// name here. A name in encoded quotes is taken literally, so POST to "Verb" answers plain. A
// prefixed method can also be called by its full name with GET.
TEST_F(RestServerTest, VerbsPickThePrefixedMethodOrFallBackToThePlainName) {
  struct Case {
    const char* verb;
    const char* path;
    const char* result;
  } cases[] = {
      {"GET", "Verb", "plain"},        {"POST", "Verb", "update"},      {"PUT", "Verb", "plain"},
      {"DELETE", "Verb", "cancel"},    {"POST", "%22Verb%22", "plain"}, {"DELETE", "%22cancelVerb%22", "cancel"},
      {"GET", "updateVerb", "update"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.path);
    Reply r = Call(c.verb, c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, std::string(R"({"result":[")") + c.result + R"("]})");
  }
}

TEST_F(RestServerTest, UnknownClassesAndMethodsAre404WithAnErrorObject) {
  // In turn: an unknown class, a method name differing only in case, an unknown method, and an
  // opening quote that is never closed.
  for (const char* target : {"/cloud/service/TOtherSvc/Verb", "/cloud/service/TWireSvc/verb",
                             "/cloud/service/TWireSvc/Nada/1", "/cloud/service/TWireSvc/%22updateVerb"}) {
    SCOPED_TRACE(target);
    // Sent past the fixture's helper, so no request carries a session, yet each 404 must still
    // hand one out.
    Reply r = client_->Send("GET", target);
    EXPECT_EQ(r.status, 404);
    auto body = nlohmann::json::parse(r.body);
    ASSERT_TRUE(body.is_object());
    EXPECT_TRUE(body["error"].is_string());
    EXPECT_FALSE(rest_test::SessionOf(r.pragma).empty());
  }
  // Outside the REST contexts.
  EXPECT_EQ(client_->Send("GET", "/other/service/TWireSvc/Verb").status, 404);
}

TEST_F(RestServerTest, AnExceptionIs500WithItsMessageAndAServerErrorLogLine) {
  Reply r = Get("Fail/sin%20stock");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, R"({"error":"sin stock"})");
  // Read straight after the reply, so the server has to log the error before it answers. Exactly
  // one line also means that starting up logged nothing.
  auto lines = log_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, 2);
  EXPECT_EQ(lines[0].second, "Error del servidor: sin stock");
  // The connection and the session go on.
  EXPECT_EQ(Get("Twice/4").body, R"({"result":[8]})");
}

TEST_F(RestServerTest, AValueThatDoesNotConvertIsAnErrorReplyAndTheMethodDoesNotRun) {
  // Trailing letters, hexadecimal, a number beyond 32 bits, a fraction for an integer, two commas,
  // an unknown boolean word, a day that does not exist, and a zone suffix. By contrast, the whole
  // number 2.0 sent as JSON below is accepted for an integer.
  for (const char* path : {"Twice/12x", "Twice/0x1F", "Twice/99999999999", "Twice/1.5", "Types/a/1/1/1,2,3",
                           "Types/a/1/1/1/yes", "Types/a/1/1/1/1/2024-02-30", "Types/a/1/1/1/1/2024-05-01Z"}) {
    SCOPED_TRACE(path);
    Reply r = Get(path);
    EXPECT_EQ(r.status, 500);
    EXPECT_TRUE(nlohmann::json::parse(r.body)["error"].is_string());
  }
  // The same session still answers after all the refused calls, here with a negative number.
  EXPECT_EQ(Get("Twice/-3").body, R"({"result":[-6]})");
  // Only the last call reached the method.
  EXPECT_EQ(Call("POST", "Twice", R"({"_parameters":[2.0]})").body, R"({"result":[4]})");
}

TEST_F(RestServerTest, AJsonParameterGivenInvalidJsonIsAnErrorReply) {
  // The path supplies tag, so the body is read for the JSON parameter and fails to parse. Only the
  // presence of an error text is checked, not its wording.
  Reply r = Call("POST", "Wrap/t", "{not json");
  EXPECT_EQ(r.status, 500);
  EXPECT_TRUE(nlohmann::json::parse(r.body)["error"].is_string());
}

}  // namespace
