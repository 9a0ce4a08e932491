// Statements: SQL text and parameters, prepare, bind, execute, buffered fetch.
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "platform/db/ibx_internal.h"
#include "platform/db/script_splitter.h"

namespace ibx_detail {
namespace {

// Zeroed memory with room for n descriptors, at least one. sqln tells the client library the
// capacity, while sqld stays 0 until a describe call fills it. It comes from calloc, so its owner
// releases it with std::free, not delete.
XSQLDA* AllocSqlda(int n) {
  if (n < 1) n = 1;
  auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (!da) throw std::bad_alloc();
  da->version = SQLDA_VERSION1;
  da->sqln = short(n);
  return da;
}

// Rounds up to the next multiple of 8 (5 gives 8, 8 stays 8, 9 gives 16), so that every value in a
// bind buffer starts at an aligned offset.
size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

// Byte length of the first `chars` UTF-8 characters of p[0..n).
size_t Utf8Prefix(const char* p, size_t n, int chars) {
  size_t i = 0;
  // The lead byte gives a character's length; a byte that is no valid lead counts as one
  // character, so the loop still moves on. Two characters of "é" followed by six spaces give 2 + 1
  // = 3 bytes.
  for (int c = 0; c < chars && i < n; ++c) {
    unsigned char b = static_cast<unsigned char>(p[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    i += len;
  }
  // A character cut off at the end of the buffer can carry i past n, hence the cap.
  return std::min(i, n);
}

int BytesPerChar(int charset) {
  switch (charset) {
    case 3: return 3;  // UNICODE_FSS
    case 4: return 4;  // UTF8
    default: return 1;
  }
}

bool IsTextType(short t) { return t == SQL_TEXT || t == SQL_VARYING; }

}  // namespace

// Both lists hold plain pointers to this object, which the destructor takes out again. The SQL
// list is held by reference, so it has to outlive the statement.
StatementImpl::StatementImpl(TIBDatabase& d, TIBTransaction& t, const TStringList& sql)
    : sqlLines(sql), db(d.impl()), tr(t.impl()) {
  db->statements.push_back(this);
  tr->statements.push_back(this);
}

StatementImpl::~StatementImpl() {
  // The cache gets the first chance at the handle. FreeHandle then drops whatever GiveBack left in
  // place, as it does when the attachment has no cache. Once the cache has taken the handle, `out`
  // is null and is not freed here.
  GiveBack();
  FreeHandle();
  if (in) std::free(in);
  if (out) std::free(out);
  if (db) {
    auto& v = db->statements;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  if (tr) {
    auto& v = tr->statements;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void StatementImpl::Sync() {
  // Cheap test for the common case: nearly every public call comes through here, and the lines are
  // joined and compared only when the list's version has moved.
  if (sqlLines.Version() == seenVersion) return;
  seenVersion = sqlLines.Version();
  std::string t;
  const auto& lines = sqlLines.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) t += '\n';
    t += lines[i];
  }
  if (t == text) return;  // same text: keep the statement and the values
  text = std::move(t);
  // Has to come before ParseParams: GiveBack files the old handle under `rewritten`, which must
  // still be the old text at that point.
  Unprepare();
  cols.clear();
  // References to TField objects obtained for the old text end here.
  fields.clear();
  columnNames.reset();
  ParseParams();
}

void StatementImpl::ParseParams() {
  std::vector<std::string> names;
  rewritten = RewriteParams(text, names);
  params.clear();
  paramIndex.clear();
  placeholders.clear();
  for (const auto& n : names) {
    // Names that differ only in case share one TParam, which keeps the first spelling. "A = :id OR
    // B = :ID" gives one entry in params and placeholders {0, 0}, so a value set once is sent at
    // both positions.
    std::string key = ToUpperAscii(n);
    auto it = paramIndex.find(key);
    int idx;
    if (it == paramIndex.end()) {
      idx = int(params.size());
      params.push_back(std::make_unique<TParam>(n));
      paramIndex.emplace(key, idx);
    } else {
      idx = it->second;
    }
    placeholders.push_back(idx);
  }
}

// DropHandle plus the end of the result: the cursor counts as closed and the dataset as inactive.
// DropHandle alone leaves `active` and the buffered rows as they are.
void StatementImpl::FreeHandle() {
  cursorOpen = false;
  DropHandle();
  active = false;
}

void StatementImpl::DropHandle() {
  if (stmt) {
    ISC_STATUS_ARRAY st;
    // The status is ignored, and the handle is forgotten even if the drop fails, so it is not
    // freed a second time. With the attachment already gone there is nothing to tell the server.
    if (db && db->handle) isc_dsql_free_statement(st, &stmt, DSQL_drop);
    stmt = 0;
  }
  prepared = false;
  reusable = false;
}

void StatementImpl::Unprepare() {
  // Closed here and not left to GiveBack, which returns early when there is no cache. The handle
  // then stays for the next text, and it must not be prepared again with a cursor open on it.
  CloseCursor();
  GiveBack();
  prepared = false;
  active = false;
  ClearResult();
}

namespace {
// Statements worth keeping prepared: DDL, transaction control and the like
// run once.
bool Reusable(int stmtType) {
  switch (stmtType) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure: return true;
    default: return false;
  }
}
}  // namespace

void StatementImpl::GiveBack() {
  if (!stmt || !db || !db->cache) return;  // without a cache the handle stays for the next text
  // A handle goes to the cache only if it was fully prepared, has had no failure since, and is of
  // a kind worth keeping; any other is dropped on the server.
  if (!prepared || !reusable || !Reusable(stmtType) || !db->handle) {
    FreeHandle();
    return;
  }
  CloseCursor();
  // Asked again because a cursor that does not close makes CloseCursor drop the handle and clear
  // `reusable`; there is then nothing left to give.
  if (!reusable) {
    FreeHandle();
    return;
  }
  PreparedHandle h;
  h.sql = rewritten;
  h.stmt = stmt;
  h.stmtType = stmtType;
  h.out = out;
  h.inDescribed = std::move(inDescribed);
  // Shared rather than moved, so that lookups by name keep working on the fields this statement
  // still has.
  h.columns = columnNames;
  h.generation = generation;
  // The server handle and the output area now belong to `h`. Clearing them here keeps the
  // destructor and the next prepare from freeing them a second time.
  stmt = 0;
  out = nullptr;
  prepared = false;
  active = false;
  db->cache->Give(std::move(h));
}

void StatementImpl::Fail(const ISC_STATUS* status) {
  // Any failure bars the handle from the cache. After an ordinary error, such as a key violation,
  // it stays prepared and this statement may run it again.
  reusable = false;
  const bool desfase = CursorOutOfStep(status);
  try {
    RaiseStatusOn(db, status);
  } catch (const EIBError& e) {
    // The client library or the server may still count the cursor of a dead
    // connection, or of one out of step, open: the handle would answer
    // "Attempt to reopen an open cursor" when it runs again.
    if (e.IsConnectionLost() || desfase) FreeHandle();
    throw;
  }
}

// Empties the row store only. `active` and rowsAffected are left to the callers, which set them
// differently.
void StatementImpl::ClearResult() {
  cells.clear();
  nulls.clear();
  arena.clear();
  rowCount = 0;
  cur = 0;
  bof = eof = true;
}

// The field type of a described output column (its SQL type, scale and sub-type set).
static void SetFieldType(Column& c) {
  switch (c.sqltype) {
    case SQL_TEXT: {
      c.type = TFieldType::String;
      c.isChar = true;
      // For text the low byte of the sub-type is the character set and the length is in bytes. A
      // CHAR(10) in UTF8 is described with 40 bytes, so charLen = 40 / 4 = 10. In the other sets
      // charLen stays -1 and StoreRow keeps the full length.
      int bpc = BytesPerChar(c.subtype & 0xff);
      if (bpc > 1) c.charLen = c.len / bpc;
      break;
    }
    case SQL_VARYING: c.type = TFieldType::String; break;
    // Scaled integers are NUMERIC or DECIMAL columns. The cell holds the unscaled integer, so the
    // scale in Column is needed to read it.
    case SQL_SHORT: c.type = c.scale ? TFieldType::Numeric : TFieldType::SmallInt; break;
    case SQL_LONG: c.type = c.scale ? TFieldType::Numeric : TFieldType::Integer; break;
    case SQL_INT64: c.type = c.scale ? TFieldType::Numeric : TFieldType::BigInt; break;
    case SQL_FLOAT: c.type = TFieldType::Float; break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: c.type = TFieldType::Double; break;
    case SQL_TYPE_DATE: c.type = TFieldType::Date; break;
    case SQL_TYPE_TIME: c.type = TFieldType::Time; break;
    case SQL_TIMESTAMP: c.type = TFieldType::TimeStamp; break;
    case SQL_BLOB: c.type = c.subtype == 1 ? TFieldType::Memo : TFieldType::Blob; break;
    case SQL_BOOLEAN: c.type = TFieldType::Boolean; break;
    default: c.type = TFieldType::Unknown; break;
  }
}

// The columns' names: each its alias (else its name, else "F<n>"); a repeated
// name: the first keeps it, later ones become NAME1, NAME2 ...
static std::shared_ptr<const ColumnNames> NameColumns(const XSQLDA& out) {
  auto c = std::make_shared<ColumnNames>();
  for (int i = 0; i < out.sqld; ++i) {
    const XSQLVAR& v = out.sqlvar[i];
    std::string name(v.aliasname, size_t(std::max<short>(v.aliasname_length, 0)));
    if (name.empty()) name.assign(v.sqlname, size_t(std::max<short>(v.sqlname_length, 0)));
    if (name.empty()) name = 'F' + std::to_string(i + 1);
    // For three columns called ID, the second finds ID1 free and takes it; the third finds ID1
    // taken at k = 1 and becomes ID2 at k = 2. The index ignores case, so "id" after "ID" counts
    // as a repeat too.
    for (int k = 1; c->index.count(name); ++k) {
      std::string cand = name + std::to_string(k);
      if (!c->index.count(cand)) name = std::move(cand);
    }
    // The index takes its copy before the next line moves the string away.
    c->index.emplace(name, i);
    c->names.push_back(std::move(name));
  }
  return c;
}

// Brings the statement to a state where it can run: text parsed, handle prepared, columns and
// buffers described. Does nothing when that already holds, so callers may call it freely.
void StatementImpl::Prepare() {
  Sync();
  if (prepared) return;
  if (!db) throw EDatabaseError("Database was destroyed");
  if (!tr) throw EDatabaseError("Transaction was destroyed");
  db->RequireConnected();
  if (rewritten.find_first_not_of(" \t\r\n") == std::string::npos) throw EDatabaseError("Empty SQL statement");
  // Needed before either way of getting a handle: the cache may read the change counter on this
  // transaction, and the prepare passes its handle to the server.
  tr->EnsureActive();
  if (!in || in->sqln < int(placeholders.size())) {
    if (in) std::free(in);
    in = AllocSqlda(std::max<int>(int(placeholders.size()), 8));
  }
  if (!TakeCached()) PrepareOnServer();
  // A handle from the cache is not described again, so the parameter count comes from the saved
  // descriptions. `in` was made large enough for the placeholders above.
  in->sqld = short(inDescribed.size());
  DescribeColumns();
  // Set last, so that an exception in any step above leaves the statement unprepared and the next
  // run starts over.
  reusable = true;
  prepared = true;
}

bool StatementImpl::TakeCached() {
  // A statement that still holds a handle, for instance after a failed prepare, prepares the new
  // text on that one instead of taking a second.
  if (!db->cache || stmt) return false;
  PreparedHandle h;
  if (!db->cache->Take(rewritten, *tr, h)) return false;
  stmt = h.stmt;
  stmtType = h.stmtType;
  // The cached handle brings its own described output area, which replaces and outdates this one.
  // DescribeColumns then points it at this statement's buffers.
  if (out) std::free(out);
  out = h.out;
  inDescribed = std::move(h.inDescribed);
  columnNames = std::move(h.columns);
  generation = h.generation;
  return true;
}

void StatementImpl::PrepareOnServer() {
  WaitScope wait(db, &rewritten);
  ISC_STATUS_ARRAY st;
  if (!stmt && isc_dsql_allocate_statement(st, &db->handle, &stmt)) Fail(st);
  // Read before the prepare: if the cache is emptied while the server works, the handle carries
  // the older generation and is not kept when given back.
  generation = db->cache ? db->cache->Generation() : 0;
  // The old names belong to the previous output area; cleared, they make DescribeColumns build new
  // ones.
  columnNames.reset();

  if (!out) out = AllocSqlda(16);
  out->sqld = 0;
  // Length 0 says the text ends at its null byte; 3 is the SQL dialect, the same in the describe,
  // execute and fetch calls.
  if (isc_dsql_prepare(st, &tr->handle, &stmt, 0, rewritten.c_str(), 3, out)) Fail(st);
  // sqld is the number of columns the statement has, even when they did not all fit. With 20
  // columns and room for 16, the area is made anew for 20 and described again without preparing
  // twice.
  if (out->sqld > out->sqln) {
    int n = out->sqld;
    std::free(out);
    out = AllocSqlda(n);
    if (isc_dsql_describe(st, &stmt, 3, out)) Fail(st);
  }

  char item = isc_info_sql_stmt_type;
  char res[16] = {};
  if (isc_dsql_sql_info(st, &stmt, 1, &item, sizeof res, res)) Fail(st);
  stmtType = 0;
  // The reply is the item code, a two-byte length and then the value, which is why the value is
  // read from offset 3. Without that item the type stays 0, which matches no statement kind.
  if (res[0] == isc_info_sql_stmt_type) {
    int len = isc_vax_integer(res + 1, 2);
    stmtType = isc_vax_integer(res + 3, short(len));
  }

  in->sqld = 0;
  if (isc_dsql_describe_bind(st, &stmt, 3, in)) Fail(st);
  if (in->sqld > in->sqln) {
    int n = in->sqld;
    std::free(in);
    in = AllocSqlda(n);
    if (isc_dsql_describe_bind(st, &stmt, 3, in)) Fail(st);
  }
  // The counts differ when the text has "?" markers of its own, which have no name and so no
  // TParam to take a value from.
  if (in->sqld != int(placeholders.size())) {
    throw EDatabaseError("The SQL uses \"?\" parameters; name them as :NAME");
  }
  // Kept apart from `in`, because BindInput overwrites the types and lengths there at each run and
  // needs the engine's own description to start from.
  inDescribed.assign(in->sqlvar, in->sqlvar + in->sqld);
}

void StatementImpl::DescribeColumns() {
  int n = out->sqld;
  size_t total = 0;
  std::vector<size_t> offs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = out->sqlvar[i];
    short t = short(v.sqltype & ~1);
    // sqllen leaves out the two length bytes in front of a VARCHAR. A VARCHAR(10) in UTF8 needs 40
    // + 2 = 42 bytes and takes a slot of 48.
    size_t len = size_t(v.sqllen) + (t == SQL_VARYING ? 2 : 0);
    offs[size_t(i)] = total;
    total += Align8(std::max<size_t>(len, 1));
  }
  outBuf.assign(std::max<size_t>(total, 8), 0);
  outInd.assign(size_t(std::max(n, 1)), 0);
  cols.assign(size_t(n), Column{});
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = out->sqlvar[i];
    // outBuf and outInd got their full size above and must not be resized after this, or the
    // client library would write a fetched row through dangling pointers.
    v.sqldata = outBuf.data() + offs[size_t(i)];
    v.sqlind = &outInd[size_t(i)];
    // The low bit of sqltype says that an indicator is supplied. It is set for columns declared
    // NOT NULL as well, so StoreRow can test sqlind without looking at the declaration.
    v.sqltype = short(v.sqltype | 1);
    Column& c = cols[size_t(i)];
    c.sqltype = short(v.sqltype & ~1);
    c.scale = v.sqlscale;
    c.subtype = v.sqlsubtype;
    c.len = v.sqllen;
    SetFieldType(c);
  }
  if (!columnNames) columnNames = NameColumns(*out);
  const std::vector<std::string>& names = columnNames->names;
  // The same columns again (prepared anew after a reconnect): the TField
  // objects callers hold stay valid.
  bool same = fields.size() == size_t(n);
  for (int i = 0; same && i < n; ++i) {
    same = fields[size_t(i)].FieldName() == names[size_t(i)] && fields[size_t(i)].DataType() == cols[size_t(i)].type;
  }
  if (!same) {
    fields.clear();
    fields.reserve(size_t(n));
    // Each field keeps its column position and a pointer to this statement, through which it reads
    // the current row.
    for (int i = 0; i < n; ++i) fields.emplace_back(names[size_t(i)], cols[size_t(i)].type, i, this);
  }
}

uint64_t StatementImpl::AppendBytes(const char* p, size_t n) {
  // The cell gets an offset and not a pointer, since the arena may move as it grows. On an empty
  // arena "abc" returns 0 and takes 4 + 3 = 7 bytes, so the next text starts at 7. Bytes reads the
  // length with memcpy because offsets are not aligned.
  uint64_t off = arena.size();
  uint32_t len = uint32_t(n);
  arena.append(reinterpret_cast<const char*>(&len), 4);
  arena.append(p, n);
  return off;
}

void StatementImpl::ReadBlob(const ISC_QUAD& idIn, std::string& into) {
  WaitScope wait(db);
  ISC_QUAD id = idIn;
  isc_blob_handle bh = 0;
  ISC_STATUS_ARRAY st;
  if (isc_open_blob2(st, &db->handle, &tr->handle, &bh, &id, 0, nullptr)) Fail(st);
  char buf[32768];
  for (;;) {
    unsigned short got = 0;
    ISC_STATUS r = isc_get_segment(st, &bh, &got, sizeof buf, buf);
    // isc_segment means that the segment is longer than the buffer and the rest follows. The bytes
    // received are valid in both cases and are appended to what `into` already holds.
    if (r == 0 || r == isc_segment) {
      into.append(buf, got);
      continue;
    }
    if (r == isc_segstr_eof) break;
    // A status vector of its own, so that closing the blob does not overwrite the error that Fail
    // is about to raise.
    ISC_STATUS_ARRAY st2;
    isc_close_blob(st2, &bh);
    Fail(st);
  }
  if (isc_close_blob(st, &bh)) Fail(st);
}

ISC_QUAD StatementImpl::WriteBlob(const std::string& bytes, bool /*text*/) {
  WaitScope wait(db);
  ISC_QUAD id{};
  isc_blob_handle bh = 0;
  ISC_STATUS_ARRAY st;
  if (isc_create_blob2(st, &db->handle, &tr->handle, &bh, &id, 0, nullptr)) Fail(st);
  size_t pos = 0;
  while (pos < bytes.size()) {
    // A segment's length is an unsigned short, so larger values go in pieces: 70000 bytes are sent
    // as 32768, 32768 and 4464. Empty input skips the loop and gives an empty blob, not NULL.
    size_t n = std::min<size_t>(bytes.size() - pos, 32768);
    if (isc_put_segment(st, &bh, (unsigned short)n, bytes.data() + pos)) {
      ISC_STATUS_ARRAY st2;
      // Discards the half-written blob, again with a separate status so that the first error is
      // the one reported.
      isc_cancel_blob(st2, &bh);
      Fail(st);
    }
    pos += n;
  }
  if (isc_close_blob(st, &bh)) Fail(st);
  return id;
}

// One parameter's value into its place in the input buffer, as `type` says.
void StatementImpl::WriteInput(const TParam& p, short type, char* dst, const ISC_QUAD& blob) {
  switch (type) {
    case SQL_BLOB: std::memcpy(dst, &blob, sizeof(ISC_QUAD)); break;
    case SQL_VARYING: {
      // Two length bytes, then the text without a terminator. BindInput has already refused
      // anything over 32765 bytes, so the size fits a short.
      short len = short(p.s_.size());
      std::memcpy(dst, &len, 2);
      std::memcpy(dst + 2, p.s_.data(), p.s_.size());
      break;
    }
    case SQL_LONG: {
      int32_t x = int32_t(p.i_);
      std::memcpy(dst, &x, 4);
      break;
    }
    case SQL_INT64: std::memcpy(dst, &p.i_, 8); break;
    case SQL_DOUBLE: std::memcpy(dst, &p.d_, 8); break;
    case SQL_FLOAT: {
      float f = float(p.d_);
      std::memcpy(dst, &f, 4);
      break;
    }
    case SQL_BOOLEAN: *dst = p.i_ ? 1 : 0; break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP: {
      ISC_DATE dd;
      ISC_TIME tt;
      DaysToIsc(p.d_, dd, tt);
      if (type == SQL_TYPE_DATE) std::memcpy(dst, &dd, 4);
      else if (type == SQL_TYPE_TIME) std::memcpy(dst, &tt, 4);
      else {
        ISC_TIMESTAMP ts{dd, tt};
        std::memcpy(dst, &ts, 8);
      }
      break;
    }
    default: break;
  }
}

// The type and length a non-NULL value of kind k goes as onto the parameter
// the engine described as d (a text: its own length; a flag: a boolean only
// where the engine takes one).
static std::pair<short, short> InputTypeOf(TParam::Kind k, const XSQLVAR& d, size_t textLength) {
  // The value goes in its own type and the engine converts it to the parameter's: the text "12"
  // may be sent for an INTEGER. A flag for a non-boolean parameter goes as the integer 0 or 1.
  switch (k) {
    case TParam::Kind::String:
    case TParam::Kind::Blob: return {SQL_VARYING, short(textLength)};
    case TParam::Kind::Int32: return {SQL_LONG, 4};
    case TParam::Kind::Int64: return {SQL_INT64, 8};
    case TParam::Kind::Double: return {SQL_DOUBLE, 8};
    case TParam::Kind::Float: return {SQL_FLOAT, 4};
    case TParam::Kind::Date: return {SQL_TYPE_DATE, 4};
    case TParam::Kind::Time: return {SQL_TYPE_TIME, 4};
    case TParam::Kind::TimeStamp: return {SQL_TIMESTAMP, 8};
    case TParam::Kind::Boolean:
      if ((d.sqltype & ~1) == SQL_BOOLEAN) return {SQL_BOOLEAN, 1};
      return {SQL_LONG, 4};
    case TParam::Kind::Null: break;
  }
  return {short(d.sqltype & ~1), d.sqllen};
}

// Works in two passes, because the buffer's size is known only once every parameter has its type.
// Pointers into inBuf are taken in the second pass, after its last resize.
void StatementImpl::BindInput() {
  size_t n = placeholders.size();
  if (n == 0) return;
  // First pass: the type each parameter goes as, its size, blobs created.
  std::vector<size_t> offs(n);
  std::vector<ISC_QUAD> blobIds(n);
  size_t total = 0;
  inInd.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const TParam& p = *params[size_t(placeholders[i])];
    const XSQLVAR& d = inDescribed[i];
    XSQLVAR& v = in->sqlvar[i];
    v = d;
    short base = short(d.sqltype & ~1);
    short type = base;
    short sqllen = d.sqllen;
    // Values go unscaled: 5 sent to a NUMERIC(10,2) has scale 0 and the engine stores 5.00.
    // Keeping the described scale would make it 0.05. NULL and blobs take the described one back
    // below.
    short scale = 0, sub = 0;
    TParam::Kind k = p.kind();
    if (k == TParam::Kind::Null) {
      // NULL goes as the type the engine described.
      inInd[i] = -1;
      scale = d.sqlscale;
      sub = d.sqlsubtype;
    } else if (base == SQL_BLOB) {
      // Text and bytes alike go into a blob; other values as their text.
      std::string bytes = (k == TParam::Kind::String || k == TParam::Kind::Blob) ? p.s_ : p.Value().AsString();
      // Writes to the server before the statement runs, which is why OnlyReads refuses blob
      // parameters and Execute settles the transaction before binding.
      blobIds[i] = WriteBlob(bytes, d.sqlsubtype == 1);
      sqllen = sizeof(ISC_QUAD);
      scale = d.sqlscale;
      sub = d.sqlsubtype;
    } else {
      if (k == TParam::Kind::String || k == TParam::Kind::Blob) {
        if (p.s_.size() > 32765) {
          throw EDatabaseError("Parameter '" + p.Name() + "': text longer than 32765 bytes");
        }
        // Character set 1 is Firebird's OCTETS. Text for such a parameter is marked as raw bytes,
        // so the engine does not convert it from the connection's character set.
        sub = (IsTextType(base) && (d.sqlsubtype & 0xff) == 1) ? short(1) : db->charsetId;
      }
      std::tie(type, sqllen) = InputTypeOf(k, d, p.s_.size());
    }
    v.sqltype = short(type | 1);
    v.sqllen = sqllen;
    v.sqlscale = scale;
    v.sqlsubtype = sub;
    offs[i] = total;
    size_t bytes = size_t(std::max<short>(sqllen, 0)) + (type == SQL_VARYING ? 2 : 0);
    total += Align8(std::max<size_t>(bytes, 1));
  }
  inBuf.assign(std::max<size_t>(total, 8), 0);
  // Second pass: values into the buffer.
  for (size_t i = 0; i < n; ++i) {
    const TParam& p = *params[size_t(placeholders[i])];
    XSQLVAR& v = in->sqlvar[i];
    char* dst = inBuf.data() + offs[i];
    v.sqldata = dst;
    v.sqlind = &inInd[i];
    // A NULL is told by its indicator alone; its slot stays zeroed.
    if (inInd[i] < 0) continue;
    WriteInput(p, short(v.sqltype & ~1), dst, blobIds[i]);
  }
}

bool StatementImpl::OnlyReads() const {
  // The "for update" kind of select does not pass here, so it gets a transaction that may write.
  if (stmtType != isc_info_sql_stmt_select) return false;
  // SELECT ... WITH LOCK locks its rows: a write, though the server calls it a select.
  if (ToLowerAscii(rewritten).find("with lock") != std::string::npos) return false;
  for (const XSQLVAR& v : inDescribed)
    if ((v.sqltype & ~1) == SQL_BLOB) return false;  // its value is written as a blob first
  return true;
}

void StatementImpl::Execute() {
  WaitScope wait(db, &rewritten);
  // First, so that a handle the close dropped is prepared again.
  CloseCursor();
  Prepare();
  // After Prepare, which finds out the statement type, and before BindInput, whose blobs are
  // created on the handle the transaction has now.
  if (OnlyReads()) tr->EnsureActive();
  else tr->EnsureWritable();
  if (stmtType == isc_info_sql_stmt_ddl) {
    // Cached handles would keep the objects in use and the old definitions.
    StatementCache::FreeEverywhere();
    tr->ranDdl = true;
  }
  ClearResult();
  rowsAffected = -1;
  BindInput();
  ISC_STATUS_ARRAY st;
  // `text` is declared in the condition so that it is still alive while Fail reads the status,
  // whose argument points into it.
  if (std::string text; InjectedFailure(db, InjectedAt::Statement, st, text)) Fail(st);
  if (IsSelect()) {
    if (isc_dsql_execute(st, &tr->handle, &stmt, 3, in)) Fail(st);
    // Rows are still on the server; the caller takes them with FetchRow and closes the cursor.
    cursorOpen = true;
  } else if (stmtType == isc_info_sql_stmt_exec_procedure && out->sqld > 0) {
    // A procedure with output gives its single row straight into `out`, without a cursor. The
    // caller copies it with StoreRow.
    if (isc_dsql_execute2(st, &tr->handle, &stmt, 3, in, out)) Fail(st);
    ReadRowsAffected();
  } else {
    if (isc_dsql_execute(st, &tr->handle, &stmt, 3, in)) Fail(st);
    ReadRowsAffected();
  }
}

void StatementImpl::CloseCursor() {
  if (!cursorOpen) return;
  // Cleared first, so that the cursor counts as closed whichever way this ends.
  cursorOpen = false;
  if (!stmt || !db || !db->handle) return;
  WaitScope wait(db);
  ISC_STATUS_ARRAY st;
  if (std::string text;
      !InjectedFailure(db, InjectedAt::CursorClose, st, text) && !isc_dsql_free_statement(st, &stmt, DSQL_close))
    return;
  try {
    ErrorOn(db, st);
  } catch (...) {
    // Noting the failure is all that is wanted of it; nothing raises from here.
  }
  // Leaves rows already buffered readable: a query whose cursor fails to close after its last
  // fetch still has its result, and just prepares anew next time.
  DropHandle();
}

void StatementImpl::ReadRowsAffected() {
  char item = isc_info_sql_records;
  char res[64] = {};
  ISC_STATUS_ARRAY st;
  if (isc_dsql_sql_info(st, &stmt, 1, &item, sizeof res, res)) Fail(st);
  long ins = 0, upd = 0, del = 0, sel = 0;
  if (res[0] == isc_info_sql_records) {
    // Skips the item code and its two-byte length. What follows is a list of entries, each a
    // counter code, a two-byte length and the value, up to isc_info_end.
    const char* p = res + 3;
    const char* end = res + sizeof res;
    while (p < end && *p != isc_info_end) {
      char code = *p++;
      int len = isc_vax_integer(p, 2);
      p += 2;
      long val = isc_vax_integer(p, short(len));
      p += len;
      if (code == isc_info_req_insert_count) ins = val;
      else if (code == isc_info_req_update_count) upd = val;
      else if (code == isc_info_req_delete_count) del = val;
      else if (code == isc_info_req_select_count) sel = val;
    }
  }
  switch (stmtType) {
    // UPDATE OR INSERT reports as an insert whichever it did; MERGE as an update.
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update: rowsAffected = int(ins + upd); break;
    case isc_info_sql_stmt_delete: rowsAffected = int(del); break;
    default: rowsAffected = int(ins + upd + del); break;
  }
  (void)sel;
}

// Copies the row just fetched (or returned by EXECUTE PROCEDURE) from the
// output buffer into the result store.
static void StoreRow(StatementImpl& s) {
  size_t nc = s.cols.size();
  size_t base = s.cells.size();
  // Rows lie one after another, so column c of row r is at r * nc + c. The reference `cell` taken
  // in the loop stays valid, because storing text and blobs grows the arena and not this vector.
  s.cells.resize(base + nc);
  s.nulls.resize(base + nc);
  for (size_t i = 0; i < nc; ++i) {
    const XSQLVAR& v = s.out->sqlvar[i];
    const Column& c = s.cols[i];
    uint64_t& cell = s.cells[base + i];
    if (*v.sqlind < 0) {
      s.nulls[base + i] = 1;
      cell = 0;
      continue;
    }
    s.nulls[base + i] = 0;
    const char* d = v.sqldata;
    switch (c.sqltype) {
      case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, d, 2);
        cell = s.AppendBytes(d + 2, n);
        break;
      }
      case SQL_TEXT: {
        size_t n = size_t(c.len);
        // The buffer of a CHAR in UTF8 has 4 bytes per character, padded with spaces. For a
        // CHAR(3) holding "abc" it is 12 bytes, of which the first 3 characters are kept.
        if (c.charLen >= 0) n = Utf8Prefix(d, n, c.charLen);
        cell = s.AppendBytes(d, n);
        break;
      }
      case SQL_SHORT: {
        int16_t x;
        std::memcpy(&x, d, 2);
        // Sign-extended, so that integers of all widths read back alike as int64: a SMALLINT -1
        // becomes 64 one bits.
        cell = uint64_t(int64_t(x));
        break;
      }
      case SQL_LONG: {
        int32_t x;
        std::memcpy(&x, d, 4);
        cell = uint64_t(int64_t(x));
        break;
      }
      case SQL_INT64: std::memcpy(&cell, d, 8); break;
      case SQL_FLOAT: {
        float f;
        std::memcpy(&f, d, 4);
        // Widened so that FLOAT and DOUBLE cells have the same form.
        double x = f;
        std::memcpy(&cell, &x, 8);
        break;
      }
      case SQL_DOUBLE:
      case SQL_D_FLOAT: std::memcpy(&cell, d, 8); break;
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME: {
        uint32_t x;
        std::memcpy(&x, d, 4);
        cell = x;
        break;
      }
      case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, d, 8);
        // Date in the upper 32 bits, time in the lower. Each goes through uint32_t, or a negative
        // date or time part would spill sign bits into the other half.
        cell = (uint64_t(uint32_t(ts.timestamp_date)) << 32) | uint32_t(ts.timestamp_time);
        break;
      }
      case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, d, sizeof id);
        uint64_t off = s.arena.size();
        // Reserves the length, which is known only after the blob has been read, and fills it in
        // below. It is reached by offset because the arena may have moved meanwhile.
        s.arena.append(4, '\0');
        s.ReadBlob(id, s.arena);
        uint32_t n = uint32_t(s.arena.size() - off - 4);
        std::memcpy(s.arena.data() + off, &n, 4);
        cell = off;
        break;
      }
      case SQL_BOOLEAN: cell = *reinterpret_cast<const unsigned char*>(d) ? 1 : 0; break;
      default:
        // A type without a conversion here reads as NULL.
        s.nulls[base + i] = 1;
        cell = 0;
        break;
    }
  }
  ++s.rowCount;
}

bool StatementImpl::FetchRow() {
  WaitScope wait(db, &rewritten);
  ISC_STATUS_ARRAY st;
  ISC_STATUS r = isc_dsql_fetch(st, &stmt, 3, out);
  // 100 is the client library's end-of-cursor code, not an error. The cursor stays open; closing
  // it is the caller's part.
  if (r == 100) return false;
  if (r) Fail(st);
  StoreRow(*this);
  return true;
}

TParam* StatementImpl::FindParam(const std::string& name) {
  // A changed SQL text is parsed first, so parameters can be set before anything is prepared. The
  // pointer returned holds until the text changes.
  Sync();
  auto it = paramIndex.find(ToUpperAscii(name));
  return it == paramIndex.end() ? nullptr : params[size_t(it->second)].get();
}

TParam& StatementImpl::ParamByName(const std::string& name) {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError("Parameter '" + name + "' not found");
}

TField* StatementImpl::FindField(std::string_view name) {
  Sync();
  // Null until the statement has been described: fields cannot be found before the first prepare
  // of a text.
  if (!columnNames) return nullptr;
  auto it = columnNames->index.find(name);
  return it == columnNames->index.end() ? nullptr : &fields[size_t(it->second)];
}

TField& StatementImpl::FieldByName(const std::string& name) {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError("Field '" + name + "' not found");
}

TField& StatementImpl::FieldAt(int i) {
  if (i < 0 || size_t(i) >= fields.size()) throw EListError("Field index out of range (" + std::to_string(i) + ")");
  return fields[size_t(i)];
}

}  // namespace ibx_detail

using namespace ibx_detail;

// ---------------------------------------------------------------- TIBCustomSQL

TIBCustomSQL::TIBCustomSQL(TIBDatabase& db, TIBTransaction& tr)
    : db_(db), tr_(tr), impl_(std::make_unique<StatementImpl>(db, tr, SQL)) {}
TIBCustomSQL::~TIBCustomSQL() = default;

TParam& TIBCustomSQL::ParamByName(const std::string& name) { return impl_->ParamByName(name); }
TParam* TIBCustomSQL::FindParam(const std::string& name) { return impl_->FindParam(name); }
int TIBCustomSQL::ParamCount() {
  // Counts distinct names, not markers: a name used twice counts once. Params(i) numbers them in
  // order of first appearance.
  impl_->Sync();
  return int(impl_->params.size());
}
TParam& TIBCustomSQL::Params(int i) {
  impl_->Sync();
  if (i < 0 || size_t(i) >= impl_->params.size())
    throw EListError("Parameter index out of range (" + std::to_string(i) + ")");
  return *impl_->params[size_t(i)];
}
void TIBCustomSQL::Prepare() { impl_->Prepare(); }
void TIBCustomSQL::Unprepare() {
  impl_->Sync();
  impl_->Unprepare();
}
bool TIBCustomSQL::Prepared() const {
  // May drop the prepared handle: a text changed since the prepare is noticed here and answers
  // false.
  impl_->Sync();
  return impl_->prepared;
}

// ---------------------------------------------------------------- TIBQuery

TIBQuery::~TIBQuery() = default;

void TIBQuery::Open() {
  StatementImpl& s = *impl_;
  s.Sync();
  // An open query is left as it is, so new parameter values take effect after a Close. A changed
  // text has already ended the old result in Sync.
  if (s.active) return;
  s.Prepare();
  // Prepared first because the kind of statement is known only then; one that returns no rows is
  // refused before it has run.
  bool procRow = s.stmtType == isc_info_sql_stmt_exec_procedure && s.out->sqld > 0;
  if (!s.IsSelect() && !procRow) throw EDatabaseError("The statement returns no rows; use ExecSQL");
  s.Execute();
  if (procRow) {
    StoreRow(s);
  } else {
    // Reads the whole result into memory, which lets the dataset move both ways and count its rows
    // without the server. If a fetch fails, the rows read so far are thrown away, so no partial
    // result is shown.
    try {
      while (s.FetchRow()) {
      }
    } catch (...) {
      s.CloseCursor();
      s.ClearResult();
      throw;
    }
    s.CloseCursor();
  }
  s.active = true;
  s.cur = 0;
  s.bof = true;
  s.eof = s.rowCount == 0;
  s.rowsAffected = s.rowCount;
}

// Ends the result but keeps the prepared statement and the parameter values, so the next Open is
// cheaper. rowsAffected keeps its last value.
void TIBQuery::Close() {
  impl_->CloseCursor();
  impl_->active = false;
  impl_->ClearResult();
}

bool TIBQuery::Active() const {
  impl_->Sync();
  return impl_->active;
}

void TIBQuery::ExecSQL() {
  Close();
  impl_->Execute();
  // A select run this way is executed but not fetched, and RowsAffected stays -1. Output of a
  // procedure is not stored either.
  impl_->CloseCursor();
}

int TIBQuery::RowsAffected() const { return impl_->rowsAffected; }

TField& TIBQuery::FieldByName(const std::string& name) { return impl_->FieldByName(name); }
TField* TIBQuery::FindField(const std::string& name) { return impl_->FindField(name); }
int TIBQuery::FieldCount() const {
  // Does not prepare, so the count is 0 until the current text has been described.
  impl_->Sync();
  return int(impl_->fields.size());
}
TField& TIBQuery::Fields(int i) {
  impl_->Sync();
  return impl_->FieldAt(i);
}

namespace {
void RequireActive(const StatementImpl& s) {
  if (!s.active) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}
}  // namespace

bool TIBQuery::Eof() const {
  impl_->Sync();
  // A closed dataset is at both ends, so a loop on Eof does not start.
  return !impl_->active || impl_->eof;
}
bool TIBQuery::Bof() const {
  impl_->Sync();
  return !impl_->active || impl_->bof;
}

void TIBQuery::First() {
  StatementImpl& s = *impl_;
  RequireActive(s);
  s.cur = 0;
  s.bof = true;
  s.eof = s.rowCount == 0;
}

void TIBQuery::Last() {
  StatementImpl& s = *impl_;
  RequireActive(s);
  // The last row is current and Eof is already true, so a loop on Eof after Last does not run. For
  // an empty result cur stays 0 and both flags are set.
  s.cur = s.rowCount > 0 ? s.rowCount - 1 : 0;
  s.eof = true;
  s.bof = s.rowCount == 0;
}

void TIBQuery::Next() {
  StatementImpl& s = *impl_;
  RequireActive(s);
  // With 3 rows cur goes 0, 1, 2; the third call leaves it at 2 and sets eof. The last row's
  // fields therefore stay readable after the end is reached.
  if (s.cur + 1 < s.rowCount) {
    ++s.cur;
    s.bof = false;
    s.eof = false;
  } else {
    s.eof = true;
  }
}

void TIBQuery::Prior() {
  StatementImpl& s = *impl_;
  RequireActive(s);
  if (s.cur > 0) {
    --s.cur;
    s.bof = false;
    s.eof = false;
  } else {
    // The mirror of Next: on the first row cur stays 0 and just the flag changes.
    s.bof = true;
  }
}

int TIBQuery::RecordCount() const {
  impl_->Sync();
  return impl_->active ? impl_->rowCount : 0;
}
// Counts from 1; 0 stands for a closed or empty dataset.
int TIBQuery::RecNo() const { return impl_->active && impl_->rowCount ? impl_->cur + 1 : 0; }

// ---------------------------------------------------------------- TIBSQL

TIBSQL::~TIBSQL() = default;

void TIBSQL::ExecQuery() {
  StatementImpl& s = *impl_;
  s.Sync();
  s.active = false;
  s.Execute();
  s.eof = true;
  if (s.IsSelect()) {
    // Counts the rows fetched so far, not the size of the result, which is unknown while the
    // cursor is open.
    s.rowsAffected = 0;
    // The first row is fetched at once, so Eof is right before any Next. When there is none, the
    // cursor stays open until Close or the next run.
    if (s.FetchRow()) {
      s.active = true;
      s.eof = false;
      s.rowsAffected = 1;
    }
  } else if (s.stmtType == isc_info_sql_stmt_exec_procedure && s.out->sqld > 0) {
    // The procedure's row is the whole result. No cursor is open, so the first Next goes straight
    // to eof.
    StoreRow(s);
    s.active = true;
    s.eof = false;
  }
  s.cur = 0;
}

void TIBSQL::Close() {
  impl_->CloseCursor();
  impl_->active = false;
  impl_->eof = true;
  impl_->ClearResult();
}

// Tells whether the server cursor is open, not whether a row can be read: false for a procedure's
// row and after the last fetch.
bool TIBSQL::Open() const { return impl_->cursorOpen; }
bool TIBSQL::Eof() const { return impl_->eof; }

void TIBSQL::Next() {
  StatementImpl& s = *impl_;
  if (s.eof) return;
  if (!s.cursorOpen) {
    s.eof = true;
    return;
  }
  // Forward only: the store keeps just the current row.
  s.cells.clear();
  s.nulls.clear();
  s.arena.clear();
  s.rowCount = 0;
  if (s.FetchRow()) {
    ++s.rowsAffected;
  } else {
    s.eof = true;
    // With active off the fields read as NULL after the end, unlike TIBQuery, which keeps its last
    // row.
    s.active = false;
    s.CloseCursor();
  }
}

int TIBSQL::RowsAffected() const { return impl_->rowsAffected; }
TField& TIBSQL::FieldByName(const std::string& name) { return impl_->FieldByName(name); }
TField* TIBSQL::FindField(const std::string& name) { return impl_->FindField(name); }
int TIBSQL::FieldCount() const {
  impl_->Sync();
  return int(impl_->fields.size());
}
TField& TIBSQL::Fields(int i) {
  impl_->Sync();
  return impl_->FieldAt(i);
}
