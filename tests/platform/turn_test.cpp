// A turn that callers take one at a time: who gets it next (parked callers
// that go first, then the others, each in the order they came), the parked
// places (in all, per address, for those
// that go first), a parked call's ticket run again for the turn reserved for it,
// and what becomes of a ticket dropped, cancelled or waiting too long.
#include <gtest/gtest.h>

#include <chrono>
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
    const char* address;
    bool goes_first;
    bool parked;
  };
  const Case cases[] = {
      {"a1", "a", false, true}, {"a2", "a", false, true},  {"a3", "a", false, false},  // two per address
      {"b1", "b", false, true}, {"c1", "c", false, false},                             // three in all
      {"f1", "a", true, true},  {"f2", "c", true, true},   {"f3", "d", true, false},   // two that go first
  };
  Runs runs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parked p = Ask(turn, {c.address, c.goes_first});
    EXPECT_EQ(p.ticket != nullptr, c.parked);
    if (p.ticket) runs.Watch(c.name, p.ticket);
    else EXPECT_EQ(p.outcome, Outcome::Refused);
  }
  turn.Release();  // the holder's
  while (runs.RunNext(turn)) {
  }
  EXPECT_EQ(runs.order, (std::vector<std::string>{"f1", "f2", "a1", "a2", "b1"}));
  // All gone: the turn is free, and the places too.
  EXPECT_EQ(Ask(turn, {"a"}).ticket, nullptr);
  turn.Release();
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
  std::shared_ptr<TurnTicket> late = Ask(turn, {"c"}, -1s).ticket;  // its place again, already too late
  ASSERT_TRUE(late);
  runs.Watch("late", late);
  late.reset();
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

}  // namespace
