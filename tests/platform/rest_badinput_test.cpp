// The REST server under hostile or broken input, end to end over HTTPS: deep
// and large JSON, bodies that do not parse, numbers out of range, bodies over
// the limit. The process must stay up, answer each with an error reply, and
// give back the memory a large body took.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

using rest_test::Client;
using rest_test::Reply;

class TBadInputSvc {
 public:
  int TextLength(const std::string& s) { return int(s.size()); }
  int Int(int v) { return v; }
  double Double(double v) { return v; }
  double Date(TDateTime v) { return v.Val; }
  bool Bool(bool v) { return v; }
  rest::Json EchoJson(const rest::Json& v) { return v; }
  int64_t JsonSize(const rest::Json& v) { return int64_t(v.Value().size()); }
  std::string Mixed(int i, double d, bool b, const std::string& s) {
    return std::to_string(i) + "|" + nlohmann::json(d).dump() + "|" + (b ? "true" : "false") + "|" + s;
  }
  // A method that parses JSON text itself.
  bool ParseText(const std::string& text) { return !rest::Json::Parse(text).IsNull(); }
  std::string Ping() { return "pong"; }
};

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// "[1,1,...,1]" or "[[],[],...]" of about `bytes` bytes.
std::string FlatArray(const std::string& item, size_t bytes) {
  std::string out = "[" + item;
  out.reserve(bytes + item.size() + 2);
  while (out.size() + item.size() + 2 <= bytes) out += "," + item;
  return out + "]";
}

constexpr size_t kMiB = 1024 * 1024;

// Resident memory of process `pid`.
size_t ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

std::unique_ptr<rest::Server> StartServer() {
  rest::ServerConfig config = rest_test::TestServerConfig(4, 2);
  auto server = std::make_unique<rest::Server>(config);
  rest::ServerClass<TBadInputSvc> cls("TBadInputSvc");
  cls.Method("TextLength", &TBadInputSvc::TextLength)
      .Method("Int", &TBadInputSvc::Int)
      .Method("Double", &TBadInputSvc::Double)
      .Method("Date", &TBadInputSvc::Date)
      .Method("Bool", &TBadInputSvc::Bool)
      .Method("EchoJson", &TBadInputSvc::EchoJson)
      .Method("JsonSize", &TBadInputSvc::JsonSize)
      .Method("Mixed", &TBadInputSvc::Mixed)
      .Method("ParseText", &TBadInputSvc::ParseText)
      .Method("Ping", &TBadInputSvc::Ping);
  server->AddClass(cls);
  server->Start(0);
  return server;
}

std::string Target(const std::string& path) { return "/cloud/service/TBadInputSvc/" + path; }

class RestBadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = StartServer(); }
  std::unique_ptr<rest::Server> server_;
};

TEST_F(RestBadInputTest, BadInputGetsAnErrorReplyAndTheServerGoesOn) {
  const std::string params_deep = R"({"_parameters":[)" + Nested(110000) + "]}";
  const std::string million = FlatArray("1234567", 8 * kMiB);  // "[1234567,...]"
  struct Case {
    const char* name;
    std::string verb, path, body;
    int status;
    std::string expect;      // 200: the whole reply; else a part of the error message
    std::string never = "";  // the error must not hold this (client data)
  } cases[] = {
      // Nesting is refused while parsing, wherever the JSON comes from.
      {"deep value for a text", "POST", "TextLength", params_deep, 500, "nested too deeply (parameter 1)"},
      {"deep JSON parameter", "POST", "EchoJson", Nested(80000), 500, "nested too deeply (parameter 1)"},
      {"deep JSON in the path", "GET", "EchoJson/" + Repeat("%5B", 2000), "", 500, "nested too deeply"},
      {"deep text parsed by the method", "GET", "ParseText/" + Repeat("%5B", 20000), "", 500, "nested too deeply"},
      {"512 levels are fine", "POST", "EchoJson", Nested(512), 200, R"({"result":[)" + Nested(512) + "]}"},
      {"513 levels are not", "POST", "EchoJson", Nested(513), 500, "nested too deeply"},
      // Memory: a flat array of a million numbers is a body; 8 MiB of tiny arrays is not.
      {"many tiny values", "POST", "JsonSize", FlatArray("[]", 8 * kMiB), 500, "is too large (parameter 1)"},
      {"a million numbers", "POST", "JsonSize", million, 200,
       R"({"result":[)" + std::to_string((million.size() - 1) / 8) + "]}"},
      // The body is parsed only when the method reads from it.
      {"no parameters, broken body", "POST", "Ping", "{not json", 200, R"({"result":["pong"]})"},
      {"no parameters, deep body", "POST", "Ping", Nested(4 * kMiB), 200, R"({"result":["pong"]})"},
      {"parameters all in the path", "POST", "Int/5", "{not json", 200, R"({"result":[5]})"},
      // A body that does not parse is an error for what would come from it.
      {"truncated parameters", "POST", "Mixed", R"({"_parameters":[7,"2,5",true,"secret")", 500,
       "not valid JSON (parameter 1)", "secret"},
      {"truncated after the path", "POST", "Mixed/7/2,5", R"({"_parameters":[true,"secret")", 500,
       "not valid JSON (parameter 3)", "secret"},
      {"broken JSON parameter", "POST", "EchoJson", R"({"a":"secret")", 500, "not valid JSON", "secret"},
      {"parameters not an array", "POST", "Int", R"({"_parameters":{"a":1}})", 500, "not an array"},
      {"the same, well formed", "POST", "Mixed", R"({"_parameters":[7,"2,5",true,"x"]})", 200,
       R"({"result":["7|2.5|true|x"]})"},
      // Numbers out of range are errors, from the path as from the body.
      {"integer 1e400 in the body", "POST", "Int", R"({"_parameters":[1e400]})", 500, "(parameter 1)"},
      {"integer 1e-400 in the body", "POST", "Int", R"({"_parameters":[1e-400]})", 500, "(parameter 1)"},
      {"integer 1e400 in the path", "GET", "Int/1e400", "", 500, "parameter 1"},
      {"integer beyond int in the body", "POST", "Int", R"({"_parameters":[2147483648]})", 500, "parameter 1"},
      {"double 1e400 in the body", "POST", "Double", R"({"_parameters":[1e400]})", 500, "(parameter 1)"},
      {"double 1e400 in the path", "GET", "Double/1e400", "", 500, "parameter 1"},
      {"double 1e-400 in the body", "POST", "Double", R"({"_parameters":[1e-400]})", 500, "(parameter 1)"},
      {"double 1e-400 in the path", "GET", "Double/1e-400", "", 500, "parameter 1"},
      {"double 1e-400 as text in the body", "POST", "Double", R"({"_parameters":["1e-400"]})", 500, "parameter 1"},
      {"subnormal double in the body", "POST", "Double", R"({"_parameters":[1e-310]})", 200, R"({"result":[1e-310]})"},
      {"subnormal double in the path", "GET", "Double/1e-310", "", 200, R"({"result":[1e-310]})"},
      {"date that does not exist", "POST", "Date", R"({"_parameters":["2023-02-29"]})", 500, "parameter 1"},
      {"boolean 2", "POST", "Bool", R"({"_parameters":[2]})", 500, "parameter 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server_->Port());
    Reply r = client.Send(c.verb, Target(c.path), c.body);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(r.body, c.expect);
      continue;
    }
    auto body = nlohmann::json::parse(r.body, nullptr, false);
    ASSERT_TRUE(body.is_object() && body["error"].is_string()) << r.body.substr(0, 200);
    const std::string error = body["error"];
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    if (!c.never.empty()) {
      EXPECT_EQ(error.find(c.never), std::string::npos) << error;
    }
  }
  EXPECT_EQ(Client(server_->Port()).Send("GET", Target("Mixed/1/0,5/true/ok")).body, R"({"result":["1|0.5|true|ok"]})");
}

// A refused request is answered with Connection: close, whatever the client
// still sends is read and dropped (a body of 20 MB included, which the client
// sends in full before it reads), and TLS ends with the server's close_notify,
// so that the client reads the whole reply and a clean end.
TEST_F(RestBadInputTest, RequestsOverTheLimitsAreAnsweredBeforeTheConnectionCloses) {
  const std::string over(8 * kMiB + 1, 'x');
  std::string chunked;
  for (size_t sent = 0; sent < over.size(); sent += 64 * 1024) chunked += "10000\r\n" + over.substr(0, 65536) + "\r\n";
  chunked += "0\r\n\r\n";
  const std::string twenty(20 * 1000 * 1000, 'x');
  struct Case {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"body with Content-Length",
       "POST " + Target("TextLength") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(over.size()) +
           "\r\n\r\n" + over,
       413},
      {"a body of 20 MB",
       "POST " + Target("TextLength") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(twenty.size()) +
           "\r\n\r\n" + twenty,
       413},
      {"a length of 1 GB, nothing sent",
       "POST " + Target("TextLength") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", 413},
      {"chunked body",
       "POST " + Target("TextLength") + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, 413},
      {"header, then a body",
       "POST " + Target("TextLength/" + std::string(70000, 'x')) +
           " HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + std::string(kMiB, 'x'),
       431},
      {"not HTTP", "POST " + Target("TextLength") + " HTTP/1.1\r\nHost x\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server_->Port());
    Reply r = client.SendRaw(c.request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.keep_alive);
    EXPECT_EQ(client.HowServerClosed(), "close_notify");
  }
  EXPECT_EQ(Client(server_->Port()).Send("GET", Target("Ping")).body, R"({"result":["pong"]})");
}

// The server runs alone in a child process, so that what the test's client
// allocates does not count.
TEST(RestBadInputMemoryTest, LargeBodiesGiveTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps freed memory in quarantine and ignores
  // glibc's trimming: what this measures is the release build's behaviour.
  GTEST_SKIP() << "memory is not given back under AddressSanitizer";
#endif
  rest_test::Cert();  // made here, once
  int port_pipe[2], stop_pipe[2];
  ASSERT_EQ(pipe(port_pipe), 0);
  ASSERT_EQ(pipe(stop_pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(stop_pipe[1]);
    auto server = StartServer();
    int port = server->Port();
    char byte;
    if (write(port_pipe[1], &port, sizeof port) == sizeof port)
      (void)!read(stop_pipe[0], &byte, 1);  // until the test ends
    _exit(0);
  }
  close(stop_pipe[0]);
  struct Stop {  // however the test ends
    int fd;
    pid_t pid;
    ~Stop() {
      close(fd);
      waitpid(pid, nullptr, 0);
    }
  } stop{stop_pipe[1], child};
  int port = 0;
  ASSERT_EQ(read(port_pipe[0], &port, sizeof port), ssize_t(sizeof port));

  // Warm up: TLS, sessions, the worker threads' first arenas.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Client(port).Send("POST", Target("JsonSize"), "[1,2]").status, 200);
  const size_t start = ResidentBytes(child);
  {
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"JsonSize", FlatArray("1", 8 * kMiB)},   // accepted: about 4 million values
        {"JsonSize", FlatArray("[]", 8 * kMiB)},  // refused past the budget
        {"JsonSize", FlatArray(R"({"k":"abcdefgh"})", 8 * kMiB)},
        {"TextLength", R"({"_parameters":[)" + Nested(8 * kMiB / 2 - 20) + "]}"},
        {"Ping", Nested(4 * kMiB)},
    };
    // At once, so that several workers each take a share of malloc's arenas.
    std::vector<std::future<int>> running;
    for (const auto& [method, body] : calls)
      running.push_back(std::async(
          std::launch::async, [&, method = method] { return Client(port).Send("POST", Target(method), body).status; }));
    for (auto& f : running) EXPECT_NE(f.get(), 0);
  }
  // The server frees after it replies: give it a moment.
  size_t now = 0;
  for (int i = 0; i < 50; ++i) {
    now = ResidentBytes(child);
    if (now <= start + 64 * kMiB) break;
    usleep(100 * 1000);
  }
  EXPECT_LE(now, start + 64 * kMiB) << "start " << start / kMiB << " MiB, now " << now / kMiB << " MiB";
  EXPECT_EQ(Client(port).Send("GET", Target("Ping")).body, R"({"result":["pong"]})");
}

}  // namespace
