#include "service/server/temporizadores.h"

#include <algorithm>

void TBucleTemporizadores::Add(TTemporizador& t) {
  std::lock_guard<std::mutex> lock(mutex_);
  Estado e;
  e.timer = &t;
  timers_.push_back(e);
}

void TBucleTemporizadores::Terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
  }
  cv_.notify_all();
}

bool TBucleTemporizadores::Terminated() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return terminated_;
}

void TBucleTemporizadores::Run(Clock::time_point hasta) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!terminated_) {
    const Clock::time_point now = Clock::now();
    // Wakes at least hourly, so no far-off deadline reaches the clock's limits.
    Clock::time_point earliest = std::min(hasta, now + std::chrono::hours(1));
    Estado* due = nullptr;
    for (Estado& e : timers_) {
      const TTemporizador& t = *e.timer;
      if (!t.Enabled || t.Interval <= 0) {
        e.armed = false;
        continue;
      }
      // Switched on or given a new interval: the first tick is one interval away.
      if (!e.armed || e.interval != t.Interval) {
        e.armed = true;
        e.interval = t.Interval;
        e.next = now + std::chrono::milliseconds(t.Interval);
      }
      if (e.next <= now && (!due || e.next < due->next)) due = &e;
      if (e.next < earliest) earliest = e.next;
    }
    if (due) {
      lock.unlock();
      try {
        if (due->timer->OnTimer) due->timer->OnTimer();
      } catch (...) {
        // A job reports its own failures; the loop goes on.
      }
      lock.lock();
      due->next = Clock::now() + std::chrono::milliseconds(due->interval);
      continue;
    }
    if (now >= hasta) break;
    cv_.wait_until(lock, earliest);
  }
}
