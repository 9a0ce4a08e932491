// A turn that callers take one at a time: who gets it next (parked callers
// that go first, then the others, each in the order they came), the parked
// places (in all, per address, for those
// that go first), a parked call's ticket run again for the turn reserved for it,
// and what becomes of a ticket dropped, cancelled or waiting too long; a turn
// released for later: who gets it before and when the others do, a place
// whose limit passes meanwhile, cancels racing the hand-over, and a turn
// destroyed before it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/nowait.h"
#include "platform/turn.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = Turn::Outcome;

// A call asking for the turn where it may park: its ticket when parked.
struct Parked {
  Outcome outcome = Outcome::Taken;
  std::shared_ptr<TurnTicket> ticket;
};

Parked Ask(Turn& turn, const Turn::Asker& asker, Clock::duration wait = 10s) {
  MayPark scope;
  try {
    return {turn.Take(asker, Turn::kMayPark, Clock::now() + wait), nullptr};
  } catch (const TurnParked& p) {
    return {Outcome::Taken, p.ticket};
  }
}

// The calls whose turn came, in order, each run again with its ticket.
struct Runs {
  std::mutex mu;
  std::vector<std::string> order;
  std::vector<std::pair<std::string, std::shared_ptr<TurnTicket>>> ready;
  void Watch(const std::string& name, const std::shared_ptr<TurnTicket>& ticket) {
    ticket->OnReady([this, name, ticket] {
      std::lock_guard lock(mu);
      ready.emplace_back(name, ticket);
    });
  }
  // Runs the next ready call again: its Take's outcome; the turn taken is given back.
  std::optional<Outcome> RunNext(Turn& turn) {
    std::pair<std::string, std::shared_ptr<TurnTicket>> next;
    {
      std::lock_guard lock(mu);
      if (ready.empty()) return std::nullopt;
      next = std::move(ready.front());
      ready.erase(ready.begin());
      order.push_back(next.first);
    }
    Outcome o;
    {
      MayPark scope(std::move(next.second));
      o = turn.Take({"x"}, Turn::kMayPark, Clock::now() + 10s);
    }
    if (o == Outcome::Taken) turn.Release();
    return o;
  }
};

TEST(Turn, ParkedPlacesAndTheOrderTheTurnGoesIn) {
  Turn turn({.others = 3, .per_address = 2, .going_first = 2});
  const Parked held = Ask(turn, {"h"});  // free: taken at once, and held from now on
  ASSERT_EQ(held.outcome, Outcome::Taken);
  ASSERT_EQ(held.ticket, nullptr);

  struct Case {
    const char* name;
    Turn::Asker asker;
    bool parked;
  };
  const Case cases[] = {
      {"a1", {"a"}, true},
      {"a2", {"a"}, true},                // asking again: a's calls count as failed
      {"a3", {"a"}, false},               // two per address
      {"b1", {"b"}, true},                // three in all
      {"c1", {"c"}, true},                // a holds two more than c: a2 gives way
      {"d1", {"d"}, true},                // each holds one: a1, as failed, gives way
      {"e1", {"e", false, true}, false},  // not to one that failed
      {"f1", {"a", true}, true},
      {"f2", {"c", true}, true},
      {"f3", {"d", true}, false},  // two that go first
  };
  Runs runs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parked p = Ask(turn, c.asker);
    EXPECT_EQ(p.ticket != nullptr, c.parked);
    if (p.ticket) runs.Watch(c.name, p.ticket);
    else EXPECT_EQ(p.outcome, Outcome::Refused);
  }
  // a2 gave its place to c1, a1 to d1: run again at once, and told so.
  EXPECT_EQ(runs.RunNext(turn), Outcome::Refused);
  EXPECT_EQ(runs.RunNext(turn), Outcome::Refused);
  turn.Release();  // the holder's
  while (runs.RunNext(turn)) {
  }
  EXPECT_EQ(runs.order, (std::vector<std::string>{"a2", "a1", "f1", "f2", "b1", "c1", "d1"}));
  // All gone: the turn is free, and the places too.
  EXPECT_EQ(Ask(turn, {"a"}).ticket, nullptr);
  turn.Release();
}

// The parked calls that do not go first: those that have not failed before
// those that have, and of each kind one address after another, so that an
// address that sends again at once does not keep a newcomer behind it; one
// that asks again while its call waits (z) goes with those that failed.
TEST(Turn, OneAttemptPerAddressInEachRoundAndThoseThatFailedLast) {
  Turn turn({.others = 16, .per_address = 8, .going_first = 8});
  ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
  struct Ask_ {
    const char* name;
    Turn::Asker asker;
  };
  const Ask_ asks[] = {
      {"x1", {"x", false, true}},
      {"x2", {"x", false, true}},
      {"x3", {"x", false, true}},
      {"y1", {"y", false, true}},
      {"z1", {"z"}},
      {"z2", {"z"}},
      {"w1", {"w"}},
      {"x4", {"x", false, true}},
  };
  Runs runs;
  for (const Ask_& a : asks) {
    std::shared_ptr<TurnTicket> ticket = Ask(turn, a.asker).ticket;
    ASSERT_TRUE(ticket) << a.name;
    runs.Watch(a.name, ticket);
  }
  turn.Release();
  while (runs.RunNext(turn)) {
  }
  EXPECT_EQ(runs.order, (std::vector<std::string>{"w1", "x1", "y1", "z1", "x2", "z2", "x3", "x4"}));
}

// A caller told to wait that asks again before that wait has passed goes
// with those that failed: a newcomer that asks after it goes first.
TEST(Turn, ACallerAskingAgainWithinTheWaitItWasToldGoesWithThoseThatFailed) {
  Turn turn({});
  ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
  turn.ReleaseAt(Clock::now() + 300ms);
  EXPECT_EQ(Ask(turn, {"g"}, 100ms).outcome, Outcome::TimedOut);  // told about 300 ms
  Runs runs;
  for (const char* address : {"g", "n"}) {
    std::shared_ptr<TurnTicket> ticket = Ask(turn, {address}).ticket;
    ASSERT_TRUE(ticket) << address;
    runs.Watch(address, ticket);
  }
  while (runs.order.size() < 2)
    if (!runs.RunNext(turn)) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(runs.order, (std::vector<std::string>{"n", "g"}));
}

// Of callers holding one parked place each, one that failed gives way to a
// newcomer that did not; the newest of them, run again at once and refused.
TEST(Turn, AFullSetOfPlacesRefusesTheCallerHoldingMostNotTheNewcomer) {
  struct Case {
    const char* name;
    std::vector<Turn::Asker> parked;
    Turn::Asker newcomer;
    const char* gives_way;  // the parked one's address; "" the newcomer is refused
  };
  const Case cases[] = {
      {"one address holding them all", {{"g"}, {"g"}, {"g"}}, {"o"}, "g"},
      {"one each, the newest that failed", {{"g1", false, true}, {"g2", false, true}, {"n"}}, {"o"}, "g2"},
      {"one each, none failed", {{"n1"}, {"n2"}, {"n3"}}, {"o"}, ""},
      {"one each, a newcomer that failed", {{"n1"}, {"n2"}, {"n3"}}, {"o", false, true}, ""},
      {"one each, a newcomer that failed, one failed", {{"n1"}, {"g", false, true}, {"n3"}}, {"o", false, true}, ""},
      {"two and one: no trade of one place", {{"g"}, {"g"}, {"o"}}, {"o"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turn turn({.others = 3, .per_address = 3, .going_first = 1});
    ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
    std::vector<std::shared_ptr<TurnTicket>> tickets;
    std::vector<std::string> ran;
    for (const Turn::Asker& a : c.parked) {
      tickets.push_back(Ask(turn, a).ticket);
      ASSERT_TRUE(tickets.back());
      tickets.back()->OnReady([&ran, a] { ran.push_back(a.address); });
    }
    Parked newcomer = Ask(turn, c.newcomer);
    if (*c.gives_way) {
      EXPECT_TRUE(newcomer.ticket);
      EXPECT_EQ(ran, std::vector<std::string>{c.gives_way});
    } else {
      EXPECT_FALSE(newcomer.ticket);
      EXPECT_EQ(newcomer.outcome, Outcome::Refused);
      EXPECT_TRUE(ran.empty());
    }
    for (auto& t : tickets) t->Cancel();
    if (newcomer.ticket) newcomer.ticket->Cancel();
    turn.Release();
  }
}

// A caller is told its wait at once rather than held past its limit: when
// the others are kept back, each that goes before it may keep the turn its
// `each` more; while the transport is crowded, only callers that go first
// park. The wait told is at least a second.
TEST(Turn, ACallerThatWouldWaitPastItsLimitIsToldItsWaitAtOnce) {
  struct Case {
    const char* name;
    Clock::duration kept_back;  // the holder's release for later
    int ahead;                  // parked callers that have not failed, before it
    Turn::Asker asker;
    Clock::duration limit;
    bool crowded;
    Outcome outcome;  // Taken: parked
    Clock::duration told_from, told_to;
  };
  const Case cases[] = {
      {"kept back past its limit", 30s, 0, {"a", false, false, 0s}, 10s, false, Outcome::TimedOut, 29s, 30s},
      {"three ahead, each a minute", 5s, 3, {"a", false, false, 60s}, 60s, false, Outcome::TimedOut, 184s, 185s},
      {"within its limit: parked", 5s, 0, {"a", false, false, 60s}, 60s, false, Outcome::Taken, 0s, 0s},
      {"those that failed go after it", 5s, 0, {"a", false, false, 60s}, 60s, false, Outcome::Taken, 0s, 0s},
      {"crowded: told at once", 0s, 1, {"a", false, false, 0s}, 60s, true, Outcome::Refused, 1s, 1s},
      {"crowded, kept back", 20s, 0, {"a", false, false, 0s}, 60s, true, Outcome::Refused, 19s, 20s},
      {"crowded, going first: parked", 0s, 1, {"a", true}, 60s, true, Outcome::Taken, 0s, 0s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turn turn({.others = 8, .per_address = 8, .going_first = 8});
    ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
    std::vector<std::shared_ptr<TurnTicket>> tickets;
    for (int i = 0; i < c.ahead; ++i)
      tickets.push_back(Ask(turn, {std::string("o").append(std::to_string(i))}, 600s).ticket);
    tickets.push_back(Ask(turn, {"g", false, true}, 600s).ticket);  // failed: after it
    if (c.kept_back > 0s) turn.ReleaseAt(Clock::now() + c.kept_back);
    Clock::duration told{};
    Outcome outcome = Outcome::Taken;
    std::shared_ptr<TurnTicket> parked;
    {
      MayPark scope(nullptr, c.crowded);
      try {
        outcome = turn.Take(c.asker, Turn::kMayPark, Clock::now() + c.limit, &told);
      } catch (const TurnParked& p) {
        parked = p.ticket;
      }
    }
    EXPECT_EQ(parked != nullptr, c.outcome == Outcome::Taken);
    if (!parked) {
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_GE(told, c.told_from);
      EXPECT_LE(told, c.told_to);
    } else {
      parked->Cancel();
    }
    for (auto& t : tickets) t->Cancel();
  }
}

// While others wait, the callers that go first get three turns in a row at
// most, then one of the others gets one: neither kind waits for ever.
TEST(Turn, ThoseThatGoFirstTakeThreeTurnsInARowAtMostWhileOthersWait) {
  Turn turn({.others = 8, .per_address = 8, .going_first = 8});
  ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
  Runs runs;
  for (const auto& [name, goes_first] : {std::pair{"a1", false}, std::pair{"f1", true}, std::pair{"f2", true},
                                         std::pair{"a2", false}, std::pair{"f3", true}, std::pair{"f4", true},
                                         std::pair{"f5", true}, std::pair{"f6", true}, std::pair{"f7", true}}) {
    std::shared_ptr<TurnTicket> ticket = Ask(turn, {"x", goes_first}).ticket;
    ASSERT_TRUE(ticket) << name;
    runs.Watch(name, ticket);
  }
  turn.Release();
  while (runs.RunNext(turn)) {
  }
  EXPECT_EQ(runs.order, (std::vector<std::string>{"f1", "f2", "f3", "a1", "f4", "f5", "f6", "a2", "f7"}));
}

// A ticket dropped while the turn is reserved for it passes the turn on; one
// dropped or cancelled while it waits leaves its place, and its ready never
// runs; a wait that outlasts its limit is run again, and told so.
TEST(Turn, ATicketDroppedCancelledOrTooLateLetsTheOthersOn) {
  Turn turn({.others = 2, .per_address = 2, .going_first = 0});
  ASSERT_EQ(Ask(turn, {"h"}).outcome, Outcome::Taken);
  Runs runs;
  std::shared_ptr<TurnTicket> dropped = Ask(turn, {"a"}).ticket;
  std::shared_ptr<TurnTicket> cancelled = Ask(turn, {"b"}).ticket;
  ASSERT_TRUE(dropped && cancelled);
  EXPECT_EQ(Ask(turn, {"c"}).outcome, Outcome::Refused);  // full
  bool ran = false;
  cancelled->OnReady([&ran] { ran = true; });
  cancelled->Cancel();
  std::shared_ptr<TurnTicket> late = Ask(turn, {"c"}, 50ms).ticket;  // its place again
  ASSERT_TRUE(late);
  runs.Watch("late", late);
  late.reset();
  std::this_thread::sleep_for(100ms);  // past its limit, the turn still held
  bool reservedDropped = false;
  dropped->OnReady([&reservedDropped] { reservedDropped = true; });
  turn.Release();
  EXPECT_TRUE(reservedDropped);
  EXPECT_EQ(runs.RunNext(turn), Outcome::TimedOut);
  dropped.reset();  // not taken: passed on, to nobody
  EXPECT_FALSE(ran);
  EXPECT_EQ(Ask(turn, {"a"}).ticket, nullptr);
  turn.Release();
}

// Outside a MayPark scope a caller waits on its thread until its limit; in a
// short call's NoWaiting scope it is sent to a worker first.
TEST(Turn, OutsideAScopeACallerWaitsOnItsThreadUntilItsLimit) {
  Turn turn({});
  ASSERT_EQ(turn.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  EXPECT_EQ(turn.Take({"a"}, Turn::kMayPark, Clock::now() + 50ms), Outcome::TimedOut);
  {
    NoWaiting scope;
    EXPECT_THROW(turn.Take({"a"}, Turn::kMayPark, Clock::now() + 1s), WaitRefused);
  }
  std::thread other([&] { EXPECT_EQ(turn.Take({"a"}, Turn::kMayPark, Clock::now() + 10s), Outcome::Taken); });
  turn.Release();
  other.join();
  turn.Release();
}

// A turn held, then released for later: each caller asks (before the
// release or after it), parked or on a thread, and how soon after the
// release its Take answers what.
TEST(Turn, ReleasedForLaterOnlyThoseThatGoFirstHaveItBeforeItsTime) {
  const auto kHold = 300ms;
  struct Case {
    const char* name;
    bool parked;
    bool goes_first;
    bool asks_before;       // parked (or waiting) before the release
    Clock::duration limit;  // from the moment it asks
    Outcome outcome;
    Clock::duration from, to;  // after the release
  };
  const Case cases[] = {
      {"parked, at the hand-over", true, false, true, 10s, Outcome::Taken, kHold, kHold + 150ms},
      {"on a thread, at the hand-over", false, false, true, 10s, Outcome::Taken, kHold, kHold + 150ms},
      {"parked, asking meanwhile", true, false, false, 10s, Outcome::Taken, kHold, kHold + 150ms},
      {"parked, going first", true, true, true, 10s, Outcome::Taken, 0ms, 100ms},
      {"going first, asking meanwhile", true, true, false, 10s, Outcome::Taken, 0ms, 100ms},
      {"on a thread, going first", false, true, false, 10s, Outcome::Taken, 0ms, 100ms},
      {"parked, its limit before the hand-over", true, false, true, 100ms, Outcome::TimedOut, 0ms, 50ms},
      {"on a thread, its limit passing meanwhile", false, false, true, 100ms, Outcome::TimedOut, 50ms, 250ms},
      {"parked, its limit before the hand-over, asking meanwhile", true, false, false, 100ms, Outcome::TimedOut, 0ms,
       50ms},
      {"on a thread, its limit before the hand-over", false, false, false, 100ms, Outcome::TimedOut, 0ms, 50ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Turn turn({});
    ASSERT_EQ(turn.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
    Clock::time_point released;
    std::promise<void> ready;
    // Asks: the outcome when answered at once, else the ticket to run again.
    auto ask = [&]() -> std::future<Outcome> {
      const Turn::Asker asker{"a", c.goes_first};
      if (!c.parked)
        return std::async(std::launch::async, [&turn, asker, until = Clock::now() + c.limit] {
          return turn.Take(asker, Turn::kMayPark, until);
        });
      Parked p = Ask(turn, asker, c.limit);
      if (!p.ticket) {
        std::promise<Outcome> at_once;
        at_once.set_value(p.outcome);
        return at_once.get_future();
      }
      p.ticket->OnReady([&ready] { ready.set_value(); });
      return std::async(std::launch::async, [&turn, &ready, ticket = p.ticket] {
        ready.get_future().wait();
        MayPark scope(ticket);
        return turn.Take({"a"}, Turn::kMayPark, Clock::now() + 10s);
      });
    };
    std::future<Outcome> answer;
    if (c.asks_before) {
      answer = ask();
      std::this_thread::sleep_for(20ms);  // parked, or waiting on its thread
    }
    released = Clock::now();
    turn.ReleaseAt(released + kHold);
    if (!c.asks_before) answer = ask();
    const Outcome o = answer.get();
    const auto after = Clock::now() - released;
    EXPECT_EQ(o, c.outcome);
    EXPECT_GE(after, c.from);
    EXPECT_LE(after, c.to);
    if (o == Outcome::Taken) turn.Release();
    // Nobody left holding or waiting: the others have it at the hand-over.
    EXPECT_EQ(turn.Take({"b"}, Turn::kMayPark, released + kHold + 1s), Outcome::Taken);
    EXPECT_GE(Clock::now(), released + kHold);
    turn.Release();
  }
}

// A parked call cancelled, or the holder releasing again, while the timer
// hands the turn over: a cancelled call's ready never runs after Cancel, and
// the turn is free after the hand-over every time.
TEST(Turn, CancelsAndReleasesRacingATimedHandOverLeaveTheTurnFree) {
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    Turn turn({});
    ASSERT_EQ(turn.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
    std::shared_ptr<TurnTicket> ticket = Ask(turn, {"a"}).ticket;
    ASSERT_TRUE(ticket);
    std::atomic<bool> cancelled{false}, late{false};
    ticket->OnReady([&] { late = late || cancelled; });
    const auto when = Clock::now() + 1ms;
    turn.ReleaseAt(when);
    std::thread canceller([&, pause = std::chrono::microseconds(i * 10)] {
      std::this_thread::sleep_for(pause);
      ticket->Cancel();
      cancelled = true;
    });
    // Meanwhile one going first takes it and gives it up for later again.
    if (turn.Take({"f", true}, Turn::kMayPark, Clock::now() + 1s) == Outcome::Taken) turn.ReleaseAt(when);
    canceller.join();
    EXPECT_FALSE(late);
    EXPECT_EQ(turn.Take({"b"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
    EXPECT_GE(Clock::now(), when);
    turn.Release();
    EXPECT_TRUE(turn.Idle());
  }
}

// A cancel that comes between the moment a hand-over takes the ready
// function and the moment it runs it waits for it to end: the ready
// function never runs after Cancel returned. The hand-over is held in that
// gap (the tests' hook) while the cancel is made.
TEST(Turn, ACancelInTheGapOfAHandOverReturnsOnlyOnceTheReadyFunctionRan) {
  Turn turn({});
  ASSERT_EQ(turn.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  std::shared_ptr<TurnTicket> ticket = Ask(turn, {"a"}).ticket;
  ASSERT_TRUE(ticket);
  std::atomic<bool> cancelled{false}, late{false};
  ticket->OnReady([&] { late = cancelled.load(); });
  std::promise<void> in_gap, go;
  std::shared_future<void> going = go.get_future().share();
  SetTurnHandOverHookForTests([&in_gap, going] {
    in_gap.set_value();
    going.wait();
  });
  std::thread releaser([&] { turn.Release(); });
  in_gap.get_future().wait();
  std::thread canceller([&] {
    ticket->Cancel();
    cancelled = true;
  });
  // A cancel that does not wait for the ready function returns within this.
  for (int i = 0; i < 30 && !cancelled; ++i) std::this_thread::sleep_for(10ms);
  go.set_value();
  releaser.join();
  canceller.join();
  SetTurnHandOverHookForTests(nullptr);
  EXPECT_FALSE(late);
  EXPECT_TRUE(cancelled);
}

// A turn whose release for later has ended while the timer's hand-over is
// still to come (the timer busy elsewhere) goes to the call parked for it,
// not to a caller asking meanwhile: one that asks again as soon as he is
// answered never takes the turn from one that waited for it.
TEST(Turn, AtTheEndOfAReleaseForLaterTheParkedCallHasItBeforeANewcomer) {
  // The timer's thread held in another turn's hand-over.
  Turn other({});
  ASSERT_EQ(other.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  std::shared_ptr<TurnTicket> holder = Ask(other, {"b"}).ticket;
  ASSERT_TRUE(holder);
  std::promise<void> held;  // its ready function runs once the hook has returned
  holder->OnReady([&held] { held.set_value(); });
  std::atomic<bool> first{true};
  std::promise<void> in_hook, go;
  std::shared_future<void> going = go.get_future().share();
  SetTurnHandOverHookForTests([&first, &in_hook, going] {
    if (!first.exchange(false)) return;
    in_hook.set_value();
    going.wait();
  });
  other.ReleaseAt(Clock::now() + 10ms);
  in_hook.get_future().wait();

  Turn turn({});
  ASSERT_EQ(turn.Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  std::shared_ptr<TurnTicket> waited = Ask(turn, {"a"}).ticket;
  ASSERT_TRUE(waited);
  std::atomic<bool> ran{false};
  waited->OnReady([&ran] { ran = true; });
  const auto when = Clock::now() + 20ms;
  turn.ReleaseAt(when);
  std::this_thread::sleep_until(when + 5ms);
  const Parked newcomer = Ask(turn, {"n"});
  const bool waited_ran = ran;
  go.set_value();
  held.get_future().wait();
  SetTurnHandOverHookForTests(nullptr);
  EXPECT_TRUE(waited_ran);
  ASSERT_TRUE(newcomer.ticket) << "the newcomer took the turn";
  {
    MayPark scope(waited);
    EXPECT_EQ(turn.Take({"a"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  }
  turn.Release();
}

// A turn destroyed with a hand-over pending: its parked call is still run
// again at the hand-over, not before; one with none parked is just gone.
TEST(Turn, ATurnDestroyedBeforeItsHandOverStillHandsItToTheParkedCall) {
  auto turn = std::make_unique<Turn>(Turn::Places{});
  ASSERT_EQ(turn->Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  std::shared_ptr<TurnTicket> ticket = Ask(*turn, {"a"}).ticket;
  ASSERT_TRUE(ticket);
  std::promise<Clock::time_point> ran;
  ticket->OnReady([&ran] { ran.set_value(Clock::now()); });
  const auto when = Clock::now() + 100ms;
  turn->ReleaseAt(when);
  turn.reset();
  auto at = ran.get_future();
  ASSERT_EQ(at.wait_for(2s), std::future_status::ready);
  EXPECT_GE(at.get(), when);
  ticket.reset();

  auto alone = std::make_unique<Turn>(Turn::Places{});
  ASSERT_EQ(alone->Take({"h"}, Turn::kMayPark, Clock::now() + 1s), Outcome::Taken);
  alone->ReleaseAt(Clock::now() + 10ms);
  alone.reset();
  std::this_thread::sleep_for(30ms);  // the timer finds it gone
}

}  // namespace
