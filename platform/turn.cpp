#include "platform/turn.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/nowait.h"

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
  explicit State(Places p) : places(p) {}

  // The turn to the next caller (mu held): a thread waiter, else a parked
  // call, whose ticket goes into `fire`; else nobody holds it. Parked calls
  // whose wait has ended leave first, into `fire` too. While a release for
  // later keeps them back, only callers that go first are given it.
  void PassOn(std::vector<std::shared_ptr<TurnTicket>>& fire);
  // Parked calls whose wait has ended leave their places, into `fire` (mu held).
  void Expire(Clock::time_point now, std::vector<std::shared_ptr<TurnTicket>>& fire);
  // Whether `asker` may have the turn now, nobody holding it (mu held).
  bool FreeFor(bool goes_first, Clock::time_point now) const { return !held && (goes_first || now >= later); }
  // While callers are kept back, the timer wakes the turn at the hand-over
  // or at the first parked call's limit, whichever comes first (mu held).
  void WakeLater(Clock::time_point now);
  // The timer's: hands the turn over if it is due and nobody holds it, and
  // lets parked calls whose wait has ended go.
  void Wake();
  // Takes `t` out of its queue (mu held).
  void Unqueue(TurnTicket& t);
  // Runs the ready functions of what PassOn handed over (mu not held).
  static void FireAll(std::vector<std::shared_ptr<TurnTicket>>& fire) {
    for (auto& t : fire) t->Fire();
    fire.clear();  // a ticket whose owner has gone is dropped here: its turn passes on
  }

  std::mutex mu;
  std::condition_variable cv;
  const Places places;
  bool held = false;
  // Callers that do not go first get the turn no earlier than this (ReleaseAt).
  Clock::time_point later{};
  Clock::time_point wake{};  // when the timer wakes the turn next (none: in the past)
  struct Waiter {
    bool goes_first = false;
    bool given = false;
  };
  std::deque<Waiter*> threads;  // waiting on a thread, oldest first
  // Parked, oldest first; a ticket being destroyed takes itself out.
  std::deque<TurnTicket*> going_first, others;
  std::unordered_map<std::string, int> per_address;  // of `others`
  static constexpr int kFirstInARow = 3;
  int first_in_a_row = 0;  // turns given to `going_first` since the last to `others`
};

void Turn::State::Unqueue(TurnTicket& t) {
  std::deque<TurnTicket*>& q = t.asker_.goes_first ? going_first : others;
  const auto it = std::find(q.begin(), q.end(), &t);
  if (it == q.end()) return;
  q.erase(it);
  if (t.asker_.goes_first) return;
  const auto n = per_address.find(t.asker_.address);
  if (n != per_address.end() && --n->second == 0) per_address.erase(n);
}

void Turn::State::Expire(Clock::time_point now, std::vector<std::shared_ptr<TurnTicket>>& fire) {
  for (std::deque<TurnTicket*>* q : {&going_first, &others})
    for (std::size_t i = 0; i < q->size();) {
      TurnTicket* t = (*q)[i];
      if (t->until_ > now) {
        ++i;
        continue;
      }
      Unqueue(*t);
      t->stage_ = TurnTicket::Stage::Expired;
      if (auto held_ticket = t->weak_from_this().lock()) fire.push_back(std::move(held_ticket));
    }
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
  const bool others_now = !kept_back && !others.empty() && (going_first.empty() || first_in_a_row >= kFirstInARow);
  std::deque<TurnTicket*> none;
  for (std::deque<TurnTicket*>* q : {others_now ? &others : &going_first, others_now  ? &going_first
                                                                          : kept_back ? &none
                                                                                      : &others})
    while (!q->empty()) {
      TurnTicket* t = q->front();
      Unqueue(*t);
      // One being destroyed (its owner gave it up) is passed over.
      if (auto next = t->weak_from_this().lock()) {
        first_in_a_row = q == &going_first ? first_in_a_row + 1 : 0;
        t->stage_ = TurnTicket::Stage::Reserved;
        fire.push_back(std::move(next));
        return;
      }
    }
  held = false;
  WakeLater(now);
}

void Turn::State::WakeLater(Clock::time_point now) {
  if (now >= later || (threads.empty() && others.empty() && going_first.empty())) return;
  Clock::time_point at = later;
  for (const std::deque<TurnTicket*>* q : {&going_first, &others})
    for (const TurnTicket* t : *q) at = std::min(at, t->until_);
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

Turn::Outcome Turn::Take(const Asker& asker, bool may_park, Clock::time_point until) {
  State& s = *state_;
  std::unique_lock lock(s.mu);
  // The call run again for the turn reserved for it.
  if (MayPark* scope = t_may_park; scope && scope->resumed_ && scope->resumed_->turn_ == state_) {
    TurnTicket& t = *scope->resumed_;
    if (t.stage_ == TurnTicket::Stage::Reserved) {
      t.stage_ = TurnTicket::Stage::Used;
      return Outcome::Taken;
    }
    if (t.stage_ == TurnTicket::Stage::Expired) {
      t.stage_ = TurnTicket::Stage::Used;
      return Outcome::TimedOut;
    }
  }
  const auto now = Clock::now();
  if (s.FreeFor(asker.goes_first, now)) {
    s.held = true;
    return Outcome::Taken;
  }
  // Kept back past its limit: it would wait for nothing.
  if (!asker.goes_first && until < s.later) return Outcome::TimedOut;
  if (t_may_park && may_park) {
    const auto mine = s.per_address.find(asker.address);
    const int of_address = mine == s.per_address.end() ? 0 : mine->second;
    const bool room = asker.goes_first ? int(s.going_first.size()) < s.places.going_first
                                       : int(s.others.size()) < s.places.others && of_address < s.places.per_address;
    if (!room) return Outcome::Refused;
    std::shared_ptr<TurnTicket> ticket(new TurnTicket(state_, asker, until));
    (asker.goes_first ? s.going_first : s.others).push_back(ticket.get());
    if (!asker.goes_first) ++s.per_address[asker.address];
    s.WakeLater(now);
    throw TurnParked{std::move(ticket)};
  }
  lock.unlock();
  BeforeWaiting();
  lock.lock();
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
      return Outcome::TimedOut;
    }
  return Outcome::Taken;
}

bool Turn::HasPlace(const Asker& asker) const {
  State& s = *state_;
  std::lock_guard lock(s.mu);
  if (s.FreeFor(asker.goes_first, Clock::now())) return true;
  if (asker.goes_first) return int(s.going_first.size()) < s.places.going_first;
  const auto mine = s.per_address.find(asker.address);
  return int(s.others.size()) < s.places.others && (mine == s.per_address.end() || mine->second < s.places.per_address);
}

Turn::Clock::time_point Turn::Later() const {
  std::lock_guard lock(state_->mu);
  return state_->later;
}

bool Turn::Idle() const {
  State& s = *state_;
  std::lock_guard lock(s.mu);
  return !s.held && s.threads.empty() && s.going_first.empty() && s.others.empty();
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
    : turn_(std::move(turn)), asker_(std::move(asker)), until_(until), running_(std::make_unique<Running>()) {}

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
    if (stage_ != Stage::Reserved && stage_ != Stage::Expired) return;
    running_->thread = std::this_thread::get_id();
  }
  RunReady(ready);
}

void TurnTicket::Fire() {
  std::function<void()> ready;
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ != Stage::Reserved && stage_ != Stage::Expired) return;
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

MayPark::MayPark(std::shared_ptr<TurnTicket> resumed) : resumed_(std::move(resumed)), previous_(t_may_park) {
  t_may_park = this;
}

MayPark::~MayPark() { t_may_park = previous_; }
