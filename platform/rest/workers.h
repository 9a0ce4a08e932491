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
// Counted tasks (the calls of clients) wait in `max_waiting` places at most,
// shared by their callers (a caller key each): when every place is taken, a
// caller's new task takes the place of the newest task of the caller holding
// the most, when that one holds at least two more than the new one's caller,
// and the task that loses its place is refused (Task::Refused); else the
// new one is refused. So no caller keeps more than its share while others
// wait, and a caller holding few gets a place before one holding many.
//
// Ownership and lifetime: the pool owns its threads, and each task from a
// successful Submit until it has run (or been refused); a lane is shared by
// its holders and, while it has work, the pool. The pool's end runs what is
// queued, then joins. Threads: Submit, Claim, Release, ReleaseWith and
// OnEachWorker from any thread; Run and Then on a worker, Refused on the
// thread that submitted the task that took the place. One mutex guards the
// queues, never held while a task runs.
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

namespace rest::detail {

class WorkerPool {
 public:
  class Task;

 private:
  // The waiting places of one caller's counted tasks: its tasks, oldest first.
  struct Share {
    const std::string* key = nullptr;  // its own, in shares_
    int waiting = 0;
    Task* head = nullptr;
    Task* tail = nullptr;
  };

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
    Share* share_ = nullptr;  // while it is counted and waits
    Task* share_prev_ = nullptr;
    Task* share_next_ = nullptr;
    bool counted_ = false;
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

  WorkerPool(int threads, int max_waiting);
  ~WorkerPool();  // runs what is queued, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Whether a task waits in one of the `max_waiting` places (a client's
  // call) or beside them (work of the transport's own, or work another bound
  // has counted already).
  enum class Waiting : bool { Uncounted, Counted };
  // Queues `task` behind the earlier tasks of `lane` and takes it. A counted
  // task of `caller` needs one of the `max_waiting` waiting places (beyond
  // the tasks that idle workers are about to take), as the class says:
  // refused, it is left to the caller (false).
  bool Submit(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& task, Waiting waiting,
              const std::string& caller = {});
  template <class F>
  bool Submit(const std::shared_ptr<Lane>& lane, F&& f, Waiting waiting) {
    auto task = MakeTask(std::forward<F>(f));
    return Submit(lane, task, waiting);
  }

  // Takes `lane` for the caller's thread, as a worker takes it for a task:
  // false when a task of it is queued or running. While it is taken, tasks
  // submitted to it wait in it; Release gives it back (they go on), and
  // ReleaseWith too, queueing `first` before them as a counted task of
  // `caller`: refused as Submit refuses one (false, `first` left to the caller).
  bool Claim(const std::shared_ptr<Lane>& lane);
  void Release(const std::shared_ptr<Lane>& lane);
  bool ReleaseWith(const std::shared_ptr<Lane>& lane, std::unique_ptr<Task>& first, const std::string& caller = {});

  // Runs `fn` once on every worker, each when it next finds nothing to run
  // (an idle one at once); a later call before a worker got to it replaces it.
  // `fn` must not throw. Returns the number of workers.
  int OnEachWorker(std::function<void()> fn);

 private:
  void Work();
  void WakeIfNeeded();     // with mu_ held
  void Ready(Lane& lane);  // with mu_ held: at the tail of the ready list
  // With mu_ held: a waiting place for `task`, a counted task of `caller`,
  // taken from another caller's task (`displaced`, out of its lane and to be
  // refused) when none is free; false when it gets none.
  bool TakePlace(Task& task, const std::string& caller, Task*& displaced);
  void LeavePlace(Task& task);          // with mu_ held: the place of a counted task goes back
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
  // Lanes with a task to start, linked through Lane::next_ready; each holds a
  // reference to itself while it is active.
  Lane* ready_head_ = nullptr;
  Lane* ready_tail_ = nullptr;
  std::atomic<int> ready_{0};                      // lanes in that list; written under mu_, read by the spinner
  static constexpr int kMaxSpinning = 2;           // about one per I/O thread that hands calls over
  int spinning_ = 0;                               // workers that watch ready_ instead of sleeping
  int waiting_ = 0;                                // counted tasks queued, not started
  std::unordered_map<std::string, Share> shares_;  // of the callers whose counted tasks wait
  int idle_ = 0;                                   // workers not running a task
  int sleeping_ = 0;                               // workers waiting on cv_
  int woken_ = 0;                                  // notified and not yet back at the queue
  const int max_waiting_;
  bool stopping_ = false;
  std::function<void()> each_;  // OnEachWorker's, for workers whose `seen` is behind each_round_
  unsigned each_round_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace rest::detail
