// What the process knows of which databases answer (platform/db/reachability.h),
// the back-off of the attaches to one that does not, and whether the engine
// inside the process has failed.
#include "platform/db/reachability.h"

#include <algorithm>
#include <atomic>
#include <cassert>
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

// While a database is lost, TIBDatabase::Open tries the server once per
// back-off interval (at once after a broken attachment; after a failed
// attach 100 ms, doubling up to 1 s), one attempt at a time; the opens in
// between raise the last error at once (IsConnectionLost true), so calls
// neither pile up on a server that is down nor wait for its time-outs, and
// the first attach after the server is back comes within a second.
constexpr milliseconds kFirstWait{100};
constexpr milliseconds kLongestWait{1000};
// A database lost by a bugcheck counts as failing until this long has passed
// since its last bugcheck, though it answers in between.
constexpr milliseconds kQuietAfterBugcheck{10000};

// A database found lost and not reached since.
struct Lost {
  uint64_t failures = 0;
  bool trying = false;                               // an attach is trying the server now
  Clock::time_point nextTry{};                       // no attach before this
  milliseconds wait{0};                              // the back-off after the last failed attach
  EIBError last{"", 0, 0, /*connectionLost=*/true};  // what an open in the back-off raises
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
  // The era of each database that was ever reached again or broken
  // (ibx_detail::AttachmentEra): an attachment made before it notes less.
  std::map<std::string, ibx_detail::AttachmentEra> eras;
  std::function<void(const DatabaseStateChange&)> listener;
  // The error the engine inside this process failed with, once it has.
  std::optional<EIBError> engineFailure;
};
Estados& G() {
  static Estados* estados = new Estados;
  return *estados;
}
std::atomic<size_t> g_lostCount{0};  // G().lost.size(): nothing to look up while 0
std::atomic<size_t> g_erasCount{0};  // G().eras.size()
std::atomic<uint64_t> g_losses{0};
std::atomic<bool> g_engineFailed{false};  // G().engineFailure is set
std::atomic<int64_t> g_quietMs{kQuietAfterBugcheck.count()};
// This thread asks a database on a pool's own behalf (ibx_detail::OwnCheck):
// what fails of it is no caller's failed operation.
thread_local bool t_ownCheck = false;

// Databases opened in-process that tests take for a server's, under a mutex
// of their own: InProcess is asked with G().mutex held and without.
struct AsServer {
  std::mutex mutex;
  std::set<std::string> names;
};
AsServer& TakenForServers() {
  static AsServer* asServer = new AsServer;
  return *asServer;
}
std::atomic<bool> g_asServer{false};  // TakenForServers().names is not empty

// With G().mutex held.
ibx_detail::AttachmentEra EraLocked(const std::string& name) {
  auto it = G().eras.find(name);
  return it == G().eras.end() ? ibx_detail::AttachmentEra{} : it->second;
}

// With G().mutex held.
ibx_detail::AttachmentEra& MoveEra(const std::string& name) {
  ibx_detail::AttachmentEra& era = G().eras[name];
  g_erasCount = G().eras.size();
  return era;
}

// G().mutex, held, handed to a step that lets it go before it returns, on
// every path: the step takes it by value, so its end unlocks it.
using Held = std::unique_lock<std::mutex>;
[[maybe_unused]] bool HoldsStates(const Held& held) { return held.owns_lock() && held.mutex() == &G().mutex; }

// Every attachment of the process to `name` made until now is broken
// (DatabaseImpl::Broken), and the pools are woken, with no lock held, to
// close theirs and run their owners' checks.
void BreakAttachments(const std::string& name, Held held) {
  assert(HoldsStates(held));
  ++MoveEra(name).breaks;
  held.unlock();
  ibx_detail::WakePoolsToCloseBroken();
}

// With G().mutex held: `e` is a bugcheck of `name`, opened in-process: the
// failure of the engine inside the process, which refuses everything from
// then on until the process ends. The first tells the listener (once,
// engineFailed); every database the process opens itself stays unreachable,
// opens of them and the pools' leases raise that error at once (a lost
// connection), and no back comes: only a new process has a working engine.
// The pools probe their idle attachments.
void MarkEngineFailed(const std::string& name, const EIBError& e) {
  g_losses.fetch_add(1, std::memory_order_relaxed);
  if (G().engineFailure) return;
  G().engineFailure.emplace(e.what(), e.IBErrorCode, e.SQLCode, /*connectionLost=*/true, /*bugcheck=*/true);
  g_engineFailed = true;
  if (G().listener)
    G().listener({.database = name, .reachable = false, .failures = 0, .error = e.what(), .engineFailed = true});
}

// With G().mutex held: the database is lost (anew or still), one more failure.
Lost& MarkLost(const std::string& name, const EIBError& e) {
  auto [it, nuevo] = G().lost.try_emplace(name);
  Lost& l = it->second;
  if (nuevo) {
    g_lostCount = G().lost.size();
    if (G().listener)
      G().listener({.database = name, .reachable = false, .failures = 0, .error = e.what(), .engineFailed = false});
  }
  if (!t_ownCheck) ++l.failures;
  l.last = EIBError(e.what(), e.IBErrorCode, e.SQLCode, /*connectionLost=*/true);
  l.answering = false;
  if (e.IsBugcheck()) {
    l.bugcheck = true;
    l.lastBugcheck = Clock::now();
  }
  g_losses.fetch_add(1, std::memory_order_relaxed);
  return l;
}

// With G().mutex held: a connection to `name` is lost, met on an attachment
// made in `madeIn`, or by an attach (null), after which the next waits out
// the back-off. A loss met on an attachment made before the database was
// last reached again is a leftover of an outage already over (found by a
// pool's probe), not a new one: it changes nothing.
void Lose(const std::string& name, const EIBError& e, const ibx_detail::AttachmentEra* madeIn) {
  if (madeIn && madeIn->reachedAgain < EraLocked(name).reachedAgain) {
    g_losses.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  Lost& l = MarkLost(name, e);
  if (madeIn) return;
  l.trying = false;
  l.wait = l.wait.count() == 0 ? kFirstWait : std::min(l.wait * 2, kLongestWait);
  l.nextTry = Clock::now() + l.wait;
}

// The one way a bugcheck of `name` is taken, met by a call on an attachment
// made in `madeIn`, or by an attach (null) that the server refused with it
// ("can't attach after bugcheck"). A bugcheck of a server's database is an
// outage like any other, except that the server takes that database again
// only once every attachment to it is closed. Its steps:
//  1. Of a database opened in-process it is the failure of the engine inside
//     the process, and nothing more is done: the listener hears it once,
//     opens and leases of that engine raise it at once (RaiseIfEngineFailed),
//     and the service ends on it (service/data/fcorvanasvcdata.cpp, MotorFallido;
//     service/main/main.cpp).
//  2. Of a server's, the database is lost as at any lost connection (Lose),
//     for the quiet spell after it (MarkReached).
//  3. The server takes the database again only once every attachment to it
//     is closed: every attachment of the process to it is broken and the
//     pools are woken (BreakAttachments); they close their idle ones at once,
//     a lease's as it ends, and run their owners' checks, where the service's
//     settings store closes its own (pool.cpp, PoolState::CloseBroken). Not
//     for a bugcheck met on an attachment made before an earlier one: that
//     one was taken already.
void Bugcheck(const std::string& name, const EIBError& e, const ibx_detail::AttachmentEra* madeIn, Held held) {
  assert(HoldsStates(held));
  if (ibx_detail::InProcess(name)) return MarkEngineFailed(name, e);
  Lose(name, e, madeIn);
  if (madeIn && madeIn->breaks != EraLocked(name).breaks) return;
  BreakAttachments(name, std::move(held));
}

// With G().mutex held: the database answers. After a bugcheck it is taken
// as failing still (one outage however many calls meet the bugcheck again)
// until a quiet spell without one has passed (kQuietAfterBugcheck): the
// attaches the server takes meanwhile go through and it is reachable, but
// the bugchecks that come again (a corrupt page that every save reads, one
// attachment's bugcheck each time in SuperClassic) are failures of the same
// outage, and the listener hears it back at the first lease (LeaseEndedWell)
// or attach that ends well after that quiet spell.
void MarkReached(const std::string& name) {
  auto it = G().lost.find(name);
  if (it == G().lost.end()) return;
  Lost& l = it->second;
  const bool quiet = !l.bugcheck || Clock::now() - l.lastBugcheck >= milliseconds(g_quietMs.load());
  if (!quiet && l.answering) return;
  if (!l.answering) ++MoveEra(name).reachedAgain;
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
  if (G().listener)
    G().listener({.database = name, .reachable = true, .failures = failures, .error = {}, .engineFailed = false});
}

}  // namespace

namespace ibx_detail {

OwnCheck::OwnCheck() : previous_(t_ownCheck) { t_ownCheck = true; }
OwnCheck::~OwnCheck() { t_ownCheck = previous_; }

void NoteLost(DatabaseImpl* db, const EIBError& e) {
  if (!e.IsConnectionLost()) return;
  if (!db) {
    g_losses.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  db->broken = true;
  // Cut at its call's deadline (platform/db/waits.h): the database answers.
  if (db->overran) return;
  Held held(G().mutex);
  if (e.IsBugcheck()) return Bugcheck(db->name, e, &db->madeIn, std::move(held));
  Lose(db->name, e, &db->madeIn);
}

AttachmentEra EraOf(const std::string& name) {
  if (g_erasCount.load() == 0) return {};
  std::lock_guard<std::mutex> lock(G().mutex);
  return EraLocked(name);
}

void RaiseIfEngineFailed(const std::string& name) {
  if (!g_engineFailed.load()) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  if (G().engineFailure && InProcess(name)) throw *G().engineFailure;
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
    if (!t_ownCheck) ++l.failures;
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

EIBError AttachAttempt::Failed(EIBError e) {
  reported_ = true;
  Held held(G().mutex);
  auto it = G().lost.find(name_);
  if (it != G().lost.end()) it->second.trying = false;
  // A server that is shutting down still takes connections for a while but
  // lets nobody log in: while the database is lost, that is the outage going on.
  if (!e.IsConnectionLost() && e.IBErrorCode == isc_login_error && it != G().lost.end()) e.ConnectionLost = true;
  if (e.IsBugcheck()) {
    Bugcheck(name_, e, nullptr, std::move(held));
  } else if (e.IsConnectionLost()) {
    Lose(name_, e, nullptr);
  }
  // Else the server answered (a wrong password, a missing file): not a lost connection.
  return e;
}

bool InOutage(const std::string& name) {
  if (g_lostCount.load() == 0) return false;
  std::lock_guard<std::mutex> lock(G().mutex);
  return G().lost.count(name) > 0;
}

bool InProcess(const std::string& name) {
  if (g_asServer.load()) {
    AsServer& asServer = TakenForServers();
    std::lock_guard<std::mutex> lock(asServer.mutex);
    if (asServer.names.count(name)) return false;
  }
  return !DatabaseLocation::Parse(name).HasHost();
}

void DatabaseDidNotAnswer(const std::string& name, std::chrono::milliseconds limit) {
  Held held(G().mutex);
  // A failed engine inside the process has said all it will.
  if (G().engineFailure && InProcess(name)) return;
  Lost& l = MarkLost(name, NoAnswerError(limit));
  // Not at once: an attach may wait as long again (the health check's
  // second try, a call's second look), and one of a call will try soon.
  if (!l.trying) {
    l.wait = kFirstWait;
    l.nextTry = Clock::now() + l.wait;
  }
  BreakAttachments(name, std::move(held));
}

void ReachedDatabase(const std::string& name) {
  if (g_lostCount.load() == 0) return;
  std::lock_guard<std::mutex> lock(G().mutex);
  MarkReached(name);
}

void LeaseEndedWell(const std::string& name) {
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
  if (G().engineFailure && ibx_detail::InProcess(databaseName)) return false;
  const auto it = G().lost.find(databaseName);
  return it == G().lost.end() || it->second.answering;
}

uint64_t ConnectionLossCount() { return g_losses.load(std::memory_order_relaxed); }

bool InProcessEngineFailed() { return g_engineFailed.load(); }

void SetQuietAfterBugcheckForTesting(std::chrono::milliseconds quiet) {
  g_quietMs = quiet.count() < 0 ? kQuietAfterBugcheck.count() : quiet.count();
}

void OpenedThroughAServerForTesting(const std::string& databaseName) {
  AsServer& asServer = TakenForServers();
  std::lock_guard<std::mutex> lock(asServer.mutex);
  asServer.names.insert(databaseName);
  g_asServer = true;
}

void ForgetEngineFailureForTesting() {
  std::lock_guard<std::mutex> lock(G().mutex);
  G().engineFailure.reset();
  g_engineFailed = false;
}
