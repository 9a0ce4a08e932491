#pragma once
// Lets a REST test hold calls inside a method and release them: a method
// calls Pass() and waits there until the test calls Open() (10 seconds at
// most, so that a fault shows as a failure, not a hang). Owned by the test
// fixture, which opens it before the server stops. Threads: any.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rest_test {

struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  int inside = 0;
  bool open = false;

  void Pass() {
    std::unique_lock lock(mu);
    ++inside;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
  bool WaitInside(int n) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(30), [&] { return inside >= n; });
  }
  void Open() {
    std::lock_guard lock(mu);
    open = true;
    cv.notify_all();
  }
};

}  // namespace rest_test
