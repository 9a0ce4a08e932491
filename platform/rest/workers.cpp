#include "platform/rest/workers.h"

#include <algorithm>

namespace rest::detail {

using Clock = std::chrono::steady_clock;

struct WorkerPool::Lane {
  // All guarded by the pool's mutex.
  Task* head = nullptr;  // queued tasks, oldest first
  Task* tail = nullptr;
  Lane* next_ready = nullptr;
  std::shared_ptr<Lane> self;  // while active: in the ready list or running
  bool active = false;
};

std::shared_ptr<WorkerPool::Lane> WorkerPool::NewLane() { return std::make_shared<Lane>(); }

WorkerPool::WorkerPool(int threads, int max_waiting) : max_waiting_(std::max(0, max_waiting)) {
  idle_ = std::max(1, threads);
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
  // One sleeper per ready lane that no woken or spinning worker is already coming for.
  const int coming = woken_ + spinning_;
  if (ready_.load(std::memory_order_relaxed) > coming && sleeping_ > woken_) {
    ++woken_;
    cv_.notify_one();
  }
}

bool WorkerPool::SpinWhileEmpty() {
  const auto until = Clock::now() + kSpin;
  for (int i = 1;; ++i) {
    if (ready_.load(std::memory_order_relaxed) > 0) return true;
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

bool WorkerPool::TakePlace(Task& task, const std::string& caller, Task*& displaced) {
  const auto [it, made] = shares_.try_emplace(caller);
  Share& mine = it->second;
  if (made) mine.key = &it->first;
  if (waiting_ - idle_ >= max_waiting_) {
    // Every place is taken: the caller holding the most gives one up, when
    // that leaves it no fewer than this caller then holds.
    Share* most = &mine;
    for (auto& [key, share] : shares_)
      if (share.waiting > most->waiting) most = &share;
    if (most->waiting < mine.waiting + 2) {
      if (mine.waiting == 0) shares_.erase(it);
      return false;
    }
    displaced = most->tail;
    Unqueue(*displaced);
    LeavePlace(*displaced);
  }
  task.counted_ = true;
  task.share_ = &mine;
  Append<&Task::share_prev_, &Task::share_next_>(mine.head, mine.tail, task);
  ++mine.waiting;
  ++waiting_;
  return true;
}

void WorkerPool::LeavePlace(Task& task) {
  Share& share = *task.share_;
  Unlink<&Task::share_prev_, &Task::share_next_>(share.head, share.tail, task);
  task.share_ = nullptr;
  task.counted_ = false;
  --waiting_;
  if (--share.waiting == 0) shares_.erase(*share.key);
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
                        const std::string& caller) {
  Task* displaced = nullptr;
  {
    std::unique_lock lock(mu_, std::defer_lock);
    LockBriefly(lock);
    if (stopping_ || (waiting == Waiting::Counted && !TakePlace(*task, caller, displaced))) return false;
    Task* t = task.release();
    t->lane_ = lane.get();
    Append<&Task::prev_, &Task::next_>(lane->head, lane->tail, *t);
    if (!lane->active) {  // else it runs after the lane's current task
      lane->active = true;
      lane->self = lane;
      Ready(*lane);
      WakeIfNeeded();
    }
  }
  if (displaced) Refuse(displaced);
  return true;
}

void WorkerPool::Ready(Lane& lane) {
  (ready_tail_ ? ready_tail_->next_ready : ready_head_) = &lane;
  ready_tail_ = &lane;
  ready_.fetch_add(1, std::memory_order_relaxed);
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

bool WorkerPool::ReleaseWith(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& first,
                             const std::string& caller) {
  Task* displaced = nullptr;
  bool queued = false;
  {
    std::unique_lock lock(mu_, std::defer_lock);
    LockBriefly(lock);
    if (!stopping_ && TakePlace(*first, caller, displaced)) {
      Task* t = first.release();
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
    while (!ready_head_) {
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
      if (ready_head_ && Clock::now() - dormido < kSpin) credito = std::min(credito + 1, kMaxSpinCredit);
    }
    may_spin = true;
    Lane* lane = ready_head_;
    ready_head_ = lane->next_ready;
    if (!ready_head_) ready_tail_ = nullptr;
    lane->next_ready = nullptr;
    ready_.fetch_sub(1, std::memory_order_relaxed);
    if (!lane->head) {  // its tasks gave their places to other callers'
      lane->active = false;
      std::shared_ptr<Lane> last = std::move(lane->self);
      continue;
    }
    std::unique_ptr<Task> task(lane->head);
    Unqueue(*task);
    if (task->counted_) LeavePlace(*task);
    --idle_;
    WakeIfNeeded();  // more lanes ready than workers coming
    lock.unlock();

    // Tasks report their own failures; a stray one must not end the worker.
    try {
      task->Run();
    } catch (...) {
    }
    LockBriefly(lock);
    if (lane->head) {
      Ready(*lane);
    } else {
      lane->active = false;
      std::shared_ptr<Lane> last = std::move(lane->self);  // may be the last reference
    }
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
