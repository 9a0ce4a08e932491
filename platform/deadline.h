#pragma once
// The moment by which the work running on a thread must have answered its
// caller, when the caller has such a limit (a REST call): a wait for a lock
// that another process or call holds lasts until then rather than a fixed
// time of its own, and gives up in time for the caller to hear why.
//
//   CallDeadline limite(std::chrono::seconds(60));   // the call's work runs in its scope
//   ... if (auto fin = CallDeadline::Current()) wait until *fin ...
//
// A deadline holds for its scope on the thread that made it; scopes nest (the
// inner one holds until it ends, then the outer one again). Not copied or moved.
#include <chrono>
#include <optional>

class CallDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CallDeadline(Clock::duration limit);
  ~CallDeadline();
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;

  // The deadline of the innermost scope on this thread; none outside any.
  static std::optional<Clock::time_point> Current();

 private:
  std::optional<Clock::time_point> previous_;
};
