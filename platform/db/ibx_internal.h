#pragma once
// Private part of the Firebird access layer: the implementation objects behind
// TIBDatabase, TIBTransaction and the statements, over fbclient's ISC API.
#include <ibase.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/waits.h"

namespace ibx_detail {

struct DatabaseImpl;

// The EIBError of a failed status vector. `context` is appended to the
// message (e.g. the statement of a script that failed).
EIBError ErrorFromStatus(const ISC_STATUS* status, const std::string& context = {});
// Raises it.
[[noreturn]] void RaiseStatus(const ISC_STATUS* status, const std::string& context = {});
// The same for a call on the attachment `db`: a lost connection marks it
// broken first and the database lost (NoteLost). A "request synchronization
// error" is a lost connection when the attachment does not answer a request
// for its own id either, and so is any error of an attachment already broken
// (TIBDatabase::Broken: a cursor that died with the connection answers
// "Cursor is not open").
[[noreturn]] void RaiseStatusOn(DatabaseImpl* db, const ISC_STATUS* status, const std::string& context = {});
// What RaiseStatusOn raises, noted as it notes it, for a caller that goes on.
// Besides the above, a statement's cursor out of step with the server
// (CursorOutOfStep), or an I/O error as the database's file is read or
// written, while an outage of the database is under way (InOutage), is part
// of that outage: a lost connection.
EIBError ErrorOn(DatabaseImpl* db, const ISC_STATUS* status, const std::string& context = {});
// The status says a statement's cursor is out of step with the server ("request
// synchronization error", "Attempt to reopen an open cursor", "Attempt to
// reclose a closed cursor", "Cursor is not open"): its handle is not run again.
bool CursorOutOfStep(const ISC_STATUS* status);
// When `e` says the connection is lost: `db` (may be null) is broken and its
// database is lost (platform/db/reachability.h); a bugcheck of a database
// opened in-process is the failure of this process's engine instead. A
// bugcheck, here or at an attach, is taken in one place that names its
// steps (reachability.cpp, Bugcheck).
void NoteLost(DatabaseImpl* db, const EIBError& e);
// The failure FailNextStatementForTesting, FailNextCommitForTesting,
// FailNextAttachForTesting or FailNextDetachForTesting set for `db`'s name and that step, if any: true
// with `status` filled (its argument points into `text`) and the failure
// taken, for the caller to raise as the engine's.
enum class InjectedAt { Statement, Commit, Attach, Detach, CursorClose };
bool InjectedFailure(const DatabaseImpl* db, InjectedAt at, ISC_STATUS* status, std::string& text);
bool InjectedFailure(const std::string& name, InjectedAt at, ISC_STATUS* status, std::string& text);
// Raises the error the engine inside this process failed with, once it has
// (InProcessEngineFailed), when `name` is a database it opens: nothing is
// asked of that engine again.
void RaiseIfEngineFailed(const std::string& name);

// One attach to the database `name`, as platform/db/reachability.h says: the
// constructor raises the last connection error at once while the database
// is lost and its back-off has not passed (or another attach is trying it);
// the caller then reports how the attach went. A failed attach's error is
// what Failed returns: a log-in refused while the database is lost (a server
// shutting down) counts as a lost connection.
class AttachAttempt {
 public:
  explicit AttachAttempt(std::string name);
  ~AttachAttempt();
  AttachAttempt(const AttachAttempt&) = delete;
  AttachAttempt& operator=(const AttachAttempt&) = delete;
  void Succeeded();
  // A refusal for a bugcheck of a server's database ("can't attach after
  // bugcheck") counts as one met: every attachment of the process to it is
  // closed.
  EIBError Failed(EIBError e);

 private:
  std::string name_;
  bool trying_ = false;  // let through while the database is lost
  bool reported_ = false;
};

// An outage of `name` is under way: it was lost and has not been told back
// (a bugcheck's quiet spell included: MarkReached, platform/db/reachability.cpp).
bool InOutage(const std::string& name);
// A probe of an attachment to `name` answered: the database is reachable.
void ReachedDatabase(const std::string& name);
// A lease of an attachment to `name` ended with the attachment working: the
// end of an outage begun by a bugcheck, once quiet long enough, is told.
void LeaseEndedWell(const std::string& name);
// Where a database's history stood when an attachment to it was made
// (DatabaseImpl::madeIn): an attachment that noted less than EraOf says now
// was made before that event.
struct AttachmentEra {
  // Times it was reached again after it was lost: a loss met on an
  // attachment made before the last is a leftover of an outage that is over.
  uint64_t reachedAgain = 0;
  // Times every attachment of the process to it was broken at once (at a
  // bugcheck of it through a server, and each time it did not answer): an
  // attachment made before the last is broken.
  uint64_t breaks = 0;
};
AttachmentEra EraOf(const std::string& name);
// Wakes every pool of the process to close its idle attachments that such a
// break left broken (pool.cpp). Called with no lock held.
void WakePoolsToCloseBroken();

// A database the engine inside this process opens: no server named, nor
// taken for a server's by a test (OpenedThroughAServerForTesting). The one
// answer for every part of the layer. Any thread, any lock held.
bool InProcess(const std::string& name);

// A wait on the database `name` passed the limit (the watch's thread,
// platform/db/waits.h): it is lost with the error of no answer, and every
// attachment to it made until now is broken (the pools are woken to close
// theirs), as after a bugcheck.
void DatabaseDidNotAnswer(const std::string& name, std::chrono::milliseconds limit);

// Detaches the attachments to `name` whose detach failed twice and that the
// client library still holds (DatabaseImpl::Detach keeps them for this).
void DetachKeptAttachments(const std::string& name) noexcept;

// Sets up the embedded engine's configuration before the first fbclient call
// (see firebird_env.cpp). Safe to call from any thread, any number of times.
void EnsureClientEnvironment();

// Firebird character set id for a connection character set name (127 = "the
// attachment's", which the engine resolves itself).
short CharsetId(const std::string& name);

// Firebird DATE/TIME/TIMESTAMP <-> TDateTime (days since 1899-12-30).
double IscDateToDays(ISC_DATE d);
double IscTimeToDays(ISC_TIME t);
double IscTimestampToDays(ISC_DATE d, ISC_TIME t);
void DaysToIsc(double v, ISC_DATE& date, ISC_TIME& time);

struct StatementImpl;
struct TransactionImpl;
class StatementCache;

struct DatabaseImpl {
  isc_db_handle handle = 0;
  short charsetId = 4;  // UTF8
  std::string name;     // what it was attached by
  // A call on the attachment raised a lost connection (IsConnectionLost):
  // the handle stays set until the detach, which then raises nothing. Read
  // by the pool's threads too.
  std::atomic<bool> broken{false};
  AttachmentEra madeIn;  // EraOf(name) at the attach
  // The watch of its waits (WaitScope): when the outermost wait under way
  // began and when the last one ended (steady-clock nanoseconds, 0 for none),
  // how many are under way, the handle the watch cuts (guarded by the
  // watch's mutex), and whether it was cut for want of an answer (its errors
  // are then IsNoAnswer).
  std::atomic<int64_t> waitingSince{0};
  std::atomic<int64_t> answered{0};
  std::atomic<int> waits{0};
  isc_db_handle watched = 0;
  std::atomic<bool> unanswered{false};
  std::vector<TransactionImpl*> transactions;
  std::vector<StatementImpl*> statements;
  std::unique_ptr<StatementCache> cache;  // while attached and caching is on
  // The attachment's kept read-only, read-committed transaction, lent to the
  // transactions that read on it until their first write (TransactionImpl::
  // compartida). Started at the first loan, ended before the detach.
  isc_tr_handle lecturas = 0;
  int prestamos = 0;      // transactions that have it lent now
  bool terminar = false;  // to end when the last loan ends

  ~DatabaseImpl();
  bool Connected() const { return handle != 0; }
  // Lost, or made before the last bugcheck of its database through a server
  // or the last time it did not answer.
  bool Broken() const { return broken || EraOf(name).breaks != madeIn.breaks; }
  void RequireConnected() const;
  void Detach();  // rolls back transactions, drops statements, detaches
  // Lends the kept read transaction (started when needed); every loan is
  // given back with DevolverLecturas.
  isc_tr_handle PrestarLecturas();
  void DevolverLecturas() noexcept;
  // Ends it now when nothing has it lent, else when the last loan ends: for
  // an attachment that waits idle, and for every attachment of the process
  // before and after this process changes metadata (it holds the objects
  // its reads used). Any thread; a mutex of the process guards the loans.
  void EndLecturas() noexcept;
  static void EndLecturasEverywhere() noexcept;
  bool HoldsReads() const noexcept;  // the kept read transaction is open
};

struct TransactionImpl {
  DatabaseImpl* db = nullptr;
  const TStringList* params = nullptr;  // the owner's Params
  isc_tr_handle handle = 0;
  std::vector<StatementImpl*> statements;
  bool ranDdl = false;  // a metadata change ran since the transaction started
  // Reads on the attachment's kept read transaction until the first statement
  // that may write, which starts a transaction of its own (`prestada` while
  // the handle is the attachment's).
  bool compartida = false;
  bool prestada = false;
  uint64_t starts = 0;  // the process's count of transaction starts when this one last started
  // What the attachment's rider (StatementCache::SetRider) gave when this
  // transaction started, while riderStarts equals starts.
  std::string rider;  // the expression
  int64_t riderValue = 0;
  uint64_t riderStarts = 0;

  ~TransactionImpl();
  bool Active() const { return handle != 0; }
  void Start();
  void EnsureActive() {
    if (!handle) Start();
  }
  // Before a statement that may write: a transaction of its own.
  void EnsureWritable();
  // Retaining: the transaction goes on (isc_commit_retaining, isc_rollback_retaining).
  enum class End { Close, Retaining };
  void Commit(End end);
  void Rollback(End end);
  void CloseCursors();     // open server cursors end with the transaction
  void RollbackNoThrow();  // used when the attachment goes away
};

// Hashing and comparing names without regard to ASCII case, for a lookup by
// any spelling without making a lower-case copy.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// The names of a statement's result columns as its fields carry them, and an
// index by name in any case. Made once when a text is prepared and shared by
// every statement that takes the prepared handle from the cache.
struct ColumnNames {
  std::vector<std::string> names;
  std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> index;
};

// A statement prepared on the server, with what describing it gave: what a
// statement hands to its attachment's cache and takes back from it.
struct PreparedHandle {
  std::string sql;  // the text as prepared (parameters as "?")
  isc_stmt_handle stmt = 0;
  int stmtType = 0;
  XSQLDA* out = nullptr;  // described output columns (owned)
  std::vector<XSQLVAR> inDescribed;
  std::shared_ptr<const ColumnNames> columns;   // of `out`
  uint64_t generation = 0;                      // the cache's generation it was taken in
  std::chrono::steady_clock::time_point since;  // when it was given back
};

// The prepared statements one attachment keeps for reuse, keyed by the exact
// text: a statement takes a handle out while it uses it (two users of one
// text get two handles) and gives it back, cursor closed, when its text
// changes or it ends. At most `capacity` are kept, the least recently given
// back dropped first; one idle longer than `idleLimit` is freed, so that it
// does not hold the objects it uses against another program's DROP or ALTER.
//
// Never stale: a metadata change run by this process empties every cache
// (the idle handles are freed at once, those taken out are dropped when
// given back); one run elsewhere is seen through the database's change
// counter (table CAMBIOS_ESQUEMA, written by the schema's DDL and version
// triggers), read when a transaction starts and again before a reuse when
// the last reading is older than a second. A database without the counter
// keeps handles only within one transaction. Once the attachment is found
// lost (DatabaseImpl::broken) nothing is kept or handed out: every handle is
// freed as it comes back. A rider (SetRider) is one more
// value the reading at a transaction's start takes in the same statement,
// for the transaction to use (platform/db/start_reading.h).
//
// Owned by its DatabaseImpl while attached. Threads: the attachment's own,
// plus FreeEverywhere and DropIdle from any thread (a mutex guards it).
class StatementCache {
 public:
  StatementCache(DatabaseImpl& db, size_t capacity, std::chrono::milliseconds idleLimit);
  ~StatementCache();  // frees every handle held; the attachment must still be open
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A handle prepared for exactly `sql`, taken out; false when none is kept.
  // `tr` (active) reads the change counter when the last reading is old.
  bool Take(const std::string& sql, TransactionImpl& tr, PreparedHandle& into);
  // Keeps a handle a statement no longer uses (cursor closed, not failed);
  // frees it instead when the cache emptied since it was taken out.
  void Give(PreparedHandle&& h);
  // Reads the change counter on a transaction just started: empties the
  // cache when the database's metadata changed since the last reading.
  void Validate(TransactionImpl& tr);
  // Frees the handles idle longer than the limit.
  void DropIdle();
  // From the next reading at a transaction's start on, that reading also
  // takes `expression` (one integer) into the transaction; a rider the
  // database refuses is dropped, and the reading goes on without it.
  void SetRider(const std::string& expression);
  size_t Size() const;
  // Moves on each time the cache is emptied: a handle prepared in an
  // earlier generation is not kept.
  uint64_t Generation() const;

  // Before and after this process changes metadata: frees the idle handles
  // of every attachment in the process and makes the handles taken out go
  // when they come back.
  static void FreeEverywhere();

 private:
  void ClearLocked();
  void DropIdleLocked(std::chrono::steady_clock::time_point now);
  // When: at the start of a transaction (the rider's value is read with
  // the counter) or again during one.
  enum class CounterCheck { AtStart, During };
  void CheckCounterLocked(TransactionImpl& tr, CounterCheck when);
  void DropRiderLocked();

  DatabaseImpl& db_;
  const size_t capacity_;
  const std::chrono::milliseconds idleLimit_;
  mutable std::mutex mutex_;
  std::vector<PreparedHandle> idle_;  // least recently given back first
  uint64_t generation_ = 0;
  uint64_t epoch_ = 0;  // this process's change epoch last seen
  enum class Counter { Unknown, Present, Absent } counter_ = Counter::Unknown;
  int64_t counterValue_ = -1;
  isc_stmt_handle counterStmt_ = 0;
  std::string rider_;              // the expression, empty for none
  isc_stmt_handle riderStmt_ = 0;  // the reading with the rider
  std::chrono::steady_clock::time_point riderUsed_;
  std::chrono::steady_clock::time_point checked_;  // last reading of the counter
};

// Frees a described output area and a server statement handle (no throw).
void FreePrepared(DatabaseImpl* db, PreparedHandle& h);

// Metadata of one result column.
struct Column {
  short sqltype = 0;  // without the null flag
  short scale = 0;
  short subtype = 0;
  short len = 0;
  int charLen = -1;  // CHAR columns in a multi-byte set: characters to keep
  TFieldType type = TFieldType::Unknown;
  bool isChar = false;
};

// A prepared statement with its parameters and, for queries, the buffered rows.
struct StatementImpl {
  StatementImpl(TIBDatabase& db, TIBTransaction& tr, const TStringList& sql);
  ~StatementImpl();

  // The SQL text and the parameters parsed from it.
  const TStringList& sqlLines;
  unsigned long seenVersion = ~0ul;
  std::string text;
  std::string rewritten;          // ":NAME" replaced by "?"
  std::vector<int> placeholders;  // '?' position -> parameter index
  std::vector<std::unique_ptr<TParam>> params;
  std::unordered_map<std::string, int> paramIndex;  // upper-case name -> index

  DatabaseImpl* db;
  TransactionImpl* tr;

  // Prepared state.
  isc_stmt_handle stmt = 0;
  bool prepared = false;
  bool reusable = false;    // the handle may go to the cache (no failure since it was prepared)
  uint64_t generation = 0;  // of the cache, when the handle came from it
  int stmtType = 0;
  XSQLDA* in = nullptr;
  XSQLDA* out = nullptr;
  std::vector<XSQLVAR> inDescribed;  // input descriptions as the engine gave them
  std::vector<char> outBuf;
  std::vector<short> outInd;
  std::vector<char> inBuf;
  std::vector<short> inInd;

  // Result columns and fields.
  std::vector<Column> cols;
  std::vector<TField> fields;                      // made once per column list
  std::shared_ptr<const ColumnNames> columnNames;  // of `out`; null until described

  // Buffered rows: one 8-byte cell per column and row, one null flag per cell;
  // text and blob bytes live in the arena as [uint32 length][bytes].
  std::vector<uint64_t> cells;
  std::vector<uint8_t> nulls;
  std::string arena;
  int rowCount = 0;
  int cur = 0;
  bool bof = true, eof = true;
  bool active = false;      // a query's result is open
  bool cursorOpen = false;  // a forward-only server cursor is open
  int rowsAffected = -1;

  // Picks up SQL text changes: re-parses parameters, drops the prepared statement.
  void Sync();
  void ParseParams();
  void Prepare();
  void PrepareOnServer();
  bool TakeCached();       // adopts a handle of the cache prepared for `rewritten`
  void DescribeColumns();  // output buffers and fields from `out`
  void Unprepare();
  void GiveBack();    // the handle to the cache, or freed when it cannot go there
  void FreeHandle();  // drops the server statement, and the result (no throw)
  void DropHandle();  // drops the server statement; the statement prepares anew when it runs (no throw)
  // Raises; the handle is not reused, and on a lost connection it is freed:
  // the statement prepares anew when it runs again.
  [[noreturn]] void Fail(const ISC_STATUS* status);
  void ClearResult();

  // Execution.
  void BindInput();
  static void WriteInput(const TParam& p, short type, char* dst, const ISC_QUAD& blob);
  void Execute();   // runs the statement; a select leaves its cursor open
  bool FetchRow();  // appends one row; false at the end
  // Closes the server cursor (no throw). One that does not close may still
  // count as open in the client library, which would refuse to run the
  // statement on it again ("Attempt to reopen an open cursor"): its handle
  // is dropped instead, and the failure noted (a lost connection breaks the
  // attachment, as RaiseStatusOn does).
  void CloseCursor();
  void ReadRowsAffected();
  // A plain SELECT (no WITH LOCK) without blob parameters: it may run on a
  // transaction that only reads.
  bool OnlyReads() const;
  bool IsSelect() const { return stmtType == isc_info_sql_stmt_select || stmtType == isc_info_sql_stmt_select_for_upd; }

  TParam& ParamByName(const std::string& name);
  TParam* FindParam(const std::string& name);
  TField* FindField(std::string_view name);
  TField& FieldByName(const std::string& name);
  TField& FieldAt(int i);

  // Cell of the current row; nullptr when NULL or when there is no row.
  const uint64_t* CellPtr(int col) const {
    if (!active || rowCount == 0) return nullptr;
    size_t k = size_t(cur) * cols.size() + size_t(col);
    return nulls[k] ? nullptr : &cells[k];
  }
  std::string_view Bytes(uint64_t cell) const {
    uint32_t n;
    std::memcpy(&n, arena.data() + cell, 4);
    return std::string_view(arena.data() + cell + 4, n);
  }
  uint64_t AppendBytes(const char* p, size_t n);
  void ReadBlob(const ISC_QUAD& id, std::string& into);
  ISC_QUAD WriteBlob(const std::string& bytes, bool text);
};

std::string ToUpperAscii(std::string s);
std::string ToLowerAscii(std::string s);

}  // namespace ibx_detail
