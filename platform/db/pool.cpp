#include "platform/db/pool.h"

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
#include "platform/db/reachability.h"
#include "platform/nowait.h"

namespace ibx_detail {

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
  // reads used against another program's DROP or ALTER), and closes the
  // attachments idle past closeAfterIdle but the most recently given back.
  std::condition_variable wake;
  bool stopping = false;
  std::thread sweeper;
  void Sweep();

  // After a bugcheck of the database through a server: the idle attachments
  // made before it are closed, then the owner's own (SetCloseOnBugcheck).
  uint64_t bugchecksSeen = 0;
  std::function<void()> closeOnBugcheck;
  void CloseAfterBugcheck(std::unique_lock<std::mutex>& lock);
};

namespace {
void CloseQuietly(TIBDatabase& db) {
  try {
    db.Close();
  } catch (...) {
    // A broken attachment may fail to detach; it is dropped all the same.
  }
}

// The pools of the process, for a bugcheck to wake them.
struct Pools {
  std::mutex mutex;
  std::vector<PoolState*> all;
};
Pools& AllPools() {
  static Pools* pools = new Pools;
  return *pools;
}
}  // namespace

void WakePoolsAfterBugcheck() {
  Pools& pools = AllPools();
  std::lock_guard<std::mutex> lock(pools.mutex);
  for (PoolState* p : pools.all) {
    std::lock_guard<std::mutex> poolLock(p->mutex);
    p->wake.notify_all();
  }
}

// With `lock` held on entry and on return.
void PoolState::CloseAfterBugcheck(std::unique_lock<std::mutex>& lock) {
  const uint64_t met = BugchecksMet(databaseName);
  if (met == bugchecksSeen) return;
  bugchecksSeen = met;
  std::vector<std::unique_ptr<TIBDatabase>> closing;
  for (auto it = idle.begin(); it != idle.end();) {
    if (it->db->Broken()) {
      closing.push_back(std::move(it->db));
      it = idle.erase(it);
    } else {
      ++it;
    }
  }
  const std::function<void()> close = closeOnBugcheck;
  lock.unlock();
  for (auto& db : closing) CloseQuietly(*db);
  if (close) close();
  lock.lock();
}

void PoolState::Sweep() {
  std::unique_lock<std::mutex> lock(mutex);
  bugchecksSeen = BugchecksMet(databaseName);
  while (!stopping) {
    const auto limit = statementIdleLimit;
    auto turn = limit.count() > 0 ? limit / 2 : std::chrono::milliseconds(1000);
    turn = std::max(std::min(turn, closeAfterIdle / 2), std::chrono::milliseconds(20));
    wake.wait_for(lock, turn);
    if (stopping) break;
    CloseAfterBugcheck(lock);
    if (stopping) break;
    const auto now = std::chrono::steady_clock::now();
    for (auto& i : idle) {
      if (auto* cache = i.db->impl()->cache.get()) cache->DropIdle();
      if (now - i.since >= limit) i.db->impl()->EndLecturas();
    }
    // What an attachment holds (the engine's memory for it in this process,
    // or the client library's through a server) goes only with it: once the
    // calls that needed it have ended, it is closed. The least recently
    // given back come first; the last one stays for the next call.
    std::vector<std::unique_ptr<TIBDatabase>> closing;
    while (idle.size() > 1 && now - idle.front().since >= closeAfterIdle) {
      closing.push_back(std::move(idle.front().db));
      idle.erase(idle.begin());
    }
    if (closing.empty()) continue;
    lock.unlock();
    for (auto& db : closing) CloseQuietly(*db);
    closing.clear();
    lock.lock();
  }
}

}  // namespace ibx_detail

namespace {

using ibx_detail::CloseQuietly;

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
    ibx_detail::WorkedOn(db_->DatabaseName);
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
  if (!WaitAllowed() && state_->databaseName.find(':') != std::string::npos) BeforeWaitingAlways();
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
  auto db = std::make_unique<TIBDatabase>();
  db->DatabaseName = state_->databaseName;
  db->UserName = state_->userName;
  db->Password = state_->password;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    db->StatementCacheSize = state_->statementCacheSize;
    db->StatementIdleLimit = state_->statementIdleLimit;
  }
  db->Open();
  return std::unique_ptr<TIBLease>(new TIBLease(state_, std::move(db)));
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

void TIBConnectionPool::SetCloseOnBugcheck(std::function<void()> close) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closeOnBugcheck = std::move(close);
}

const std::string& TIBConnectionPool::DatabaseName() const { return state_->databaseName; }

size_t TIBConnectionPool::IdleCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->idle.size();
}
