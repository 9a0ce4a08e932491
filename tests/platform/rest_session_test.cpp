// REST sessions: start, continuation through Pragma, idle expiry, the hooks of
// the service container, one server-class instance per session.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "platform/rest/server.h"
#include "restclient/https_client.h"

namespace {

using namespace std::chrono_literals;
using rest_test::Client;
using rest_test::Reply;

std::atomic<int> g_instances{0};
std::atomic<int> g_objects_freed{0};
std::atomic<int> g_running{0};  // calls inside Slow, all sessions
std::atomic<int> g_max_running{0};

// Hold() blocks until the test opens the gate (or 5 s pass).
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  int holding = 0;
} g_gate;

struct Tracked : rest::SessionObject {
  ~Tracked() override { ++g_objects_freed; }
};

void RaiseTo(std::atomic<int>& max, int value) {
  int seen = max.load();
  while (value > seen && !max.compare_exchange_weak(seen, value)) {
  }
}

class TSessionSvc {
 public:
  TSessionSvc() { ++g_instances; }
  ~TSessionSvc() { --g_instances; }
  int Counter() { return ++count_; }
  std::string Who() {
    rest::Session* s = rest::CurrentSession();
    return s ? s->UserName() + "@" + s->RemoteAddress() : "none";
  }
  // What this request carried, beside what started the session.
  std::string Caller() {
    rest::BasicCredentials c = rest::CurrentBasicCredentials();
    return (c.present ? c.user + ":" + c.password : "-") + "@" + rest::CurrentPeerAddress();
  }
  void Keep() {
    rest::CurrentSession()->PutObject("conn", std::make_unique<Tracked>());
    rest::CurrentSession()->PutObject("other", std::make_unique<Tracked>());
  }
  // Sleeps; reports the most calls seen at once in this instance.
  int Slow(int ms) {
    int mine = ++running_here_;
    RaiseTo(max_here_, mine);
    RaiseTo(g_max_running, ++g_running);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    --g_running;
    --running_here_;
    return max_here_;
  }
  int Hold() {
    std::unique_lock lock(g_gate.mu);
    ++g_gate.holding;
    g_gate.cv.notify_all();
    g_gate.cv.wait_for(lock, 5s, [] { return g_gate.open; });
    return 0;
  }
  int Fail() { throw std::runtime_error("failed on purpose"); }
  // As a method does once a user has logged in with a password.
  int LogIn() { return LogInAs("staff"); }
  int LogInAs(const std::string& user) {
    rest::CurrentSession()->SetLoggedIn(user);
    return ++count_;
  }

 private:
  int count_ = 0;
  std::atomic<int> running_here_{0};
  std::atomic<int> max_here_{0};
};

// What the hooks saw.
struct HookLog {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> connected, disconnected;  // session ids
  std::vector<std::string> users;
  std::vector<std::string> call_ends;  // session ids
  bool saw_current = true;             // CurrentSession() was the hook's session every time
  bool saw_client_ip = false;
  std::vector<std::unique_ptr<rest::SessionObject>> taken;

  bool WaitDisconnects(size_t n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, 5s, [&] { return disconnected.size() >= n; });
  }
  // The sessions ended so far. Ended sessions leave on their own lanes, so
  // their hooks may run in any order: which ones ended is what counts.
  std::vector<std::string> Ended() {
    std::lock_guard lock(mu);
    return Sorted(disconnected);
  }
  static std::vector<std::string> Sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

class RestSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_instances = 0;
    g_objects_freed = 0;
    g_running = 0;
    g_max_running = 0;
    std::lock_guard lock(g_gate.mu);
    g_gate.open = false;
    g_gate.holding = 0;
  }
  void TearDown() override { OpenGate(); }

  static void OpenGate() {
    std::lock_guard lock(g_gate.mu);
    g_gate.open = true;
    g_gate.cv.notify_all();
  }
  static bool WaitHolding(int n) {
    std::unique_lock lock(g_gate.mu);
    return g_gate.cv.wait_for(lock, 5s, [n] { return g_gate.holding >= n; });
  }

  void StartServer(std::chrono::milliseconds timeout = std::chrono::milliseconds(2400000), size_t max_sessions = 10000,
                   size_t max_per_user = 10) {
    rest::ServerConfig config = rest_test::TestServerConfig(4, 1);
    config.SessionTimeout = timeout;
    config.MaxSessions = max_sessions;
    config.MaxSessionsPerUser = max_per_user;
    config.OnLog = log_.Callback();
    config.OnSessionConnect = [this](rest::Session& s) {
      std::lock_guard lock(hooks_.mu);
      hooks_.connected.push_back(s.Id());
      hooks_.users.push_back(s.UserName());
      hooks_.saw_current &= rest::CurrentSession() == &s;
      hooks_.saw_client_ip |= s.HasData("ClientIP");
    };
    config.OnSessionDisconnect = [this](rest::Session& s) {
      std::lock_guard lock(hooks_.mu);
      hooks_.disconnected.push_back(s.Id());
      hooks_.saw_current &= rest::CurrentSession() == &s;
      // As the container does with its database connection: take it out, the rest goes with the session.
      if (auto obj = s.TakeObject("conn")) hooks_.taken.push_back(std::move(obj));
      hooks_.cv.notify_all();
    };
    config.OnCallEnd = [this](rest::Session& s) {
      std::lock_guard lock(hooks_.mu);
      hooks_.call_ends.push_back(s.Id());
      hooks_.saw_current &= rest::CurrentSession() == &s;
    };
    server_ = std::make_unique<rest::Server>(config);
    rest::ServerClass<TSessionSvc> cls("TSessionSvc");
    cls.Method("Counter", &TSessionSvc::Counter)
        .Method("Who", &TSessionSvc::Who)
        .Method("Caller", &TSessionSvc::Caller)
        .Method("Keep", &TSessionSvc::Keep)
        .Method("Slow", &TSessionSvc::Slow)
        .Method("Hold", &TSessionSvc::Hold)
        .Method("Fail", &TSessionSvc::Fail)
        .Method("LogIn", &TSessionSvc::LogIn)
        .Method("LogInAs", &TSessionSvc::LogInAs);
    server_->AddClass(cls);
    server_->Start(0);
  }

  Reply Call(const std::string& method, const std::string& session = "",
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    Client c(server_->Port());
    if (!session.empty()) headers.push_back(rest_test::SessionHeader(session));
    return c.Send("GET", "/cloud/service/TSessionSvc/" + method, "", headers);
  }

  HookLog hooks_;
  rest_test::LogSink log_;
  std::unique_ptr<rest::Server> server_;
};

TEST_F(RestSessionTest, APragmaNamingALiveSessionContinuesItAndAnyOtherStartsOne) {
  StartServer();
  Reply first = Call("Counter");
  const std::string id = rest_test::SessionOf(first.pragma);
  EXPECT_EQ(first.pragma, "dssession=" + id + ",dssessionexpires=2400000");
  ASSERT_EQ(id.size(), 32u);  // 128 random bits
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(first.body, R"({"result":[1]})");

  Reply again = Call("Counter", id);  // another connection, same session, same instance
  EXPECT_EQ(rest_test::SessionOf(again.pragma), id);
  EXPECT_EQ(again.body, R"({"result":[2]})");

  for (const std::string& other : std::vector<std::string>{"", "0123456789ABCDEF0123456789ABCDEF", id + "0"}) {
    Reply fresh = Call("Counter", other);
    EXPECT_NE(rest_test::SessionOf(fresh.pragma), id);
    EXPECT_EQ(fresh.body, R"({"result":[1]})");
  }
  EXPECT_EQ(g_instances, 4);
  std::lock_guard lock(hooks_.mu);
  EXPECT_EQ(hooks_.connected.size(), 4u);
  EXPECT_TRUE(hooks_.disconnected.empty());
}

TEST_F(RestSessionTest, AnIdleSessionEndsAndFreesWhatItHolds) {
  StartServer(150ms);
  const std::string id = rest_test::SessionOf(Call("Keep").pragma);
  ASSERT_EQ(g_instances, 1);
  ASSERT_TRUE(hooks_.WaitDisconnects(1));
  {
    std::lock_guard lock(hooks_.mu);
    EXPECT_EQ(hooks_.disconnected, std::vector<std::string>{id});
    EXPECT_TRUE(hooks_.saw_current);
    EXPECT_EQ(hooks_.taken.size(), 1u);  // taken out by the hook: not freed
  }
  // The instance and the object left in the session are gone with it.
  for (int i = 0; i < 100 && (g_instances != 0 || g_objects_freed != 1); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(g_instances, 0);
  EXPECT_EQ(g_objects_freed, 1);

  Reply later = Call("Counter", id);
  EXPECT_NE(rest_test::SessionOf(later.pragma), id);
  EXPECT_EQ(later.body, R"({"result":[1]})");
}

TEST_F(RestSessionTest, RequestsKeepASessionAliveAndRequestsWithoutACallToo) {
  // The calls together span longer than the idle time, so only they keep the
  // session alive; each gap leaves a wide margin for a loaded (sanitizer) run.
  StartServer(2000ms);
  const std::string id = rest_test::SessionOf(Call("Counter").pragma);
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(400ms);
    // A 404 in the session counts as use of it as well.
    const char* method = i % 2 ? "Counter" : "Unknown";
    EXPECT_EQ(rest_test::SessionOf(Call(method, id).pragma), id) << i;
  }
  std::lock_guard lock(hooks_.mu);
  EXPECT_TRUE(hooks_.disconnected.empty());
}

TEST_F(RestSessionTest, UserNameAndAddressComeFromTheRequestThatStartedTheSession) {
  StartServer();
  Reply r = Call("Who", "", {{"Authorization", "Basic WkVLVDpzM2NyM3Q="}});  // ZEKT:s3cr3t
  EXPECT_EQ(r.body, R"({"result":["ZEKT@127.0.0.1"]})");
  Reply anonymous = Call("Who");
  EXPECT_EQ(anonymous.body, R"({"result":["@127.0.0.1"]})");
  std::lock_guard lock(hooks_.mu);
  EXPECT_EQ(hooks_.users, (std::vector<std::string>{"ZEKT", ""}));
  EXPECT_TRUE(hooks_.saw_current);
  // The container decides what goes into the store; the transport puts nothing there.
  EXPECT_FALSE(hooks_.saw_client_ip);
}

TEST_F(RestSessionTest, EachCallSeesTheAddressAndCredentialsOfItsOwnRequest) {
  StartServer();
  Reply first = Call("Caller", "", {{"Authorization", "Basic cGFzYXJlbGE6czNjcjN0"}});  // pasarela:s3cr3t
  EXPECT_EQ(first.body, R"({"result":["pasarela:s3cr3t@127.0.0.1"]})");
  const std::string id = rest_test::SessionOf(first.pragma);
  // The same session, other credentials, then none: the request decides, not the session.
  Reply other = Call("Caller", id, {{"Authorization", "Basic b3RybzpjbGF2ZQ=="}});  // otro:clave
  EXPECT_EQ(other.body, R"({"result":["otro:clave@127.0.0.1"]})");
  Reply none = Call("Caller", id);
  EXPECT_EQ(none.body, R"({"result":["-@127.0.0.1"]})");
  EXPECT_EQ(rest_test::SessionOf(none.pragma), id);
  // Outside a call there is no request.
  EXPECT_EQ(rest::CurrentPeerAddress(), "");
  EXPECT_FALSE(rest::CurrentBasicCredentials().present);
}

TEST_F(RestSessionTest, CallsOfOneSessionTakeTurnsWhileOtherSessionsRunAlongside) {
  StartServer();
  const std::string a = rest_test::SessionOf(Call("Counter").pragma);
  const std::string b = rest_test::SessionOf(Call("Counter").pragma);
  std::vector<std::string> replies(4);
  std::vector<std::thread> threads;
  const std::string sessions[] = {a, a, b, b};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { replies[i] = Call("Slow/150", sessions[i]).body; });
  for (auto& t : threads) t.join();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  for (const auto& body : replies) EXPECT_EQ(body, R"({"result":[1]})");  // never two at once in one instance
  EXPECT_EQ(g_max_running, 2);                                            // the two sessions did run at the same time
  EXPECT_GE(elapsed, 300ms);
}

TEST_F(RestSessionTest, TheCallEndHookRunsAfterEveryCallThatRanBeforeTheReply) {
  StartServer();
  const std::string id = rest_test::SessionOf(Call("Counter").pragma);
  EXPECT_EQ(Call("Fail", id).status, 500);
  EXPECT_EQ(Call("Unknown", id).status, 404);  // no call ran
  EXPECT_EQ(Call("Counter", id).body, R"({"result":[2]})");
  std::lock_guard lock(hooks_.mu);
  EXPECT_EQ(hooks_.call_ends, (std::vector<std::string>{id, id, id}));
  EXPECT_TRUE(hooks_.saw_current);
}

TEST_F(RestSessionTest, OverTheBoundTheSessionsIdleLongestEndFirstAndABusyOneStays) {
  StartServer(std::chrono::milliseconds(2400000), 5);
  // The oldest session of all is busy for the whole test.
  Reply busy;
  std::jthread holder([&] { busy = Call("Hold"); });
  ASSERT_TRUE(WaitHolding(1));
  std::vector<std::string> idle;  // oldest first
  for (int i = 0; i < 4; ++i) idle.push_back(rest_test::SessionOf(Call("Keep").pragma));
  EXPECT_EQ(rest_test::SessionOf(Call("Counter", idle[1]).pragma), idle[1]);  // used again: now the newest

  // Five live sessions: each new one ends the session idle longest.
  Call("Counter");
  Call("Counter");
  ASSERT_TRUE(hooks_.WaitDisconnects(2));
  EXPECT_EQ(hooks_.Ended(), HookLog::Sorted({idle[0], idle[2]}));
  {
    std::lock_guard lock(hooks_.mu);
    EXPECT_EQ(hooks_.taken.size(), 2u);
  }
  // Their instances and the objects left in them are freed.
  for (int i = 0; i < 100 && g_objects_freed != 2; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(g_objects_freed, 2);
  EXPECT_EQ(g_instances, 5);

  // An ended session's id starts a new one (which ends idle[3]).
  Reply again = Call("Counter", idle[0]);
  EXPECT_NE(rest_test::SessionOf(again.pragma), idle[0]);
  EXPECT_EQ(again.body, R"({"result":[1]})");
  ASSERT_TRUE(hooks_.WaitDisconnects(3));

  OpenGate();
  holder.join();
  EXPECT_EQ(busy.status, 200);
  const std::string busy_id = rest_test::SessionOf(busy.pragma);
  EXPECT_EQ(rest_test::SessionOf(Call("Counter", busy_id).pragma), busy_id);
  EXPECT_EQ(hooks_.Ended(), HookLog::Sorted({idle[0], idle[2], idle[3]}));
  int limit_lines = 0;
  for (const auto& [level, text] : log_.Lines()) {
    if (text.find("sesiones") == std::string::npos) continue;
    EXPECT_EQ(level, 2);
    EXPECT_EQ(text, "Límite de sesiones alcanzado (5): se cierran las sesiones inactivas más antiguas");
    ++limit_lines;
  }
  EXPECT_EQ(limit_lines, 1);  // once a minute at most
}

// Requests that never continue a session must not end a staff member's: past
// the bound the sessions nobody logged in to give way, oldest first, and a
// logged-in one ends only by its own idle time.
TEST_F(RestSessionTest, OverTheBoundSessionsNeverLoggedInGoFirstAndALoggedInOneEndsOnlyWhenIdle) {
  StartServer(std::chrono::milliseconds(3000), 4);
  const std::string staff = rest_test::SessionOf(Call("LogIn").pragma);  // the oldest of all
  std::vector<std::string> anonymous;
  for (int i = 0; i < 3; ++i) anonymous.push_back(rest_test::SessionOf(Call("Counter").pragma));
  const std::string staff2 = rest_test::SessionOf(Call("Counter").pragma);  // ends the oldest anonymous one
  EXPECT_EQ(Call("LogIn", staff2).body, R"({"result":[2]})");               // and logs in

  // A client that never sends its session back: one new session per request.
  for (int i = 0; i < 40; ++i) anonymous.push_back(rest_test::SessionOf(Call("Counter").pragma));
  ASSERT_TRUE(hooks_.WaitDisconnects(41));
  // Each new one ended the oldest anonymous one: a newer one ended instead
  // would leave an older one alive and change this set.
  EXPECT_EQ(hooks_.Ended(), HookLog::Sorted({anonymous.begin(), anonymous.begin() + 41}));
  EXPECT_EQ(Call("Counter", staff).body, R"({"result":[2]})");
  EXPECT_EQ(Call("Counter", staff2).body, R"({"result":[3]})");

  // Only logged-in sessions idle: a new one still starts, and none ends.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Call("LogIn", anonymous[41 + i]).body, R"({"result":[2]})");
  const std::string extra = rest_test::SessionOf(Call("Counter").pragma);
  EXPECT_EQ(Call("Counter", extra).body, R"({"result":[2]})");
  EXPECT_EQ(Call("Counter", staff).body, R"({"result":[3]})");
  {
    std::lock_guard lock(hooks_.mu);
    EXPECT_EQ(hooks_.disconnected.size(), 41u);
  }
  // Their own idle time ends them all.
  ASSERT_TRUE(hooks_.WaitDisconnects(46));
  EXPECT_NE(rest_test::SessionOf(Call("Counter", staff).pragma), staff);
}

// A user who logs in again and again (a script, an app that never keeps its
// session) holds no more than MaxSessionsPerUser sessions: each log-in past
// it ends that user's session idle longest, never one with a call in flight
// nor another user's.
TEST_F(RestSessionTest, AUsersLogInsPastTheBoundEndTheirSessionIdleLongest) {
  StartServer(std::chrono::milliseconds(2400000), 10000, 3);
  std::vector<std::string> ana;
  for (int i = 0; i < 3; ++i) ana.push_back(rest_test::SessionOf(Call("LogInAs/ana").pragma));
  const std::string luis = rest_test::SessionOf(Call("LogInAs/luis").pragma);
  EXPECT_EQ(Call("Counter", ana[0]).status, 200);      // ana[1] is now idle longest
  EXPECT_EQ(Call("LogInAs/ana", ana[2]).status, 200);  // again on a session she holds: still three
  ana.push_back(rest_test::SessionOf(Call("LogInAs/ana").pragma));
  ASSERT_TRUE(hooks_.WaitDisconnects(1));
  EXPECT_EQ(hooks_.Ended(), HookLog::Sorted({ana[1]}));

  // ana[0] is idle longest now, but busy: the next one gives way.
  std::thread holder([&] { Call("Hold", ana[0]); });
  ASSERT_TRUE(WaitHolding(1));
  ana.push_back(rest_test::SessionOf(Call("LogInAs/ana").pragma));
  ASSERT_TRUE(hooks_.WaitDisconnects(2));
  OpenGate();
  holder.join();
  EXPECT_EQ(hooks_.Ended(), HookLog::Sorted({ana[1], ana[2]}));
  for (const std::string& alive : {ana[0], ana[3], ana[4], luis}) {
    SCOPED_TRACE(alive);
    EXPECT_EQ(rest_test::SessionOf(Call("Counter", alive).pragma), alive);
  }
}

TEST_F(RestSessionTest, StopKeepsSessionsAndEndAllSessionsEndsThem) {
  StartServer();
  const std::string id = rest_test::SessionOf(Call("Keep").pragma);
  server_->Stop();
  EXPECT_FALSE(server_->Running());
  server_->Start(0);
  EXPECT_EQ(Call("Counter", id).body, R"({"result":[1]})");
  EXPECT_EQ(rest_test::SessionOf(Call("Counter", id).pragma), id);
  EXPECT_EQ(Call("Counter", id).body, R"({"result":[3]})");

  Call("Counter");  // a second session
  server_->EndAllSessions();
  {
    std::lock_guard lock(hooks_.mu);
    EXPECT_EQ(hooks_.disconnected.size(), 2u);
  }
  EXPECT_EQ(g_instances, 0);
  EXPECT_EQ(g_objects_freed, 1);  // "other"; "conn" was taken by the hook
  EXPECT_NE(rest_test::SessionOf(Call("Counter", id).pragma), id);
}

TEST_F(RestSessionTest, DestroyingTheServerEndsItsSessions) {
  StartServer();
  Call("Keep");
  server_.reset();
  std::lock_guard lock(hooks_.mu);
  EXPECT_EQ(hooks_.disconnected.size(), 1u);
  EXPECT_EQ(g_instances, 0);
  EXPECT_EQ(g_objects_freed, 1);
}

TEST(RestSessionStoreTest, KeysKeepTheirCaseAndObjectsBelongToTheSession) {
  g_objects_freed = 0;
  {
    rest::Session s("id", "user", "10.0.0.1");
    s.PutData("ClientIP", "10.0.0.1");
    EXPECT_EQ(s.GetData("ClientIP"), "10.0.0.1");
    EXPECT_EQ(s.GetData("clientip"), "");
    EXPECT_FALSE(s.HasData("CLIENTIP"));

    s.PutObject("a", std::make_unique<Tracked>());
    s.PutObject("a", std::make_unique<Tracked>());  // replaces and frees the first
    EXPECT_EQ(g_objects_freed, 1);
    EXPECT_NE(s.GetObjectAs<Tracked>("a"), nullptr);
    EXPECT_EQ(s.GetObject("A"), nullptr);

    auto taken = s.TakeObject("a");
    EXPECT_NE(taken, nullptr);
    EXPECT_FALSE(s.HasObject("a"));
    EXPECT_EQ(g_objects_freed, 1);
    taken.reset();
    EXPECT_EQ(g_objects_freed, 2);

    s.PutObject("b", std::make_unique<Tracked>());
  }
  EXPECT_EQ(g_objects_freed, 3);  // the session freed "b"
}

}  // namespace
