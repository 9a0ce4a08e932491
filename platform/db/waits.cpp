// The watch of the waits on the databases (platform/db/waits.h).
#include "platform/db/waits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/ibx_internal.h"
#include "platform/db/reachability.h"

namespace ibx_detail {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

int64_t Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

std::atomic<int64_t> g_limitMs{0};

// The watched attachments and the thread, guarded by `mutex`. Never
// destroyed: attachments closed while the process exits may still leave.
struct Watch {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<DatabaseImpl*> attachments;
  std::thread thread;
  bool stopping = false;
  void Run();
  void Turn(milliseconds limit);
};
Watch& W() {
  static Watch* watch = new Watch;
  return *watch;
}

// How often the watch looks: a tenth of the limit, between 50 and 500 ms.
milliseconds TurnOf(milliseconds limit) { return std::clamp(limit / 10, milliseconds(50), milliseconds(500)); }

void Watch::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  while (!stopping) {
    const milliseconds limit(g_limitMs.load());
    if (limit.count() <= 0) {
      wake.wait(lock);
      continue;
    }
    wake.wait_for(lock, TurnOf(limit));
    if (stopping) break;
    lock.unlock();
    Turn(limit);
    lock.lock();
  }
}

// With the watch's mutex held: the attachment goes. Through a server its
// connection is shut (a call waiting on it fails at once, and so does every
// later one); in-process it is shut down at the engine's next look.
void Cut(DatabaseImpl* db) {
  db->unanswered = true;
  db->broken = true;
  ISC_STATUS_ARRAY st;
  isc_db_handle h = db->watched;
  fb_cancel_operation(st, &h, fb_cancel_abort);
}

// One look at the attachments that have waited past the limit (and were
// not cut for it already). When no attachment of the process to that
// database has had an answer for half the limit, the database does not
// answer (a server stopped or hung): it is lost, and every attachment to it
// goes. Else the server answers the others and only that request is stuck
// (a statement the engine takes long over): that attachment alone goes, so
// that one call never takes the attachments of the others with it.
void Watch::Turn(milliseconds limit) {
  std::vector<std::string> silent;
  {
    std::lock_guard<std::mutex> lock(mutex);
    const int64_t now = Now();
    const int64_t most = std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
    std::vector<DatabaseImpl*> stuck;
    for (DatabaseImpl* db : attachments) {
      const int64_t since = db->waitingSince.load();
      if (since != 0 && now - since > most && !db->unanswered) stuck.push_back(db);
    }
    if (stuck.empty()) return;
    std::map<std::string, int64_t> answered;  // the latest answer of each database
    for (DatabaseImpl* db : attachments) {
      int64_t& last = answered[db->name];
      last = std::max(last, db->answered.load());
    }
    for (DatabaseImpl* db : stuck) {
      if (now - answered[db->name] < most / 2) Cut(db);
      else if (std::find(silent.begin(), silent.end(), db->name) == silent.end()) silent.push_back(db->name);
    }
  }
  for (const std::string& name : silent) {
    // First the state, so that the calls the cut ends find the database lost.
    DatabaseDidNotAnswer(name, limit);
    std::lock_guard<std::mutex> lock(mutex);
    for (DatabaseImpl* db : attachments)
      if (db->name == name && !db->unanswered) Cut(db);
  }
}

void StartWatch() {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (w.thread.joinable()) {
    w.wake.notify_all();
    return;
  }
  w.stopping = false;
  w.thread = std::thread([&w] { w.Run(); });
}

}  // namespace

WaitScope::WaitScope(DatabaseImpl* db) : db_(db) {
  if (!db_ || g_limitMs.load(std::memory_order_relaxed) <= 0) {
    db_ = nullptr;
    return;
  }
  if (db_->waits.fetch_add(1) == 0) {
    since_ = Now();
    db_->waitingSince.store(since_);
  }
}

WaitScope::~WaitScope() {
  if (!db_) return;
  db_->answered.store(Now());
  // Another thread's wait that began meanwhile keeps its own start.
  if (db_->waits.fetch_sub(1) == 1 && since_ != 0) db_->waitingSince.compare_exchange_strong(since_, 0);
}

void WatchAttachment(DatabaseImpl* db) {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  db->watched = db->handle;
  db->unanswered = false;
  w.attachments.push_back(db);
}

void UnwatchAttachment(DatabaseImpl* db) noexcept {
  Watch& w = W();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.attachments.erase(std::remove(w.attachments.begin(), w.attachments.end(), db), w.attachments.end());
  db->watched = 0;
}

void StopWatchingWaits() noexcept {
  Watch& w = W();
  std::thread ending;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.stopping = true;
    ending.swap(w.thread);
  }
  w.wake.notify_all();
  if (ending.joinable()) ending.join();
}

EIBError NoAnswerError(milliseconds limit, const std::string& detail) {
  const auto decimas = (limit.count() + 50) / 100;
  std::string text = "no answer from the database within " + std::to_string(decimas / 10);
  if (decimas % 10) text.append(".").append(std::to_string(decimas % 10));
  text.append(" s");
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  EIBError e(text, isc_net_read_err, -902, /*connectionLost=*/true);
  e.NoAnswer = true;
  return e;
}

}  // namespace ibx_detail

void SetDatabaseWaitLimit(std::chrono::milliseconds limit) {
  ibx_detail::g_limitMs = std::max<int64_t>(0, limit.count());
  if (limit.count() > 0) ibx_detail::StartWatch();
}

std::chrono::milliseconds DatabaseWaitLimit() { return std::chrono::milliseconds(ibx_detail::g_limitMs.load()); }
