#include "platform/turn.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/nowait.h"
#include "platform/shares.h"

namespace {

thread_local MayPark* t_may_park = nullptr;

// The turns to wake at a time (Turn::State::Wake): one thread for the
// process, started on first use and stopped at exit. A turn gone by its time
// is passed over.
class Timer {
 public:
  static void At(Turn::Clock::time_point when, std::weak_ptr<Turn::State> state);
  ~Timer();

 private:
  Timer() = default;
  void Run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::multimap<Turn::Clock::time_point, std::weak_ptr<Turn::State>> due_;
  bool stopping_ = false;
  std::thread thread_;
};

// Set once the timer has stopped at exit: a turn released for later after it
// is handed over when it next changes hands. Never destroyed.
std::atomic<bool> g_timer_stopped{false};

// Numbers the tickets in the order they were made.
std::atomic<std::uint64_t> g_tickets{0};

std::function<void()>& HandOverHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

// Which thread runs the ticket's ready function, if any (guarded by the
// turn's mutex, from the moment the function is taken to run until it has
// ended), and the end a Cancel on another thread waits for.
struct TurnTicket::Running {
  std::thread::id thread{};
  std::condition_variable ended;
};

struct Turn::State : std::enable_shared_from_this<Turn::State> {
  explicit State(Places p)
      : places(p),
        others_places({std::size_t(std::max(0, p.others)), std::size_t(std::max(0, p.per_address))}),
        first_places({std::size_t(std::max(0, p.going_first)), 0}) {}

  // One kind of parked calls: one address after another, each address's
  // calls in the order they came.
  struct Queue {
    std::deque<std::string> round;  // addresses with calls, the next first
    std::unordered_map<std::string, std::deque<TurnTicket*>> calls;
    std::size_t size = 0;

    void Push(const std::string& address, TurnTicket* t) {
      std::deque<TurnTicket*>& q = calls[address];
      if (q.empty()) round.push_back(address);
      q.push_back(t);
      ++size;
    }
    // The next in turn, out of the queue.
    TurnTicket* Pop() {
      const auto it = calls.find(round.front());
      TurnTicket* t = it->second.front();
      it->second.pop_front();
      --size;
      if (it->second.empty()) calls.erase(it);
      else round.push_back(round.front());
      round.pop_front();
      return t;
    }
    bool Remove(const std::string& address, TurnTicket* t) {
      const auto it = calls.find(address);
      if (it == calls.end()) return false;
      std::deque<TurnTicket*>& q = it->second;
      const auto at = std::find(q.begin(), q.end(), t);
      if (at == q.end()) return false;
      q.erase(at);
      --size;
      if (q.empty()) {
        calls.erase(it);
        round.erase(std::find(round.begin(), round.end(), address));
      }
      return true;
    }
    TurnTicket* Newest(const std::string& address) const {
      const auto it = calls.find(address);
      return it == calls.end() ? nullptr : it->second.back();
    }
  };

  Queue& QueueOf(const Asker& a) { return a.goes_first ? first : a.failed ? failed : fresh; }
  // An address asking again while a call of its waits among those that have
  // not failed, or before the wait it was told has passed, has had its
  // attempt in this round: its calls, and the one asking, go with those
  // that failed (mu held). A guesser sending again as soon as he is
  // answered, from a new address every few tries, is no newcomer twice.
  void Demote(Asker& asker, Clock::time_point now) {
    if (asker.goes_first || asker.failed) return;
    const auto was_told = told.find(asker.address);
    if (was_told != told.end() && now < was_told->second) asker.failed = true;
    const auto it = fresh.calls.find(asker.address);
    if (it == fresh.calls.end()) return;
    asker.failed = true;
    const std::deque<TurnTicket*> calls = it->second;
    for (TurnTicket* t : calls) {
      fresh.Remove(asker.address, t);
      t->asker_.failed = true;
      failed.Push(asker.address, t);
    }
  }
  Shares& PlacesOf(const Asker& a) { return a.goes_first ? first_places : others_places; }
  template <class F>
  void ForEachParked(F f) const {
    for (const Queue* q : {&first, &fresh, &failed})
      for (const auto& [address, calls] : q->calls)
        for (TurnTicket* t : calls) f(t);
  }
  bool NoneParked() const { return first.size + fresh.size + failed.size == 0; }

  // The turn to the next caller (mu held): a thread waiter, else a parked
  // call, whose ticket goes into `fire`; else nobody holds it. Parked calls
  // whose wait has ended leave first, into `fire` too. While a release for
  // later keeps them back, only callers that go first are given it.
  void PassOn(std::vector<std::shared_ptr<TurnTicket>>& fire);
  // Parked calls whose wait has ended, or that are kept back past it, leave
  // their places, into `fire` (mu held).
  void Expire(Clock::time_point now, std::vector<std::shared_ptr<TurnTicket>>& fire);
  // What a caller that does not have the turn is told (mu held): `o`, and
  // in `told_wait` its wait, at least a second; one that does not go first
  // is remembered until that wait has passed (kToldAtMost addresses).
  Outcome Tell(const Asker& asker, Outcome o, Clock::time_point now, Clock::duration wait, Clock::duration* told_wait);
  // The turn free and not kept back from a caller already waiting, whose
  // hand-over is still to come (the timer's, at the end of a release for
  // later): handed to it now, before a newcomer may take it (mu held by
  // `lock`, let go while the ready functions run).
  void HandOverDue(std::unique_lock<std::mutex>& lock);
  // Whether `asker` may have the turn now, nobody holding it (mu held).
  bool FreeFor(bool goes_first, Clock::time_point now) const { return !held && (goes_first || now >= later); }
  // About when `asker` would have the turn, asking now (mu held).
  Clock::time_point FreeAt(const Asker& asker, Clock::time_point now) const;
  // A place for a parked call of `asker` (mu held): free, or the one whose
  // call gives way (`victim`, out of its queue, into `fire`); false when the
  // asker gets none.
  bool Place(const Asker& asker, std::vector<std::shared_ptr<TurnTicket>>& fire);
  // While callers are kept back, the timer wakes the turn at the hand-over
  // or at the first parked call's limit, whichever comes first (mu held).
  void WakeLater(Clock::time_point now);
  // The timer's: hands the turn over if it is due and nobody holds it, and
  // lets parked calls whose wait has ended go.
  void Wake();
  // Takes `t` out of its queue and its place (mu held).
  void Unqueue(TurnTicket& t);
  // `t`, out of its queue, to run again as `stage` (mu held).
  void Leave(TurnTicket& t, TurnTicket::Stage stage, std::vector<std::shared_ptr<TurnTicket>>& fire);
  // Runs the ready functions of what PassOn handed over (mu not held).
  static void FireAll(std::vector<std::shared_ptr<TurnTicket>>& fire) {
    for (auto& t : fire) t->Fire();
    fire.clear();  // a ticket whose owner has gone is dropped here: its turn passes on
  }

  std::mutex mu;
  std::condition_variable cv;
  const Places places;
  Shares others_places, first_places;
  bool held = false;
  // Callers that do not go first get the turn no earlier than this (ReleaseAt).
  Clock::time_point later{};
  Clock::time_point wake{};  // when the timer wakes the turn next (none: in the past)
  struct Waiter {
    bool goes_first = false;
    bool given = false;
  };
  std::deque<Waiter*> threads;  // waiting on a thread, oldest first
  // Parked; a ticket being destroyed takes itself out.
  Queue first, fresh, failed;
  // Callers told to wait, and when the wait they were told ends.
  static constexpr std::size_t kToldAtMost = 4096;
  std::unordered_map<std::string, Clock::time_point> told;
  static constexpr int kFirstInARow = 3;
  int first_in_a_row = 0;  // turns given to `first` since the last to the others
};

void Turn::State::Unqueue(TurnTicket& t) {
  if (QueueOf(t.asker_).Remove(t.asker_.address, &t)) PlacesOf(t.asker_).Remove(t.asker_.address);
}

void Turn::State::Leave(TurnTicket& t, TurnTicket::Stage stage, std::vector<std::shared_ptr<TurnTicket>>& fire) {
  Unqueue(t);
  t.stage_ = stage;
  if (auto held_ticket = t.weak_from_this().lock()) fire.push_back(std::move(held_ticket));
}

void Turn::State::Expire(Clock::time_point now, std::vector<std::shared_ptr<TurnTicket>>& fire) {
  std::vector<TurnTicket*> ended;
  // Those that do not go first, kept back past their limit, would be told
  // to wait only at it: they are told now.
  ForEachParked([&](TurnTicket* t) {
    if (t->until_ <= now || (!t->asker_.goes_first && t->until_ < later)) ended.push_back(t);
  });
  for (TurnTicket* t : ended) Leave(*t, TurnTicket::Stage::Expired, fire);
}

Turn::Clock::time_point Turn::State::FreeAt(const Asker& asker, Clock::time_point now) const {
  if (asker.goes_first) return now;
  const std::size_t ahead = fresh.size + (asker.failed ? failed.size : 0);
  return std::max(now, later) + asker.each * std::int64_t(ahead);
}

bool Turn::State::Place(const Asker& asker, std::vector<std::shared_ptr<TurnTicket>>& fire) {
  const Shares::Verdict v = PlacesOf(asker).Admit(asker.address);
  TurnTicket* victim = nullptr;
  if (v.action == Shares::GiveWay && v.caller != asker.address) {
    // The newest call of the address holding the most, one that failed first.
    const std::array<const Queue*, 2> order =
        asker.goes_first ? std::array<const Queue*, 2>{&first, nullptr} : std::array<const Queue*, 2>{&failed, &fresh};
    for (const Queue* q : order)
      if (q && !victim) victim = q->Newest(v.caller);
  } else if (v.action == Shares::GiveWayAny && !asker.goes_first && !asker.failed) {
    // Every address holding one: the newest of those that failed gives way
    // to one that did not. Not one that did not: the newest would be the
    // owner's call the next guesser from a new address comes after.
    std::uint64_t newest = 0;
    for (const auto& [address, calls] : failed.calls)
      if (calls.back()->order_ >= newest) {
        newest = calls.back()->order_;
        victim = calls.back();
      }
  }
  if (v.action != Shares::Take && !victim) return false;
  if (victim) Leave(*victim, TurnTicket::Stage::Displaced, fire);
  return true;
}

void Turn::State::PassOn(std::vector<std::shared_ptr<TurnTicket>>& fire) {
  const auto now = Clock::now();
  Expire(now, fire);
  const bool kept_back = now < later;
  for (auto w = threads.begin(); w != threads.end(); ++w)
    if (!kept_back || (*w)->goes_first) {
      (*w)->given = true;
      threads.erase(w);
      return;
    }
  // Those that go first, but no more than kFirstInARow turns in a row while
  // others wait: neither waits for ever.
  const bool others_wait = fresh.size + failed.size > 0;
  const bool others_now = !kept_back && others_wait && (first.size == 0 || first_in_a_row >= kFirstInARow);
  std::vector<Queue*> order;
  if (others_now) order = {&fresh, &failed, &first};
  else if (kept_back) order = {&first};
  else order = {&first, &fresh, &failed};
  for (Queue* q : order)
    while (q->size > 0) {
      TurnTicket* t = q->Pop();
      PlacesOf(t->asker_).Remove(t->asker_.address);
      // One being destroyed (its owner gave it up) is passed over.
      if (auto next = t->weak_from_this().lock()) {
        first_in_a_row = q == &first ? first_in_a_row + 1 : 0;
        t->stage_ = TurnTicket::Stage::Reserved;
        fire.push_back(std::move(next));
        return;
      }
    }
  held = false;
  WakeLater(now);
}

void Turn::State::HandOverDue(std::unique_lock<std::mutex>& lock) {
  if (held || (threads.empty() && NoneParked())) return;
  std::vector<std::shared_ptr<TurnTicket>> fire;
  held = true;
  PassOn(fire);
  if (fire.empty()) {
    cv.notify_all();  // a thread waiter given it
    return;
  }
  lock.unlock();
  FireAll(fire);
  lock.lock();
}

void Turn::State::WakeLater(Clock::time_point now) {
  if (now >= later || (threads.empty() && NoneParked())) return;
  Clock::time_point at = later;
  ForEachParked([&](const TurnTicket* t) { at = std::min(at, t->until_); });
  if (wake > now && wake <= at) return;  // woken by then already
  wake = at;
  Timer::At(at, weak_from_this());
}

void Turn::State::Wake() {
  std::vector<std::shared_ptr<TurnTicket>> fire;
  {
    std::lock_guard lock(mu);
    const auto now = Clock::now();
    if (wake <= now) wake = {};
    if (held) {
      Expire(now, fire);
      WakeLater(now);
    } else {
      held = true;
      PassOn(fire);
    }
  }
  cv.notify_all();
  FireAll(fire);
}

// ---------------------------------------------------------------- Timer

void Timer::At(Turn::Clock::time_point when, std::weak_ptr<Turn::State> state) {
  static Timer timer;
  if (g_timer_stopped) return;
  std::lock_guard lock(timer.mu_);
  if (!timer.thread_.joinable()) timer.thread_ = std::thread([] { timer.Run(); });
  const bool first = timer.due_.empty() || when < timer.due_.begin()->first;
  timer.due_.emplace(when, std::move(state));
  if (first) timer.cv_.notify_one();
}

Timer::~Timer() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    g_timer_stopped = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Timer::Run() {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    if (due_.empty()) {
      cv_.wait(lock);
      continue;
    }
    const auto first = due_.begin();
    if (first->first > Turn::Clock::now()) {
      cv_.wait_until(lock, first->first);
      continue;
    }
    std::weak_ptr<Turn::State> state = std::move(first->second);
    due_.erase(first);
    lock.unlock();
    if (auto s = state.lock()) s->Wake();
    lock.lock();
  }
}

Turn::Turn(Places places) : state_(std::make_shared<State>(places)) {}

Turn::~Turn() = default;

Turn::Outcome Turn::State::Tell(const Asker& asker, Outcome o, Clock::time_point now, Clock::duration wait,
                                Clock::duration* told_wait) {
  const Clock::duration at_least = std::max<Clock::duration>(wait, std::chrono::seconds(1));
  if (told_wait) *told_wait = at_least;
  if (asker.goes_first) return o;
  if (told.size() >= kToldAtMost) std::erase_if(told, [now](const auto& t) { return t.second <= now; });
  if (told.size() < kToldAtMost || told.count(asker.address)) told[asker.address] = now + at_least;
  return o;
}

Turn::Outcome Turn::Take(const Asker& asking, bool may_park, Clock::time_point until, Clock::duration* wait) {
  State& s = *state_;
  Asker asker = asking;
  std::unique_lock lock(s.mu);
  // The call run again for the turn reserved for it, or to be told why not.
  if (MayPark* scope = t_may_park; scope && scope->resumed_ && scope->resumed_->turn_ == state_) {
    TurnTicket& t = *scope->resumed_;
    const TurnTicket::Stage stage = t.stage_;
    if (stage == TurnTicket::Stage::Reserved || stage == TurnTicket::Stage::Expired ||
        stage == TurnTicket::Stage::Displaced)
      t.stage_ = TurnTicket::Stage::Used;
    if (stage == TurnTicket::Stage::Reserved) return Outcome::Taken;
    const auto now = Clock::now();
    if (stage == TurnTicket::Stage::Expired)
      return s.Tell(asker, Outcome::TimedOut, now, s.FreeAt(asker, now) - now, wait);
    if (stage == TurnTicket::Stage::Displaced)
      return s.Tell(asker, Outcome::Refused, now, s.FreeAt(asker, now) - now, wait);
  }
  s.HandOverDue(lock);
  const auto now = Clock::now();
  s.Demote(asker, now);
  if (s.FreeFor(asker.goes_first, now)) {
    s.held = true;
    return Outcome::Taken;
  }
  // It would wait past its limit to be told to wait: told at once.
  const Clock::time_point free_at = s.FreeAt(asker, now);
  if (!asker.goes_first && free_at > until) return s.Tell(asker, Outcome::TimedOut, now, free_at - now, wait);
  if (t_may_park && may_park) {
    std::vector<std::shared_ptr<TurnTicket>> displaced;
    if ((t_may_park->crowded_ && !asker.goes_first) || !s.Place(asker, displaced))
      return s.Tell(asker, Outcome::Refused, now, free_at - now, wait);
    std::shared_ptr<TurnTicket> ticket(new TurnTicket(state_, asker, until));
    s.QueueOf(asker).Push(asker.address, ticket.get());
    s.PlacesOf(asker).Add(asker.address);
    s.WakeLater(now);
    lock.unlock();
    State::FireAll(displaced);
    throw TurnParked{std::move(ticket)};
  }
  lock.unlock();
  BeforeWaiting();
  lock.lock();
  s.HandOverDue(lock);
  if (s.FreeFor(asker.goes_first, Clock::now())) {
    s.held = true;
    return Outcome::Taken;
  }
  State::Waiter w{asker.goes_first};
  s.threads.push_back(&w);
  s.WakeLater(Clock::now());
  while (!w.given)
    if (s.cv.wait_until(lock, until) == std::cv_status::timeout && !w.given) {
      s.threads.erase(std::find(s.threads.begin(), s.threads.end(), &w));
      const auto at = Clock::now();
      return s.Tell(asker, Outcome::TimedOut, at, s.FreeAt(asker, at) - at, wait);
    }
  return Outcome::Taken;
}

Turn::Clock::time_point Turn::Later() const {
  std::lock_guard lock(state_->mu);
  return state_->later;
}

bool Turn::Idle() const {
  State& s = *state_;
  std::lock_guard lock(s.mu);
  return !s.held && s.threads.empty() && s.NoneParked();
}

void Turn::Release() { ReleaseAt(Clock::time_point{}); }

void Turn::ReleaseAt(Clock::time_point when) {
  std::vector<std::shared_ptr<TurnTicket>> fire;
  {
    std::lock_guard lock(state_->mu);
    state_->later = std::max(state_->later, when);
    state_->PassOn(fire);
  }
  state_->cv.notify_all();
  Turn::State::FireAll(fire);
}

// ---------------------------------------------------------------- TurnTicket

TurnTicket::TurnTicket(std::shared_ptr<Turn::State> turn, Turn::Asker asker, Turn::Clock::time_point until)
    : turn_(std::move(turn)),
      asker_(std::move(asker)),
      until_(until),
      order_(g_tickets.fetch_add(1, std::memory_order_relaxed)),
      running_(std::make_unique<Running>()) {}

TurnTicket::~TurnTicket() {
  std::vector<std::shared_ptr<TurnTicket>> fire;
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ == Stage::Queued) turn_->Unqueue(*this);
    else if (stage_ == Stage::Reserved) turn_->PassOn(fire);
  }
  turn_->cv.notify_all();
  Turn::State::FireAll(fire);
}

void TurnTicket::OnReady(std::function<void()> ready) {
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ == Stage::Queued) {
      ready_ = std::move(ready);
      return;
    }
    if (stage_ == Stage::Queued || stage_ == Stage::Used || stage_ == Stage::Cancelled) return;
    running_->thread = std::this_thread::get_id();
  }
  RunReady(ready);
}

void TurnTicket::Fire() {
  std::function<void()> ready;
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ == Stage::Queued || stage_ == Stage::Used || stage_ == Stage::Cancelled) return;
    ready = std::move(ready_);
    if (!ready) return;  // OnReady runs it when it comes
    // Marked running in the same step that takes it: a Cancel from here on
    // waits for its end.
    running_->thread = std::this_thread::get_id();
  }
  if (HandOverHook()) HandOverHook()();
  RunReady(ready);
}

void TurnTicket::RunReady(const std::function<void()>& ready) {
  struct Ended {
    TurnTicket& t;
    ~Ended() {
      {
        std::lock_guard lock(t.turn_->mu);
        t.running_->thread = std::thread::id();
      }
      t.running_->ended.notify_all();
    }
  } ended{*this};
  ready();
}

void TurnTicket::Cancel() {
  std::vector<std::shared_ptr<TurnTicket>> fire;
  std::function<void()> dropped;
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ == Stage::Queued) turn_->Unqueue(*this);
    else if (stage_ == Stage::Reserved) turn_->PassOn(fire);
    if (stage_ != Stage::Used) stage_ = Stage::Cancelled;
    dropped = std::move(ready_);
  }
  turn_->cv.notify_all();
  Turn::State::FireAll(fire);
  // A ready function running on another thread ends before this returns.
  std::unique_lock lock(turn_->mu);
  const auto me = std::this_thread::get_id();
  running_->ended.wait(lock, [&] { return running_->thread == std::thread::id() || running_->thread == me; });
}

void SetTurnHandOverHookForTests(std::function<void()> hook) { HandOverHook() = std::move(hook); }

// ---------------------------------------------------------------- MayPark

MayPark::MayPark(std::shared_ptr<TurnTicket> resumed, bool crowded)
    : resumed_(std::move(resumed)), crowded_(crowded), previous_(t_may_park) {
  t_may_park = this;
}

MayPark::~MayPark() { t_may_park = previous_; }
