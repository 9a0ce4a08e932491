// The HTTPS side of the REST server: TLS version, size limits, the bound on
// waiting calls, the bounds on open connections, certificate loading, stop
// and restart.
#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <thread>

#include "platform/errors.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

using namespace std::chrono_literals;
using rest_test::Client;
using rest_test::Reply;

// Lets a test hold calls inside a method and release them.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  int inside = 0;
  bool open = false;

  void Pass() {
    std::unique_lock lock(mu);
    ++inside;
    cv.notify_all();
    cv.wait_for(lock, 10s, [&] { return open; });
  }
  bool WaitInside(int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 30s, [&] { return inside >= n; });
  }
  void Open() {
    std::lock_guard lock(mu);
    open = true;
    cv.notify_all();
  }
};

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
        .Method("Block", &TTransportSvc::Block);
    server_->AddClass(cls);
    server_->Start(0);
  }

  std::string Target(const std::string& rest) { return "/cloud/service/TTransportSvc/" + rest; }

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
  Client kept(port);
  EXPECT_EQ(kept.Send("GET", Target("Length/abc")).status, 200);

  server_->Stop();
  EXPECT_FALSE(server_->Running());
  EXPECT_TRUE(kept.ServerClosed());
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

// A flood of connections cannot take every descriptor: past the bound per
// client address, or in all, a new connection is closed at once (before TLS)
// while those open go on; a place freed is taken again; each refusal is
// logged once a minute per address.
TEST_F(RestTransportTest, ConnectionsPastTheBoundsPerAddressAndInAllAreClosedAtOnce) {
  std::mutex mu;
  std::string from;
  rest_test::LogSink log;
  rest::ServerConfig config = Config();
  config.MaxConnections = 6;
  config.MaxConnectionsPerAddress = 3;
  config.TestPeerAddress = [&](const std::string&) {
    std::lock_guard lock(mu);
    return from;
  };
  config.OnLog = log.Callback();
  StartServer(config);
  std::vector<std::unique_ptr<Client>> open;
  auto connect = [&](const std::string& address) {
    {
      std::lock_guard lock(mu);
      from = address;
    }
    try {
      open.push_back(std::make_unique<Client>(server_->Port()));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  struct Step {
    const char* address;
    bool accepted;
  } steps[] = {
      {"198.51.100.1", true},  {"198.51.100.1", true},  {"198.51.100.1", true},
      {"198.51.100.1", false}, {"198.51.100.1", false},  // past 3 from one address
      {"198.51.100.2", true},  {"198.51.100.2", true},  {"198.51.100.2", true},
      {"198.51.100.3", false},  // past 6 in all
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.address) + (s.accepted ? " accepted" : " refused"));
    EXPECT_EQ(connect(s.address), s.accepted);
    EXPECT_EQ(open.front()->Send("GET", Target("Length/ab")).body, R"({"result":[2]})");
  }
  // A connection that ends gives its place (the server hears of it a moment later).
  open.erase(open.begin());
  bool again = false;
  for (int i = 0; i < 100 && !again; ++i) {
    again = connect("198.51.100.3");
    if (!again) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(again);
  EXPECT_EQ(open.back()->Send("GET", Target("Length/abc")).body, R"({"result":[3]})");
  std::vector<std::string> refusals;
  for (const auto& [level, text] : log.Lines())
    if (text.rfind("Conexi\xC3\xB3n rechazada", 0) == 0) refusals.push_back(text);
  EXPECT_EQ(refusals,
            (std::vector<std::string>{"Conexi\xC3\xB3n rechazada desde 198.51.100.1: l\xC3\xADmite de 3 conexiones "
                                      "abiertas desde una direcci\xC3\xB3n",
                                      "Conexi\xC3\xB3n rechazada desde 198.51.100.3: l\xC3\xADmite de 6 conexiones "
                                      "abiertas"}));
}

}  // namespace
