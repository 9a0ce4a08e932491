#pragma once
// The timers of the service's main thread. A timer fires every Interval
// milliseconds while it is enabled; an interval of 0 (or less) never fires.
// The jobs run one at a time on the thread that runs the loop: a long job
// delays the others but never overlaps them, and the next tick of a timer is
// counted from the end of its job.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct TTemporizador {
  bool Enabled = false;
  int64_t Interval = 0;  // milliseconds
  std::function<void()> OnTimer;
};

class TBucleTemporizadores {
 public:
  using Clock = std::chrono::steady_clock;

  // The timer must outlive the loop; its fields are read by the loop's thread.
  void Add(TTemporizador& t);

  // Runs the timers on the calling thread until Terminate (or until `hasta`).
  void Run(Clock::time_point hasta = Clock::time_point::max());
  // From any thread: Run returns once the job that may be running ends.
  void Terminate();
  bool Terminated() const;

 private:
  struct Estado {
    TTemporizador* timer = nullptr;
    bool armed = false;
    int64_t interval = 0;
    Clock::time_point next;
  };
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Estado> timers_;
  bool terminated_ = false;
};
