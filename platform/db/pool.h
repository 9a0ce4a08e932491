#pragma once
// A small pool of attachments to one database, so that every REST call and
// every timed job works on an attachment and a transaction of its own.
//
//   TIBConnectionPool pool("/data/HOTEL.FDB", "SYSDBA", password);
//   {
//     auto lease = pool.Acquire();              // EIBError when attaching fails
//     TIBQuery q(lease->Database(), lease->Transaction());
//     ...
//     lease->Transaction().Commit();
//   }                                           // not committed: rolled back
//
// An attachment is used by one lease at a time; leases may be taken and
// ended on any thread. The queries and statements a caller creates on a
// lease's database must be destroyed before the lease ends.
//
// Each attachment keeps the statements prepared on it (TIBDatabase's
// StatementCacheSize), so a call that runs the texts of an earlier call
// prepares nothing; a statement kept unused past the idle limit is freed, by
// a thread of the pool while the attachment waits idle. Keep at least as
// many idle attachments as calls run at once (the REST workers, 16 by
// default), or the extra attachments take their prepared statements with
// them when they close. An attachment idle for a minute (SetCloseAfterIdle)
// is closed by that thread, all but the one most recently given back: the
// memory an attachment holds (the engine's for it in this process, the
// client library's through a server) grows with what its calls ran, and
// goes back only when it closes (through a server, the client library's
// memory goes back to the system once the pool's thread has closed them),
// so after a load of many calls at once the idle pool shrinks back. Owners
// that share a database share its pool (Shared), so that an idle process
// keeps one attachment to it.
//
// Through a server the same thread asks the database a trivial question on
// the most recently given back attachment every two seconds while no lease
// has ended meanwhile: an instance that gets no call learns of a bugcheck
// of its database (platform/db/reachability.h) within seconds, and lets its
// attachments go as a call that met it would. While the database is lost
// with no attachment idle, it tries an attach at the same pace (within the
// back-off of the attaches), so that the outage ends, and is heard to end,
// without a call; these questions of its own are not counted among the
// operations that failed during the outage.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TIBDatabase;
class TIBTransaction;

namespace ibx_detail {
struct PoolState;
}

// One attachment lent to one caller, with a transaction made for this lease
// (SetServiceWriteParams: read committed, record version, nowait, no undo log).
class TIBLease {
 public:
  ~TIBLease();  // rolls back a transaction still active, then gives the attachment back
  TIBLease(const TIBLease&) = delete;
  TIBLease& operator=(const TIBLease&) = delete;

  TIBDatabase& Database() { return *db_; }
  TIBTransaction& Transaction() { return *tr_; }

  // The attachment is closed at the end of the lease instead of being reused
  // (for a caller that knows it is broken).
  void Discard() { discard_ = true; }

 private:
  friend class TIBConnectionPool;
  TIBLease(std::shared_ptr<ibx_detail::PoolState> pool, std::unique_ptr<TIBDatabase> db);

  std::shared_ptr<ibx_detail::PoolState> pool_;
  std::unique_ptr<TIBDatabase> db_;
  std::unique_ptr<TIBTransaction> tr_;
  bool discard_ = false;
};

class TIBConnectionPool {
 public:
  // maxIdle: attachments kept for reuse; more leases than that may be out at
  // once, the extra attachments are closed when their leases end.
  TIBConnectionPool(std::string databaseName, std::string userName, std::string password, size_t maxIdle = 16);

  // The process's pool of a database for these credentials: the one made by
  // Shared before for the same database (the same file in this process, or
  // the same file of the same server, however the name spells it:
  // DatabaseLocation::SameDatabase) and the same engine (one opened
  // in-process is never a server's) while an owner holds it, else a new one
  // (with the default maxIdle). Its settings (Set...) are the last owner's.
  //
  //   auto pool = TIBConnectionPool::Shared(name, "SYSDBA", password);
  //
  // Any thread; the pools are kept by their owners, the process only knows them.
  static std::shared_ptr<TIBConnectionPool> Shared(const std::string& databaseName, const std::string& userName,
                                                   const std::string& password);
  // Closes the idle attachments. Leases still out stay valid; their
  // attachments are closed when they end.
  ~TIBConnectionPool();
  TIBConnectionPool(const TIBConnectionPool&) = delete;
  TIBConnectionPool& operator=(const TIBConnectionPool&) = delete;

  // An attachment that answers: an idle one that still works (one that does
  // not is closed and replaced), or a new one. Raises the database's error
  // when no attachment can be made, and the engine's at once for a database
  // opened in-process once that engine has failed (platform/db/reachability.h).
  std::unique_ptr<TIBLease> Acquire();

  // Whether the database answers now: a lease runs a trivial query on its
  // attachment. False at once while the database is lost and its back-off
  // has not passed, and for good once the engine inside the process failed
  // for a database it opens (platform/db/reachability.h).
  bool Answers();

  // An idle attachment is checked with a trivial query before it is lent
  // when it has waited at least this long (default 5 s; 0 checks every one),
  // and whenever a connection was found lost since it was given back. One
  // the server dropped is closed instead of being given back.
  void SetProbeAfterIdle(std::chrono::milliseconds idle);

  // How long an idle attachment is kept (default a minute) when another
  // was given back after it; the most recently given back stays however long
  // it waits.
  void SetCloseAfterIdle(std::chrono::milliseconds idle);

  // For an owner that holds an attachment of its own to the database (a
  // settings store's), kept by the pool's rules: `check` runs on the pool's
  // thread at each of its turns, and at once after a bugcheck of the database
  // through a server (which takes the database again only once every
  // attachment to it is closed) or a wait on it past the limit
  // (platform/db/reachability.h), once the pool has closed its idle
  // attachments (a lease's closes as it ends). The owner closes its own
  // there if TIBDatabase::Broken says so, or once unused for the time given
  // (the pool's SetCloseAfterIdle): an idle process then keeps only the
  // pool's last attachment. It runs with no lock of the pool held, must not
  // raise, and must not wait for a lease of this pool. Empty: none.
  void SetOwnerCheck(std::function<void(std::chrono::milliseconds unused)> check);

  // Prepared statements kept per attachment (0: none) and how long one may
  // sit unused; for the attachments opened from now on.
  void SetStatementCache(size_t perAttachment, std::chrono::milliseconds idleLimit);

  const std::string& DatabaseName() const;
  size_t IdleCount() const;

 private:
  std::shared_ptr<ibx_detail::PoolState> state_;
};
