/*
 * Keeps a deadline per thread; a nested scope replaces it, even with a later one, until it ends.
 */
#include "platform/deadline.h"

namespace {
thread_local std::optional<CallDeadline::Clock::time_point> t_deadline;
}  // namespace

CallDeadline::CallDeadline(Clock::duration limit) : previous_(t_deadline) { t_deadline = Clock::now() + limit; }

CallDeadline::~CallDeadline() { t_deadline = previous_; }

std::optional<CallDeadline::Clock::time_point> CallDeadline::Current() { return t_deadline; }
