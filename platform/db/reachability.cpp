// What the process knows of which databases answer (platform/db/reachability.h),
// the back-off of the attaches to one that does not, and whether the engine
// inside the process has failed.
#include "platform/db/reachability.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/db/ibx_internal.h"
#include "platform/db/location.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFirstWait{100};
constexpr milliseconds kLongestWait{1000};
// A database lost by a bugcheck counts as failing until this long has passed
// since its last bugcheck, though it answers in between.
constexpr milliseconds kQuietAfterBugcheck{10000};

// A database found lost and not reached since.
struct Lost {
  uint64_t failures = 0;
  bool trying = false;            // an attach is trying the server now
  Clock::time_point nextTry{};    // no attach before this
  milliseconds wait{0};           // the back-off after the last failed attach
  EIBError last{"", 0, 0, true};  // what an open in the back-off raises
  // Lost by a bugcheck: when the last one came, and whether the database
  // answers again meanwhile (its attaches go through, it is reachable).
  bool bugcheck = false;
  Clock::time_point lastBugcheck{};
  bool answering = false;
};

// What the process knows, guarded by `mutex`. Never destroyed: attachments
// closed while the process exits (pools of static lifetime) may still report.
struct Estados {
  std::mutex mutex;
  std::map<std::string, Lost> lost;
  // How often each database was reached again after it was lost (only those
  // that ever were): an attachment made before the last time is from before
  // the outage, and its loss is no news.
  std::map<std::string, uint64_t> regresos;
  std::function<void(const DatabaseStateChange&)> listener;
  // The error the engine inside this process failed with, once it has.
  std::optional<EIBError> engineFailure;
  // How many bugchecks of each server's database the process met (only those
  // that met one): an attachment made before the last one is closed.
  std::map<std::string, uint64_t> bugchecks;
  // Databases opened in-process that tests take for a server's.
  std::set<std::string> asServer;
};
Estados& G() {
  static Estados* estados = new Estados;
  return *estados;
}
std::atomic<size_t> g_lostCount{0};      // G().lost.size(): nothing to look up while 0
std::atomic<size_t> g_regresosCount{0};  // G().regresos.size()
std::atomic<uint64_t> g_losses{0};
std::atomic<bool> g_engineFailed{false};  // G().engineFailure is set
std::atomic<size_t> g_bugchecksCount{0};  // G().bugchecks.size()
std::atomic<bool> g_asServer{false};      // G().asServer is not empty
std::atomic<int64_t> g_quietMs{kQuietAfterBugcheck.count()};

// With G().mutex held: ibx_detail::InProcess.
bool InProcessLocked(const std::string& name) {
  if (g_asServer.load() && G().asServer.count(name)) return false;
  return !DatabaseLocation::Parse(name).HasHost();
}

// With G().mutex held: every attachment of the process to `name` made until
// now is broken (DatabaseImpl::Broken); the caller then wakes the pools
// (WakePoolsAfterBugcheck) once it has let the mutex go.
void BreakAttachments(const std::string& name) {
  ++G().bugchecks[name];
  g_bugchecksCount = G().bugchecks.size();
}

// With G().mutex held.
uint64_t Bugchecks(const std::string& name) {
  auto it = G().bugchecks.find(name);
  return it == G().bugchecks.end() ? 0 : it->second;
}

// With G().mutex held: `e` is a bugcheck of `name`, opened in-process. The
// first tells the listener; the pools probe their idle attachments.
void MarkEngineFailed(const std::string& name, const EIBError& e) {
  g_losses.fetch_add(1, std::memory_order_relaxed);
  if (G().engineFailure) return;
  G().engineFailure.emplace(e.what(), e.IBErrorCode, e.SQLCode, true, true);
  g_engineFailed = true;
  if (G().listener) G().listener({name, false, 0, e.what(), true});
}

// With G().mutex held: the database is lost (anew or still), one more failure.
Lost& MarkLost(const std::string& name, const EIBError& e) {
  auto [it, nuevo] = G().lost.try_emplace(name);
  Lost& l = it->second;
  if (nuevo) {
    g_lostCount = G().lost.size();
    if (G().listener) G().listener({name, false, 0, e.what()});
  }
  ++l.failures;
  l.last = EIBError(e.what(), e.IBErrorCode, e.SQLCode, true);
  l.answering = false;
  if (e.IsBugcheck()) {
    l.bugcheck = true;
    l.lastBugcheck = Clock::now();
  }
  g_losses.fetch_add(1, std::memory_order_relaxed);
  return l;
}

// With G().mutex held.
uint64_t Regresos(const std::string& name) {
  auto it = G().regresos.find(name);
  return it == G().regresos.end() ? 0 : it->second;
}

// With G().mutex held: the database answers. After a bugcheck it is taken
// as failing still (one outage however many calls meet the bugcheck again)
// until a quiet spell without one has passed; it answers meanwhile.
void MarkReached(const std::string& name) {
  auto it = G().lost.find(name);
  if (it == G().lost.end()) return;
  Lost& l = it->second;
  const bool quiet = !l.bugcheck || Clock::now() - l.lastBugcheck >= milliseconds(g_quietMs.load());
  if (!quiet && l.answering) return;
  if (!l.answering) {
    ++G().regresos[name];
    g_regresosCount = G().regresos.size();
  }
  if (!quiet) {
    l.answering = true;
    l.trying = false;
    l.wait = milliseconds(0);  // the next bugcheck's attach goes at once
    l.nextTry = {};
    return;
  }
  const uint64_t failures = l.failures;
  G().lost.erase(it);
  g_lostCount = G().lost.size();
  if (G().listener) G().listener({name, true, failures, {}});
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
  bool bugcheck = false;  // a new one: the pools close what it left
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    const std::string& name = db->name;
    if (e.IsBugcheck() && InProcessLocked(name)) return MarkEngineFailed(name, e);
    // A server refuses a database after its bugcheck until every attachment
    // to it is closed: those made before it are ended, and met no news.
    if (e.IsBugcheck() && db->bugchecks == Bugchecks(name)) {
      BreakAttachments(name);
      bugcheck = true;
    }
    if (db->era < Regresos(name)) {
      // Made before the database was last reached again: a leftover of an
      // outage already over (found by a pool's probe), not a new one.
      g_losses.fetch_add(1, std::memory_order_relaxed);
    } else {
      MarkLost(name, e);
    }
  }
  if (bugcheck) WakePoolsAfterBugcheck();
}

uint64_t BugchecksMet(const std::string& name) {
  if (g_bugchecksCount.load() == 0) return 0;
  std::lock_guard<std::mutex> lock(G().mutex);
  return Bugchecks(name);
}

uint64_t TimesReachedAgain(const std::string& name) {
  if (g_regresosCount.load() == 0) return 0;
  std::lock_guard<std::mutex> lock(G().mutex);
  return Regresos(name);
}

void RaiseIfEngineFailed(const std::string& name) {
  if (!g_engineFailed.load()) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  if (G().engineFailure && InProcessLocked(name)) throw *G().engineFailure;
}

AttachAttempt::AttachAttempt(std::string name) : name_(std::move(name)) {
  RaiseIfEngineFailed(name_);
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  auto it = G().lost.find(name_);
  if (it == G().lost.end()) return;
  Lost& l = it->second;
  if (l.answering) return;
  if (l.trying || Clock::now() < l.nextTry) {
    ++l.failures;
    throw l.last;
  }
  l.trying = trying_ = true;
}

AttachAttempt::~AttachAttempt() {
  if (!trying_ || reported_) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  auto it = G().lost.find(name_);
  if (it != G().lost.end()) it->second.trying = false;
}

void AttachAttempt::Succeeded() {
  reported_ = true;
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  MarkReached(name_);
}

EIBError AttachAttempt::Note(EIBError e) {
  reported_ = true;
  std::lock_guard<std::mutex> lock(G().mutex);
  auto it = G().lost.find(name_);
  // A server that is shutting down still takes connections for a while but
  // lets nobody log in: while the database is lost, that is the outage going on.
  if (!e.IsConnectionLost() && e.IBErrorCode == isc_login_error && it != G().lost.end()) e.ConnectionLost = true;
  if (e.IsBugcheck() && InProcessLocked(name_)) {
    if (it != G().lost.end()) it->second.trying = false;
    MarkEngineFailed(name_, e);
    return e;
  }
  if (!e.IsConnectionLost()) {
    // The server answered (a wrong password, a missing file): not a lost connection.
    if (it != G().lost.end()) it->second.trying = false;
    return e;
  }
  Lost& l = MarkLost(name_, e);
  l.trying = false;
  l.wait = l.wait.count() == 0 ? kFirstWait : std::min(l.wait * 2, kLongestWait);
  l.nextTry = Clock::now() + l.wait;
  return e;
}

EIBError AttachAttempt::Failed(EIBError e) {
  e = Note(std::move(e));
  if (!e.IsBugcheck() || !e.IsConnectionLost() || InProcessEngineFailed()) return e;
  // A server that refuses the database after a bugcheck ("can't attach after
  // bugcheck") takes it again only once every attachment to it is closed,
  // this process's too, though none of its calls met the bugcheck itself.
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    if (InProcessLocked(name_)) return e;
    BreakAttachments(name_);
  }
  WakePoolsAfterBugcheck();
  return e;
}

bool InOutage(const std::string& name) {
  if (g_lostCount.load() == 0) return false;
  std::lock_guard<std::mutex> lock(G().mutex);
  return G().lost.count(name) > 0;
}

bool InProcess(const std::string& name) {
  if (!g_asServer.load()) return !DatabaseLocation::Parse(name).HasHost();
  std::lock_guard<std::mutex> lock(G().mutex);
  return InProcessLocked(name);
}

void DatabaseDidNotAnswer(const std::string& name, std::chrono::milliseconds limit) {
  {
    std::lock_guard<std::mutex> lock(G().mutex);
    // A failed engine inside the process has said all it will.
    if (G().engineFailure && InProcessLocked(name)) return;
    Lost& l = MarkLost(name, NoAnswerError(limit));
    // Not at once: an attach may wait as long again (the health check's
    // second try, a call's second look), and one of a call will try soon.
    if (!l.trying) {
      l.wait = kFirstWait;
      l.nextTry = Clock::now() + l.wait;
    }
    BreakAttachments(name);
  }
  WakePoolsAfterBugcheck();
}

void ReachedDatabase(const std::string& name) {
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  MarkReached(name);
}

void WorkedOn(const std::string& name) {
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  auto it = G().lost.find(name);
  if (it != G().lost.end() && it->second.answering) MarkReached(name);
}

}  // namespace ibx_detail

void SetDatabaseStateListener(std::function<void(const DatabaseStateChange&)> listener) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().listener = std::move(listener);
}

bool DatabaseReachable(const std::string& databaseName) {
  if (g_lostCount.load() == 0 && !g_engineFailed.load()) return true;
  std::lock_guard<std::mutex> lock(G().mutex);
  if (G().engineFailure && InProcessLocked(databaseName)) return false;
  const auto it = G().lost.find(databaseName);
  return it == G().lost.end() || it->second.answering;
}

uint64_t ConnectionLossCount() { return g_losses.load(std::memory_order_relaxed); }

bool InProcessEngineFailed() { return g_engineFailed.load(); }

void SetQuietAfterBugcheckForTesting(std::chrono::milliseconds quiet) {
  g_quietMs = quiet.count() < 0 ? kQuietAfterBugcheck.count() : quiet.count();
}

void OpenedThroughAServerForTesting(const std::string& databaseName) {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().asServer.insert(databaseName);
  g_asServer = true;
}

void ForgetEngineFailureForTesting() {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().engineFailure.reset();
  g_engineFailed = false;
}
