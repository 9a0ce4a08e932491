// Attachments, transactions, errors and scripts.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/db/ibx_internal.h"
#include "platform/db/ibx_testing.h"
#include "platform/db/location.h"
#include "platform/db/reachability.h"
#include "platform/db/script_splitter.h"
#include "platform/deadline.h"

namespace ibx_detail {

// ---------------------------------------------------------------- errors

namespace {

// The codes that say an attachment is gone or none can be made: the network
// failed, the server stopped or shut the attachment or the database down, or
// it rejected the connection (a SuperClassic server does so while it starts).
bool LostCode(ISC_STATUS code) {
  switch (code) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_connect_reject:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_shutinprog:
    case isc_unavailable: return true;
    default: return false;
  }
}

// Whether any error code of the status vector is one of `codes` (the first
// is often a general one, the cause behind it).
template <class Predicate>
bool AnyCode(const ISC_STATUS* s, Predicate codes) {
  for (size_t i = 0; i + 1 < ISC_STATUS_LENGTH && s[i] != isc_arg_end && s[i] != isc_arg_warning;
       i += s[i] == isc_arg_cstring ? 3 : 2) {
    if (s[i] == isc_arg_gds && codes(s[i + 1])) return true;
  }
  return false;
}

bool LostStatus(const ISC_STATUS* s) { return AnyCode(s, LostCode); }

// An internal consistency check of the engine: every bugcheck comes as
// isc_bug_check, with its number and place, or with "can't continue after
// bugcheck" on every later call of that engine.
bool BugcheckStatus(const ISC_STATUS* s) {
  return AnyCode(s, [](ISC_STATUS code) { return code == isc_bug_check; });
}

// An I/O error on the database's file as it is read or written ("I/O error
// during "read" operation"): a damaged page, or the file itself.
bool FileReadWriteStatus(const ISC_STATUS* s) {
  return AnyCode(s, [](ISC_STATUS code) { return code == isc_io_read_err || code == isc_io_write_err; });
}

// Whether the attachment no longer answers a request for its own id; `st`
// then holds what it answered.
bool AttachmentLost(DatabaseImpl* db, ISC_STATUS* st) {
  if (!db || !db->handle) return false;
  WaitScope wait(db);
  const char item = isc_info_attachment_id;
  char answer[32];
  return isc_database_info(st, &db->handle, 1, &item, sizeof answer, answer) != 0 && LostStatus(st);
}

// What FailNextStatementForTesting, FailNextCommitForTesting,
// FailNextAttachForTesting and FailNextDetachForTesting set: per database name and step, the code and the
// text of the next ones' error, and how many of them fail.
struct InjectedFailures {
  struct Failure {
    long code = 0;
    std::string text;
    int times = 1;  // steps still to fail
    // A commit's (LoseNextCommitForTesting): held until the call's deadline,
    // and carried out before its error is answered.
    bool held = false;
    bool carriedOut = false;
  };
  std::mutex mutex;
  std::map<std::pair<std::string, InjectedAt>, Failure> next;
};
std::atomic<bool> g_injected{false};  // `next` is not empty
InjectedFailures& Injected() {
  static InjectedFailures* injected = new InjectedFailures;
  return *injected;
}

}  // namespace

void RaiseStatus(const ISC_STATUS* status, const std::string& context) { throw ErrorFromStatus(status, context); }

bool CursorOutOfStep(const ISC_STATUS* status) {
  return AnyCode(status, [](ISC_STATUS c) {
    return c == isc_req_sync || c == isc_dsql_cursor_open_err || c == isc_dsql_cursor_close_err ||
           c == isc_cursor_not_open;
  });
}

EIBError ErrorOn(DatabaseImpl* db, const ISC_STATUS* status, const std::string& context) {
  EIBError e = ErrorFromStatus(status, context);
  if (!e.IsConnectionLost() && db && db->Broken()) e.ConnectionLost = true;  // what the loss left behind
  if (db && db->unanswered) {
    // Cut for want of an answer: what the cut left says less than why.
    const EIBError corte = NoAnswerError(DatabaseWaitLimit());
    e = EIBError(corte.what(), e.IBErrorCode, e.SQLCode, /*connectionLost=*/true, e.Bugcheck);
    e.NoAnswer = true;
  } else if (db && db->overran) {
    // Cut at its call's deadline, a slow request of a database that answers.
    e = EIBError(std::string("request cut at its call's deadline (").append(e.what()).append(")"), e.IBErrorCode,
                 e.SQLCode, /*connectionLost=*/true, e.Bugcheck);
  }
  // What a statement meets when the server lost or ended its side of the
  // attachment mid-way: its cursor out of step, or (a damaged page that
  // began an outage) an I/O error on the file. Part of an outage under way;
  // without one, a cursor out of step is a lost connection when the
  // attachment does not answer either (it also comes from a healthy
  // attachment whose calls were out of order, which is the caller's error).
  if (!e.IsConnectionLost() && db) {
    const bool desfase = CursorOutOfStep(status);
    ISC_STATUS_ARRAY perdida;
    if ((desfase || FileReadWriteStatus(status)) && InOutage(db->name)) {
      e.ConnectionLost = true;
    } else if (desfase && AttachmentLost(db, perdida)) {
      // The connection's own error is what happened.
      e = ErrorFromStatus(perdida, context);
    }
  }
  NoteLost(db, e);
  return e;
}

void RaiseStatusOn(DatabaseImpl* db, const ISC_STATUS* status, const std::string& context) {
  throw ErrorOn(db, status, context);
}

bool InjectedFailure(const DatabaseImpl* db, InjectedAt at, ISC_STATUS* status, std::string& text) {
  return db && InjectedFailure(db->name, at, status, text);
}

bool InjectedFailure(const std::string& name, InjectedAt at, ISC_STATUS* status, std::string& text,
                     InjectedFailures::Failure& taken) {
  if (!g_injected.load(std::memory_order_relaxed)) return false;
  InjectedFailures& in = Injected();
  long code = 0;
  {
    std::lock_guard<std::mutex> lock(in.mutex);
    const auto it = in.next.find({name, at});
    if (it == in.next.end()) return false;
    taken = it->second;
    code = it->second.code;
    text = it->second.text;
    if (--it->second.times <= 0) in.next.erase(it);
    g_injected = !in.next.empty();
  }
  size_t i = 0;
  status[i++] = isc_arg_gds;
  status[i++] = ISC_STATUS(code);
  if (!text.empty()) {
    status[i++] = isc_arg_string;
    status[i++] = ISC_STATUS(reinterpret_cast<intptr_t>(text.c_str()));
  }
  status[i] = isc_arg_end;
  return true;
}

bool InjectedFailure(const std::string& name, InjectedAt at, ISC_STATUS* status, std::string& text) {
  InjectedFailures::Failure taken;
  return InjectedFailure(name, at, status, text, taken);
}

EIBError ErrorFromStatus(const ISC_STATUS* status, const std::string& context) {
  long code = long(status[1]);
  int sqlCode = int(isc_sqlcode(status));
  std::string msg;
  const ISC_STATUS* p = status;
  char buf[1024];
  while (fb_interpret(buf, sizeof buf, &p) > 0) {
    if (!msg.empty()) msg += '\n';
    msg += buf;
  }
  if (msg.empty()) msg = "Firebird error " + std::to_string(code);
  msg += "\nSQL error code = " + std::to_string(sqlCode);
  if (!context.empty()) msg += "\n" + context;
  return EIBError(msg, code, sqlCode, LostStatus(status), BugcheckStatus(status));
}

// ---------------------------------------------------------------- values

short CharsetId(const std::string& name) {
  std::string n = ToUpperAscii(name);
  if (n == "NONE") return 0;
  if (n == "OCTETS") return 1;
  if (n == "ASCII") return 2;
  if (n == "UNICODE_FSS") return 3;
  if (n == "UTF8") return 4;
  if (n == "ISO8859_1") return 21;
  if (n == "WIN1252") return 53;
  return 127;
}

namespace {
constexpr int kDayZeroMjd = 15018;  // 1899-12-30 as a Firebird day number
constexpr double kTicksPerDay = 86400.0 * 10000.0;
}  // namespace

double IscDateToDays(ISC_DATE d) { return double(d - kDayZeroMjd); }
double IscTimeToDays(ISC_TIME t) { return double(t) / kTicksPerDay; }
double IscTimestampToDays(ISC_DATE d, ISC_TIME t) {
  double day = IscDateToDays(d);
  double frac = IscTimeToDays(t);
  return day >= 0 ? day + frac : day - frac;  // the fraction counts away from zero before 1899
}

void DaysToIsc(double v, ISC_DATE& date, ISC_TIME& time) {
  if (!std::isfinite(v)) throw EConvertError("Invalid date-time value");
  double whole = std::trunc(v);
  long long ms = std::llround(std::fabs(v - whole) * 86400000.0);
  long long day = (long long)whole;
  if (ms >= 86400000) {
    ms -= 86400000;
    day += v >= 0 ? 1 : -1;
  }
  date = ISC_DATE(day + kDayZeroMjd);
  time = ISC_TIME(ms * 10);
}

std::string ToUpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}
std::string ToLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
}  // namespace

size_t NoCaseHash::operator()(std::string_view s) const noexcept {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the lower-case bytes
  for (char c : s) h = (h ^ uint8_t(LowerAscii(c))) * 1099511628211ull;
  return size_t(h);
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// ---------------------------------------------------------------- database

DatabaseImpl::~DatabaseImpl() {
  try {
    Detach();
  } catch (...) {
  }
  UnwatchAttachment(this);
  for (auto* t : transactions) t->db = nullptr;
  for (auto* s : statements) {
    s->db = nullptr;
  }
}

void DatabaseImpl::RequireConnected() const {
  if (!handle) throw EDatabaseError("Database not connected");
}

namespace {

// Attachments whose detach failed twice, by the name they were opened by:
// the client library still holds them (and a server keeps them, which keeps
// a database that met a bugcheck from being taken again), so they are
// detached again before the next attach to that name, and fb_shutdown ends
// what is left when the process ends (EndFirebirdClient).
struct Kept {
  std::mutex mutex;
  std::vector<std::pair<std::string, isc_db_handle>> handles;
};
std::atomic<bool> g_kept{false};  // `handles` is not empty
Kept& KeptAttachments() {
  static Kept* kept = new Kept;
  return *kept;
}

// False with `st` filled when the attachment is still there.
bool DetachHandle(const std::string& name, isc_db_handle& h, ISC_STATUS* st) {
  if (std::string text; InjectedFailure(name, InjectedAt::Detach, st, text)) return false;
  return isc_detach_database(st, &h) == 0;
}

}  // namespace

void DetachKeptAttachments(const std::string& name) noexcept {
  if (!g_kept.load()) return;
  Kept& kept = KeptAttachments();
  std::lock_guard<std::mutex> lock(kept.mutex);
  auto& v = kept.handles;
  for (auto it = v.begin(); it != v.end();) {
    ISC_STATUS_ARRAY st;
    if (it->first == name && DetachHandle(name, it->second, st)) it = v.erase(it);
    else ++it;
  }
  g_kept = !v.empty();
}

void DatabaseImpl::Detach() {
  if (!handle) return;
  struct Unwatch {
    DatabaseImpl* db;
    ~Unwatch() {
      if (!db->handle) UnwatchAttachment(db);
    }
  } unwatch{this};
  WaitScope wait(this);
  for (auto* s : statements) s->FreeHandle();
  cache.reset();
  for (auto* t : transactions) t->RollbackNoThrow();
  EndLecturas();
  ISC_STATUS_ARRAY st;
  if (!DetachHandle(name, handle, st)) {
    EIBError e = ErrorFromStatus(st);
    NoteLost(this, e);
    // A failed engine inside the process is asked nothing more; the process ends.
    bool left = InProcessEngineFailed() && InProcess(name);
    if (!left) {
      // Its connection cut (a server's attachment ends on the server with
      // it), the attachment is detached once more, or kept to be detached later.
      fb_cancel_operation(st, &handle, fb_cancel_abort);
      left = !DetachHandle(name, handle, st);
      if (left) {
        Kept& k = KeptAttachments();
        std::lock_guard<std::mutex> lock(k.mutex);
        k.handles.emplace_back(name, handle);
        g_kept = true;
      }
    }
    if (left) {
      const bool perdida = Broken();
      handle = 0;  // unusable either way
      // The server has already let go of a lost attachment: nothing is left to end.
      if (!perdida) throw e;
      return;
    }
  }
  handle = 0;
  broken = false;
}

// ---------------------------------------------------------------- transaction

TransactionImpl::~TransactionImpl() {
  RollbackNoThrow();
  for (auto* s : statements) s->tr = nullptr;
}

// Transaction parameter block from the suite's parameter words; words we do
// not know are refused rather than ignored, so a typo cannot silently change
// the locking behaviour.
static std::string BuildTpb(const TStringList* params) {
  char access = isc_tpb_write, isolation = isc_tpb_read_committed, version = isc_tpb_rec_version, lock = isc_tpb_wait;
  bool sinDeshacer = false;
  if (params) {
    for (const std::string& raw : params->Lines()) {
      std::string w;
      for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') w += char(std::tolower((unsigned char)c));
      if (w.empty()) continue;
      if (w == "read") access = isc_tpb_read;
      else if (w == "write") access = isc_tpb_write;
      else if (w == "read_committed") isolation = isc_tpb_read_committed;
      else if (w == "concurrency") isolation = isc_tpb_concurrency;
      else if (w == "consistency") isolation = isc_tpb_consistency;
      else if (w == "rec_version") version = isc_tpb_rec_version;
      else if (w == "no_rec_version") version = isc_tpb_no_rec_version;
      else if (w == "nowait") lock = isc_tpb_nowait;
      else if (w == "wait") lock = isc_tpb_wait;
      // No undo log: a rollback marks the whole transaction dead instead of
      // taking back its changes one by one.
      else if (w == "no_auto_undo") sinDeshacer = true;
      else throw EDatabaseError("Unknown transaction parameter: " + raw);
    }
  }
  std::string tpb{char(isc_tpb_version3), access, isolation};
  if (isolation == isc_tpb_read_committed) tpb += version;
  tpb += lock;
  if (sinDeshacer) tpb += char(isc_tpb_no_auto_undo);
  return tpb;
}

namespace {
std::atomic<uint64_t> g_transactionsStarted{0};
thread_local uint64_t t_commitsStarted = 0;
}  // namespace

// The attachments whose kept read transaction is open, and the loans of each.
std::mutex g_lecturasMutex;
std::vector<DatabaseImpl*> g_conLecturas;

// With g_lecturasMutex held: the kept read transaction taken out of `db`,
// for the caller to end (Terminar).
isc_tr_handle SacarLecturas(DatabaseImpl& db) {
  const isc_tr_handle h = db.lecturas;
  db.lecturas = 0;
  db.terminar = false;
  g_conLecturas.erase(std::remove(g_conLecturas.begin(), g_conLecturas.end(), &db), g_conLecturas.end());
  return h;
}

// Ends a kept read transaction of `db`; read only, it has nothing to keep or
// undo, and the detach ends it if this fails. Not under g_lecturasMutex but
// for another attachment's (EndLecturasEverywhere): a server that does not
// answer would hold every attachment's loans meanwhile.
void Terminar(DatabaseImpl& db, isc_tr_handle h) noexcept {
  if (!h) return;
  WaitScope wait(&db);
  ISC_STATUS_ARRAY st;
  isc_commit_transaction(st, &h);
}

isc_tr_handle DatabaseImpl::PrestarLecturas() {
  {
    std::lock_guard<std::mutex> lock(g_lecturasMutex);
    if (lecturas) {
      ++prestamos;
      return lecturas;
    }
  }
  // Started without the mutex (a server that does not answer would hold it),
  // by the attachment's one user.
  // Read only and read committed: Firebird holds no garbage back for it,
  // so it may stay open while the attachment is used.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
  isc_tr_handle nueva = 0;
  {
    WaitScope wait(this);
    ISC_STATUS_ARRAY st;
    if (isc_start_transaction(st, &nueva, 1, &handle, short(sizeof tpb), tpb)) RaiseStatusOn(this, st);
  }
  g_transactionsStarted.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(g_lecturasMutex);
  lecturas = nueva;
  g_conLecturas.push_back(this);
  ++prestamos;
  return lecturas;
}

void DatabaseImpl::DevolverLecturas() noexcept {
  isc_tr_handle h = 0;
  {
    std::lock_guard<std::mutex> lock(g_lecturasMutex);
    if (--prestamos == 0 && terminar && lecturas) h = SacarLecturas(*this);
  }
  Terminar(*this, h);
}

void DatabaseImpl::EndLecturas() noexcept {
  isc_tr_handle h = 0;
  {
    std::lock_guard<std::mutex> lock(g_lecturasMutex);
    if (!lecturas) return;
    if (prestamos > 0) terminar = true;
    else h = SacarLecturas(*this);
  }
  Terminar(*this, h);
}

bool DatabaseImpl::HoldsReads() const noexcept {
  std::lock_guard<std::mutex> lock(g_lecturasMutex);
  return lecturas != 0;
}

void DatabaseImpl::EndLecturasEverywhere() noexcept {
  std::lock_guard<std::mutex> lock(g_lecturasMutex);
  const std::vector<DatabaseImpl*> todas = g_conLecturas;
  for (DatabaseImpl* db : todas) {
    if (db->prestamos > 0) db->terminar = true;
    else Terminar(*db, SacarLecturas(*db));
  }
}

void TransactionImpl::Start() {
  if (handle) return;
  if (!db) throw EDatabaseError("Transaction has no database");
  db->RequireConnected();
  WaitScope wait(db);
  static std::atomic<uint64_t> inicios{0};
  starts = inicios.fetch_add(1, std::memory_order_relaxed) + 1;
  if (compartida) {
    handle = db->PrestarLecturas();
    prestada = true;
    ranDdl = false;
    if (db->cache) db->cache->Validate(*this);
    return;
  }
  const std::string tpb = BuildTpb(params);
  ISC_STATUS_ARRAY st;
  if (isc_start_transaction(st, &handle, 1, &db->handle, short(tpb.size()), tpb.data())) {
    handle = 0;
    RaiseStatusOn(db, st);
  }
  g_transactionsStarted.fetch_add(1, std::memory_order_relaxed);
  ranDdl = false;
  if (db->cache) db->cache->Validate(*this);
}

void TransactionImpl::EnsureWritable() {
  if (!prestada) return EnsureActive();
  handle = 0;
  prestada = false;
  db->DevolverLecturas();
  compartida = false;  // Start makes a transaction of its own
  try {
    Start();
  } catch (...) {
    compartida = true;
    throw;
  }
  compartida = true;
}

// Ending a transaction that only read on the attachment's one gives the
// handle back: its cursors close as at a commit, the handle stays open.
static bool Devolver(TransactionImpl& t) {
  if (!t.prestada) return false;
  t.CloseCursors();
  t.handle = 0;
  t.prestada = false;
  if (t.db) t.db->DevolverLecturas();
  return true;
}

void TransactionImpl::CloseCursors() {
  for (auto* s : statements) s->CloseCursor();
}

void TransactionImpl::Commit(End end) {
  const bool retaining = end == End::Retaining;
  if (!handle) throw EDatabaseError("Transaction is not active");
  if (prestada) {
    if (!retaining) Devolver(*this);
    return;
  }
  static const std::string kCommit("COMMIT");
  WaitScope wait(db, &kCommit);
  if (!retaining) CloseCursors();
  // Metadata changes take effect at the commit, which fails while another
  // attachment's idle handle uses the object; those prepared meanwhile would
  // keep the old definition.
  if (ranDdl) StatementCache::FreeEverywhere();
  ++t_commitsStarted;
  ISC_STATUS_ARRAY st;
  std::string text;
  InjectedFailures::Failure injected;
  const bool fails = db && InjectedFailure(db->name, InjectedAt::Commit, st, text, injected);
  if (fails && injected.held)
    if (const std::optional<CallDeadline::Clock::time_point> fin = CallDeadline::Current())
      std::this_thread::sleep_until(*fin);
  if (fails && !injected.carriedOut) RaiseStatusOn(db, st);
  ISC_STATUS_ARRAY engine;
  if (retaining ? isc_commit_retaining(engine, &handle) : isc_commit_transaction(engine, &handle))
    RaiseStatusOn(db, engine);
  if (!retaining) handle = 0;
  // Carried out, but its answer is lost.
  if (fails) RaiseStatusOn(db, st);
  if (ranDdl) StatementCache::FreeEverywhere();
  ranDdl = false;
}

void TransactionImpl::Rollback(End end) {
  const bool retaining = end == End::Retaining;
  if (!handle) throw EDatabaseError("Transaction is not active");
  if (prestada) {
    if (!retaining) Devolver(*this);
    return;
  }
  WaitScope wait(db);
  if (!retaining) CloseCursors();
  ISC_STATUS_ARRAY st;
  if (retaining ? isc_rollback_retaining(st, &handle) : isc_rollback_transaction(st, &handle)) {
    EIBError e = ErrorFromStatus(st);
    if (db && db->Broken()) e.ConnectionLost = true;  // a cursor that died with the connection, or the like
    NoteLost(db, e);
    // The server discards a lost attachment's transactions itself: the
    // rollback has happened, or will, without it.
    if (!e.IsConnectionLost()) {
      if (!retaining) handle = 0;
      throw e;
    }
    handle = 0;
    return;
  }
  if (!retaining) handle = 0;
}

void TransactionImpl::RollbackNoThrow() {
  if (!handle || Devolver(*this)) return;
  WaitScope wait(db);
  CloseCursors();
  ISC_STATUS_ARRAY st;
  isc_rollback_transaction(st, &handle);
  handle = 0;
}

}  // namespace ibx_detail

using namespace ibx_detail;

// ---------------------------------------------------------------- TIBDatabase

TIBDatabase::TIBDatabase() : impl_(std::make_unique<DatabaseImpl>()) {}
TIBDatabase::~TIBDatabase() = default;

bool TIBDatabase::Connected() const { return impl_->Connected(); }

namespace {

void AddDpbString(std::string& dpb, char tag, const std::string& v) {
  if (v.size() > 255) throw EDatabaseError("Connection parameter too long");
  dpb += tag;
  dpb += char(v.size());
  dpb += v;
}

void AddDpbInt(std::string& dpb, char tag, int v) {
  dpb += tag;
  dpb += char(4);
  for (int i = 0; i < 4; ++i) dpb += char((unsigned(v) >> (8 * i)) & 0xff);
}

std::string BuildDpb(const TIBDatabase& db) {
  std::string dpb(1, char(isc_dpb_version1));
  if (!db.UserName.empty()) AddDpbString(dpb, isc_dpb_user_name, db.UserName);
  if (!db.Password.empty()) AddDpbString(dpb, isc_dpb_password, db.Password);
  AddDpbString(dpb, isc_dpb_lc_ctype, db.CharSet.empty() ? std::string("UTF8") : db.CharSet);
  return dpb;
}

// The limit on a wait for the database, for an attach through a server: how
// long it waits for the server's first answer (whole seconds, at least 1).
std::chrono::milliseconds AttachLimit(const std::string& name) {
  const std::chrono::milliseconds limit = DatabaseWaitLimit();
  if (limit.count() <= 0 || InProcess(name)) return std::chrono::milliseconds(0);
  return std::chrono::seconds((limit.count() + 999) / 1000);
}

void RequireName(const std::string& name) {
  if (name.empty()) throw EDatabaseError("Database name is empty");
}

void Attached(TIBDatabase& db, isc_db_handle h) {
  DatabaseImpl& impl = *db.impl();
  impl.handle = h;
  impl.name = db.DatabaseName;
  impl.broken = false;
  impl.dpb = BuildDpb(db);
  WatchAttachment(&impl);
  impl.madeIn = EraOf(db.DatabaseName);
  impl.charsetId = CharsetId(db.CharSet.empty() ? "UTF8" : db.CharSet);
  if (db.StatementCacheSize > 0)
    impl.cache = std::make_unique<StatementCache>(impl, db.StatementCacheSize, db.StatementIdleLimit);
}

}  // namespace

void TIBDatabase::Open() {
  if (impl_->Connected()) return;
  RequireName(DatabaseName);
  EnsureClientEnvironment();
  std::string dpb = BuildDpb(*this);
  const std::chrono::milliseconds limit = AttachLimit(DatabaseName);
  if (limit.count() > 0) AddDpbInt(dpb, isc_dpb_connect_timeout, int(limit.count() / 1000));
  AttachAttempt attempt(DatabaseName);
  DetachKeptAttachments(DatabaseName);
  ISC_STATUS_ARRAY st;
  isc_db_handle h = 0;
  std::string injected;
  const auto desde = std::chrono::steady_clock::now();
  if (InjectedFailure(DatabaseName, InjectedAt::Attach, st, injected) ||
      isc_attach_database(st, 0, DatabaseName.c_str(), &h, short(dpb.size()), dpb.data())) {
    EIBError e = ErrorFromStatus(st);
    // A server that took the connection and never answered it: the client
    // gives up at the limit with an error of its own ("connection rejected",
    // also what a server starting answers at once).
    const bool propio = !e.IsConnectionLost() || e.IBErrorCode == isc_connect_reject;
    if (limit.count() > 0 && propio && std::chrono::steady_clock::now() - desde >= limit * 9 / 10) {
      EIBError sin = NoAnswerError(limit, e.what());
      sin.IBErrorCode = e.IBErrorCode;
      e = sin;
    }
    throw attempt.Failed(std::move(e));
  }
  attempt.Succeeded();
  Attached(*this, h);
}

void TIBDatabase::Close() { impl_->Detach(); }

bool TIBDatabase::Broken() const { return impl_->Broken(); }

void TIBDatabase::CreateDatabase(int pageSize, const std::string& defaultCharSet) {
  if (impl_->Connected()) throw EDatabaseError("Database already connected");
  RequireName(DatabaseName);
  EnsureClientEnvironment();
  std::string dpb = BuildDpb(*this);
  AddDpbInt(dpb, isc_dpb_page_size, pageSize);
  AddDpbInt(dpb, isc_dpb_sql_dialect, 3);
  if (!defaultCharSet.empty()) AddDpbString(dpb, isc_dpb_set_db_charset, defaultCharSet);
  ISC_STATUS_ARRAY st;
  isc_db_handle h = 0;
  if (isc_create_database(st, 0, DatabaseName.c_str(), &h, short(dpb.size()), dpb.data(), 0)) RaiseStatus(st);
  Attached(*this, h);
}

void TIBDatabase::DropDatabase() {
  impl_->RequireConnected();
  for (auto* s : impl_->statements) s->FreeHandle();
  impl_->cache.reset();
  for (auto* t : impl_->transactions) t->RollbackNoThrow();
  ISC_STATUS_ARRAY st;
  if (isc_drop_database(st, &impl_->handle)) RaiseStatus(st);
  impl_->handle = 0;
  UnwatchAttachment(impl_.get());
}

void TIBDatabase::ExecuteScript(const std::string& script) {
  impl_->RequireConnected();
  std::vector<ScriptStatement> stmts = SplitScript(script);
  TIBTransaction tr(*this);
  TransactionImpl& t = *tr.impl();
  isc_stmt_handle stmt = 0;
  ISC_STATUS_ARRAY st;
  if (isc_dsql_allocate_statement(st, &impl_->handle, &stmt)) RaiseStatus(st);
  struct Dropper {
    isc_stmt_handle& h;
    ~Dropper() {
      ISC_STATUS_ARRAY s;
      if (h) isc_dsql_free_statement(s, &h, DSQL_drop);
    }
  } dropper{stmt};

  for (const auto& s : stmts) {
    switch (s.kind) {
      case ScriptStatement::Kind::Commit:
        if (t.Active()) t.Commit(TransactionImpl::End::Close);
        continue;
      case ScriptStatement::Kind::Rollback:
        if (t.Active()) t.Rollback(TransactionImpl::End::Close);
        continue;
      case ScriptStatement::Kind::Ignored: continue;
      case ScriptStatement::Kind::Sql: break;
    }
    WaitScope wait(impl_.get());
    t.EnsureActive();
    auto fail = [&](const ISC_STATUS* status) {
      std::string shown = s.text.size() > 400 ? s.text.substr(0, 400) + "..." : s.text;
      t.RollbackNoThrow();
      RaiseStatusOn(impl_.get(), status, "Statement: " + shown);
    };
    if (isc_dsql_prepare(st, &t.handle, &stmt, 0, s.text.c_str(), 3, nullptr)) fail(st);
    char item = isc_info_sql_stmt_type;
    char res[16] = {};
    if (isc_dsql_sql_info(st, &stmt, 1, &item, sizeof res, res)) fail(st);
    int type = 0;
    if (res[0] == isc_info_sql_stmt_type) {
      int len = isc_vax_integer(res + 1, 2);
      type = isc_vax_integer(res + 3, short(len));
    }
    if (type == isc_info_sql_stmt_ddl) {
      StatementCache::FreeEverywhere();
      t.ranDdl = true;
    }
    if (isc_dsql_execute(st, &t.handle, &stmt, 3, nullptr)) fail(st);
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      isc_dsql_free_statement(st, &stmt, DSQL_close);
    }
    // Like isql's AUTODDL: metadata changes are committed at once so that the
    // next statements of the script can use the new objects.
    if (type == isc_info_sql_stmt_ddl || type == isc_info_sql_stmt_set_generator) t.Commit(TransactionImpl::End::Close);
  }
  if (t.Active()) t.Commit(TransactionImpl::End::Close);
}

// ---------------------------------------------------------------- TIBTransaction

void SetServiceWriteParams(TIBTransaction& tr) {
  tr.Params = {"read_committed", "rec_version", "nowait", "no_auto_undo"};
}

TIBTransaction::TIBTransaction(TIBDatabase& db) : db_(db), impl_(std::make_unique<TransactionImpl>()) {
  impl_->db = db.impl();
  impl_->params = &Params;
  impl_->db->transactions.push_back(impl_.get());
}

TIBTransaction::~TIBTransaction() {
  if (impl_->db) {
    auto& v = impl_->db->transactions;
    v.erase(std::remove(v.begin(), v.end(), impl_.get()), v.end());
  }
}

namespace {
void FailNext(const std::string& databaseName, ibx_detail::InjectedAt at, long iscCode, const std::string& text,
              int times = 1) {
  ibx_detail::InjectedFailures& in = ibx_detail::Injected();
  std::lock_guard<std::mutex> lock(in.mutex);
  if (times > 0) in.next[{databaseName, at}] = {iscCode, text, times};
  else in.next.erase({databaseName, at});
  ibx_detail::g_injected = !in.next.empty();
}
}  // namespace

void FailNextStatementForTesting(const std::string& databaseName, long iscCode, const std::string& text) {
  FailNext(databaseName, ibx_detail::InjectedAt::Statement, iscCode, text);
}

void FailNextCommitForTesting(const std::string& databaseName, long iscCode, const std::string& text) {
  FailNext(databaseName, ibx_detail::InjectedAt::Commit, iscCode, text);
}

void LoseNextCommitForTesting(const std::string& databaseName, bool carriedOut) {
  FailNext(databaseName, ibx_detail::InjectedAt::Commit, isc_net_read_err, {});
  ibx_detail::InjectedFailures& in = ibx_detail::Injected();
  std::lock_guard<std::mutex> lock(in.mutex);
  ibx_detail::InjectedFailures::Failure& f = in.next[{databaseName, ibx_detail::InjectedAt::Commit}];
  f.held = true;
  f.carriedOut = carriedOut;
}

void FailNextAttachForTesting(const std::string& databaseName, long iscCode, const std::string& text) {
  FailNext(databaseName, ibx_detail::InjectedAt::Attach, iscCode, text);
}

void FailNextDetachForTesting(const std::string& databaseName, long iscCode, int times) {
  FailNext(databaseName, ibx_detail::InjectedAt::Detach, iscCode, {}, times);
}

void FailNextCursorCloseForTesting(const std::string& databaseName, long iscCode) {
  FailNext(databaseName, ibx_detail::InjectedAt::CursorClose, iscCode, {});
}

uint64_t FirebirdTransactionsStarted() { return g_transactionsStarted.load(std::memory_order_relaxed); }

uint64_t FirebirdCommitsStartedOnThisThread() { return t_commitsStarted; }

void TIBTransaction::StartTransaction() {
  if (impl_->Active()) throw EDatabaseError("Transaction is active");
  impl_->Start();
}
void TIBTransaction::Commit() { impl_->Commit(TransactionImpl::End::Close); }
void TIBTransaction::CommitRetaining() { impl_->Commit(TransactionImpl::End::Retaining); }
void TIBTransaction::Rollback() { impl_->Rollback(TransactionImpl::End::Close); }
void TIBTransaction::RollbackRetaining() { impl_->Rollback(TransactionImpl::End::Retaining); }
bool TIBTransaction::InTransaction() const { return impl_->Active(); }
void TIBTransaction::SetReadsOnAttachment(bool on) { impl_->compartida = on; }
bool TIBTransaction::HoldsNoWrites() const { return impl_->compartida && (!impl_->handle || impl_->prestada); }
uint64_t TIBTransaction::Starts() const { return impl_->starts; }
