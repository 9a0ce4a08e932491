/*
 * A per-thread flag that scopes set and the wait points test.
 */
#include "platform/nowait.h"

namespace {
thread_local bool t_no_waiting = false;
}  // namespace

NoWaiting::NoWaiting() : previous_(t_no_waiting) { t_no_waiting = true; }

// Puts back the saved value, not false, so an inner scope's end leaves the outer one in force.
NoWaiting::~NoWaiting() { t_no_waiting = previous_; }

bool WaitAllowed() { return !t_no_waiting; }

void BeforeWaiting() {
  if (t_no_waiting) throw WaitRefused{};
}

void BeforeWaitingAlways() {
  if (t_no_waiting) throw WaitRefused{true};
}
