#include "platform/rest/giveback.h"

#include <malloc.h>

#include <cstdlib>
#include <memory>

#include "platform/rest/workers.h"

namespace rest::detail {

namespace {
// Freeing a block this large into an arena makes it consider trimming its top.
constexpr std::size_t kGiveBackBlock = 64 * 1024;
}  // namespace

void KeepFreedMemory() {
#ifdef __GLIBC__
  // By default glibc follows the largest block freed: its mmap threshold rises
  // to it and an arena hands back the free pages at its top beyond twice that.
  // A reply of some hundred KB is then given back and faulted in again on
  // every call (and each give-back stops every CPU to flush its TLB). Fixed,
  // blocks of 1 MiB and more are mapped apart and unmapped when freed, and an
  // arena keeps up to kKeepFree free at its top for the next call.
  static const bool fixed =
      mallopt(M_MMAP_THRESHOLD, int(kTrimAfterBody)) == 1 && mallopt(M_TRIM_THRESHOLD, int(kKeepFree)) == 1;
  (void)fixed;
#endif
}

void GiveBackFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
  // malloc_trim leaves the top of every arena but the main one; an arena
  // hands it back when a block of at least 64 KiB is freed into it while its
  // top passes the threshold (heap_trim), so GiveBackOwnArenaTop frees one.
  mallopt(M_TRIM_THRESHOLD, 0);
#endif
}

void GiveBackOwnArenaTop() {
#ifdef __GLIBC__
  void* block = std::malloc(kGiveBackBlock);
  asm volatile("" : : "r"(block) : "memory");  // taken and freed for real, not folded away
  std::free(block);
#endif
}

void KeepArenaTopsAgain() {
#ifdef __GLIBC__
  mallopt(M_TRIM_THRESHOLD, int(kKeepFree));
#endif
}

MemoryGiveBack::MemoryGiveBack(WorkerPool& pool, PostToEach other_threads)
    : pool_(pool), other_threads_(std::move(other_threads)) {}

void MemoryGiveBack::RunIfAsked() {
  if (!asked_.exchange(false, std::memory_order_relaxed)) return;
  GiveBackFreedMemory();
  // Each thread hands back its own arena's top; the last one to do so lets
  // the arenas keep their tops again. Counted from a number no thread can
  // reach until both sides have said how many they are.
  constexpr int kUntilCounted = 1 << 20;
  auto left = std::make_shared<std::atomic<int>>(kUntilCounted);
  auto each = [left] {
    GiveBackOwnArenaTop();
    if (left->fetch_sub(1) == 1) KeepArenaTopsAgain();
  };
  int threads = pool_.OnEachWorker(each);
  if (other_threads_) threads += other_threads_(each);
  if (left->fetch_sub(kUntilCounted - threads) == kUntilCounted - threads) KeepArenaTopsAgain();
}

}  // namespace rest::detail
