#pragma once
// Whether this process can reach each database, by the name attachments open
// it with (path, host:path or host/port:path), as every attachment, pool and
// thread of the process has found it; and a listener that hears each change
// once, so that a log writes two lines per outage instead of one per call:
//
//   SetDatabaseStateListener([&](const DatabaseStateChange& c) {
//     log(c.reachable ? "back after " + n(c.failures) + " failures" : "lost: " + c.error);
//   });
//
// A database is lost at a lost connection (EIBError::IsConnectionLost), a
// bugcheck of it (EIBError::IsBugcheck) or a call it kept waiting past
// SetDatabaseWaitLimit (platform/db/waits.h), and back when an attach to it
// succeeds or a pool's probe answers. While it is lost, opens try the server
// once per back-off interval and raise the last error in between. A bugcheck
// of a database this process opens itself is the failure of the engine
// inside the process, for good. How each is taken is written where it is
// done, in platform/db/reachability.cpp.
//
// Ownership: the process keeps a state for each database that was ever lost,
// never freed. Threads: any. One mutex guards the states; the listener runs
// with it held (in the order the changes happened) and must not call back
// into this header.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

struct DatabaseStateChange {
  std::string database;  // the name it is opened by
  bool reachable = false;
  uint64_t failures = 0;      // back again: operations that failed while it was lost
  std::string error;          // lost: the first error's message
  bool engineFailed = false;  // lost for good: the engine inside this process failed (once per process)
};

// Replaces the process's listener (an empty one: none).
void SetDatabaseStateListener(std::function<void(const DatabaseStateChange&)> listener);

// False from a lost connection to the database until it answers again, and
// for good for a database opened in-process once the engine has failed.
// Asks no server.
bool DatabaseReachable(const std::string& databaseName);

// The engine inside this process has failed (a bugcheck of a database it
// opened); true until the process ends.
bool InProcessEngineFailed();
// For tests: how long a database lost by a bugcheck counts as failing after
// the last one (10 s; a negative value restores that).
void SetQuietAfterBugcheckForTesting(std::chrono::milliseconds quiet);
// For tests: `databaseName`, opened in-process, is taken for a server's
// database from now on (a bugcheck of it is its outage, not the engine's
// failure) until the process ends.
void OpenedThroughAServerForTesting(const std::string& databaseName);
// For tests that made it fail with FailNextStatementForTesting (platform/db/ibx.h):
// the engine is taken as working again.
void ForgetEngineFailureForTesting();

// How long a call into a database (a statement, a fetch, a commit, a
// detach, an attach's first answer) may wait for its answer before the
// database is asked whether it answers at all; 0, the default, lets it wait
// as long as it takes. A database that does not answer a trivial question
// either is lost, and the call fails as a lost connection
// (EIBError::IsNoAnswer); a request of a database that answers is slow and
// goes on until its call's deadline (platform/db/waits.h). For the
// attachments open and the attaches from now on. Any thread.
void SetDatabaseWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds DatabaseWaitLimit();

// A request that waited past the limit while its database answered: heard
// once as it ends, on the thread that waited, under a lock of its own (the
// listener must not call SetSlowRequestListener).
struct SlowRequest {
  std::string database;
  std::string statement;  // its SQL, "COMMIT", or empty for another wait (a detach, a blob)
  std::chrono::milliseconds took{0};
  bool cut = false;  // cut at its call's deadline (platform/deadline.h): the call failed
};
// Replaces the process's listener of slow requests (an empty one: none). It
// must not raise.
void SetSlowRequestListener(std::function<void(const SlowRequest&)> listener);

// Moves on whenever an attachment of any database is found lost: an idle
// attachment given back before that may be dead too (the pools probe it
// before they lend it).
uint64_t ConnectionLossCount();
