#include "platform/db/pool.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/ibx_internal.h"
#include "platform/db/location.h"
#include "platform/db/reachability.h"
#include "platform/nowait.h"

namespace ibx_detail {

bool AttachmentAnswers(TIBDatabase& db);

// A database through a server that no lease of the pool has used for this
// long is asked by the pool's thread whether it answers, at most as often,
// and looked at twice as often.
constexpr std::chrono::milliseconds kQuietCheck{2000};

struct PoolState {
  std::string databaseName;
  std::string userName;
  std::string password;
  size_t maxIdle = 0;
  bool closed = false;  // the pool is gone: returned attachments are closed

  std::chrono::milliseconds probeAfterIdle{5000};
  std::chrono::milliseconds closeAfterIdle{60000};
  size_t statementCacheSize = TIBDatabase().StatementCacheSize;
  std::chrono::milliseconds statementIdleLimit = TIBDatabase().StatementIdleLimit;

  struct Idle {
    std::unique_ptr<TIBDatabase> db;
    std::chrono::steady_clock::time_point since;  // when it was given back
    uint64_t losses = 0;  // ConnectionLossCount() then; once it moves on, the server may have dropped this one too
  };
  mutable std::mutex mutex;
  std::vector<Idle> idle;  // most recently returned last

  // Frees the prepared statements that have waited too long in the idle
  // attachments, which no call would otherwise touch, ends the kept read
  // transaction of an attachment idle that long (it holds the objects its
  // reads used against another program's DROP or ALTER), closes the
  // attachments idle past closeAfterIdle but the most recently given back,
  // runs the owner's check, and asks a quiet database through a server
  // whether it answers. What waits on the database runs with `mutex` free,
  // on attachments taken out of `idle` meanwhile.
  std::condition_variable wake;
  bool stopping = false;
  std::thread sweeper;
  void Sweep();
  std::chrono::milliseconds Turn(std::chrono::steady_clock::time_point nextCheck) const;
  void EndIdleReads(std::unique_lock<std::mutex>& lock);
  void CloseIdle(std::unique_lock<std::mutex>& lock);
  void CheckQuiet(std::unique_lock<std::mutex>& lock);
  void Reattach(std::unique_lock<std::mutex>& lock);
  std::chrono::steady_clock::time_point lastCheck{};  // CheckQuiet's last question
  // A new attachment with the pool's settings; raises the database's error.
  // With `mutex` free.
  std::unique_ptr<TIBDatabase> Attach();
  // Puts back attachments taken out of `idle`, in the order they were given back.
  void PutBack(std::unique_lock<std::mutex>& lock, std::vector<Idle> taken);
  // Closes `closing` and, while more than `keep` are idle, the least recently
  // given back for which `goes` says so; the mutex is let go meanwhile.
  void CloseOldest(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<TIBDatabase>> closing, size_t keep,
                   const std::function<bool(const Idle&)>& goes);

  // After every attachment to the database was broken at once (a bugcheck
  // of it through a server, a wait on it past the limit: EraOf's breaks):
  // the idle attachments made before it are closed, then the owner's check
  // runs (SetOwnerCheck).
  uint64_t breaksSeen = 0;
  std::function<void(std::chrono::milliseconds)> ownerCheck;
  void CloseBroken(std::unique_lock<std::mutex>& lock);
  void RunOwnerCheck(std::unique_lock<std::mutex>& lock);
};

namespace {
void CloseQuietly(TIBDatabase& db) {
  try {
    db.Close();
  } catch (...) {
    // A broken attachment may fail to detach; it is dropped all the same.
  }
}

// What closed attachments held through a server (the client library's
// buffers and statements, freed into malloc's arenas) goes back to the
// system, as the engine's own memory does when one in-process closes.
void GiveBackClientMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// The pools of the process, for a break of a database's attachments to wake them.
struct Pools {
  std::mutex mutex;
  std::vector<PoolState*> all;
};
Pools& AllPools() {
  static Pools* pools = new Pools;
  return *pools;
}
}  // namespace

void WakePoolsToCloseBroken() {
  Pools& pools = AllPools();
  std::lock_guard<std::mutex> lock(pools.mutex);
  for (PoolState* p : pools.all) {
    std::lock_guard<std::mutex> poolLock(p->mutex);
    p->wake.notify_all();
  }
}

// With `lock` held on entry and on return.
void PoolState::CloseBroken(std::unique_lock<std::mutex>& lock) {
  const uint64_t breaks = EraOf(databaseName).breaks;
  if (breaks == breaksSeen) return;
  breaksSeen = breaks;
  std::vector<std::unique_ptr<TIBDatabase>> closing;
  for (auto it = idle.begin(); it != idle.end();) {
    if (it->db->Broken()) {
      closing.push_back(std::move(it->db));
      it = idle.erase(it);
    } else {
      ++it;
    }
  }
  lock.unlock();
  for (auto& db : closing) CloseQuietly(*db);
  lock.lock();
  RunOwnerCheck(lock);
}

// With `lock` held on entry and on return.
void PoolState::RunOwnerCheck(std::unique_lock<std::mutex>& lock) {
  const std::function<void(std::chrono::milliseconds)> check = ownerCheck;
  const std::chrono::milliseconds unused = closeAfterIdle;
  if (!check) return;
  lock.unlock();
  check(unused);
  lock.lock();
}

std::chrono::milliseconds PoolState::Turn(std::chrono::steady_clock::time_point nextCheck) const {
  const auto limit = statementIdleLimit;
  auto turn = limit.count() > 0 ? limit / 2 : std::chrono::milliseconds(1000);
  turn = std::max(std::min(turn, closeAfterIdle / 2), std::chrono::milliseconds(20));
  if (InProcess(databaseName)) return turn;
  const auto untilCheck =
      std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - std::chrono::steady_clock::now());
  return std::max(std::min(turn, untilCheck), std::chrono::milliseconds(1));
}

void PoolState::PutBack(std::unique_lock<std::mutex>& lock, std::vector<Idle> taken) {
  std::vector<std::unique_ptr<TIBDatabase>> closing;
  for (Idle& i : taken) {
    if (closed || stopping || !i.db->Connected() || i.db->Broken()) {
      closing.push_back(std::move(i.db));
      continue;
    }
    const auto at = std::find_if(idle.begin(), idle.end(), [&](const Idle& o) { return o.since > i.since; });
    idle.insert(at, std::move(i));
  }
  // Given back meanwhile past the bound: the least recently given back go.
  CloseOldest(lock, std::move(closing), maxIdle, [](const Idle&) { return true; });
}

void PoolState::CloseOldest(std::unique_lock<std::mutex>& lock, std::vector<std::unique_ptr<TIBDatabase>> closing,
                            size_t keep, const std::function<bool(const Idle&)>& goes) {
  while (idle.size() > keep && goes(idle.front())) {
    closing.push_back(std::move(idle.front().db));
    idle.erase(idle.begin());
  }
  if (closing.empty()) return;
  lock.unlock();
  for (auto& db : closing) CloseQuietly(*db);
  if (!InProcess(databaseName)) GiveBackClientMemory();
  lock.lock();
}

// Frees the statements idle past their limit (no call to the server: their
// release goes with the next request) and ends the kept read transaction of
// the attachments idle that long, which waits on the server.
void PoolState::EndIdleReads(std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  std::vector<Idle> reading;
  for (auto it = idle.begin(); it != idle.end();) {
    if (auto* cache = it->db->impl()->cache.get()) cache->DropIdle();
    if (now - it->since >= statementIdleLimit && it->db->impl()->HoldsReads()) {
      reading.push_back(std::move(*it));
      it = idle.erase(it);
    } else {
      ++it;
    }
  }
  if (reading.empty()) return;
  lock.unlock();
  for (Idle& i : reading) i.db->impl()->EndLecturas();
  lock.lock();
  PutBack(lock, std::move(reading));
}

// What an attachment holds (the engine's memory for it in this process, or
// the client library's through a server) goes only with it: once the calls
// that needed it have ended, it is closed. The least recently given back
// come first; the last one stays for the next call.
void PoolState::CloseIdle(std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  CloseOldest(lock, {}, 1, [&](const Idle& i) { return now - i.since >= closeAfterIdle; });
}

// Through a server, with no lease ended for a while: the most recently given
// back attachment is asked a trivial question. A bugcheck or a wait past the
// limit it meets breaks every attachment to the database (reachability.h),
// and CloseBroken then lets them go; one that does not answer is closed.
// With none idle while the database is lost, an attach is tried (Reattach).
// Its own questions are no caller's failed operations (OwnCheck).
void PoolState::CheckQuiet(std::unique_lock<std::mutex>& lock) {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastCheck < kQuietCheck) return;
  if (idle.empty()) return Reattach(lock);
  if (now - idle.back().since < kQuietCheck) return;
  lastCheck = now;
  std::vector<Idle> asked;
  asked.push_back(std::move(idle.back()));
  idle.pop_back();
  lock.unlock();
  TIBDatabase& db = *asked.back().db;
  OwnCheck own;
  const bool answers = AttachmentAnswers(db);
  // Quiet: the read transaction the question started is not kept for it.
  if (answers) db.impl()->EndLecturas();
  lock.lock();
  PutBack(lock, std::move(asked));
  CloseBroken(lock);
}

// While the database is lost and no attachment is idle: an attach, within
// the back-off of the attaches (reachability.h), so that the outage ends
// when the database answers again, not at the next caller's cost; the
// attachment waits idle for that caller.
void PoolState::Reattach(std::unique_lock<std::mutex>& lock) {
  if (!InOutage(databaseName)) return;
  lastCheck = std::chrono::steady_clock::now();
  lock.unlock();
  std::vector<Idle> made;
  try {
    OwnCheck own;
    made.push_back({Attach(), std::chrono::steady_clock::now(), ConnectionLossCount()});
  } catch (const EDatabaseError&) {
    // Still lost: the outage goes on, and the next turn tries again.
  }
  lock.lock();
  PutBack(lock, std::move(made));
}

std::unique_ptr<TIBDatabase> PoolState::Attach() {
  auto db = std::make_unique<TIBDatabase>();
  db->DatabaseName = databaseName;
  db->UserName = userName;
  db->Password = password;
  {
    std::lock_guard<std::mutex> lock(mutex);
    db->StatementCacheSize = statementCacheSize;
    db->StatementIdleLimit = statementIdleLimit;
  }
  db->Open();
  return db;
}

void PoolState::Sweep() {
  std::unique_lock<std::mutex> lock(mutex);
  breaksSeen = EraOf(databaseName).breaks;
  auto nextCheck = std::chrono::steady_clock::now() + kQuietCheck / 2;
  while (!stopping) {
    wake.wait_for(lock, Turn(nextCheck));
    if (stopping) break;
    CloseBroken(lock);
    if (stopping) break;
    if (std::chrono::steady_clock::now() >= nextCheck && !InProcess(databaseName)) {
      CheckQuiet(lock);
      nextCheck = std::chrono::steady_clock::now() + kQuietCheck / 2;
      if (stopping) break;
    }
    EndIdleReads(lock);
    CloseIdle(lock);
    RunOwnerCheck(lock);
  }
}

}  // namespace ibx_detail

namespace {

using ibx_detail::AttachmentAnswers;
using ibx_detail::CloseQuietly;

}  // namespace

namespace ibx_detail {

// True when the attachment still answers a trivial query.
bool AttachmentAnswers(TIBDatabase& db) {
  if (!db.Connected() || db.Broken()) return false;
  try {
    TIBTransaction tr(db);
    tr.SetReadsOnAttachment(true);
    TIBQuery q(db, tr);
    q.SQL.Add("SELECT 1 FROM RDB$DATABASE");
    q.Open();
    q.Close();
    tr.Rollback();
  } catch (const EDatabaseError&) {
    // The answer is the probe's result: a dead attachment is replaced.
    return false;
  }
  ibx_detail::ReachedDatabase(db.DatabaseName);
  return true;
}

}  // namespace ibx_detail

namespace {

// The pools made by TIBConnectionPool::Shared, while their owners hold them.
struct SharedPool {
  DatabaseLocation where;
  std::string userName;
  std::string password;
  std::weak_ptr<TIBConnectionPool> pool;
};
struct SharedPools {
  std::mutex mutex;
  std::vector<SharedPool> all;
};
SharedPools& Registry() {
  static SharedPools* pools = new SharedPools;
  return *pools;
}

}  // namespace

TIBLease::TIBLease(std::shared_ptr<ibx_detail::PoolState> pool, std::unique_ptr<TIBDatabase> db)
    : pool_(std::move(pool)), db_(std::move(db)), tr_(std::make_unique<TIBTransaction>(*db_)) {
  // As the service's shared transaction always was: a call sees what others
  // committed, and a write that meets another call's lock fails at once
  // instead of waiting. Its rollback leaves nothing of its writes.
  SetServiceWriteParams(*tr_);
  // A call that only reads starts no transaction: it reads on the
  // attachment's kept read-only one; its first write starts its own.
  tr_->SetReadsOnAttachment(true);
}

TIBLease::~TIBLease() {
  if (tr_->InTransaction()) {
    try {
      tr_->Rollback();
    } catch (...) {
      // The attachment could not end its own work: do not lend it again.
      discard_ = true;
    }
  }
  tr_.reset();
  // An attachment the server dropped is closed, never lent again.
  if (!discard_ && db_->Connected() && !db_->Broken()) {
    ibx_detail::LeaseEndedWell(db_->DatabaseName);
    std::lock_guard<std::mutex> lock(pool_->mutex);
    if (!pool_->closed && pool_->idle.size() < pool_->maxIdle) {
      pool_->idle.push_back({std::move(db_), std::chrono::steady_clock::now(), ConnectionLossCount()});
      return;
    }
  }
  CloseQuietly(*db_);
}

TIBConnectionPool::TIBConnectionPool(std::string databaseName, std::string userName, std::string password,
                                     size_t maxIdle)
    : state_(std::make_shared<ibx_detail::PoolState>()) {
  state_->databaseName = std::move(databaseName);
  state_->userName = std::move(userName);
  state_->password = std::move(password);
  state_->maxIdle = maxIdle;
  state_->sweeper = std::thread([s = state_.get()] { s->Sweep(); });
  ibx_detail::Pools& pools = ibx_detail::AllPools();
  std::lock_guard<std::mutex> lock(pools.mutex);
  pools.all.push_back(state_.get());
}

TIBConnectionPool::~TIBConnectionPool() {
  {
    ibx_detail::Pools& pools = ibx_detail::AllPools();
    std::lock_guard<std::mutex> lock(pools.mutex);
    pools.all.erase(std::remove(pools.all.begin(), pools.all.end(), state_.get()), pools.all.end());
  }
  std::vector<ibx_detail::PoolState::Idle> idle;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->closed = true;
    state_->stopping = true;
    idle.swap(state_->idle);
  }
  state_->wake.notify_all();
  state_->sweeper.join();
  for (auto& i : idle) CloseQuietly(*i.db);
}

std::unique_ptr<TIBLease> TIBConnectionPool::Acquire() {
  // A failed engine inside the process is asked nothing, not even by a probe.
  ibx_detail::RaiseIfEngineFailed(state_->databaseName);
  // A call that may not wait (platform/nowait.h) takes an idle attachment of
  // a database in this process or nothing: every statement through a server
  // waits on the network, and a new attachment takes milliseconds.
  if (!WaitAllowed() && !ibx_detail::InProcess(state_->databaseName)) BeforeWaitingAlways();
  for (;;) {
    std::unique_ptr<TIBDatabase> db;
    bool recent = false;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->idle.empty()) break;
      auto& last = state_->idle.back();
      recent = std::chrono::steady_clock::now() - last.since < state_->probeAfterIdle &&
               last.losses == ConnectionLossCount();
      db = std::move(last.db);
      state_->idle.pop_back();
    }
    // Probing costs a round trip and a statement on every call; an attachment
    // that worked moments ago, with no connection found lost since, is lent
    // as it is.
    if ((recent && db->Connected() && !db->Broken()) || AttachmentAnswers(*db))
      return std::unique_ptr<TIBLease>(new TIBLease(state_, std::move(db)));
    CloseQuietly(*db);  // dead (server restarted, attachment shut down): try the next one
  }
  BeforeWaiting();
  return std::unique_ptr<TIBLease>(new TIBLease(state_, state_->Attach()));
}

bool TIBConnectionPool::Answers() {
  // A second lease when the first met an attachment the server dropped
  // unnoticed: that one has gone, and the others are probed.
  for (int vez = 1; vez <= 2; ++vez) {
    std::unique_ptr<TIBLease> lease;
    try {
      lease = Acquire();
    } catch (const EDatabaseError&) {
      return false;  // the answer: no attachment can be made
    }
    if (AttachmentAnswers(lease->Database())) return true;
  }
  return false;
}

void TIBConnectionPool::SetProbeAfterIdle(std::chrono::milliseconds idle) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->probeAfterIdle = idle;
}

void TIBConnectionPool::SetCloseAfterIdle(std::chrono::milliseconds idle) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closeAfterIdle = idle;
  state_->wake.notify_all();
}

void TIBConnectionPool::SetStatementCache(size_t perAttachment, std::chrono::milliseconds idleLimit) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->statementCacheSize = perAttachment;
  state_->statementIdleLimit = idleLimit;
  state_->wake.notify_all();
}

void TIBConnectionPool::SetOwnerCheck(std::function<void(std::chrono::milliseconds)> check) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->ownerCheck = std::move(check);
}

std::shared_ptr<TIBConnectionPool> TIBConnectionPool::Shared(const std::string& databaseName,
                                                             const std::string& userName, const std::string& password) {
  const DatabaseLocation where = DatabaseLocation::Parse(databaseName);
  const bool inProcess = ibx_detail::InProcess(databaseName);
  SharedPools& pools = Registry();
  std::lock_guard<std::mutex> lock(pools.mutex);
  std::shared_ptr<TIBConnectionPool> found;
  for (auto it = pools.all.begin(); it != pools.all.end();) {
    std::shared_ptr<TIBConnectionPool> pool = it->pool.lock();
    if (!pool) {
      it = pools.all.erase(it);
      continue;
    }
    // The same engine too (InProcess): a file opened in-process is not the server's.
    if (!found && ibx_detail::InProcess(pool->DatabaseName()) == inProcess && it->where.SameDatabase(where) &&
        it->userName == userName && it->password == password)
      found = std::move(pool);
    ++it;
  }
  if (found) return found;
  auto pool = std::make_shared<TIBConnectionPool>(databaseName, userName, password);
  pools.all.push_back({where, userName, password, pool});
  return pool;
}

const std::string& TIBConnectionPool::DatabaseName() const { return state_->databaseName; }

size_t TIBConnectionPool::IdleCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->idle.size();
}
