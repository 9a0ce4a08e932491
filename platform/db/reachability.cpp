// What the process knows of which databases answer (platform/db/reachability.h),
// and the back-off of the attaches to one that does not.
#include "platform/db/reachability.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "platform/db/ibx_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstWait{100};
constexpr milliseconds kLongestWait{1000};

// A database found lost and not reached since.
struct Lost {
  uint64_t failures = 0;
  bool trying = false;             // an attach is trying the server now
  Clock::time_point nextTry{};     // no attach before this
  milliseconds wait{0};            // the back-off after the last failed attach
  EIBError last{"", 0, 0, true};   // what an open in the back-off raises
};

std::mutex g_mutex;
std::map<std::string, Lost> g_lost;  // guarded by g_mutex
std::atomic<size_t> g_lostCount{0};  // g_lost.size(): nothing to look up while 0
// How often each database was reached again after it was lost (only those
// that ever were): an attachment made before the last time is from before
// the outage, and its loss is no news.
std::map<std::string, uint64_t> g_regresos;  // guarded by g_mutex
std::atomic<size_t> g_regresosCount{0};
std::atomic<uint64_t> g_losses{0};
std::function<void(const DatabaseStateChange&)> g_listener;

// With g_mutex held: the database is lost (anew or still), one more failure.
Lost& MarkLost(const std::string& name, const EIBError& e) {
  auto [it, nuevo] = g_lost.try_emplace(name);
  Lost& l = it->second;
  if (nuevo) {
    g_lostCount = g_lost.size();
    if (g_listener) g_listener({name, false, 0, e.what()});
  }
  ++l.failures;
  l.last = EIBError(e.what(), e.IBErrorCode, e.SQLCode, true);
  g_losses.fetch_add(1, std::memory_order_relaxed);
  return l;
}

// With g_mutex held.
uint64_t Regresos(const std::string& name) {
  auto it = g_regresos.find(name);
  return it == g_regresos.end() ? 0 : it->second;
}

// With g_mutex held: the database answers.
void MarkReached(const std::string& name) {
  auto it = g_lost.find(name);
  if (it == g_lost.end()) return;
  const uint64_t failures = it->second.failures;
  g_lost.erase(it);
  g_lostCount = g_lost.size();
  ++g_regresos[name];
  g_regresosCount = g_regresos.size();
  if (g_listener) g_listener({name, true, failures, {}});
}

}  // namespace

namespace ibx_detail {

void NoteLost(DatabaseImpl* db, const EIBError& e) {
  if (!e.IsConnectionLost()) return;
  if (!db) {
    g_losses.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  db->broken = true;
  std::lock_guard<std::mutex> lock(g_mutex);
  const std::string& name = db->name;
  if (db->era < Regresos(name)) {
    // Made before the database was last reached again: a leftover of an
    // outage already over (found by a pool's probe), not a new one.
    g_losses.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  MarkLost(name, e);
}

uint64_t TimesReachedAgain(const std::string& name) {
  if (g_regresosCount.load() == 0) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  return Regresos(name);
}

AttachAttempt::AttachAttempt(std::string name) : name_(std::move(name)) {
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_lost.find(name_);
  if (it == g_lost.end()) return;
  Lost& l = it->second;
  if (l.trying || Clock::now() < l.nextTry) {
    ++l.failures;
    throw l.last;
  }
  l.trying = trying_ = true;
}

AttachAttempt::~AttachAttempt() {
  if (!trying_ || reported_) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_lost.find(name_);
  if (it != g_lost.end()) it->second.trying = false;
}

void AttachAttempt::Succeeded() {
  reported_ = true;
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  MarkReached(name_);
}

void AttachAttempt::Failed(const EIBError& e) {
  reported_ = true;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!e.IsConnectionLost()) {
    // The server answered (a wrong password, a missing file): not a lost connection.
    auto it = g_lost.find(name_);
    if (it != g_lost.end()) it->second.trying = false;
    return;
  }
  Lost& l = MarkLost(name_, e);
  l.trying = false;
  l.wait = l.wait.count() == 0 ? kFirstWait : std::min(l.wait * 2, kLongestWait);
  l.nextTry = Clock::now() + l.wait;
}

void ReachedDatabase(const std::string& name) {
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  MarkReached(name);
}

}  // namespace ibx_detail

void SetDatabaseStateListener(std::function<void(const DatabaseStateChange&)> listener) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listener = std::move(listener);
}

bool DatabaseReachable(const std::string& databaseName) {
  if (g_lostCount.load() == 0) return true;
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lost.find(databaseName) == g_lost.end();
}

uint64_t ConnectionLossCount() { return g_losses.load(std::memory_order_relaxed); }
