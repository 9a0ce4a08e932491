// The HTTPS side of the REST server: TLS version, size limits, the bound on
// waiting calls, the bounds on open connections and who gives way past them,
// certificate loading, stop and restart.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/ssl.h>
#include <boost/beast/http/parser.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <thread>

#include "platform/errors.h"
#include "platform/rest/body.h"
#include "platform/rest/connections.h"
#include "platform/rest/core.h"
#include "platform/rest/server.h"
#include "platform/rest/workers.h"
#include "rest_gate.h"
#include "restclient/https_client.h"

namespace {

using namespace std::chrono_literals;
using rest_test::Client;
using rest_test::Gate;
using rest_test::Reply;

Gate* g_gate = nullptr;
std::atomic<int> g_calls{0};

class TTransportSvc {
 public:
  int Length(const std::string& text) { return (++g_calls, int(text.size())); }
  int BodyLength(const rest::Json& body) { return (++g_calls, int(body.Value().get_ref<const std::string&>().size())); }
  std::string Block() {
    g_gate->Pass();
    return "done";
  }
  std::string Big() { return (++g_calls, std::string(64 * 1024, 'b')); }
};

class RestTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = 0;
    g_gate = &gate_;
  }
  // A test that ends early (a failed assertion) must not leave a call stuck
  // at the gate: open it and stop the server while the gate still exists.
  void TearDown() override {
    gate_.Open();
    server_.reset();
    g_gate = nullptr;
  }

  rest::ServerConfig Config() {
    rest::ServerConfig config = rest_test::TestServerConfig(2, 2);
    return config;
  }

  void StartServer(rest::ServerConfig config) {
    server_ = std::make_unique<rest::Server>(config);
    rest::ServerClass<TTransportSvc> cls("TTransportSvc");
    cls.Method("Length", &TTransportSvc::Length)
        .Method("BodyLength", &TTransportSvc::BodyLength)
        .Method("Block", &TTransportSvc::Block)
        .Method("Big", &TTransportSvc::Big);
    server_->AddClass(cls);
    server_->Start(0);
  }

  std::string Target(const std::string& rest) { return "/cloud/service/TTransportSvc/" + rest; }

  // A normal client's 20 calls, each on a new connection from `from` (""
  // any), `after_each` after each: how many were answered.
  int NormalCallsAnswered(const std::string& from, const std::function<void()>& after_each) {
    int answered = 0;
    for (int call = 0; call < 20; ++call) {
      try {
        Client normal(server_->Port(), "", from);
        answered += normal.Send("GET", Target("Length/abc")).body == R"({"result":[3]})";
      } catch (const std::exception& e) {
        ADD_FAILURE() << "call " << call << ": " << e.what();
      }
      after_each();
    }
    return answered;
  }

  Gate gate_;  // outlives the server: calls of Block wait on it
  std::unique_ptr<rest::Server> server_;
};

TEST_F(RestTransportTest, OnlyTls12IsAccepted) {
  StartServer(Config());
  struct Case {
    int version;
    bool accepted;
  } cases[] = {{TLS1_VERSION, false}, {TLS1_1_VERSION, false}, {TLS1_2_VERSION, true}, {TLS1_3_VERSION, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    std::string error = rest_test::HandshakeError(server_->Port(), c.version);
    if (c.accepted) {
      EXPECT_EQ(error, "");
    } else {
      // The server answers the offer with a protocol-version alert.
      EXPECT_NE(error.find("protocol version"), std::string::npos) << error;
    }
  }
}

// Memory the process's allocator has handed out and not taken back.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// `connections` TLS connections to `port` held by a child process (whose
// memory is its own), each past its handshake and then silent, until the
// object goes.
class ConnectionsOfAnotherProcess {
 public:
  ConnectionsOfAnotherProcess(int port, int connections) {
    int ready[2];
    int done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      int status = 0;
      std::vector<std::unique_ptr<Client>> held;
      try {
        for (int i = 0; i < connections; ++i) held.push_back(std::make_unique<Client>(port));
      } catch (...) {
        status = 1;
      }
      char byte = char(status);
      if (::write(ready[1], &byte, 1) == 1) (void)!::read(done[0], &byte, 1);
      ::_exit(status);
    }
    ::close(ready[1]);
    ::close(done[0]);
    ready_ = ready[0];
    done_ = done[1];
  }
  ~ConnectionsOfAnotherProcess() {
    ::close(done_);
    ::close(ready_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  ConnectionsOfAnotherProcess(const ConnectionsOfAnotherProcess&) = delete;
  ConnectionsOfAnotherProcess& operator=(const ConnectionsOfAnotherProcess&) = delete;

  // Whether all of them are open (the child's handshakes done).
  bool Opened() {
    pollfd p{ready_, POLLIN, 0};
    char byte = 1;
    return pid_ > 0 && ::poll(&p, 1, 30000) == 1 && ::read(ready_, &byte, 1) == 1 && byte == 0;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
  int done_ = -1;
};

// A connection waiting for its client holds no TLS buffer (a record's is
// 16 KiB each way), only TLS's state of the session and its own: a table of
// thousands of open connections stays within a few times the service's own
// memory.
TEST_F(RestTransportTest, AConnectionWaitingForItsClientHoldsLittleMemory) {
  rest::ServerConfig config = Config();
  config.MaxConnections = 1000;
  config.MaxConnectionsPerAddress = 1000;
  StartServer(config);
  { Client(server_->Port()).Send("GET", Target("Length/abc")); }  // what the first connection sets up once
  constexpr int kConnections = 100;
  constexpr std::size_t kAtMostEach = 20 * 1024;
  const std::size_t before = HeapInUse();
  ConnectionsOfAnotherProcess held(server_->Port(), kConnections);
  ASSERT_TRUE(held.Opened());
  // The server's side of the last handshakes may still be finishing.
  const auto until = std::chrono::steady_clock::now() + 5s;
  std::size_t each = 0;
  do {
    const std::size_t now = HeapInUse();
    each = now > before ? (now - before) / kConnections : 0;
    if (each > kAtMostEach) std::this_thread::sleep_for(10ms);
  } while (each > kAtMostEach && std::chrono::steady_clock::now() < until);
  EXPECT_LE(each, kAtMostEach);
}

// A body takes memory as it comes, not as its Content-Length declares: a
// client that declares megabytes and sends them slowly makes the server hold
// what it sent only; a whole body comes whole.
TEST(RestRequestBody, TakesMemoryAsItComesNotAsDeclared) {
  namespace http = boost::beast::http;
  struct Case {
    std::size_t declared;
    std::size_t sent;
    std::size_t held_at_most;
  } cases[] = {{8'000'000, 100, 64 * 1024}, {8'000'000, 300'000, 1024 * 1024}, {5, 5, 64 * 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    http::request_parser<rest::detail::RequestBody> parser;
    parser.body_limit(c.declared);
    const std::string header = std::string("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: ")
                                   .append(std::to_string(c.declared))
                                   .append("\r\n\r\n");
    const std::string message = header + std::string(c.sent, 'a');
    boost::beast::error_code ec;
    std::size_t used = 0;
    while (used < message.size() && !ec) {
      const std::size_t n = parser.put(boost::asio::buffer(message.data() + used, message.size() - used), ec);
      if (n == 0) break;
      used += n;
    }
    ASSERT_FALSE(ec && ec != http::error::need_more) << ec.message();
    EXPECT_EQ(parser.get().body(), std::string(c.sent, 'a'));
    EXPECT_LE(parser.get().body().capacity(), c.held_at_most);
    EXPECT_EQ(parser.is_done(), c.sent == c.declared);
  }
}

TEST_F(RestTransportTest, LongUrlsUpTo64KiBAreServedAndLongerOnesRefused) {
  StartServer(Config());
  Client c(server_->Port());
  const std::string text(60000, 'x');
  Reply ok = c.Send("GET", Target("Length/" + text));
  EXPECT_EQ(ok.body, R"({"result":[60000]})");

  Reply refused = c.Send("GET", Target("Length/" + std::string(70000, 'x')));
  EXPECT_EQ(refused.status, 431);
  EXPECT_TRUE(c.ServerClosed());
  EXPECT_EQ(g_calls, 1);
}

TEST_F(RestTransportTest, ABodyOver8MiBIsRefusedBeforeItIsRead) {
  StartServer(Config());
  {
    Client c(server_->Port());
    Reply refused = c.SendRaw("POST " + Target("BodyLength") +
                              " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                              "Content-Length: 8388609\r\n\r\n");
    EXPECT_EQ(refused.status, 413);
    EXPECT_TRUE(c.ServerClosed());
  }
  // 8 MiB exactly is still a request.
  Client c(server_->Port());
  const std::string body = "\"" + std::string(8 * 1024 * 1024 - 2, 'a') + "\"";
  EXPECT_EQ(c.Send("POST", Target("BodyLength"), body).body, R"({"result":[8388606]})");
  EXPECT_EQ(g_calls, 1);
}

// The body's bound is a setting: past it a request is refused before its
// body is read, at it the request is served.
TEST_F(RestTransportTest, ABodyPastTheSetBoundIsRefused) {
  rest::ServerConfig config = Config();
  config.MaxRequestBody = 1024;
  StartServer(config);
  for (const std::size_t size : {std::size_t(1024), std::size_t(1025)}) {
    SCOPED_TRACE(size);
    Client c(server_->Port());
    const Reply r = c.Send("POST", Target("BodyLength"), "\"" + std::string(size - 2, 'a') + "\"");
    EXPECT_EQ(r.status, size <= 1024 ? 200 : 413);
  }
  EXPECT_EQ(g_calls, 1);
}

TEST_F(RestTransportTest, AClientThatExpects100ContinueGetsItBeforeSendingTheBody) {
  StartServer(Config());
  Client c(server_->Port());
  c.Write("POST " + Target("BodyLength") + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(c.ReadReply().status, 100);
  c.Write("\"abc\"");
  EXPECT_EQ(c.ReadReply().body, R"({"result":[3]})");
}

TEST_F(RestTransportTest, CallsBeyondTheWaitingLimitGet503) {
  Gate& gate = gate_;
  rest::ServerConfig config = Config();
  config.Workers = 1;
  config.MaxWaitingCalls = 1;
  StartServer(config);

  auto call = [&] {
    return std::async(std::launch::async, [&] { return Client(server_->Port()).Send("GET", Target("Block")); });
  };
  auto running = call();
  ASSERT_TRUE(gate.WaitInside(1));
  // One of these two waits for the worker; the other finds the queue full.
  auto second = call();
  auto third = call();
  bool refused = false;
  for (int i = 0; i < 500 && !refused; ++i) {
    for (auto* f : {&second, &third})
      if (f->wait_for(10ms) == std::future_status::ready) refused = true;
  }
  ASSERT_TRUE(refused);
  gate.Open();
  std::vector<int> statuses = {running.get().status, second.get().status, third.get().status};
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 503}));
  // Room again once the worker is free.
  EXPECT_EQ(Client(server_->Port()).Send("GET", Target("Block")).status, 200);
}

TEST_F(RestTransportTest, CertificatesThatDoNotLoadFailTheStartWithoutLeakingThePassPhrase) {
  struct Case {
    const char* name;
    std::function<void(rest::ServerConfig&)> change;
  } cases[] = {
      {"wrong pass phrase", [](rest::ServerConfig& c) { c.KeyPassphrase = [] { return std::string("not-it"); }; }},
      {"no certificate file", [](rest::ServerConfig& c) { c.CertFile += ".missing"; }},
      {"no key file", [](rest::ServerConfig& c) { c.KeyFile += ".missing"; }},
      {"key in place of the certificate", [](rest::ServerConfig& c) { c.CertFile = c.KeyFile; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rest::ServerConfig config = Config();
    c.change(config);
    rest::Server server(config);
    try {
      server.Start(0);
      ADD_FAILURE() << "started";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("Could not load certificate"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find(rest_test::KeyPassphrase()), std::string::npos);
    }
    EXPECT_FALSE(server.Running());
  }
}

TEST_F(RestTransportTest, StopClosesTheListenerAndConnectionsAndStartServesAgain) {
  StartServer(Config());
  const int port = server_->Port();
  Client connected(port);
  EXPECT_EQ(connected.Send("GET", Target("Length/abc")).status, 200);

  server_->Stop();
  EXPECT_FALSE(server_->Running());
  EXPECT_TRUE(connected.ServerClosed());
  EXPECT_THROW(Client{port}, std::exception);

  server_->Start(port);  // the same port again at once
  EXPECT_TRUE(server_->Running());
  EXPECT_EQ(server_->Port(), port);
  EXPECT_EQ(Client(port).Send("GET", Target("Length/abcd")).body, R"({"result":[4]})");
  EXPECT_THROW(server_->Start(0), Exception);  // already running
}

TEST_F(RestTransportTest, StopAlsoClosesAConnectionWhoseCallIsStillRunning) {
  Gate& gate = gate_;
  StartServer(Config());  // two I/O threads: each connection below gets one of its own
  Client idle(server_->Port());
  Client calling(server_->Port());
  calling.Write("GET " + Target("Block") + " HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(gate.WaitInside(1));

  const auto stopped = std::chrono::steady_clock::now();
  server_->Stop();
  // Closed at once, not when the call ends (the gate would let it go after 10 s).
  EXPECT_TRUE(calling.ServerClosed());
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 5s);
  EXPECT_TRUE(idle.ServerClosed());
  gate.Open();
}

TEST_F(RestTransportTest, ConnectionCloseEndsTheConnectionAfterTheReply) {
  StartServer(Config());
  Client c(server_->Port());
  Reply r = c.Send("GET", Target("Length/ab"), "", {{"Connection", "close"}});
  EXPECT_EQ(r.body, R"({"result":[2]})");
  EXPECT_FALSE(r.keep_alive);
  EXPECT_TRUE(c.ServerClosed());
}

// A TCP connection that never starts TLS (or that sends what it is given),
// from a loopback address of its own.
class RawConnection {
 public:
  RawConnection(int port, const std::string& from) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
      throw std::runtime_error("raw connection from " + from);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Whether the server ends the connection within `wait`.
  bool ClosedWithin(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(wait.count())) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_;
};

// Whether a TCP connection to `to`:port is accepted.
bool Reaches(int port, const std::string& to) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(uint16_t(port));
  ::inet_pton(AF_INET, to.c_str(), &server.sin_addr);
  const bool reached = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
  if (fd >= 0) ::close(fd);
  return reached;
}

// The server listens on the address the configuration names, every IPv4
// interface when it names none; one it cannot listen on fails the start, as
// a ListenAddressError when it is none of this machine's.
TEST_F(RestTransportTest, TheServerListensOnTheConfiguredAddressOnly) {
  struct Case {
    const char* address;
    bool at_1, at_2;  // reached at 127.0.0.1, at 127.0.0.2
  };
  const Case cases[] = {{"", true, true}, {"127.0.0.1", true, false}, {"127.0.0.2", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    rest::ServerConfig config = Config();
    config.ListenAddress = c.address;
    StartServer(config);
    EXPECT_EQ(Reaches(server_->Port(), "127.0.0.1"), c.at_1);
    EXPECT_EQ(Reaches(server_->Port(), "127.0.0.2"), c.at_2);
    server_.reset();
  }
  // An address no start can listen on, unlike a port another holds for a while.
  for (const char* address : {"no address", "localhost:9104", "192.0.2.1"}) {  // not one of this machine's
    SCOPED_TRACE(address);
    rest::ServerConfig config = Config();
    config.ListenAddress = address;
    try {
      StartServer(config);
      ADD_FAILURE() << "started";
    } catch (const rest::ListenAddressError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Could not listen on port 0 of " + std::string(address) + ": ", 0), 0u)
          << e.what();
    }
    server_.reset();
  }
  StartServer(Config());
  rest::Server second(Config());
  try {
    second.Start(server_->Port());
    ADD_FAILURE() << "started on a port taken";
  } catch (const rest::ListenAddressError& e) {
    ADD_FAILURE() << e.what();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Could not listen on port " + std::to_string(server_->Port()) + ": ", 0), 0u)
        << e.what();
  }
}

// Answers or not: a connection the server has closed fails to send.
bool Answers(Client& c, const std::string& target) {
  try {
    return c.Send("GET", target).status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

// A full table of connections, or a caller's full share of it, makes room
// for a new one. A caller at its share, or holding the most, gives its own
// newest; else the caller holding two more than the new one's, when there is
// one, gives the connection waiting longest for its client (a request sent
// slowly waits as long as it has been sent); when every caller holds one,
// that connection whatever its caller, at whatever rate it sends. Never one
// whose call runs; else the new one is closed at once, and a line says so
// once a minute per address.
TEST_F(RestTransportTest, ANewConnectionTakesThePlaceOfTheOneThatMadeLeastProgressForLongest) {
  enum class State { Waiting, Slow, Sending, Running };
  struct Holder {
    int address;  // 127.0.0.<address>
    State state;
  };
  struct Case {
    const char* name;
    size_t per_address;  // MaxConnectionsPerAddress; MaxConnections is 4
    std::vector<Holder> holders;
    int newcomer;   // its address
    int gives_way;  // the holder that goes; -1 none, the newcomer is refused
  };
  using S = State;
  const Case cases[] = {
      {"its caller at its share: its newest", 2, {{1, S::Waiting}, {1, S::Waiting}}, 1, 1},
      {"the new one's caller holding most: its newest",
       4,
       {{2, S::Waiting}, {1, S::Waiting}, {1, S::Waiting}, {1, S::Waiting}},
       1,
       3},
      {"of the callers holding most, a request sent slowly before a later wait",
       4,
       {{1, S::Waiting}, {2, S::Slow}, {2, S::Waiting}, {3, S::Waiting}},
       4,
       1},
      {"a client holding one keeps it while others hold more",
       4,
       {{1, S::Slow}, {2, S::Waiting}, {2, S::Waiting}, {3, S::Waiting}},
       4,
       1},
      {"a running call never gives way", 4, {{1, S::Running}, {1, S::Slow}, {2, S::Running}, {3, S::Waiting}}, 4, 1},
      {"none other holding more than the new one's caller",
       4,
       {{1, S::Waiting}, {1, S::Waiting}, {2, S::Running}, {2, S::Running}},
       2,
       -1},
      {"each caller holding one: the one waiting longest",
       4,
       {{1, S::Waiting}, {2, S::Waiting}, {3, S::Waiting}, {4, S::Waiting}},
       5,
       0},
      {"each holding one: a request sent slowly waits as long as it has been sent",
       4,
       {{1, S::Slow}, {2, S::Waiting}, {3, S::Waiting}, {4, S::Waiting}},
       5,
       0},
      {"each holding one: a request sent at a normal rate waits as long as it has been sent",
       4,
       {{1, S::Sending}, {2, S::Waiting}, {3, S::Running}, {4, S::Running}},
       5,
       0},
      {"only normal rates and running calls: no rate keeps its place",
       4,
       {{1, S::Sending}, {2, S::Running}, {3, S::Running}, {4, S::Running}},
       5,
       0},
      {"only running calls", 4, {{1, S::Running}, {2, S::Running}, {3, S::Running}, {4, S::Running}}, 5, -1},
  };
  const std::string length = "GET " + Target("Length/") + " HTTP/1.1\r\n";
  // 32 kB of a header at once: at a normal rate for a minute.
  const std::string sending = length + "X-Pad: " + std::string(32000, 'p');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rest_test::LogSink log;
    Gate& gate = gate_;
    {
      std::lock_guard lock(gate.mu);  // the last case's calls have all left it
      gate.open = false;
      gate.inside = 0;
    }
    rest::ServerConfig config = Config();
    config.Workers = 4;
    config.MaxConnections = 4;
    config.MaxConnectionsPerAddress = c.per_address;
    config.OnLog = log.Callback();
    StartServer(config);
    auto from = [](int address) { return "127.0.0." + std::to_string(address); };
    std::vector<std::unique_ptr<Client>> held;
    int running = 0;
    for (const Holder& h : c.holders) {
      held.push_back(std::make_unique<Client>(server_->Port(), "", from(h.address)));
      if (h.state == S::Slow) held.back()->Write(length);
      if (h.state == S::Sending) held.back()->Write(sending);
      if (h.state == S::Running) {
        held.back()->Write("GET " + Target("Block") + " HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(gate.WaitInside(++running));
      }
    }
    // A request line a while ago and nothing since is slower than any client sends.
    std::this_thread::sleep_for(300ms);
    std::unique_ptr<Client> newcomer;
    try {
      newcomer = std::make_unique<Client>(server_->Port(), "", from(c.newcomer));
    } catch (const std::exception&) {
    }
    EXPECT_EQ(newcomer != nullptr, c.gives_way >= 0);
    if (newcomer) {
      EXPECT_TRUE(Answers(*newcomer, Target("Length/ab")));
    }
    gate.Open();
    for (size_t i = 0; i < held.size(); ++i) {
      SCOPED_TRACE("holder " + std::to_string(i));
      bool answers = false;
      try {
        if (c.holders[i].state == S::Waiting) answers = Answers(*held[i], Target("Length/ab"));
        if (c.holders[i].state == S::Slow || c.holders[i].state == S::Sending) {
          held[i]->Write(c.holders[i].state == S::Slow ? "Host: x\r\n\r\n" : "\r\nHost: x\r\n\r\n");
          answers = held[i]->ReadReply().body == R"({"result":[0]})";
        }
        if (c.holders[i].state == S::Running) answers = held[i]->ReadReply().body == R"({"result":["done"]})";
      } catch (const std::exception&) {
      }
      EXPECT_EQ(answers, int(i) != c.gives_way);
    }
    std::vector<std::string> refusals;
    for (const auto& [level, text] : log.Lines())
      if (text.rfind("Conexi\xC3\xB3n rechazada", 0) == 0) refusals.push_back(text);
    const std::vector<std::string> refused = {"Conexi\xC3\xB3n rechazada desde " + from(c.newcomer) +
                                              ": l\xC3\xADmite de 4 conexiones abiertas"};
    EXPECT_EQ(refusals, c.gives_way < 0 ? refused : std::vector<std::string>{});
    held.clear();
    newcomer.reset();
    server_.reset();
  }
}

// The table full of a stranger's connections from ten addresses, or from the
// address of a proxy the clients come through, each at least a moment old: a
// normal client gets every call answered, each on a connection of its own,
// while the stranger opens one more after each.
TEST_F(RestTransportTest, AFullTableOfAStrangersConnectionsLetsANormalClientIn) {
  enum class Flood { Raw, TlsIdle, HalfRequest };
  struct Case {
    const char* name;
    Flood flood;
    int addresses;        // the stranger's, from 127.0.0.11 on; 0: the proxy's, 127.0.0.1, the client's too
    const char* trusted;  // ServerConfig::TrustedProxies
  };
  const Case cases[] = {
      {"raw TCP from ten addresses", Flood::Raw, 10, ""},
      {"TLS and nothing more from ten addresses", Flood::TlsIdle, 10, ""},
      {"half a request from ten addresses", Flood::HalfRequest, 10, ""},
      {"raw TCP from the trusted proxy's address", Flood::Raw, 0, "127.0.0.1"},
      {"raw TCP from the proxy's address, not trusted", Flood::Raw, 0, ""},
  };
  constexpr size_t kTable = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rest::ServerConfig config = Config();
    config.MaxConnections = kTable;
    config.MaxConnectionsPerAddress = kTable / 2;
    config.TrustedProxies = c.trusted;
    StartServer(config);
    std::vector<std::unique_ptr<RawConnection>> raw;
    std::vector<std::unique_ptr<Client>> tls;
    int next = 0;
    auto stranger = [&] {
      const std::string from = c.addresses ? "127.0.0." + std::to_string(11 + next++ % c.addresses) : "127.0.0.1";
      if (c.flood == Flood::Raw) return raw.push_back(std::make_unique<RawConnection>(server_->Port(), from));
      // The table may close a stranger's new connection before its
      // handshake: that is the stranger's lot, not the client's.
      try {
        tls.push_back(std::make_unique<Client>(server_->Port(), "", from));
        if (c.flood == Flood::HalfRequest) tls.back()->Write("GET " + Target("Length/") + " HTTP/1.1\r\n");
      } catch (const std::exception&) {
      }
    };
    for (size_t i = 0; i < kTable; ++i) stranger();
    // Half a request a moment ago and nothing since is slower than any client sends.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(NormalCallsAnswered("", stranger), 20);
    server_.reset();
  }
}

// The table full of a stranger's connections from ten addresses, and a
// churning address that opens three more raw connections between each
// normal connection's handshake and its call: every normal call is
// answered, and so is a booking sent half, paused and then finished while
// the churner opens ten more. A client calling at a normal rate never gives
// way to them.
TEST_F(RestTransportTest, AChurningAddressNeverTakesTheConnectionOfAClientCallingAtANormalRate) {
  enum class Flood { SlowHeader, SlowBody, Raw, TlsIdle };
  struct Case {
    const char* name;
    Flood flood;
  };
  const Case cases[] = {
      {"a header begun and never finished", Flood::SlowHeader},
      {"a body begun and never finished", Flood::SlowBody},
      {"raw TCP", Flood::Raw},
      {"TLS and nothing more", Flood::TlsIdle},
  };
  constexpr size_t kTable = 20;
  const std::string body = "\"" + std::string(200, 'r') + "\"";
  const std::string booking_head =
      "POST " + Target("BodyLength") +
      " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rest::ServerConfig config = Config();
    config.MaxConnections = kTable;
    config.MaxConnectionsPerAddress = 4;
    StartServer(config);
    std::vector<std::unique_ptr<RawConnection>> raw;
    std::vector<std::unique_ptr<Client>> tls;
    for (size_t i = 0; i < kTable; ++i) {
      const std::string from = "127.0.0." + std::to_string(11 + i % 10);
      if (c.flood == Flood::Raw) {
        raw.push_back(std::make_unique<RawConnection>(server_->Port(), from));
        continue;
      }
      tls.push_back(std::make_unique<Client>(server_->Port(), "", from));
      if (c.flood == Flood::SlowHeader) tls.back()->Write("GET " + Target("Length/") + " HTTP/1.1\r\n");
      if (c.flood == Flood::SlowBody) tls.back()->Write(booking_head + body.substr(0, 10));
    }
    std::this_thread::sleep_for(500ms);  // what they began, they now send slower than any client
    std::vector<std::unique_ptr<RawConnection>> churn;
    auto churner = [&](int connections) {
      for (int i = 0; i < connections; ++i)
        churn.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.0.30"));
    };
    int answered = 0;
    for (int call = 0; call < 20; ++call) {
      try {
        Client normal(server_->Port(), "", "127.0.0.2");
        churner(3);
        answered += normal.Send("GET", Target("Length/abc")).body == R"({"result":[3]})";
      } catch (const std::exception& e) {
        ADD_FAILURE() << "call " << call << ": " << e.what();
      }
    }
    EXPECT_EQ(answered, 20);
    try {
      Client booking(server_->Port(), "", "127.0.0.3");
      booking.Write(booking_head + body.substr(0, body.size() / 2));
      churner(10);
      booking.Write(body.substr(body.size() / 2));
      EXPECT_EQ(booking.ReadReply().body, R"({"result":[200]})");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the half-sent booking: " << e.what();
    }
    server_.reset();
  }
}

// The table full of slow connections, each from a caller of its own (a
// stranger with as many addresses as the table has places), renewed as
// they go: a normal client gets every call answered, each on a connection
// of its own.
TEST_F(RestTransportTest, SlowConnectionsFromAsManyCallersAsPlacesLetANormalClientIn) {
  enum class Flood { SlowHeader, SlowBody };
  struct Case {
    const char* name;
    Flood flood;
  };
  const Case cases[] = {{"a header begun and never finished", Flood::SlowHeader},
                        {"a body begun and never finished", Flood::SlowBody}};
  constexpr int kTable = 20;
  const std::string slow_body =
      "POST " + Target("BodyLength") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n\"";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rest::ServerConfig config = Config();
    config.MaxConnections = kTable;
    config.MaxConnectionsPerAddress = 4;
    StartServer(config);
    std::vector<std::unique_ptr<Client>> slow;
    int next = 0;
    auto stranger = [&] {
      const int n = next++;
      try {
        slow.push_back(std::make_unique<Client>(
            server_->Port(), "", "127.0." + std::to_string(1 + n / 200) + "." + std::to_string(1 + n % 200)));
        slow.back()->Write(c.flood == Flood::SlowHeader ? "GET " + Target("Length/") + " HTTP/1.1\r\nX-Pad: "
                                                        : slow_body);
      } catch (const std::exception&) {
        // refused: the table holds none it could take the place of
      }
    };
    for (int i = 0; i < kTable; ++i) stranger();
    std::this_thread::sleep_for(500ms);  // nothing more from them: slower than any client
    EXPECT_EQ(NormalCallsAnswered("127.0.0.2", stranger), 20);
    server_.reset();
  }
}

// Every place taken: a caller's new task takes the newest place of the
// caller holding the most, when that one holds two more than its own caller,
// and that task is refused instead of run; else the new one is refused. The
// tasks that wait run one caller after another.
// While the table of connections is full, one line a minute names the callers
// holding the most and what their connections wait for.
TEST(RestConnectionTable, AFullTableIsNamedOnceAMinute) {
  using rest::detail::Phase;
  struct Fake final : rest::detail::Seated, std::enable_shared_from_this<Fake> {
    explicit Fake(std::string caller) : Seated(std::move(caller)) {}
    std::shared_ptr<Seated> Hold() override { return shared_from_this(); }
    void GiveWay() override {}
  };
  rest_test::LogSink log;
  rest::detail::ConnectionTable table({.connections = 3, .per_caller = 3}, log.Callback(), {});
  std::vector<std::shared_ptr<Fake>> open;
  const auto admit = [&](const std::string& caller) {
    open.push_back(std::make_shared<Fake>(caller));
    EXPECT_TRUE(table.Admit(*open.back(), false).admitted) << caller;
  };
  struct Step {
    const char* caller;
    Phase phase;
  } const steps[] = {{"a", Phase::Idle}, {"a", Phase::Reading}, {"b", Phase::Running}};
  for (const Step& step : steps) {
    admit(step.caller);
    table.Enter(*open.back(), step.phase);
  }
  admit("c");  // full: a's connection waiting for its client gives way
  admit("d");
  std::vector<std::string> lines;
  for (const auto& [level, text] : log.Lines())
    if (text.starts_with("Tabla de conexiones llena")) lines.push_back(text);
  ASSERT_EQ(lines.size(), 1u);
  for (const char* part : {"(3 abiertas, 3 direcciones)",
                           " a 1 (0 esperando al cliente, 1 a medias, 0 con la llamada en espera, 0 en curso)",
                           " b 1 (0 esperando al cliente, 0 a medias, 0 con la llamada en espera, 1 en curso)",
                           " c 1 (1 esperando al cliente, 0 a medias, 0 con la llamada en espera, 0 en curso)"})
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
  for (auto& c : open) table.Closed(*c);
}

// Holds a pool's one worker from when `running` is set until `release` is.
void HoldTheWorker(rest::detail::WorkerPool& pool, std::promise<void>& running, std::promise<void>& release) {
  using rest::detail::WorkerPool;
  ASSERT_TRUE(pool.Submit(
      WorkerPool::NewLane(),
      [&] {
        running.set_value();
        release.get_future().wait();
      },
      WorkerPool::Waiting::Uncounted));
  running.get_future().wait();
}

TEST(RestWaitingPlaces, ACallerHoldingFewTakesAPlaceFromTheOneHoldingMost) {
  using rest::detail::WorkerPool;
  struct Case {
    const char* name;
    std::vector<std::string> waiting;  // the callers of the tasks in the four places, oldest first
    std::string caller;                // of the new task
    bool taken;                        // the new one has a place
    const char* log;                   // the tasks' letters as they ran; in capitals, refused
  };
  const Case cases[] = {
      {"one caller holding every place: its newest", {"a", "a", "a", "a"}, "b", true, "Spnqr"},
      {"two more than the new one's caller", {"a", "b", "a", "a"}, "b", true, "Spqrn"},
      {"one more only", {"a", "a", "b", "c"}, "b", false, "prsq"},
      {"each caller holding one", {"a", "b", "c", "d"}, "e", false, "pqrs"},
      {"the new one's own caller holding most", {"a", "a", "a", "b"}, "a", false, "psqr"},
  };
  struct Probe final : WorkerPool::Task {
    explicit Probe(std::string& log, char name) : log_(log), name_(name) {}
    void Run() override { log_ += name_; }
    void Refused() override { log_ += char(name_ - 'a' + 'A'); }
    std::string& log_;
    char name_;
  };
  const std::string names = "pqrs";  // of the tasks in the places; the new one is n
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    std::promise<void> running, release;
    {
      WorkerPool pool(1, 4);
      HoldTheWorker(pool, running, release);  // so that the tasks below wait in the places
      for (size_t i = 0; i < c.waiting.size(); ++i) {
        std::unique_ptr<WorkerPool::Task> task = std::make_unique<Probe>(log, names[i]);
        ASSERT_TRUE(pool.Submit(WorkerPool::NewLane(), task, WorkerPool::Waiting::Counted, c.waiting[i]));
      }
      std::unique_ptr<WorkerPool::Task> task = std::make_unique<Probe>(log, 'n');
      EXPECT_EQ(pool.Submit(WorkerPool::NewLane(), task, WorkerPool::Waiting::Counted, c.caller), c.taken);
      release.set_value();
    }  // the pool runs what waits
    EXPECT_EQ(log, c.log);
  }
}

// Strangers' tasks (password checks for callers the service does not know)
// take no waiting place, run on a quarter of the workers at most, and take
// turns with the other calls: a flood of them leaves every place and most
// workers to the others.
// While the places are full, one line a minute names who holds them and what
// the pool is doing; none while a place is free.
TEST(RestWaitingPlaces, AFullTableIsNamedOnceAMinute) {
  using rest::detail::WorkerPool;
  struct Case {
    const char* name;
    std::vector<std::string> waiting;  // the callers of the tasks in the places, oldest first
    std::vector<std::string> more;     // then submitted, one after another
    std::vector<std::string> lines;    // the log's lines
  } const cases[] = {
      {"a place free", {"a"}, {"b", "c"}, {}},
      {"full, a newcomer refused and another taking a place",
       {"a", "a", "b"},
       {"a", "c", "a"},
       {"Plazas de espera de llamadas llenas (3 en espera, de 2 direcciones; 1 de 1 trabajadores en curso, 0 con "
        "llamadas de desconocidos); las que m\xC3\xA1s tienen: a 2 en espera; b 1 en espera"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rest_test::LogSink log;
    std::promise<void> running, release;
    {
      WorkerPool pool(1, 3, log.Callback());
      HoldTheWorker(pool, running, release);
      for (const std::string& caller : c.waiting)
        ASSERT_TRUE(pool.Submit(
            WorkerPool::NewLane(), [] {}, WorkerPool::Waiting::Counted, caller));
      for (const std::string& caller : c.more)
        pool.Submit(
            WorkerPool::NewLane(), [] {}, WorkerPool::Waiting::Counted, caller);
      release.set_value();
    }
    std::vector<std::string> lines;
    for (const auto& [level, text] : log.Lines()) lines.push_back(text);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(RestWaitingPlaces, StrangersTakeNoPlaceAndAQuarterOfTheWorkersAtMost) {
  using rest::detail::WorkerPool;
  constexpr int kWorkers = 8;
  std::mutex mu;
  std::condition_variable cv;
  int strangers_running = 0, most_strangers = 0, others_run = 0;
  bool release = false;
  {
    WorkerPool pool(kWorkers, 2);
    // 100 strangers, each from its own address, each holding its worker until released.
    for (int i = 0; i < 100; ++i)
      ASSERT_TRUE(pool.Submit(
          WorkerPool::NewLane(),
          [&] {
            std::unique_lock lock(mu);
            most_strangers = std::max(most_strangers, ++strangers_running);
            cv.wait(lock, [&] { return release; });
            --strangers_running;
          },
          WorkerPool::Waiting::Stranger, "10.0.0." + std::to_string(i)))
          << i;
    // The other callers' calls still find places and workers, and run.
    for (int i = 0; i < 20; ++i) {
      auto task = WorkerPool::MakeTask([&] {
        std::lock_guard lock(mu);
        ++others_run;
        cv.notify_all();
      });
      ASSERT_TRUE(pool.Submit(WorkerPool::NewLane(), task, WorkerPool::Waiting::Counted, "site")) << i;
      std::unique_lock lock(mu);
      ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return others_run == i + 1; })) << i;
    }
    {
      std::lock_guard lock(mu);
      release = true;
    }
    cv.notify_all();
  }
  EXPECT_EQ(most_strangers, kWorkers / 4);
  EXPECT_EQ(others_run, 20);
}

// Callers as the bounds per caller count them: an IPv6 address by its /64,
// an IPv4 address mapped into IPv6 as that IPv4 address. Three connections
// from a caller's share of two, the third of them newest: all three answer
// only when they are two callers. A caller's third call while two of its own
// wait in the two places takes one of them only from another caller.
TEST_F(RestTransportTest, CallersAreCountedByTheirSlash64) {
  enum class Bound { Connections, WaitingPlaces };
  struct Case {
    const char* name;
    Bound bound;
    std::array<const char*, 3> addresses;  // of the three, in order
    std::array<int, 3> answered;           // 1 answered, 0 not (closed, or 503)
  };
  const Case cases[] = {
      {"connections, one /64",
       Bound::Connections,
       {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2:ffff::3"},
       {1, 0, 1}},
      {"connections, two /64s",
       Bound::Connections,
       {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:3::3"},
       {1, 1, 1}},
      {"connections, an IPv4 address and its mapped form",
       Bound::Connections,
       {"192.0.2.1", "::ffff:192.0.2.1", "192.0.2.1"},
       {1, 0, 1}},
      {"waiting places, one /64",
       Bound::WaitingPlaces,
       {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:2::3"},
       {1, 1, 0}},
      {"waiting places, two /64s",
       Bound::WaitingPlaces,
       {"2001:db8:1:2::1", "2001:db8:1:2::2", "2001:db8:1:3::3"},
       {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(gate_.mu);
      gate_.open = false;
      gate_.inside = 0;
    }
    // 127.0.0.<n> is the n-th address of the case; 127.0.0.9 holds the worker.
    std::array<std::string, 3> addresses;
    for (size_t i = 0; i < 3; ++i) addresses[i] = c.addresses[i];
    auto seen = std::make_shared<std::array<std::atomic<int>, 3>>();  // a connection and a request each
    rest::ServerConfig config = Config();
    config.Workers = 1;
    config.MaxWaitingCalls = 2;
    config.MaxConnectionsPerAddress = c.bound == Bound::Connections ? 2 : 200;
    config.TestPeerAddress = [addresses, seen](const std::string& peer) {
      const int n = peer.rfind("127.0.0.", 0) == 0 ? std::stoi(peer.substr(8)) : 0;
      if (n < 1 || n > 3) return peer;
      ++(*seen)[size_t(n - 1)];
      return addresses[size_t(n - 1)];
    };
    StartServer(config);
    auto from = [](size_t i) { return "127.0.0." + std::to_string(i + 1); };
    std::vector<std::unique_ptr<Client>> clients;
    std::array<int, 3> answered{};
    if (c.bound == Bound::Connections) {
      gate_.Open();
      for (size_t i = 0; i < 3; ++i) clients.push_back(std::make_unique<Client>(server_->Port(), "", from(i)));
      for (size_t i = 0; i < 3; ++i) answered[i] = Answers(*clients[i], Target("Length/ab"));
    } else {
      Client holder(server_->Port(), "", "127.0.0.9");
      holder.Write("GET " + Target("Block") + " HTTP/1.1\r\nHost: x\r\n\r\n");
      ASSERT_TRUE(gate_.WaitInside(1));
      // Each read (and queued right after, on the thread that read it) before the next.
      for (size_t i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<Client>(server_->Port(), "", from(i)));
        clients.back()->Write("GET " + Target("Length/ab") + " HTTP/1.1\r\nHost: x\r\n\r\n");
        for (int wait = 0; wait < 3000 && (*seen)[i] < 2; ++wait) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);
      }
      gate_.Open();
      EXPECT_EQ(holder.ReadReply().status, 200);
      for (size_t i = 0; i < 3; ++i) answered[i] = clients[i]->ReadReply().status == 200;
    }
    EXPECT_EQ(answered, c.answered);
    clients.clear();
    server_.reset();
  }
}

// A connection's pipelined requests are read one at a time, each once the
// reply before it has gone: while its first call runs, the rest take no
// waiting place, and the waiting places stay for other clients.
TEST_F(RestTransportTest, PipelinedRequestsOfOneConnectionTakeNoWaitingPlaceOfOthers) {
  rest::ServerConfig config = Config();
  config.Workers = 1;
  config.MaxWaitingCalls = 2;
  StartServer(config);
  const std::string block = "GET " + Target("Block") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  Client pipelining(server_->Port());
  std::string requests;
  for (int i = 0; i < 5; ++i) requests += block;
  pipelining.Write(requests);
  ASSERT_TRUE(gate_.WaitInside(1));
  std::vector<std::unique_ptr<Client>> others;
  for (int i = 0; i < 2; ++i) {
    others.push_back(std::make_unique<Client>(server_->Port()));
    others.back()->Write(block);
  }
  std::this_thread::sleep_for(200ms);  // a 503 would be on its way by now
  gate_.Open();
  for (auto& c : others) EXPECT_EQ(c->ReadReply().status, 200);
  // Each later request of the pipeline is read once the reply before it has
  // gone, and is answered as any call then (503 while the others still wait).
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const int status = pipelining.ReadReply().status;
    EXPECT_TRUE(status == 200 || status == 503) << status;
  }
}

// A client that pipelines requests and reads no reply gets no more calls run
// than the replies its side of the connection takes, not as many as the
// server's send buffer would hold (megabytes); once it reads, every request
// is answered in order.
TEST_F(RestTransportTest, AClientThatReadsNoReplyGetsNoMoreCallsRun) {
  StartServer(Config());
  Client c(server_->Port());
  std::string requests;
  for (int i = 0; i < 50; ++i) requests += "GET " + Target("Big") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  c.Write(requests);
  // Until no call has run for half a second (a slow machine only stops it
  // sooner, with fewer calls).
  int seen = -1;
  for (int i = 0; i < 100 && g_calls != seen; ++i) {
    seen = g_calls;
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_LE(g_calls, 8);  // a few 64 KiB replies: what the client's window and a little more hold
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.ReadReply().body.size(), 64u * 1024 + 15);  // {"result":["..."]}
  }
  EXPECT_EQ(g_calls, 50);
}

// Under pressure (the table more than half full) a connection that has not
// finished its handshake, or that waits for its next request, is closed
// within a few seconds, not after the 10 s of a handshake or the two minutes
// of a keep-alive connection; so is one whose request's header has not come
// in all within a few seconds, or whose body comes slower than a few hundred
// bytes a second, not after the two minutes of a request.
TEST_F(RestTransportTest, UnderPressureSilentConnectionsAreClosedSoon) {
  rest::ServerConfig config = Config();
  config.MaxConnections = 8;
  config.MaxConnectionsPerAddress = 8;
  StartServer(config);
  std::vector<std::unique_ptr<RawConnection>> early;
  for (int i = 0; i < 4; ++i) early.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.0.1"));
  Client idle(server_->Port());                        // five of eight: under pressure from here on
  RawConnection silent(server_->Port(), "127.0.0.1");  // never starts TLS
  Client header(server_->Port());
  header.Write("GET " + Target("Length/") + " HTTP/1.1\r\nX-Pad: ");
  Client body(server_->Port());
  body.Write("POST " + Target("BodyLength") + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n\"abc");
  const auto since = std::chrono::steady_clock::now();
  EXPECT_EQ(idle.Send("GET", Target("Length/ab")).status, 200);
  EXPECT_TRUE(silent.ClosedWithin(8s));
  for (Client* c : {&idle, &header, &body}) EXPECT_TRUE(c->ServerClosed());
  EXPECT_LT(std::chrono::steady_clock::now() - since, 60s);  // the times not under pressure are two minutes
}

}  // namespace
