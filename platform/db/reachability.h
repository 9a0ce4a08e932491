#pragma once
// Whether this process can reach each database, by the name attachments open
// it with (path, host:path or host/port:path), as every attachment, pool and
// thread of the process has found it.
//
// A database becomes unreachable at the first error that says the connection
// is lost (EIBError::IsConnectionLost: an attachment the server dropped when
// it stopped or restarted, or an attach it refused or never answered; while
// it is unreachable, also an attach whose log-in a server shutting down
// refuses), and reachable again when an attach to it succeeds or a pool's
// probe answers. A loss met on an attachment made before the database was
// last reached again (a leftover of an outage that is over) changes nothing.
// While it is unreachable TIBDatabase::Open tries the server once per
// back-off interval (at once after a broken attachment; after a failed
// attach 100 ms, doubling up to 1 s), one attempt at a time; the opens in
// between raise the last error at once (IsConnectionLost true), so calls
// neither pile up on a server that is down nor wait for its time-outs, and
// the first attach after the server is back comes within a second.
//
//   SetDatabaseStateListener([&](const DatabaseStateChange& c) {
//     log(c.reachable ? "back after " + n(c.failures) + " failures" : "lost: " + c.error);
//   });
//
// The listener hears each change once: lost, with the first error's
// message, and back, with how many operations failed with a lost connection
// meanwhile; so a log writes two lines per outage instead of one per call.
//
// A bugcheck (EIBError::IsBugcheck) of a server's database is an outage like
// any other, except that the server takes that database again only once
// every attachment to it is closed: the first one met (by an attachment made
// after the last one) makes every attachment of the process to that database
// broken (TIBDatabase::Broken), and the pools close their idle ones at once
// and the others as their leases end (platform/db/pool.h); the attaches are
// then tried as in any outage. A database lost by a bugcheck stays one
// outage until 10 s have passed without another bugcheck: the attaches the
// server takes meanwhile go through and it is reachable, but the bugchecks
// that come again (a corrupt page that every save reads, one attachment's
// bugcheck each time in SuperClassic) are failures of the same outage, and
// the listener hears it back at the first lease (platform/db/pool.h) or
// attach that ends well after that quiet spell. One of a database this
// process opens itself (a plain path) is the failure of the engine inside
// the process, which refuses everything from then on until the process
// ends: the listener hears it once (engineFailed, with that error), every
// database the process opens itself stays unreachable, opens of them and
// the pools' leases raise that error at once (a lost connection), and no
// back comes. Only a new process has a working engine: the service ends.
//
// A database that does not answer (a server stopped or hung): a call into
// it (a statement, a fetch, a commit, a detach) waits for its answer at most
// SetDatabaseWaitLimit, none by default. A thread of the process watches the
// waits; when one passes the limit and no attachment of the process to that
// database has had an answer for half the limit, the database is lost as at
// a lost connection (the listener hears the error "no answer from the
// database within N s") and every attachment of the process to it is broken
// and cut (fb_cancel_operation, abort): the call that waited and every call
// on those attachments fail at once as lost connections
// (EIBError::IsNoAnswer), the pools close them, and the attaches are tried
// as in any outage, each waiting for the server's first answer no longer
// than the limit. While the database answers the other attachments, only
// the one that waited is cut (its call's loss begins an outage that the next
// attach ends), so that one slow request never takes the others' with it.
// So a call waits on the database at most the limit (and the watch's turn,
// a tenth of it up to half a second), and no call is left waiting for a
// server that does not answer.
//
// Threads: any. One mutex guards the states; the listener runs with it held
// (in the order the changes happened) and must not call back into this
// header. The process keeps a state only for a database that was ever lost.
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

// How long a call into a database may wait for its answer (above); 0, the
// default, lets it wait as long as it takes. For the attachments open and
// the attaches from now on. Any thread.
void SetDatabaseWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds DatabaseWaitLimit();

// Moves on whenever an attachment of any database is found lost: an idle
// attachment given back before that may be dead too (the pools probe it
// before they lend it).
uint64_t ConnectionLossCount();
