#pragma once
// The REST transport's worker pool: a fixed set of threads running tasks.
// Tasks of one lane (a session's) run one at a time, in the order they were
// queued; different lanes run in parallel.
//
//   WorkerPool pool(16, 150);
//   std::shared_ptr<WorkerPool::Lane> lane = WorkerPool::NewLane();  // one per session
//   std::unique_ptr<WorkerPool::Task> task = WorkerPool::MakeTask([] { ... the call ... });
//   if (!pool.Submit(lane, task, WorkerPool::Waiting::Counted, caller)) ... refuse it: `task` is still the caller's ...
//
// A queued task costs one allocation (the task itself). Waking a sleeping
// worker costs more than a short call, so a worker that has just finished a
// task watches the queue for up to 200 us before it sleeps (two at most at a
// time), and a sleeper is woken only when no idle worker is already on its
// way to the queue.
//
// How the workers and the waiting places are shared (the service's one rule
// for its tables, platform/shares.h), by kind of call and by caller (a
// caller key each):
// - Counted tasks (the calls of clients) wait in `max_waiting` places at
//   most, beyond the tasks that idle workers are about to take, shared by
//   their callers by that rule: the task that gives its place up is the
//   newest of the other caller it names (Task::Refused); when it names the
//   new one's own caller or none, the new one is refused.
// - Stranger tasks (a client's call that checks a password for a caller the
//   service does not know, which strangers send as fast as they are
//   answered) take no waiting place: each waits on the connection that holds
//   it (the transport shares those out), and they run on a quarter of the
//   workers at most (two at least, so that one held up on the database
//   does not hold up the others), so that they never take a place or a
//   worker another call needs.
// - The workers take the lanes ready to start one caller after another (of
//   each kind; the two kinds in turn while both wait), so a caller with many
//   calls waiting does not keep a newcomer's behind them.
//
// While the places are full, one line a minute (the pool's `log`) names the
// callers holding the most and what the pool is doing: how many wait in the
// places, how many workers run calls and how many of those are strangers'.
//
// Ownership and lifetime: the pool owns its threads, and each task from a
// successful Submit until it has run (or been refused); a lane is shared by
// its holders and, while it has work, the pool. The pool's end runs what is
// queued, then joins. Threads: Submit, Claim, Release, ReleaseWith and
// OnEachWorker from any thread; Run and Then on a worker, Refused on the
// thread that submitted the task that took the place. One mutex guards the
// queues, never held while a task runs.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/shares.h"

namespace rest::detail {

class WorkerPool {
 public:
  class Task;

  // Whether a task waits in one of the `max_waiting` places (a client's
  // call), beside them (work of the transport's own, or work another bound
  // has counted already), or as a stranger's (the class above).
  enum class Waiting : unsigned char { Uncounted, Counted, Stranger };

 private:
  struct Caller;

 public:
  struct Lane;
  static std::shared_ptr<Lane> NewLane();

  // Something to run; the pool owns it from a successful Submit until it has
  // run. Run goes on the task's lane; Then after the worker has given the lane
  // back (the lane's next task may be running already): a reply sent there
  // may set off the client's next call at once, and that call finds the lane
  // free.
  class Task {
   public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual void Then() {}
    // Instead of Run and Then, when another caller's task took its waiting
    // place: on the thread that submitted that one, outside the pool's lock.
    virtual void Refused() {}

   private:
    friend class WorkerPool;
    // All guarded by the pool's mutex.
    Lane* lane_ = nullptr;  // while queued
    Task* prev_ = nullptr;  // in the lane's queue
    Task* next_ = nullptr;
    Caller* share_ = nullptr;  // while it holds a waiting place
    Task* share_prev_ = nullptr;
    Task* share_next_ = nullptr;
    Waiting waiting_ = Waiting::Uncounted;
    std::string caller_;
  };
  template <class F>
  static std::unique_ptr<Task> MakeTask(F&& f) {
    struct Fn final : Task {
      explicit Fn(F&& f) : f_(std::forward<F>(f)) {}
      void Run() override { f_(); }
      std::remove_cvref_t<F> f_;
    };
    return std::make_unique<Fn>(std::forward<F>(f));
  }
  // A task whose `run` gives a value that `then` takes, off the lane.
  template <class F, class G>
  static std::unique_ptr<Task> MakeTask(F&& run, G&& then) {
    using Result = std::invoke_result_t<std::remove_cvref_t<F>&>;
    struct Fn final : Task {
      Fn(F&& run, G&& then) : run_(std::forward<F>(run)), then_(std::forward<G>(then)) {}
      void Run() override { result_.emplace(run_()); }
      void Then() override {
        if (result_) then_(std::move(*result_));
      }
      std::remove_cvref_t<F> run_;
      std::remove_cvref_t<G> then_;
      std::optional<Result> result_;
    };
    return std::make_unique<Fn>(std::forward<F>(run), std::forward<G>(then));
  }

  using Log = std::function<void(int level, const std::string& text)>;
  WorkerPool(int threads, int max_waiting, Log log = {});
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task` of `caller` behind the earlier tasks of `lane` and takes
  // it. A counted task needs one of the `max_waiting` waiting places, as the
  // class says: refused, it is left to the caller (false).
  bool Submit(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& task, Waiting waiting, std::string caller = {});
  template <class F>
  bool Submit(const std::shared_ptr<Lane>& lane, F&& f, Waiting waiting, std::string caller = {}) {
    auto task = MakeTask(std::forward<F>(f));
    return Submit(lane, task, waiting, std::move(caller));
  }

  // Takes `lane` for the caller's thread, as a worker takes it for a task:
  // false when a task of it is queued or running. While it is taken, tasks
  // submitted to it wait in it; Release gives it back (they go on), and
  // ReleaseWith too, queueing `first` before them as a counted task of
  // `caller`: refused as Submit refuses one (false, `first` left to the caller).
  bool Claim(const std::shared_ptr<Lane>& lane);
  void Release(const std::shared_ptr<Lane>& lane);
  bool ReleaseWith(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& first, std::string caller = {});

  // Runs `fn` once on every worker, each when it next finds nothing to run
  // (an idle one at once); a later call before a worker got to it replaces it.
  // `fn` must not throw. Returns the number of workers.
  int OnEachWorker(std::function<void()> fn);

 private:
  // One caller's waiting places and lanes ready to start (guarded by mu_).
  struct Caller {
    const std::string* key = nullptr;  // its own, in callers_
    Task* head = nullptr;              // its tasks in waiting places, oldest first
    Task* tail = nullptr;
    struct Ready {
      Lane* head = nullptr;  // its lanes ready to start, of one kind, in the order they became so
      Lane* tail = nullptr;
      Caller* next = nullptr;  // in that kind's round
      bool listed = false;     // in the round
    };
    std::array<Ready, 2> ready;  // [0] other calls, [1] strangers'
    bool Unused() const { return !head && !ready[0].head && !ready[1].head; }
  };
  // The callers with lanes ready to start, of one kind, one after another.
  struct Round {
    Caller* head = nullptr;
    Caller* tail = nullptr;
    int lanes = 0;
  };

  void Work();
  void WakeIfNeeded();  // with mu_ held
  // With mu_ held: `lane`, whose head task is to start next, at the tail of
  // its caller's ready lanes; and the next lane a worker may start (null:
  // none), its caller's turn passed to the next caller.
  void Ready(Lane& lane);
  Lane* NextLane();
  void Recount();  // with mu_ held: runnable_ anew
  Caller& CallerOf(const std::string& key);
  void Forget(Caller& caller);  // with mu_ held: dropped once it holds nothing
  // With mu_ held: a waiting place for `task`, a counted task of `caller`,
  // taken from another caller's task (`displaced`, out of its lane and to be
  // refused) when none is free; false when it gets none.
  bool TakePlace(Task& task, const std::string& caller, Task*& displaced);
  void LeavePlace(Task& task);  // with mu_ held: the place of a counted task goes back
  // With mu_ held, the places full: the line that says who holds them, at
  // most once a minute (else none).
  std::string FullLine();
  void LogFull(std::string line);       // without mu_
  static void Unqueue(Task& task);      // with mu_ held: out of its lane's queue
  static void Refuse(Task* displaced);  // without mu_
  // Without mu_, for kSpin at most: true when a lane became ready meanwhile.
  bool SpinWhileEmpty();

  // About the time a busy client needs to send its next call on a keep-alive
  // connection: a worker that has just finished watches the queue this long,
  // while work keeps arriving that soon (see Work).
  static constexpr std::chrono::microseconds kSpin{200};
  static constexpr int kMaxSpinCredit = 4;

  std::mutex mu_;
  std::condition_variable cv_;
  std::unordered_map<std::string, Caller> callers_;  // holding places or ready lanes
  std::array<Round, 2> rounds_;                      // as Caller::ready
  bool strangers_next_ = false;                      // whose turn it is when both kinds wait
  int strangers_running_ = 0;
  const int max_strangers_;
  // Lanes a worker may start now; written under mu_, read by the spinner.
  std::atomic<int> runnable_{0};
  static constexpr int kMaxSpinning = 2;  // about one per I/O thread that hands calls over
  int spinning_ = 0;                      // workers that watch runnable_ instead of sleeping
  Shares places_;                         // of the counted tasks that wait
  const int threads_count_;
  const Log log_;
  std::chrono::steady_clock::time_point full_logged_{};  // the last FullLine
  std::string full_line_;                                // FullLine's, until it is written without mu_
  int idle_ = 0;                                         // workers not running a task
  int sleeping_ = 0;                                     // workers waiting on cv_
  int woken_ = 0;                                        // notified and not yet back at the queue
  bool stopping_ = false;
  std::function<void()> each_;  // OnEachWorker's, for workers whose `seen` is behind each_round_
  unsigned each_round_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace rest::detail
