#pragma once
// A turn that callers take one at a time (a name's log-in attempts, each
// checked while it holds it), and how a REST call waits for it without
// holding a worker or a waiting place of the pool.
//
//   Turn turn({.others = 8, .per_address = 2, .going_first = 256});
//   Turn::Clock::duration wait{};
//   if (turn.Take({address, goes_first, failed, each}, Turn::kMayPark, until, &wait) != Turn::Outcome::Taken)
//     ... refuse, saying `wait` ...
//   ... the work ...
//   turn.Release();                       // or, to keep the next one back a while:
//   turn.ReleaseAt(Turn::Clock::now() + std::chrono::seconds(2));
//
// Take hands the turn over at once when it is free and nobody waits for it
// (a turn free with callers waiting, their hand-over still to come, goes to
// them first: a newcomer never takes it from one that waited). When it is
// held:
// - In a MayPark scope (the REST transport's, around a call it can run again
//   from its start) and with `may_park` (the caller has written nothing yet,
//   so running it again is as running it once), the call gets a place in the
//   turn's queue and TurnParked is raised. The transport lets the worker go
//   and, once the turn is reserved for the call (or the place's wait has
//   ended, or another caller took its place), runs the call again from its
//   start on a worker, in a MayPark scope that holds the call's ticket: Take
//   there finds the turn reserved for it (or says why not). Nothing of the
//   pool is held meanwhile. While the transport is crowded (MayPark's
//   `crowded`) a caller that does not go first is not parked but answered
//   at once (Refused): a parked call holds its connection.
// - Places: `others` in all for callers that do not go first, at most
//   `per_address` of them for one address; `going_first` more for callers
//   that go first (whom the guarded work knows: a log-in from an address
//   where that name logged in before). They are shared as every table of the
//   service is (platform/shares.h): when they are full the address holding
//   the most gives up its newest parked call (run again at once, its Take
//   answers Refused), and a newcomer is refused only when every address
//   holds its share. Of callers holding one each, one that failed gives way
//   to one that did not.
// - Elsewhere (no scope, or a caller that has written), Take waits on its
//   thread until `until` (in a short call's NoWaiting scope it raises
//   WaitRefused first, platform/nowait.h).
// The turn goes to the callers waiting on a thread first (they hold a thread
// and have written), then to the parked callers that go first, then to the
// others that have not `failed` (the guarded work has counted none of their
// failures), then to those that have. An address that asks again while a
// call of its waits, or before the wait it was told (Refused, TimedOut) has
// passed, has had its attempt in the round: its calls, and the new one,
// count as having failed (a turn remembers the last 4,096 addresses told). Within each kind one address after
// another, each address's calls in the order they came: one attempt per
// address in each round, so that an address re-sending at once does not keep
// a newcomer behind it. While others wait, those that go first get no more
// than three turns in a row, so that none waits for ever.
//
// ReleaseAt(when) gives the turn up for later: until `when` it is handed only
// to callers that go first (at once when one asks), and the others, on a
// thread or parked, wait; at `when` it goes to them as above. A later release
// keeps the latest `when`. These timed steps are taken by one thread of the
// process (started on first use, stopped at exit; after it they wait until
// the turn next changes hands); a turn destroyed meanwhile leaves its tickets
// theirs, handed over in time still.
//
// A caller is never held past `until` to be told to wait: one that does not
// go first and would have the turn no earlier than `until` (the latest
// `when`, plus Asker::each for every caller that goes before it) is told
// TimedOut at once, with that wait; a parked one whose `until` passes
// meanwhile, or whose `until` a later release for later passes, is run
// again at that moment, and told TimedOut. Refused and
// TimedOut say the wait (Take's `wait`): about how long until the caller
// would have the turn.
//
// TurnParked is not a std::exception on purpose, as WaitRefused: a frame that
// turns errors into replies lets it pass, and so must any catch (...) on the
// path of a call that may park.
//
// Ownership and lifetime: a turn's state is shared with its tickets, so a
// ticket may outlive its turn. A ticket is owned by whoever parked the call
// (the transport); dropping it, or Cancel, gives up its place, or passes on
// the turn reserved for it that it did not take. Threads: any; one mutex per
// turn guards its state, never held while a ticket's ready function runs
// (which may run on the timer's thread).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TurnTicket;

// A call's place in a turn's queue, raised by Turn::Take.
struct TurnParked {
  std::shared_ptr<TurnTicket> ticket;
};

class Turn {
 public:
  using Clock = std::chrono::steady_clock;
  struct Places {
    int others = 8;
    int per_address = 2;
    int going_first = 256;
  };
  struct Asker {
    std::string address;      // the caller's key ("" for one made by hand: one address too)
    bool goes_first = false;  // Places, above
    bool failed = false;      // the guarded work counted failures of this caller's
    // How long each caller that goes before this one may keep the turn from
    // it (the guarded work's wait after a failure): for the wait it is told.
    Clock::duration each{};
  };
  enum class Outcome : unsigned char { Taken, Refused, TimedOut };
  // Take's `may_park`, named at the call: the caller has written nothing yet
  // (it may park), or it has (Take waits on its thread).
  static constexpr bool kMayPark = true;
  static constexpr bool kWaitHere = false;

  explicit Turn(Places places);
  ~Turn();
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

  // `wait`, when given: Refused or TimedOut, about how long until the caller
  // would have the turn (at least a second, as a caller is told).
  Outcome Take(const Asker& asker, bool may_park, Clock::time_point until, Clock::duration* wait = nullptr);
  // By the caller that took it: to the next one, as above.
  void Release();
  // By the caller that took it: to the next one, those that do not go first
  // kept back until `when` (above).
  void ReleaseAt(Clock::time_point when);
  // The `when` of the latest release for later (a past moment, or the
  // clock's epoch, when the others are not kept back).
  Clock::time_point Later() const;
  // Whether nobody holds the turn or waits for it (it may be dropped, and
  // with it a release for later).
  bool Idle() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class TurnTicket : public std::enable_shared_from_this<TurnTicket> {
 public:
  // Runs `ready` once, when the turn is reserved for the call or the place's
  // wait has ended: on the thread that handed the turn over, or on this one
  // at once when that has happened already. It must not wait.
  void OnReady(std::function<void()> ready);
  // The call will not run again: its place goes, or the turn reserved for it
  // passes on. After it, `ready` is neither running nor run (unless it is
  // this thread that runs it).
  void Cancel();
  ~TurnTicket();

  TurnTicket(const TurnTicket&) = delete;
  TurnTicket& operator=(const TurnTicket&) = delete;

 private:
  friend class Turn;
  friend struct Turn::State;
  // Queued, then run again for one of: Reserved (the turn), Expired (its
  // `until`), Displaced (another caller took its place); Used once its run
  // again has read that, or Cancelled.
  enum class Stage : unsigned char { Queued, Reserved, Expired, Displaced, Used, Cancelled };
  TurnTicket(std::shared_ptr<Turn::State> turn, Turn::Asker asker, Turn::Clock::time_point until);
  void Fire();
  // Runs `ready`, marked running by the caller under the turn's mutex, and
  // marks its end.
  void RunReady(const std::function<void()>& ready);

  std::shared_ptr<Turn::State> turn_;
  Turn::Asker asker_;
  Turn::Clock::time_point until_;
  std::uint64_t order_;  // when it was made, among all tickets
  // Guarded by the turn's mutex.
  Stage stage_ = Stage::Queued;
  std::function<void()> ready_;
  struct Running;
  std::unique_ptr<Running> running_;  // which thread runs `ready` (Cancel waits for it)
};

// Tests only: runs on the thread that hands a turn over to a parked call,
// between taking the call's ready function and running it (empty: nothing).
void SetTurnHandOverHookForTests(std::function<void()> hook);

// The transport's scope around a run of a call that it can run again from
// its start: Take parks there instead of waiting. `resumed`: the ticket the
// call was parked with, for its run again. `crowded`: the transport is
// crowded, and only callers that go first park. Holds on the thread that
// made it; scopes nest. Not copied or moved.
class MayPark {
 public:
  explicit MayPark(std::shared_ptr<TurnTicket> resumed = nullptr, bool crowded = false);
  ~MayPark();
  MayPark(const MayPark&) = delete;
  MayPark& operator=(const MayPark&) = delete;

 private:
  friend class Turn;
  std::shared_ptr<TurnTicket> resumed_;
  bool crowded_;
  MayPark* previous_;
};
