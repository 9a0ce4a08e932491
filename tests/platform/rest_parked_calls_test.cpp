// Calls parked for a turn (platform/turn.h) by the REST transport: while the
// turn is held, they hold no worker and no waiting place (other calls are
// answered, more of them parked than the pool has places), those past the
// turn's places are answered at once, each runs again from its start when
// its turn comes, per the client's own address (directly or named by a
// trusted proxy); a parked call whose client has gone keeps nothing, and
// a server that ends gives up its parked calls' places; a stranger's parked
// call runs again on the strangers' workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rest/server.h"
#include "platform/turn.h"
#include "rest_gate.h"
#include "restclient/https_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using rest_test::Client;
using rest_test::Reply;

Turn* g_turn = nullptr;
std::atomic<int> g_runs{0};

class TTurnSvc {
 public:
  // Takes the turn as its caller (going first when asked) and gives it back.
  std::string Take(bool goes_first) {
    ++g_runs;
    switch (g_turn->Take({rest::CurrentPeerAddress(), goes_first}, Turn::kMayPark, Clock::now() + 20s)) {
      case Turn::Outcome::Taken: g_turn->Release(); return "taken";
      case Turn::Outcome::Refused: return "refused";
      case Turn::Outcome::TimedOut: return "timed out";
    }
    return "";
  }
  std::string Other() { return "other"; }
};

// Waits (20 s at most) until `n` runs of Take have been made.
bool RunsReach(int n) {
  const auto until = Clock::now() + 20s;
  while (g_runs < n && Clock::now() < until) std::this_thread::sleep_for(2ms);
  return g_runs >= n;
}

class RestParkedCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_turn = &turn_;
    g_runs = 0;
    ASSERT_EQ(turn_.Take({"test"}, Turn::kWaitHere, Clock::now() + 1s), Turn::Outcome::Taken);
    held_ = true;
  }
  void TearDown() override {
    Free();
    server_.reset();
    g_turn = nullptr;
  }
  void Free() {
    if (held_) turn_.Release();
    held_ = false;
  }

  // One worker and one waiting place; `per_address` connections of one address at most.
  void StartServer(bool behind_proxy, size_t per_address = 200) {
    rest::ServerConfig config = rest_test::TestServerConfig(1, 2);
    config.MaxWaitingCalls = 1;
    config.MaxConnectionsPerAddress = per_address;
    if (behind_proxy) config.TrustedProxies = "127.0.0.1";
    server_ = std::make_unique<rest::Server>(config);
    rest::ServerClass<TTurnSvc> cls("TTurnSvc");
    cls.Method("Take", &TTurnSvc::Take).Method("Other", &TTurnSvc::Other);
    server_->AddClass(cls);
    server_->Start(0);
  }

  // A call on a connection of its own, from `client` (a loopback address,
  // or named through the proxy), answered later.
  std::future<Reply> Later(const std::string& client, bool behind_proxy, const std::string& method) {
    return std::async(std::launch::async, [this, client, behind_proxy, method] {
      Client c(server_->Port(), {}, behind_proxy ? "127.0.0.1" : client);
      std::vector<std::pair<std::string, std::string>> headers;
      if (behind_proxy) headers.emplace_back("X-Forwarded-For", client);
      return c.Send("GET", "/cloud/service/TTurnSvc/" + method, "", headers);
    });
  }

  Turn turn_{{.others = 3, .per_address = 2, .going_first = 1}};
  bool held_ = false;
  std::unique_ptr<rest::Server> server_;
};

std::string Result(const Reply& r) {
  const std::string prefix = "{\"result\":[\"";
  return r.status == 200 && r.body.rfind(prefix, 0) == 0
             ? r.body.substr(prefix.size(), r.body.find('"', prefix.size()) - prefix.size())
             : std::to_string(r.status) + " " + r.body;
}

TEST_F(RestParkedCallsTest, ParkedCallsHoldNoWorkerAndRunAgainWhenTheirTurnComes) {
  struct Case {
    const char* name;
    bool behind_proxy;
    const char* a;
    const char* b;
    const char* c;
  };
  const Case cases[] = {
      {"directly", false, "127.0.0.11", "127.0.0.12", "127.0.0.13"},
      {"through a trusted proxy", true, "198.51.100.11", "198.51.100.12", "198.51.100.13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!held_) {
      ASSERT_EQ(turn_.Take({"test"}, Turn::kWaitHere, Clock::now() + 1s), Turn::Outcome::Taken);
      held_ = true;
    }
    g_runs = 0;
    StartServer(c.behind_proxy);
    // One after another, each parked (its run made, no answer) or refused
    // before the next: more of them wait than the pool has places.
    struct Step {
      const char* client;
      const char* method;
      const char* answer;  // "" parked
      int gives_way = -1;  // the parked call (its index) whose place it takes, refused
    };
    const Step steps[] = {
        {c.a, "Take/false", ""},       {c.a, "Take/false", ""}, {c.a, "Take/false", "refused"},  // two per address
        {c.b, "Take/false", ""},     // three in all: the one holding
        {c.c, "Take/false", "", 1},  // the most gives its newest up
        {c.c, "Take/true", ""},      // one that goes first
        {c.b, "Take/true", "refused"},
    };
    std::vector<std::future<Reply>> parked;
    int runs = 0;
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.client) + " " + s.method);
      std::future<Reply> reply = Later(s.client, c.behind_proxy, s.method);
      ASSERT_TRUE(RunsReach(++runs));
      if (s.gives_way >= 0) {
        ASSERT_TRUE(RunsReach(++runs));  // run again, to be told
        EXPECT_EQ(Result(parked[size_t(s.gives_way)].get()), "refused");
        parked.erase(parked.begin() + s.gives_way);
      }
      if (*s.answer) {
        EXPECT_EQ(Result(reply.get()), s.answer);
      } else {
        EXPECT_EQ(reply.wait_for(100ms), std::future_status::timeout);
        parked.push_back(std::move(reply));
      }
    }
    // The one worker and the one waiting place are free for everyone else.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Result(Later(c.c, c.behind_proxy, "Other").get()), "other") << i;
    Free();
    for (auto& p : parked) EXPECT_EQ(Result(p.get()), "taken");
    EXPECT_EQ(g_runs, runs + int(parked.size()));  // each parked call ran again from its start
    server_.reset();
  }
}

// A parked call whose client has gone does not keep the turn from the next;
// a server that ends without waiting for the turn gives up the
// places of the calls parked in it.
TEST_F(RestParkedCallsTest, AGoneClientsCallKeepsNothingAndAnEndingServerGivesUpItsParkedCalls) {
  StartServer(false);
  {
    Client gone(server_->Port(), {}, "127.0.0.21");
    gone.Write("GET /cloud/service/TTurnSvc/Take/false HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(RunsReach(1));
  }
  std::future<Reply> next = Later("127.0.0.22", false, "Take/false");
  ASSERT_TRUE(RunsReach(2));
  Free();
  EXPECT_EQ(Result(next.get()), "taken");
  const int before = g_runs;

  ASSERT_EQ(turn_.Take({"test"}, Turn::kWaitHere, Clock::now() + 1s), Turn::Outcome::Taken);
  held_ = true;
  std::future<Reply> ending = Later("127.0.0.23", false, "Take/false");
  ASSERT_TRUE(RunsReach(before + 1));
  server_.reset();  // does not wait for the turn
  int status = 0;
  try {
    status = ending.get().status;
  } catch (const std::exception&) {
    status = -1;  // its connection closed with the server
  }
  EXPECT_TRUE(status == 503 || status == -1) << status;
  Free();
  EXPECT_EQ(turn_.Take({"after"}, Turn::kMayPark, Clock::now() + 1s), Turn::Outcome::Taken);  // nobody reserved it
  turn_.Release();
}

// A parked call holds its connection, which gives way to a new one as any
// waiting connection does (here, its address's newest, past its share of
// the table): the call gives its place in the turn up with it, and the
// other parked calls keep theirs.
TEST_F(RestParkedCallsTest, AParkedCallsConnectionGivesWayAndItsPlaceGoesWithIt) {
  StartServer(false, 2);
  std::future<Reply> first = Later("127.0.0.31", false, "Take/false");
  ASSERT_TRUE(RunsReach(1));
  std::future<Reply> second = Later("127.0.0.31", false, "Take/false");
  ASSERT_TRUE(RunsReach(2));
  EXPECT_EQ(first.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(Result(Later("127.0.0.31", false, "Other").get()), "other");
  int status = 0;
  try {
    status = second.get().status;
  } catch (const std::exception&) {
    status = -1;  // its connection closed
  }
  EXPECT_TRUE(status == 503 || status == -1) << status;
  EXPECT_EQ(first.wait_for(100ms), std::future_status::timeout);
  Free();
  EXPECT_EQ(Result(first.get()), "taken");
  EXPECT_EQ(g_runs, 3);  // the one given up never ran again
}

// A stranger's call (a password check for a caller the service does not
// know) that parked for its turn runs again as a stranger's: on a quarter of
// the workers at most, as when it first came, however many turns come at once.
std::array<Turn, 6>* g_turns = nullptr;
rest_test::Gate* g_checks = nullptr;
rest_test::Gate* g_others = nullptr;
std::mutex g_inside_mu;
int g_inside = 0, g_most_inside = 0;

class TTurnsSvc {
 public:
  // Takes turn `n` as its caller, then waits at the checks' gate holding it.
  std::string Check(int n) {
    ++g_runs;
    Turn& turn = (*g_turns)[size_t(n)];
    if (turn.Take({rest::CurrentPeerAddress()}, Turn::kMayPark, Clock::now() + 20s) != Turn::Outcome::Taken)
      return "not taken";
    {
      std::lock_guard lock(g_inside_mu);
      g_most_inside = std::max(g_most_inside, ++g_inside);
    }
    g_checks->Pass();
    {
      std::lock_guard lock(g_inside_mu);
      --g_inside;
    }
    turn.Release();
    return "taken";
  }
  std::string Other() {
    g_others->Pass();
    return "other";
  }
};

TEST(RestParkedStrangers, RunAgainOnTheStrangersWorkersOnly) {
  constexpr int kWorkers = 8;  // two of them for strangers
  std::array<Turn, 6> turns{Turn({}), Turn({}), Turn({}), Turn({}), Turn({}), Turn({})};
  rest_test::Gate checks, others;
  g_turns = &turns;
  g_checks = &checks;
  g_others = &others;
  g_runs = 0;
  g_inside = g_most_inside = 0;
  for (Turn& t : turns) ASSERT_EQ(t.Take({"test"}, Turn::kWaitHere, Clock::now() + 1s), Turn::Outcome::Taken);
  std::vector<std::future<Reply>> checked, other;
  {
    rest::Server server(rest_test::TestServerConfig(kWorkers, 2));  // no caller known: every check a stranger's
    rest::ServerClass<TTurnsSvc> cls("TTurnsSvc");
    cls.CheckingMethod("Check", &TTurnsSvc::Check).Method("Other", &TTurnsSvc::Other);
    server.AddClass(cls);
    server.Start(0);
    auto later = [&server](std::string client, std::string path) {
      return std::async(std::launch::async, [port = server.Port(), client, path] {
        return Client(port, {}, client).Send("GET", "/cloud/service/TTurnsSvc/" + path);
      });
    };
    for (size_t i = 0; i < turns.size(); ++i)
      checked.push_back(later("127.0.0." + std::to_string(51 + i), "Check/" + std::to_string(i)));
    ASSERT_TRUE(RunsReach(int(turns.size())));  // each parked for its turn
    for (Turn& t : turns) t.Release();          // all six come at once
    ASSERT_TRUE(checks.WaitInside(kWorkers / 4));
    // The other workers stay free for the others' calls meanwhile.
    for (int i = 0; i < kWorkers - kWorkers / 4; ++i)
      other.push_back(later("127.0.0." + std::to_string(61 + i), "Other"));
    EXPECT_TRUE(others.WaitInside(kWorkers - kWorkers / 4));
    {
      std::lock_guard lock(g_inside_mu);
      EXPECT_EQ(g_most_inside, kWorkers / 4);
    }
    checks.Open();
    others.Open();
    for (auto& r : checked) EXPECT_EQ(Result(r.get()), "taken");
    for (auto& r : other) EXPECT_EQ(Result(r.get()), "other");
  }
  g_turns = nullptr;
  g_checks = g_others = nullptr;
}

}  // namespace
