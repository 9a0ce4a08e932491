#include "platform/rest/workers.h"

#include <algorithm>

namespace rest::detail {

using Clock = std::chrono::steady_clock;

namespace {
// The line that names who holds the full places is written at most this often.
constexpr auto kFullLineEvery = std::chrono::minutes(1);
}  // namespace

struct WorkerPool::Lane {
  // All guarded by the pool's mutex.
  Task* head = nullptr;  // queued tasks, oldest first
  Task* tail = nullptr;
  Lane* next_ready = nullptr;
  std::shared_ptr<Lane> self;  // while active: in the ready list or running
  bool active = false;
};

std::shared_ptr<WorkerPool::Lane> WorkerPool::NewLane() { return std::make_shared<Lane>(); }

WorkerPool::WorkerPool(int threads, int max_waiting, Log log)
    : max_strangers_(std::min(threads, std::max(2, threads / 4))),
      places_({std::size_t(std::max(0, max_waiting)), 0}),
      threads_count_(std::max(1, threads)),
      log_(std::move(log)) {
  idle_ = threads_count_;
  for (int i = 0; i < idle_; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

namespace {

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The pool's lock is held for a few dozen instructions, by I/O threads and
// workers at once under load: trying for a moment is cheaper than sleeping on it.
void LockBriefly(std::unique_lock<std::mutex>& lock) {
  for (int i = 0; i < 100; ++i) {
    if (lock.try_lock()) return;
    CpuRelax();
  }
  lock.lock();
}

}  // namespace

int WorkerPool::OnEachWorker(std::function<void()> fn) {
  {
    std::lock_guard lock(mu_);
    each_ = std::move(fn);
    ++each_round_;
  }
  cv_.notify_all();  // the sleepers run it and sleep again
  return int(threads_.size());
}

void WorkerPool::WakeIfNeeded() {
  // One sleeper per runnable lane that no woken or spinning worker is already coming for.
  const int coming = woken_ + spinning_;
  if (runnable_.load(std::memory_order_relaxed) > coming && sleeping_ > woken_) {
    ++woken_;
    cv_.notify_one();
  }
}

bool WorkerPool::SpinWhileEmpty() {
  const auto until = Clock::now() + kSpin;
  for (int i = 1;; ++i) {
    if (runnable_.load(std::memory_order_relaxed) > 0) return true;
    CpuRelax();
    if (i % 64 == 0 && Clock::now() >= until) return false;
  }
}

namespace {

// A task at the tail of a list that links it through its members Prev and Next.
template <auto Prev, auto Next, class T>
void Append(T*& head, T*& tail, T& t) {
  t.*Prev = tail;
  t.*Next = nullptr;
  (tail ? tail->*Next : head) = &t;
  tail = &t;
}

// A task out of such a list.
template <auto Prev, auto Next, class T>
void Unlink(T*& head, T*& tail, T& t) {
  (t.*Prev ? t.*Prev->*Next : head) = t.*Next;
  (t.*Next ? t.*Next->*Prev : tail) = t.*Prev;
  t.*Prev = t.*Next = nullptr;
}

}  // namespace

WorkerPool::Caller& WorkerPool::CallerOf(const std::string& key) {
  const auto [it, made] = callers_.try_emplace(key);
  if (made) it->second.key = &it->first;
  return it->second;
}

void WorkerPool::Forget(Caller& caller) {
  if (caller.Unused()) callers_.erase(*caller.key);
}

std::string WorkerPool::FullLine() {
  const auto now = Clock::now();
  if (!log_ || (full_logged_ != Clock::time_point{} && now - full_logged_ < kFullLineEvery)) return {};
  full_logged_ = now;
  std::string line = std::string("Plazas de espera de llamadas llenas (")
                         .append(std::to_string(places_.Total()))
                         .append(" en espera, de ")
                         .append(std::to_string(places_.Callers()))
                         .append(" direcciones; ")
                         .append(std::to_string(threads_count_ - idle_))
                         .append(" de ")
                         .append(std::to_string(threads_count_))
                         .append(" trabajadores en curso, ")
                         .append(std::to_string(strangers_running_))
                         .append(" con llamadas de desconocidos); las que m\xC3\xA1s tienen:");
  for (const auto& [caller, held] : places_.Most(5))
    line.append(" ").append(caller).append(" ").append(std::to_string(held)).append(" en espera;");
  line.pop_back();
  return line;
}

void WorkerPool::LogFull(std::string line) {
  if (line.empty()) return;
  try {
    log_(1, line);
  } catch (...) {
    // A line that could not be written: the call goes on.
  }
}

bool WorkerPool::TakePlace(Task& task, const std::string& caller, Task*& displaced) {
  // Tasks that idle workers are about to take hold no place.
  const Shares::Verdict v = places_.Admit(caller, true, std::size_t(idle_));
  if (v.action != Shares::Take && full_line_.empty()) full_line_ = FullLine();
  if (v.action == Shares::GiveWay && v.caller != caller) {
    // The newest task of the caller holding the most. Of the new one's own
    // caller, the newest is the new one: it is refused.
    displaced = callers_.at(v.caller).tail;
    Unqueue(*displaced);
    LeavePlace(*displaced);
  } else if (v.action != Shares::Take) {
    return false;  // a place is soon free again: no one else's goes for it
  }
  Caller& mine = CallerOf(caller);
  task.share_ = &mine;
  Append<&Task::share_prev_, &Task::share_next_>(mine.head, mine.tail, task);
  places_.Add(caller);
  return true;
}

void WorkerPool::LeavePlace(Task& task) {
  Caller& caller = *task.share_;
  Unlink<&Task::share_prev_, &Task::share_next_>(caller.head, caller.tail, task);
  task.share_ = nullptr;
  places_.Remove(*caller.key);
  Forget(caller);
}

void WorkerPool::Unqueue(Task& task) {
  Unlink<&Task::prev_, &Task::next_>(task.lane_->head, task.lane_->tail, task);
  task.lane_ = nullptr;
}

void WorkerPool::Refuse(Task* displaced) {
  std::unique_ptr<Task> owned(displaced);
  try {
    owned->Refused();
  } catch (...) {
    // A task reports its own failures, as Run does.
  }
}

bool WorkerPool::Submit(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& task, Waiting waiting,
                        std::string caller) {
  Task* displaced = nullptr;
  std::string full_line;
  {
    std::unique_lock lock(mu_, std::defer_lock);
    LockBriefly(lock);
    const bool placed = stopping_ || waiting != Waiting::Counted || TakePlace(*task, caller, displaced);
    full_line.swap(full_line_);
    if (stopping_ || !placed) {
      lock.unlock();
      LogFull(std::move(full_line));
      return false;
    }
    Task* t = task.release();
    t->waiting_ = waiting;
    t->caller_ = std::move(caller);
    t->lane_ = lane.get();
    Append<&Task::prev_, &Task::next_>(lane->head, lane->tail, *t);
    if (!lane->active) {  // else it runs after the lane's current task
      lane->active = true;
      lane->self = lane;
      Ready(*lane);
      WakeIfNeeded();
    }
  }
  LogFull(std::move(full_line));
  if (displaced) Refuse(displaced);
  return true;
}

void WorkerPool::Ready(Lane& lane) {
  const int kind = lane.head->waiting_ == Waiting::Stranger ? 1 : 0;
  Caller& caller = CallerOf(lane.head->caller_);
  Caller::Ready& ready = caller.ready[size_t(kind)];
  (ready.tail ? ready.tail->next_ready : ready.head) = &lane;
  ready.tail = &lane;
  lane.next_ready = nullptr;
  Round& round = rounds_[size_t(kind)];
  if (!ready.listed) {
    ready.listed = true;
    ready.next = nullptr;
    (round.tail ? round.tail->ready[size_t(kind)].next : round.head) = &caller;
    round.tail = &caller;
  }
  ++round.lanes;
  Recount();
}

WorkerPool::Lane* WorkerPool::NextLane() {
  const bool others = rounds_[0].lanes > 0;
  const bool strangers = rounds_[1].lanes > 0 && strangers_running_ < max_strangers_;
  if (!others && !strangers) return nullptr;
  const int kind = others && strangers ? int(strangers_next_ = !strangers_next_) : int(strangers);
  Round& round = rounds_[size_t(kind)];
  Caller& caller = *round.head;
  Caller::Ready& ready = caller.ready[size_t(kind)];
  Lane* lane = ready.head;
  ready.head = lane->next_ready;
  if (!ready.head) ready.tail = nullptr;
  lane->next_ready = nullptr;
  --round.lanes;
  // The caller's turn passes: to the back of the round while it has more.
  round.head = ready.next;
  if (!round.head) round.tail = nullptr;
  ready.next = nullptr;
  if (ready.head) {
    (round.tail ? round.tail->ready[size_t(kind)].next : round.head) = &caller;
    round.tail = &caller;
  } else {
    ready.listed = false;
    Forget(caller);
  }
  Recount();
  return lane;
}

void WorkerPool::Recount() {
  const int strangers = strangers_running_ < max_strangers_ ? rounds_[1].lanes : 0;
  runnable_.store(rounds_[0].lanes + strangers, std::memory_order_relaxed);
}

bool WorkerPool::Claim(const std::shared_ptr<Lane>& lane) {
  std::unique_lock lock(mu_, std::defer_lock);
  LockBriefly(lock);
  if (stopping_ || lane->active) return false;
  lane->active = true;
  lane->self = lane;
  return true;
}

void WorkerPool::Release(const std::shared_ptr<Lane>& lane) {
  std::unique_lock lock(mu_, std::defer_lock);
  LockBriefly(lock);
  if (lane->head) {
    Ready(*lane);
    WakeIfNeeded();
  } else {
    lane->active = false;
    std::shared_ptr<Lane> last = std::move(lane->self);  // the caller holds another reference
  }
}

bool WorkerPool::ReleaseWith(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& first, std::string caller) {
  Task* displaced = nullptr;
  bool queued = false;
  std::string full_line;
  {
    std::unique_lock lock(mu_, std::defer_lock);
    LockBriefly(lock);
    const bool placed = !stopping_ && TakePlace(*first, caller, displaced);
    full_line.swap(full_line_);
    if (placed) {
      Task* t = first.release();
      t->waiting_ = Waiting::Counted;
      t->caller_ = std::move(caller);
      t->lane_ = lane.get();
      t->prev_ = nullptr;
      t->next_ = lane->head;
      (lane->head ? lane->head->prev_ : lane->tail) = t;
      lane->head = t;
      Ready(*lane);
      WakeIfNeeded();
      queued = true;
    }
  }
  LogFull(std::move(full_line));
  if (displaced) Refuse(displaced);
  if (!queued) Release(lane);
  return queued;
}

void WorkerPool::Work() {
  std::unique_lock lock(mu_, std::defer_lock);
  LockBriefly(lock);
  bool may_spin = false;  // only right after a task: an idle pool does not spin
  // Whether work has been arriving within kSpin of this worker going idle:
  // it spins only while it has (a spin that finds work, or a sleep that ends
  // that soon, earns credit; a spin that finds none spends it), so a service
  // that is idle or gets a call now and then sleeps between calls.
  int credito = 0;
  unsigned seen = 0;  // the last OnEachWorker round this worker ran
  for (;;) {
    Lane* lane = nullptr;
    while (!(lane = NextLane())) {
      if (stopping_) return;  // and nothing left
      if (seen != each_round_) {
        seen = each_round_;
        const std::function<void()> each = each_;
        lock.unlock();
        each();
        LockBriefly(lock);
        continue;
      }
      if (may_spin && credito > 0 && spinning_ < kMaxSpinning) {
        may_spin = false;
        ++spinning_;
        lock.unlock();
        const bool llego = SpinWhileEmpty();
        LockBriefly(lock);
        --spinning_;
        credito = llego ? std::min(credito + 1, kMaxSpinCredit) : credito - 1;
        continue;
      }
      may_spin = false;
      ++sleeping_;
      const auto dormido = Clock::now();
      cv_.wait(lock);
      --sleeping_;
      if (woken_ > 0) --woken_;
      if (runnable_.load(std::memory_order_relaxed) > 0 && Clock::now() - dormido < kSpin)
        credito = std::min(credito + 1, kMaxSpinCredit);
    }
    may_spin = true;
    if (!lane->head) {  // its tasks gave their places to other callers'
      lane->active = false;
      std::shared_ptr<Lane> last = std::move(lane->self);
      continue;
    }
    std::unique_ptr<Task> task(lane->head);
    Unqueue(*task);
    if (task->share_) LeavePlace(*task);
    const bool stranger = task->waiting_ == Waiting::Stranger;
    if (stranger) {
      ++strangers_running_;
      Recount();
    }
    --idle_;
    WakeIfNeeded();  // more lanes ready than workers coming
    lock.unlock();

    // Tasks report their own failures; a stray one must not end the worker.
    try {
      task->Run();
    } catch (...) {
    }
    LockBriefly(lock);
    if (stranger) {
      --strangers_running_;
      Recount();
    }
    if (lane->head) {
      Ready(*lane);
    } else {
      lane->active = false;
      std::shared_ptr<Lane> last = std::move(lane->self);  // may be the last reference
    }
    WakeIfNeeded();
    lock.unlock();
    try {
      task->Then();
    } catch (...) {
    }
    task.reset();  // what the task held goes before the next one starts

    LockBriefly(lock);
    ++idle_;
  }
}

}  // namespace rest::detail
