#pragma once
// The watch of the waits on the databases (SetDatabaseWaitLimit,
// platform/db/reachability.h): a call into an attachment that waits for the
// database's answer (a statement, a fetch, a commit, a detach) runs in a
// WaitScope, and a thread of the process looks at every watched attachment's
// wait once a turn (a tenth of the limit, from 50 to 500 ms).
//
//   WatchAttachment(db);             // at its attach
//   { WaitScope wait(db); isc_dsql_fetch(...); }
//   UnwatchAttachment(db);           // at the end of its detach
//
// When a wait passes the limit and no attachment of the process to that
// database has had an answer for half the limit, the database does not
// answer (a server stopped or hung): it is lost (DatabaseDidNotAnswer, the
// listener hears "no answer from the database within N s"), and every
// attachment of the process to it is broken and cut (fb_cancel_operation,
// abort): the call that waited and every call on those attachments fail at
// once as lost connections (EIBError::IsNoAnswer), the pools close them,
// and the attaches are tried as in any outage, each waiting for the
// server's first answer no longer than the limit. While the database
// answers the other attachments, only the one that waited is cut (its
// call's loss begins an outage that the next attach ends), so that one slow
// request never takes the others' with it. So a call waits on the database
// at most the limit and the watch's turn.
//
// Ownership: the watch refers to the attachments (DatabaseImpl) it is given
// from WatchAttachment to UnwatchAttachment, which their owner calls before
// it frees them; its thread is the process's, ended by StopWatchingWaits.
// Threads: any (an attachment's user, or a pool's thread for its idle work).
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/db/ibx.h"

namespace ibx_detail {

struct DatabaseImpl;

// A call waiting on `db`'s answer, for its scope; scopes nest, and the
// outermost under way times the wait. Nothing while no limit is set.
class WaitScope {
 public:
  explicit WaitScope(DatabaseImpl* db);
  ~WaitScope();
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  DatabaseImpl* db_;
  int64_t since_ = 0;  // what this scope set as the attachment's start of wait
};

void WatchAttachment(DatabaseImpl* db);
void UnwatchAttachment(DatabaseImpl* db) noexcept;
// Ends the watch's thread (EndFirebirdClient); it starts again when needed.
void StopWatchingWaits() noexcept;
// The error of a call or an attach that got no answer within `limit`.
EIBError NoAnswerError(std::chrono::milliseconds limit, const std::string& detail = {});

}  // namespace ibx_detail
