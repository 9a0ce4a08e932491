// The prepared statements an attachment keeps for reuse (StatementCache in
// ibx_internal.h says when one is dropped).
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/db/ibx_internal.h"

namespace ibx_detail {
namespace {

using Clock = std::chrono::steady_clock;

// How old a reading of the change counter may be before a reuse reads it
// again within the same transaction.
constexpr std::chrono::seconds kRecheckAfter{1};

// The hotel schema's change counter: one row per metadata change, written by
// its DDL and version triggers and read through a descending index.
const char* const kHasCounter = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CAMBIOS_ESQUEMA'";
const char* const kReadCounter = "SELECT MAX(N) FROM CAMBIOS_ESQUEMA";

std::atomic<uint64_t> g_epoch{0};  // moved on by every metadata change this process runs
std::mutex g_registryMutex;
std::vector<StatementCache*> g_registry;

void DropStatement(DatabaseImpl& db, isc_stmt_handle& stmt) {
  if (!stmt) return;
  ISC_STATUS_ARRAY st;
  if (db.handle) isc_dsql_free_statement(st, &stmt, DSQL_drop);
  stmt = 0;
}

// Runs a one-row, one-integer SELECT on `tr`, preparing it into `stmt` on
// first use. False (and `stmt` dropped) when the database refuses it; NULL
// reads as 0.
bool ReadInteger(DatabaseImpl& db, TransactionImpl& tr, isc_stmt_handle& stmt, const char* sql, int64_t& value) {
  ISC_STATUS_ARRAY st;
  if (!stmt) {
    if (isc_dsql_allocate_statement(st, &db.handle, &stmt)) return false;
    if (isc_dsql_prepare(st, &tr.handle, &stmt, 0, sql, 3, nullptr)) {
      DropStatement(db, stmt);
      return false;
    }
  }
  alignas(XSQLDA) char area[XSQLDA_LENGTH(1)] = {};
  auto* da = reinterpret_cast<XSQLDA*>(area);
  da->version = SQLDA_VERSION1;
  da->sqln = da->sqld = 1;
  int64_t v = 0;
  short nullFlag = 0;
  XSQLVAR& var = da->sqlvar[0];
  var.sqltype = SQL_INT64 | 1;
  var.sqllen = sizeof v;
  var.sqldata = reinterpret_cast<char*>(&v);
  var.sqlind = &nullFlag;
  // Executed and fetched as a cursor: the singleton form costs the engine
  // an exception of its own on every run.
  if (isc_dsql_execute(st, &tr.handle, &stmt, 3, nullptr) || isc_dsql_fetch(st, &stmt, 3, da) != 0 ||
      isc_dsql_free_statement(st, &stmt, DSQL_close)) {
    DropStatement(db, stmt);
    return false;
  }
  value = nullFlag < 0 ? 0 : v;
  return true;
}

}  // namespace

void FreePrepared(DatabaseImpl* db, PreparedHandle& h) {
  if (db) DropStatement(*db, h.stmt);
  h.stmt = 0;
  std::free(h.out);
  h.out = nullptr;
}

StatementCache::StatementCache(DatabaseImpl& db, size_t capacity, std::chrono::milliseconds idleLimit)
    : db_(db), capacity_(capacity), idleLimit_(idleLimit), epoch_(g_epoch.load()) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  g_registry.push_back(this);
}

StatementCache::~StatementCache() {
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.erase(std::remove(g_registry.begin(), g_registry.end(), this), g_registry.end());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
  DropStatement(db_, counterStmt_);
}

uint64_t StatementCache::Generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

size_t StatementCache::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.size();
}

void StatementCache::ClearLocked() {
  for (auto& h : idle_) FreePrepared(&db_, h);
  idle_.clear();
  ++generation_;
  epoch_ = g_epoch.load();
}

void StatementCache::DropIdleLocked(Clock::time_point now) {
  if (idleLimit_.count() <= 0) return;
  auto old = [&](PreparedHandle& h) {
    if (now - h.since <= idleLimit_) return false;
    FreePrepared(&db_, h);
    return true;
  };
  idle_.erase(std::remove_if(idle_.begin(), idle_.end(), old), idle_.end());
}

void StatementCache::CheckCounterLocked(TransactionImpl& tr) {
  checked_ = Clock::now();
  if (counter_ == Counter::Unknown) {
    isc_stmt_handle probe = 0;
    int64_t n = 0;
    const bool read = ReadInteger(db_, tr, probe, kHasCounter, n);
    DropStatement(db_, probe);
    counter_ = read && n > 0 ? Counter::Present : Counter::Absent;
  }
  int64_t value = 0;
  if (counter_ == Counter::Present && !ReadInteger(db_, tr, counterStmt_, kReadCounter, value)) {
    counter_ = Counter::Absent;  // dropped since: from now on the rule without a counter
  }
  if (counter_ == Counter::Absent) {
    ClearLocked();  // without a counter a handle serves one transaction only
    return;
  }
  if (value != counterValue_) {
    ClearLocked();
    counterValue_ = value;
  }
}

void StatementCache::Validate(TransactionImpl& tr) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (g_epoch.load() != epoch_) ClearLocked();
  CheckCounterLocked(tr);
  DropIdleLocked(Clock::now());
}

bool StatementCache::Take(const std::string& sql, TransactionImpl& tr, PreparedHandle& into) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (g_epoch.load() != epoch_) ClearLocked();
  const auto now = Clock::now();
  if (now - checked_ > kRecheckAfter && tr.Active()) CheckCounterLocked(tr);
  DropIdleLocked(now);
  for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
    if (it->sql != sql) continue;
    into = std::move(*it);
    idle_.erase(std::next(it).base());
    into.generation = generation_;
    return true;
  }
  return false;
}

void StatementCache::Give(PreparedHandle&& h) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (g_epoch.load() != epoch_) ClearLocked();
  if (h.generation != generation_) {
    FreePrepared(&db_, h);  // prepared before the cache was emptied: may be stale
    return;
  }
  h.since = Clock::now();
  idle_.push_back(std::move(h));
  if (idle_.size() > capacity_) {
    FreePrepared(&db_, idle_.front());
    idle_.erase(idle_.begin());
  }
}

void StatementCache::DropIdle() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropIdleLocked(Clock::now());
}

void StatementCache::FreeEverywhere() {
  DatabaseImpl::EndLecturasEverywhere();
  g_epoch.fetch_add(1);
  std::lock_guard<std::mutex> registry(g_registryMutex);
  for (StatementCache* c : g_registry) {
    std::lock_guard<std::mutex> lock(c->mutex_);
    c->ClearLocked();
  }
}

}  // namespace ibx_detail
