#include "platform/turn.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/nowait.h"

namespace {

thread_local MayPark* t_may_park = nullptr;

}  // namespace

struct TurnTicket::Running {
  std::mutex mu;
  std::atomic<std::thread::id> thread{};
};

struct Turn::State {
  explicit State(Places p) : places(p) {}

  // The turn to the next caller (mu held): a thread waiter, else a parked
  // call, whose ticket goes into `fire`; else nobody holds it. Parked calls
  // whose wait has ended leave first, into `fire` too.
  void PassOn(std::vector<std::shared_ptr<TurnTicket>>& fire);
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
  struct Waiter {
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

void Turn::State::PassOn(std::vector<std::shared_ptr<TurnTicket>>& fire) {
  const auto now = Clock::now();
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
  if (!threads.empty()) {
    threads.front()->given = true;
    threads.pop_front();
    return;
  }
  // Those that go first, but no more than kFirstInARow turns in a row while
  // others wait: neither waits for ever.
  const bool others_now = !others.empty() && (going_first.empty() || first_in_a_row >= kFirstInARow);
  for (std::deque<TurnTicket*>* q : {others_now ? &others : &going_first, others_now ? &going_first : &others})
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
  if (!s.held) {
    s.held = true;
    return Outcome::Taken;
  }
  if (t_may_park && may_park) {
    const auto mine = s.per_address.find(asker.address);
    const int of_address = mine == s.per_address.end() ? 0 : mine->second;
    const bool room = asker.goes_first ? int(s.going_first.size()) < s.places.going_first
                                       : int(s.others.size()) < s.places.others && of_address < s.places.per_address;
    if (!room) return Outcome::Refused;
    std::shared_ptr<TurnTicket> ticket(new TurnTicket(state_, asker, until));
    (asker.goes_first ? s.going_first : s.others).push_back(ticket.get());
    if (!asker.goes_first) ++s.per_address[asker.address];
    throw TurnParked{std::move(ticket)};
  }
  lock.unlock();
  BeforeWaiting();
  lock.lock();
  if (!s.held) {
    s.held = true;
    return Outcome::Taken;
  }
  State::Waiter w;
  s.threads.push_back(&w);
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
  if (!s.held) return true;
  if (asker.goes_first) return int(s.going_first.size()) < s.places.going_first;
  const auto mine = s.per_address.find(asker.address);
  return int(s.others.size()) < s.places.others && (mine == s.per_address.end() || mine->second < s.places.per_address);
}

bool Turn::Idle() const {
  State& s = *state_;
  std::lock_guard lock(s.mu);
  return !s.held && s.threads.empty() && s.going_first.empty() && s.others.empty();
}

void Turn::Release() {
  std::vector<std::shared_ptr<TurnTicket>> fire;
  {
    std::lock_guard lock(state_->mu);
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
  }
  std::lock_guard running(running_->mu);
  running_->thread = std::this_thread::get_id();
  ready();
  running_->thread = std::thread::id();
}

void TurnTicket::Fire() {
  std::function<void()> ready;
  {
    std::lock_guard lock(turn_->mu);
    if (stage_ != Stage::Reserved && stage_ != Stage::Expired) return;
    ready = std::move(ready_);
  }
  if (!ready) return;  // OnReady runs it when it comes
  std::lock_guard running(running_->mu);
  running_->thread = std::this_thread::get_id();
  ready();
  running_->thread = std::thread::id();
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
  if (running_->thread.load() != std::this_thread::get_id()) {
    std::lock_guard wait(running_->mu);
  }
}

// ---------------------------------------------------------------- MayPark

MayPark::MayPark(std::shared_ptr<TurnTicket> resumed) : resumed_(std::move(resumed)), previous_(t_may_park) {
  t_may_park = this;
}

MayPark::~MayPark() { t_may_park = previous_; }
