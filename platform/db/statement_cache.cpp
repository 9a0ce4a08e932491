// The prepared statements an attachment keeps for reuse (StatementCache in
// ibx_internal.h says when one is dropped).
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/db/ibx.h"
#include "platform/db/ibx_internal.h"
#include "platform/db/start_reading.h"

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

// Runs a one-row SELECT of `n` integers on `tr`, preparing it into `stmt` on
// first use. False (and `stmt` dropped) when the database refuses it; NULL
// reads as 0.
bool ReadIntegers(DatabaseImpl& db, TransactionImpl& tr, isc_stmt_handle& stmt, const char* sql, int64_t* values,
                  short n) {
  WaitScope wait(&db);
  ISC_STATUS_ARRAY st;
  if (!stmt) {
    if (isc_dsql_allocate_statement(st, &db.handle, &stmt)) return false;
    if (isc_dsql_prepare(st, &tr.handle, &stmt, 0, sql, 3, nullptr)) {
      DropStatement(db, stmt);
      return false;
    }
  }
  constexpr short kMax = 2;
  if (n < 1 || n > kMax) return false;
  alignas(XSQLDA) char area[XSQLDA_LENGTH(kMax)] = {};
  auto* da = reinterpret_cast<XSQLDA*>(area);
  da->version = SQLDA_VERSION1;
  da->sqln = da->sqld = n;
  int64_t v[kMax] = {};
  short nullFlag[kMax] = {};
  for (short i = 0; i < n; ++i) {
    XSQLVAR& var = da->sqlvar[i];
    var.sqltype = SQL_INT64 | 1;
    var.sqllen = sizeof v[i];
    var.sqldata = reinterpret_cast<char*>(&v[i]);
    var.sqlind = &nullFlag[i];
  }
  // Executed and fetched as a cursor: the singleton form costs the engine
  // an exception of its own on every run.
  if (isc_dsql_execute(st, &tr.handle, &stmt, 3, nullptr) || isc_dsql_fetch(st, &stmt, 3, da) != 0 ||
      isc_dsql_free_statement(st, &stmt, DSQL_close)) {
    DropStatement(db, stmt);
    return false;
  }
  for (short i = 0; i < n; ++i) values[i] = nullFlag[i] < 0 ? 0 : v[i];
  return true;
}

bool ReadInteger(DatabaseImpl& db, TransactionImpl& tr, isc_stmt_handle& stmt, const char* sql, int64_t& value) {
  return ReadIntegers(db, tr, stmt, sql, &value, 1);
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
  DropStatement(db_, riderStmt_);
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
  DropStatement(db_, riderStmt_);  // prepared again at its next use
  for (auto& h : idle_) FreePrepared(&db_, h);
  idle_.clear();
  ++generation_;
  epoch_ = g_epoch.load();
}

void StatementCache::DropIdleLocked(Clock::time_point now) {
  if (idleLimit_.count() <= 0) return;
  if (riderStmt_ && now - riderUsed_ > idleLimit_) DropStatement(db_, riderStmt_);
  auto old = [&](PreparedHandle& h) {
    if (now - h.since <= idleLimit_) return false;
    FreePrepared(&db_, h);
    return true;
  };
  idle_.erase(std::remove_if(idle_.begin(), idle_.end(), old), idle_.end());
}

void StatementCache::DropRiderLocked() {
  DropStatement(db_, riderStmt_);
  rider_.clear();
}

void StatementCache::SetRider(const std::string& expression) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (rider_ == expression) return;
  DropStatement(db_, riderStmt_);
  rider_ = expression;
}

void StatementCache::CheckCounterLocked(TransactionImpl& tr, CounterCheck when) {
  checked_ = Clock::now();
  if (counter_ == Counter::Unknown) {
    isc_stmt_handle probe = 0;
    int64_t n = 0;
    const bool read = ReadInteger(db_, tr, probe, kHasCounter, n);
    DropStatement(db_, probe);
    counter_ = read && n > 0 ? Counter::Present : Counter::Absent;
  }
  int64_t value = 0;
  bool read = false;
  if (counter_ == Counter::Present && when == CounterCheck::AtStart && !rider_.empty()) {
    // One statement for both: the counter and what rides on it.
    const std::string sql =
        "SELECT (SELECT MAX(N) FROM CAMBIOS_ESQUEMA), CAST((" + rider_ + ") AS BIGINT) FROM RDB$DATABASE";
    int64_t values[2] = {};
    read = ReadIntegers(db_, tr, riderStmt_, sql.c_str(), values, 2);
    if (read) {
      value = values[0];
      tr.rider = rider_;
      tr.riderValue = values[1];
      tr.riderStarts = tr.starts;
      riderUsed_ = checked_;
    } else {
      DropRiderLocked();  // refused (its objects gone): the counter alone from now on
    }
  }
  if (counter_ == Counter::Present && !read && !ReadInteger(db_, tr, counterStmt_, kReadCounter, value)) {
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
  CheckCounterLocked(tr, CounterCheck::AtStart);
  DropIdleLocked(Clock::now());
}

bool StatementCache::Take(const std::string& sql, TransactionImpl& tr, PreparedHandle& into) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (g_epoch.load() != epoch_ || db_.broken) ClearLocked();
  if (db_.broken) return false;  // prepared anew, the attachment answers it as lost
  const auto now = Clock::now();
  if (now - checked_ > kRecheckAfter && tr.Active()) CheckCounterLocked(tr, CounterCheck::During);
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
  if (g_epoch.load() != epoch_ || db_.broken) ClearLocked();
  // Prepared before the cache was emptied: may be stale. Of a lost
  // attachment: its cursor may have died half closed with the connection.
  if (h.generation != generation_ || db_.broken) {
    FreePrepared(&db_, h);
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

void ReadAtTransactionStart(TIBDatabase& db, const std::string& expression) {
  ibx_detail::DatabaseImpl* impl = db.impl();
  if (impl && impl->cache) impl->cache->SetRider(expression);
}

std::optional<int64_t> ValueReadAtStart(const TIBTransaction& tr, const std::string& expression) {
  const ibx_detail::TransactionImpl* t = tr.impl();
  if (!t || !t->handle || t->starts == 0 || t->riderStarts != t->starts || t->rider != expression) return std::nullopt;
  return t->riderValue;
}
