#pragma once
// How the service's tables are shared out: the open connections
// (platform/rest/connections.h), the places where calls wait for a worker
// (platform/rest/workers.h) and the calls parked on a turn (platform/turn.h).
// One rule for all of them, so that no caller and no state of an entry can
// hold what every client needs. Callers are caller keys (IpAddress::CallerKey:
// an IPv6 client by its /64).
//
//   Shares shares({.places = 4, .per_caller = 2});
//   switch (const Shares::Verdict v = shares.Admit(caller); v.action) {
//     case Shares::Take: break;
//     case Shares::GiveWay: ... drop one entry of v.caller (the table picks which), shares.Remove(v.caller) ...; break;
//     case Shares::GiveWayAny: ... drop the entry the table values least ...; break;
//   }
//   ... when nothing the verdict names may go, refuse the newcomer ...
//   shares.Add(caller);
//   ...
//   shares.Remove(caller);  // once the entry has gone
//
// A table with a free place, and room in the caller's own bound, gives it.
// Otherwise something gives way (Admit), in this order:
// 1. the caller is at its own bound (per_caller; none for one a table trusts
//    with more, `bounded` false): one of its own entries;
// 2. some caller holds at least two more than the newcomer's: one entry of
//    the caller holding the most. Two more, so that two callers do not trade
//    one place back and forth; so a caller's share shrinks as more callers
//    ask, and one holding few always gets a place from one holding many;
// 3. every caller holds one at most and the newcomer's none (a stranger with
//    as many addresses as places): the entry the table values least,
//    whatever its caller;
// 4. else the newcomer's caller holds some, its share: one of its own (a
//    table that values its newest entries less, as the connections a
//    client opens again, takes it; one that values them more, as the calls
//    parked on a turn, refuses the newcomer instead).
// A newcomer is refused only when the entries named may not go.
// No state of an entry is exempt: the table picks which of a caller's
// entries goes by what each waits for (least progress first), and only an
// entry being served within its share (a call running on a worker) never
// goes.
//
// Ownership and lifetime: a value owned by its table. Threads: none of its
// own; the table's lock guards it.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Shares {
 public:
  struct Bounds {
    std::size_t places = 0;      // in all
    std::size_t per_caller = 0;  // of one caller; 0: no bound but `places`
  };
  enum Action : unsigned char { Take, GiveWay, GiveWayAny };
  struct Verdict {
    Action action = Take;
    std::string caller;  // GiveWay: whose entry goes (the newcomer's own, by rules 1 and 4)
  };

  explicit Shares(Bounds bounds) : bounds_(bounds) {}

  // What a new entry of `caller` takes (above). `bounded`: whether the
  // caller's own bound holds for it; `spare`: places the table has for now
  // beyond `places` (entries about to leave it).
  Verdict Admit(const std::string& caller, bool bounded = true, std::size_t spare = 0) const;
  void Add(const std::string& caller);
  void Remove(const std::string& caller);

  std::size_t Held(const std::string& caller) const;
  std::size_t Total() const { return total_; }
  std::size_t Callers() const { return held_.size(); }
  bool Full() const { return total_ >= bounds_.places; }
  const Bounds& Limits() const { return bounds_; }
  // The `n` callers holding the most, most first (for the lines that say who
  // holds a full table).
  std::vector<std::pair<std::string, std::size_t>> Most(std::size_t n) const;

 private:
  // The caller holding the most, and how many (none: "", 0).
  std::pair<const std::string*, std::size_t> Top() const;

  Bounds bounds_;
  std::unordered_map<std::string, std::size_t> held_;
  std::size_t total_ = 0;
};
