#pragma once
// The watch of the waits on the databases (SetDatabaseWaitLimit,
// platform/db/reachability.h): a call into an attachment that waits for the
// database's answer (a statement, a fetch, a commit, a detach) runs in a
// WaitScope, and a thread of the process looks at every watched attachment's
// wait once a turn (a tenth of the limit, from 50 to 500 ms).
//
//   WatchAttachment(db);             // at its attach
//   { WaitScope wait(db, &sql); isc_dsql_fetch(...); }
//   UnwatchAttachment(db);           // at the end of its detach
//
// A wait past the limit is either a request the engine takes long over or
// a database that does not answer, told apart by a trivial question: once a
// wait passes half the limit while no attachment of the process to that
// database has had an answer for half the limit, the watch asks the
// database for an attachment's id on a new attachment of its own, on a
// thread of its own, and waits for the answer half the limit, at least a
// second (that attach no longer for the server's first answer).
//  - Answered (by that question or another call) within half the limit as
//    the wait passes the limit: the request is slow, and goes on. It is
//    bounded by its call's deadline (platform/deadline.h): past it that
//    attachment alone is cut (its call fails as a lost connection, not
//    IsNoAnswer, and no outage begins). The slow request is heard as it
//    ends (SetSlowRequestListener), with its statement and how long it took.
//    The question is asked again whenever the answers are half the limit
//    old, so that a server that hangs while a request is slow is found.
//  - No answer to the question within its bound: the database does not
//    answer (a server stopped or hung): it is lost (DatabaseDidNotAnswer,
//    the listener hears "no answer from the database within N s"), and
//    every attachment of the process to it is broken and cut
//    (fb_cancel_operation, abort): the call that waited and every call on
//    those attachments fail at once as lost connections
//    (EIBError::IsNoAnswer), the pools close them, and the attaches are
//    tried as in any outage, each waiting for the server's first answer no
//    longer than the limit.
// So a call waits on a database that does not answer at most the limit and
// the watch's turn (for a limit below two seconds, half the limit and a
// second), and a slow request never takes the others' attachments with it.
//
// Ownership: the watch refers to the attachments (DatabaseImpl) it is given
// from WatchAttachment to UnwatchAttachment, which their owner calls before
// it frees them; its thread and its questions' are the process's, ended by
// StopWatchingWaits. Threads: any (an attachment's user, or a pool's thread
// for its idle work).
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/db/ibx.h"

namespace ibx_detail {

struct DatabaseImpl;

// A call waiting on `db`'s answer, for its scope; scopes nest, and the
// outermost under way times the wait, bounded by the deadline of the call on
// its thread, and names it (`statement`, its SQL, kept by the caller for
// the scope; null for other waits) if it is found slow. Nothing while no
// limit is set.
class WaitScope {
 public:
  explicit WaitScope(DatabaseImpl* db, const std::string* statement = nullptr);
  ~WaitScope();
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  DatabaseImpl* db_;
  const std::string* statement_;
  int64_t since_ = 0;  // what this scope set as the attachment's start of wait
};

void WatchAttachment(DatabaseImpl* db);
void UnwatchAttachment(DatabaseImpl* db) noexcept;
// Ends the watch's thread (EndFirebirdClient); it starts again when needed.
void StopWatchingWaits() noexcept;
// The error of a call or an attach that got no answer within `limit`.
EIBError NoAnswerError(std::chrono::milliseconds limit, const std::string& detail = {});

}  // namespace ibx_detail
