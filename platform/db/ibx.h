#pragma once
// Firebird access in the shape the business objects were designed for
// (database, transaction, buffered query, statement), over fbclient.
//
// Semantics the business code relies on:
//  - SQL is a list of lines joined with line breaks; prepared once and
//    prepared again when the text changes.
//  - Parameters ":NAME" are case-insensitive and may repeat (one value for all
//    occurrences); never recognised inside string literals or comments; an
//    unassigned or cleared parameter is NULL.
//  - Query results are fully buffered: true RecordCount, First/Next/Prior/Last,
//    Eof/Bof, Locate.
//  - Fields by name ignore case; a repeated column name is exposed as NAME1,
//    NAME2 ... so that the first keeps the plain name. FindField returns nullptr
//    for a missing column. NULL reads as "", 0, 0.0, a zero date.
//  - A transaction starts itself when a query or statement needs it; commit and
//    rollback are the caller's. Ending a transaction closes TIBSQL cursors;
//    TIBQuery results stay readable (they are buffered).
//  - Every database error raises EIBError carrying Firebird's error code.
//  - DatabaseName: a path opens the file in-process (embedded engine);
//    "host:path" or "host/port:path" reaches a server. The connection character
//    set is UTF8; C++ strings are UTF-8.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/stringlist.h"
#include "platform/variant.h"

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// An error reported by Firebird: IBErrorCode is the ISC status code
// (335544344 file not found, 335544665 unique key violation ...).
class EIBError : public EDatabaseError {
 public:
  EIBError(const std::string& msg, long ibErrorCode, int sqlCode, bool connectionLost = false, bool bugcheck = false)
      : EDatabaseError(msg),
        IBErrorCode(ibErrorCode),
        SQLCode(sqlCode),
        ConnectionLost(connectionLost || bugcheck),
        Bugcheck(bugcheck) {}
  // Another transaction holds the key or the row: a unique-key violation, a
  // lock or update conflict, a deadlock. Worth a retry with another key.
  bool IsKeyOrLockConflict() const;
  // The attachment is gone, or none could be made: the server stopped,
  // restarted or shut the attachment down, or the network to it failed (any
  // code of the error's status says so; a "request synchronization error"
  // when the attachment no longer answers either). Nothing the attachment
  // did after its last commit is kept; a new attachment, once the server
  // answers, is the cure. A bugcheck is one too.
  bool IsConnectionLost() const { return ConnectionLost; }
  // The engine stopped at an internal consistency check ("internal Firebird
  // consistency check (...)", isc_bug_check, whatever its number, and the
  // "can't continue after bugcheck" that every later call of that engine
  // gets). A server's engine refuses that database until it is shut down or
  // restarted: its attachments are dropped and replaced as lost ones. The
  // engine inside this process refuses everything until the process ends
  // (platform/db/reachability.h: InProcessEngineFailed).
  bool IsBugcheck() const { return Bugcheck; }
  // The database did not answer within the process's limit on a wait for it
  // (platform/db/reachability.h: SetDatabaseWaitLimit): the attachment was
  // cut, or an attach got no answer. A lost connection too; running the work
  // again at once would only wait as long again.
  bool IsNoAnswer() const { return NoAnswer; }
  long IBErrorCode;
  int SQLCode;
  bool ConnectionLost;
  bool Bugcheck;
  bool NoAnswer = false;
};

// In a handler that reports an error and goes on (a business class's
// message): raises the exception being handled again when it is a lost
// connection, which belongs to the call's outage and is no error of the
// work. Only from inside a catch block.
inline void RaiseAgainIfConnectionLost(const std::exception& e) {
  if (const auto* ib = dynamic_cast<const EIBError*>(&e); ib && ib->IsConnectionLost()) throw;
}

namespace ibx_detail {
struct DatabaseImpl;
struct TransactionImpl;
struct StatementImpl;
}  // namespace ibx_detail

// Points the embedded engine at our configuration (several processes may open
// one file: see platform/db/firebird_env.cpp). Open/CreateDatabase call it;
// code that calls fbclient directly calls it first.
void PrepareFirebirdClient();

// Ends the engine inside this process and fbclient's own threads
// (fb_shutdown). A program that may have used a database calls it last thing
// in main, once no database object is left open: left running, those threads
// race exit, which destroys the statics of the engine's modules under them and
// now and then frees memory twice. Nothing is asked of an engine that has
// failed, nor of one never used. Main thread, once.
void EndFirebirdClient() noexcept;
// Has EndFirebirdClient run `f` first, while the engine still works, for
// what the process keeps to write later (each function once, in the order
// given; one given twice runs once). `f` must not raise. Any thread.
void BeforeEndFirebirdClient(void (*f)());

// For tests: the next statement run on an attachment opened by the name
// `databaseName` fails, without reaching the engine, with the status that
// holds the error code `iscCode` (with `text` as its argument when given), as
// though the engine had answered it; the layer treats it as any error of the
// engine. Any thread.
void FailNextStatementForTesting(const std::string& databaseName, long iscCode, const std::string& text = {});

// Transactions this process has started (for diagnostics and benchmarks).
uint64_t FirebirdTransactionsStarted();

// Commits (retaining ones too) this thread has asked a server for, whatever
// came of them; the end of a transaction that only read on its attachment's
// kept one is none. Work that failed without one since it began has left
// nothing in the database.
uint64_t FirebirdCommitsStartedOnThisThread();

class TIBDatabase {
 public:
  TIBDatabase();
  ~TIBDatabase();
  TIBDatabase(const TIBDatabase&) = delete;
  TIBDatabase& operator=(const TIBDatabase&) = delete;

  std::string DatabaseName;  // path, host:path or host/port:path
  std::string UserName = "SYSDBA";
  std::string Password;  // from settings; never logged
  std::string CharSet = "UTF8";
  // Prepared statements the attachment keeps for the next statement of the
  // same text (0: none kept), and how long one may sit unused before it is
  // freed. Taken when the attachment opens. See StatementCache in
  // ibx_internal.h for when a kept statement is dropped.
  size_t StatementCacheSize = 64;
  std::chrono::milliseconds StatementIdleLimit{10000};

  // Attach; no-op when connected. While the database is unreachable
  // (platform/db/reachability.h) it may raise the last connection error at
  // once instead of trying the server again.
  void Open();
  void Close();  // detach (rolls back open transactions)
  bool Connected() const;
  // A call on this attachment raised an error with IsConnectionLost, or an
  // attachment of this process met a bugcheck of its database through a
  // server after this one was made (the server takes that database again
  // only once every attachment to it is closed): it stays Connected() but
  // answers nothing. Close() then raises nothing; Open() after it attaches
  // anew.
  bool Broken() const;

  // Creates the database file DatabaseName (dialect 3, given page size and
  // default character set) and leaves this object connected to it.
  void CreateDatabase(int pageSize = 8192, const std::string& defaultCharSet = "WIN1252");
  // Drops the connected database (file removed).
  void DropDatabase();

  // Runs a DDL/DML script: statements end with ";" (or the terminator set by
  // "SET TERM"), comments are skipped, "COMMIT;" commits, everything else runs
  // in one transaction that is committed at the end. Metadata statements
  // (CREATE, ALTER, SET GENERATOR ...) are committed as they run, like isql's
  // AUTODDL, so later statements can use the new objects. On an error the
  // open work is rolled back and EIBError names the failing statement.
  void ExecuteScript(const std::string& script);

  ibx_detail::DatabaseImpl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<ibx_detail::DatabaseImpl> impl_;
};

class TIBTransaction {
 public:
  explicit TIBTransaction(TIBDatabase& db);
  ~TIBTransaction();  // rolls back when still active
  TIBTransaction(const TIBTransaction&) = delete;
  TIBTransaction& operator=(const TIBTransaction&) = delete;

  TIBDatabase& Database() const { return db_; }
  // Transaction parameters, one word a line, as the suite writes them:
  // "read_committed", "rec_version" / "no_rec_version", "nowait" / "wait",
  // "concurrency", "consistency", "read" / "write". Empty: read committed,
  // record version, wait, write. Taken when the transaction next starts.
  TStringList Params;
  void StartTransaction();
  void Commit();
  void CommitRetaining();
  // A rollback the server cannot hear because the attachment is lost raises
  // nothing: the server discards a lost attachment's transactions itself.
  void Rollback();
  void RollbackRetaining();
  bool InTransaction() const;
  // Off by default. On: until its first statement that may write (anything
  // but a plain SELECT without blob parameters), the transaction reads on
  // its attachment's kept read-only, read-committed transaction instead of
  // starting one, and that statement starts the transaction's own with
  // Params, which holds every write up to the Commit or Rollback. A read
  // sees what it would in a read-committed transaction of its own, since
  // nothing was written before. Commit and Rollback of a transaction that
  // only read end nothing on the server (its cursors close); the kept one is
  // started at the attachment's first such read and ended at its detach.
  void SetReadsOnAttachment(bool on);
  // True while the transaction holds no write of its own: SetReadsOnAttachment
  // is on and no statement that may write has run since it started, so every
  // read sees only what others committed.
  bool HoldsNoWrites() const;
  // A number the process gives each start of a transaction (a read on the
  // attachment's kept transaction starts it too), never the same twice: reads
  // made under one number belong to one transaction.
  uint64_t Starts() const;

  ibx_detail::TransactionImpl* impl() const { return impl_.get(); }

 private:
  TIBDatabase& db_;
  std::unique_ptr<ibx_detail::TransactionImpl> impl_;
};

// The parameters of the service's own write transactions (a call's, a timed
// job's, a channel import's): "read_committed", "rec_version", "nowait" and
// "no_auto_undo". Without an undo log a rollback marks the transaction dead.
// The engine does not always take back the row of an insert refused for a
// key or lock conflict; a rollback through the undo log then counts the
// transaction as undone whole and marks it committed, that row included.
void SetServiceWriteParams(TIBTransaction& tr);

enum class TFieldType {
  Unknown,
  String,
  SmallInt,
  Integer,
  BigInt,
  Float,
  Double,
  Numeric,
  Date,
  Time,
  TimeStamp,
  Blob,
  Memo,
  Boolean
};

// One column of the current row.
class TField {
 public:
  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  bool IsNull() const;

  std::string AsString() const;  // NULL -> "", numbers in plain decimal ("." separator), dates dd/mm/yyyy[ hh:nn:ss]
  int AsInteger() const;         // NULL -> 0; text that is not a number raises EConvertError
  int64_t AsInt64() const;
  double AsFloat() const;  // NULL -> 0.0
  double AsDouble() const { return AsFloat(); }
  TDateTime AsDateTime() const;  // NULL -> 0 (zero date)
  bool AsBoolean() const;
  Variant AsVariant() const;    // NULL -> Variant::Null()
  std::string AsBytes() const;  // raw bytes of a blob (text blobs in UTF-8)

  // Internal: the owning dataset fills these.
  TField(std::string name, TFieldType type, int index, const void* owner);
  int Index() const { return index_; }

 private:
  std::string name_;
  TFieldType type_;
  int index_;
  const void* owner_;  // the StatementImpl that holds the current row
};

// A parameter value to bind.
class TParam {
 public:
  const std::string& Name() const { return name_; }
  void Clear();  // NULL
  bool IsNull() const;
  void SetString(const std::string& v);
  void SetInteger(int32_t v);
  void SetInt64(int64_t v);
  void SetDouble(double v);
  void SetFloat(float v);
  void SetDate(TDateTime v);  // time of day dropped
  void SetTime(TDateTime v);
  void SetDateTime(TDateTime v);  // timestamp
  void SetBlob(const std::string& bytes);
  void SetBoolean(bool v);            // bound as an integer 1/0
  void SetVariant(const Variant& v);  // by the variant's kind

  // Value as set (for inspection and binding).
  Variant Value() const;
  enum class Kind { Null, String, Int32, Int64, Double, Float, Date, Time, TimeStamp, Blob, Boolean };
  Kind kind() const { return kind_; }

  explicit TParam(std::string name) : name_(std::move(name)) {}

 private:
  friend struct ibx_detail::StatementImpl;
  std::string name_;
  Kind kind_ = Kind::Null;
  std::string s_;
  int64_t i_ = 0;
  double d_ = 0.0;
};

// Common part of queries and statements: SQL lines, parameters.
class TIBCustomSQL {
 public:
  TIBCustomSQL(TIBDatabase& db, TIBTransaction& tr);
  virtual ~TIBCustomSQL();
  TIBCustomSQL(const TIBCustomSQL&) = delete;
  TIBCustomSQL& operator=(const TIBCustomSQL&) = delete;

  TStringList SQL;  // lines; joined with "\n"
  TIBDatabase& Database() const { return db_; }
  TIBTransaction& Transaction() const { return tr_; }

  TParam& ParamByName(const std::string& name);  // EDatabaseError when the SQL has no such parameter
  TParam* FindParam(const std::string& name);
  int ParamCount();
  TParam& Params(int i);

  void Prepare();
  void Unprepare();
  bool Prepared() const;

 protected:
  TIBDatabase& db_;
  TIBTransaction& tr_;
  std::unique_ptr<ibx_detail::StatementImpl> impl_;
};

// Buffered dataset interface that the business objects read rows from.
class TDataSet {
 public:
  virtual ~TDataSet() = default;
  virtual TField& FieldByName(const std::string& name) = 0;  // EDatabaseError "Field 'X' not found"
  virtual TField* FindField(const std::string& name) = 0;
  virtual int FieldCount() const = 0;
  virtual TField& Fields(int i) = 0;
  virtual bool Eof() const = 0;
  virtual bool Bof() const = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual void Last() = 0;
  virtual int RecordCount() const = 0;
  virtual int RecNo() const = 0;  // 1-based; 0 when empty
  virtual bool IsEmpty() const { return RecordCount() == 0; }
  virtual bool Active() const = 0;
  // Moves to the first row whose columns (names separated by ";") equal the
  // values; returns false and stays put when none does.
  virtual bool Locate(const std::string& keyFields, const std::vector<Variant>& values, bool caseInsensitive = false,
                      bool partialKey = false) = 0;
};

// Reads: the whole result is fetched on Open and kept.
class TIBQuery : public TIBCustomSQL, public TDataSet {
 public:
  using TIBCustomSQL::TIBCustomSQL;
  ~TIBQuery() override;

  void Open();  // no-op when already active: Close() first to run it again
  void Close();
  bool Active() const override;
  // Runs a statement that returns no rows (INSERT/UPDATE/DELETE) through the query.
  void ExecSQL();
  int RowsAffected() const;

  TField& FieldByName(const std::string& name) override;
  TField* FindField(const std::string& name) override;
  int FieldCount() const override;
  TField& Fields(int i) override;
  bool Eof() const override;
  bool Bof() const override;
  void First() override;
  void Next() override;
  void Prior() override;
  void Last() override;
  int RecordCount() const override;
  int RecNo() const override;
  bool Locate(const std::string& keyFields, const std::vector<Variant>& values, bool caseInsensitive = false,
              bool partialKey = false) override;
};

// Writes and forward-only cursors.
class TIBSQL : public TIBCustomSQL {
 public:
  using TIBCustomSQL::TIBCustomSQL;
  ~TIBSQL() override;

  void ExecQuery();  // executes; for a SELECT positions on the first row
                     // (EXECUTE PROCEDURE with outputs: its one row). Past
                     // the last row Eof() is true and fields read NULL.
  void Close();
  bool Open() const;  // a cursor is open
  bool Eof() const;
  void Next();
  int RowsAffected() const;
  TField& FieldByName(const std::string& name);
  TField* FindField(const std::string& name);
  int FieldCount() const;
  TField& Fields(int i);
};
