// The one rule the service's tables are shared by: small tables, filled by
// their callers, and what a newcomer gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shares.h"

namespace {

struct Case {
  const char* name;
  Shares::Bounds bounds;
  std::vector<std::string> held;  // one entry each, in this order
  std::string newcomer;
  bool bounded;
  Shares::Action action;
  std::string gives_way;  // GiveWay: whose entry
};

TEST(Shares, WhatANewcomerGetsFromASmallTable) {
  const std::vector<Case> cases = {
      {"a free place", {4, 2}, {"a", "b"}, "c", true, Shares::Take, ""},
      {"a free place, and the caller at its own bound", {4, 2}, {"a", "a"}, "a", true, Shares::GiveWay, "a"},
      {"a caller the table trusts with more", {4, 2}, {"a", "a"}, "a", false, Shares::Take, ""},
      {"full: one holding two more gives way", {4, 0}, {"a", "a", "a", "b"}, "c", true, Shares::GiveWay, "a"},
      {"full: the one holding the most", {5, 0}, {"a", "a", "b", "b", "b"}, "c", true, Shares::GiveWay, "b"},
      {"full: one more is no reason to trade", {3, 0}, {"a", "a", "b"}, "b", true, Shares::GiveWay, "b"},
      {"full: as many as anyone, one of its own", {4, 0}, {"a", "a", "b", "b"}, "a", true, Shares::GiveWay, "a"},
      {"full: two more than the newcomer's", {4, 0}, {"a", "a", "a", "b"}, "b", true, Shares::GiveWay, "a"},
      {"full of one each: a newcomer with none", {3, 0}, {"a", "b", "c"}, "d", true, Shares::GiveWayAny, ""},
      {"full of one each: a caller holding one", {3, 0}, {"a", "b", "c"}, "a", true, Shares::GiveWay, "a"},
      {"full of one each, a trusted caller", {3, 2}, {"a", "b", "c"}, "c", false, Shares::GiveWay, "c"},
      {"full, the newcomer holding the most", {4, 0}, {"a", "a", "a", "b"}, "a", true, Shares::GiveWay, "a"},
      {"full, the newcomer holding one less than the most",
       {4, 0},
       {"a", "a", "b", "c"},
       "b",
       true,
       Shares::GiveWay,
       "b"},
      {"a table of one", {1, 0}, {"a"}, "b", true, Shares::GiveWayAny, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shares shares(c.bounds);
    for (const std::string& h : c.held) shares.Add(h);
    const Shares::Verdict v = shares.Admit(c.newcomer, c.bounded);
    EXPECT_EQ(v.action, c.action);
    EXPECT_EQ(v.caller, c.gives_way);
  }
}

// A caller's share shrinks as more callers ask: one holding every place
// gives them up one by one to newcomers, until it holds no more than one
// above the others.
TEST(Shares, AFloodingCallerGivesWayUntilEveryCallerHoldsItsShare) {
  Shares shares({6, 0});
  for (int i = 0; i < 6; ++i) shares.Add("flood");
  for (const char* c : {"a", "b", "c", "d"}) {
    SCOPED_TRACE(c);
    const Shares::Verdict v = shares.Admit(c);
    ASSERT_EQ(v.action, Shares::GiveWay);
    EXPECT_EQ(v.caller, "flood");
    shares.Remove(v.caller);
    shares.Add(c);
  }
  EXPECT_EQ(shares.Held("flood"), 2u);
  EXPECT_EQ(shares.Admit("a").caller, "a");  // one above a's: no trade
  EXPECT_EQ(shares.Admit("e").action, Shares::GiveWay);
  EXPECT_EQ(shares.Total(), 6u);
  EXPECT_EQ(shares.Callers(), 5u);
}

TEST(Shares, TheCallersHoldingTheMostAreNamedMostFirst) {
  Shares shares({10, 0});
  for (const char* c : {"a", "b", "b", "c", "c", "c"}) shares.Add(c);
  shares.Remove("c");
  shares.Remove("x");  // never held: nothing changes
  const auto most = shares.Most(2);
  ASSERT_EQ(most.size(), 2u);
  EXPECT_EQ(most[0], (std::pair<std::string, std::size_t>{"b", 2}));
  EXPECT_EQ(most[1], (std::pair<std::string, std::size_t>{"c", 2}));
  EXPECT_EQ(shares.Total(), 5u);
  EXPECT_EQ(shares.Most(10).size(), 3u);
}

}  // namespace
