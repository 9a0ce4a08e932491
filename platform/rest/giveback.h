#pragma once
// What the REST transport hands back to the system of the memory malloc
// holds free: after a burst of connections (their buffers and replies), and
// after a call with a large body (its parsed values).
//
//   KeepFreedMemory();                         // once, when the server starts
//   MemoryGiveBack give_back(pool, post_to_io_threads);
//   give_back.Soon();                          // any thread: a burst has passed
//   give_back.RunIfAsked();                    // on the sweeper, a second apart at most
//
// The allocator is set once (KeepFreedMemory): blocks of kTrimAfterBody and
// more are mapped apart (glibc's mmap threshold is fixed instead of following
// the largest block freed), and each arena keeps up to kKeepFree free at its
// top instead of handing it back after every large reply. A give-back hands
// back the free pages of every arena, and each thread asked the free top of
// its own arena (which malloc_trim leaves; a flood's replies end up there):
// a worker when it next has nothing to run, another thread (an I/O thread)
// in turn, after what was already posted to it.
//
// Ownership and lifetime: the transport's core owns its MemoryGiveBack, which
// holds the pool by reference: RunIfAsked must not run once the pool or the
// threads that the function reaches have gone (the core's sweeper stops
// first), while Soon may still be called as the pool runs its last tasks.
// Threads: Soon from any; RunIfAsked on one thread at a time, never an I/O
// thread (malloc_trim takes each arena's lock in turn).
#include <atomic>
#include <cstddef>
#include <functional>

namespace rest::detail {

class WorkerPool;

// After a call whose body was this large, the free memory of malloc's arenas
// goes back to the system (wire::Execute).
constexpr std::size_t kTrimAfterBody = 1u << 20;
constexpr std::size_t kKeepFree = 4u << 20;
// Sets the allocator as above, once per process.
void KeepFreedMemory();
// Hands the free pages of every malloc arena back to the system. What the
// arena of a thread other than the main one keeps free at its top stays all
// the same: until KeepArenaTopsAgain, each thread that calls
// GiveBackOwnArenaTop hands its arena's back too.
void GiveBackFreedMemory();
// On the thread whose arena it is; cheap (a block of 64 KiB taken and freed).
void GiveBackOwnArenaTop();
// Once every thread asked has called GiveBackOwnArenaTop: the arenas keep up
// to kKeepFree at their top again.
void KeepArenaTopsAgain();

class MemoryGiveBack {
 public:
  // Queues a function on each of the threads besides the workers that
  // allocate (the I/O threads) and says how many it queued.
  using PostToEach = std::function<int(std::function<void()>)>;
  MemoryGiveBack(WorkerPool& pool, PostToEach other_threads);
  MemoryGiveBack(const MemoryGiveBack&) = delete;
  MemoryGiveBack& operator=(const MemoryGiveBack&) = delete;

  // Asks for a give-back on the next RunIfAsked.
  void Soon() { asked_.store(true, std::memory_order_relaxed); }
  // The give-back, when it was asked for since the last one.
  void RunIfAsked();

 private:
  WorkerPool& pool_;
  const PostToEach other_threads_;
  std::atomic<bool> asked_{false};
};

}  // namespace rest::detail
