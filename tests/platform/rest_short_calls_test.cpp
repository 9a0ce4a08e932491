// Short calls (ServerClass::ShortMethod) on the I/O thread that read them:
// answered while every worker is busy, sent to a worker where they would
// wait, in their session's order, and within the bound on waiting calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/nowait.h"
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
std::mutex g_order_mu;
std::vector<std::string> g_order;  // the calls as they ended

void Ended(const std::string& name) {
  std::lock_guard lock(g_order_mu);
  g_order.push_back(name);
}

std::atomic<int> g_tried_here{0};  // runs of Remote and Once on an I/O thread

void Tried() {
  if (!WaitAllowed()) ++g_tried_here;
}

class TShortSvc {
 public:
  // A short call that reads what is kept.
  std::string Fast() {
    Ended("fast");
    return "fast";
  }
  // A short call that must wait (what it reads is being made): at the gate.
  std::string Slow() {
    BeforeWaiting();
    g_gate->Pass();
    Ended("slow");
    return "slow";
  }
  // A short call that waits every time it runs (a database through a
  // server), and one that waits this time only; both note where they ran.
  std::string Remote() {
    Tried();
    BeforeWaitingAlways();
    return "remote";
  }
  std::string Once() {
    Tried();
    BeforeWaiting();
    return "once";
  }
  // Any other call: at the gate.
  std::string Block() {
    g_gate->Pass();
    Ended("block");
    return "block";
  }
};

class RestShortCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_gate = &gate_;
    g_order.clear();
  }
  void TearDown() override {
    gate_.Open();
    server_.reset();
    g_gate = nullptr;
  }

  // One worker and two I/O threads, which take the connections in turn: of
  // two connections made one after the other, the second is read on the
  // thread that the first leaves free (a short call runs on its I/O thread
  // only while no other connection there is mid-request).
  void StartServer(int max_waiting = 150) {
    rest::ServerConfig config = rest_test::TestServerConfig(1, 2);
    config.MaxWaitingCalls = max_waiting;
    server_ = std::make_unique<rest::Server>(config);
    rest::ServerClass<TShortSvc> cls("TShortSvc");
    cls.ShortMethod("Fast", &TShortSvc::Fast)
        .ShortMethod("Slow", &TShortSvc::Slow)
        .ShortMethod("Remote", &TShortSvc::Remote)
        .ShortMethod("Once", &TShortSvc::Once)
        .Method("Block", &TShortSvc::Block);
    server_->AddClass(cls);
    server_->Start(0);
  }

  std::string Target(const std::string& method) { return "/cloud/service/TShortSvc/" + method; }

  // A connection whose session has made its first call.
  struct Caller {
    std::unique_ptr<Client> client;
    std::string session;
  };
  Caller Connected() {
    Caller c{std::make_unique<Client>(server_->Port()), {}};
    const Reply first = c.client->Send("GET", Target("Fast"));
    EXPECT_EQ(first.status, 200);
    c.session = rest_test::SessionOf(first.pragma);
    return c;
  }
  Reply Call(Caller& c, const std::string& method) {
    return c.client->Send("GET", Target(method), "", {rest_test::SessionHeader(c.session)});
  }
  std::future<Reply> CallLater(Caller& c, const std::string& method) {
    return std::async(std::launch::async, [this, &c, method] { return Call(c, method); });
  }

  Gate gate_;
  std::unique_ptr<rest::Server> server_;
};

// A short call is answered on the I/O thread while the only worker is held
// by another session's call; and one that would wait goes to a worker and
// leaves the I/O thread to the other connections.
TEST_F(RestShortCallsTest, AShortCallIsAnsweredWhileAnotherIsHeld) {
  struct Case {
    const char* held;  // what holds the worker
    const char* ended;
  } cases[] = {{"Block", "block"}, {"Slow", "slow"}};
  StartServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    {
      std::lock_guard lock(gate_.mu);  // closed again
      gate_.open = false;
      gate_.inside = 0;
    }
    Caller holder = Connected();
    Caller quick = Connected();
    auto held = CallLater(holder, c.held);
    ASSERT_TRUE(gate_.WaitInside(1));
    EXPECT_EQ(Call(quick, "Fast").body, R"({"result":["fast"]})");
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout) << "answered only once the held call was done";
    gate_.Open();
    EXPECT_EQ(held.get().body, R"({"result":[")" + std::string(c.ended) + R"("]})");
    std::lock_guard lock(g_order_mu);  // ran once, on the worker
    EXPECT_EQ(std::count(g_order.begin(), g_order.end(), c.ended), 1);
  }
}

// Calls of one session run one at a time, in order, short ones included.
TEST_F(RestShortCallsTest, AShortCallWaitsForItsSessionsRunningCall) {
  StartServer();
  Caller first = Connected();
  Caller second{std::make_unique<Client>(server_->Port()), first.session};  // the same session
  auto held = CallLater(first, "Block");
  ASSERT_TRUE(gate_.WaitInside(1));
  auto quick = CallLater(second, "Fast");
  EXPECT_EQ(quick.wait_for(300ms), std::future_status::timeout);
  gate_.Open();
  EXPECT_EQ(held.get().body, R"({"result":["block"]})");
  EXPECT_EQ(quick.get().body, R"({"result":["fast"]})");
  std::lock_guard lock(g_order_mu);
  EXPECT_EQ(g_order, (std::vector<std::string>{"fast", "block", "fast"}));
}

// A short call sent on to a worker waits for one as any call does: past
// MaxWaitingCalls it is refused.
TEST_F(RestShortCallsTest, AShortCallSentToAWorkerKeepsTheBoundOnWaitingCalls) {
  StartServer(/*max_waiting=*/0);
  Caller busy = Connected();
  Caller slow = Connected();
  auto held = CallLater(busy, "Block");
  ASSERT_TRUE(gate_.WaitInside(1));
  EXPECT_EQ(Call(slow, "Slow").status, 503);
  EXPECT_EQ(Call(slow, "Fast").body, R"({"result":["fast"]})");  // what needs no worker is still answered
  gate_.Open();
  EXPECT_EQ(held.get().status, 200);
}

// A short call that waits every time it runs (its session's database is
// through a server) is tried on the I/O thread once: the session's later
// short calls go to a worker at once, with the same answer. One that waited
// only that time is tried there again.
TEST_F(RestShortCallsTest, AShortCallThatAlwaysWaitsIsNotTriedHereAgain) {
  struct Case {
    const char* method;
    const char* answer;
    int triedHere;  // of three calls
  } cases[] = {{"Remote", R"({"result":["remote"]})", 1}, {"Once", R"({"result":["once"]})", 3}};
  StartServer();
  gate_.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Caller caller = Connected();
    g_tried_here = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call(caller, c.method).body, c.answer);
    EXPECT_EQ(g_tried_here.load(), c.triedHere);
    EXPECT_EQ(Call(caller, "Fast").body, R"({"result":["fast"]})");
  }
}

// What a worker's task hands on (a call's reply) goes after the worker has
// given the task's lane back, however late it gets back to the pool: a client
// that sends its next call the moment it has the reply finds its session free,
// and that call runs on the I/O thread (the test above, on a busy machine).
TEST(RestWorkerPool, WhatATaskHandsOnGoesAfterItsLaneIsFree) {
  using rest::detail::WorkerPool;
  WorkerPool pool(1, 10);
  const auto lane = WorkerPool::NewLane();
  std::promise<bool> found_free;
  auto task = WorkerPool::MakeTask([] { return 7; },
                                   [&](int handed) {
                                     const bool claimed = pool.Claim(lane);
                                     if (claimed) pool.Release(lane);
                                     found_free.set_value(claimed && handed == 7);
                                   });
  ASSERT_TRUE(pool.Submit(lane, task, WorkerPool::Waiting::Counted));
  EXPECT_TRUE(found_free.get_future().get());
}

// The server stops cleanly while short calls run on its I/O thread, and serves again.
TEST_F(RestShortCallsTest, StopsWhileShortCallsRunAndServesAgain) {
  StartServer();
  std::vector<Caller> callers;
  for (int i = 0; i < 4; ++i) callers.push_back(Connected());
  std::vector<std::future<int>> loops;
  for (Caller& c : callers)
    loops.push_back(std::async(std::launch::async, [this, &c] {
      int answered = 0;
      try {
        while (Call(c, "Fast").status == 200) ++answered;
      } catch (const std::exception&) {
        // the server closed the connection
      }
      return answered;
    }));
  server_->Stop();
  for (auto& l : loops) l.get();
  EXPECT_FALSE(server_->Running());
  server_->Start(0);
  Caller again = Connected();
  EXPECT_EQ(Call(again, "Fast").body, R"({"result":["fast"]})");
}

}  // namespace
