#pragma once
// Test hooks of the Firebird access layer beside FailNextStatementForTesting
// (platform/db/ibx.h): a step that fails as though the engine had answered
// it with an error of the test's choice, without reaching the engine.
// Nothing is owned; what is set stays until the step it names takes it.
// Threads: any.
#include <string>

// The next commit (a retaining one too) of a transaction on an attachment
// opened by the name `databaseName` fails with the status that holds the
// error code `iscCode` (with `text` as its argument when given); it is not
// carried out, and the transaction stays for the caller to roll back. The
// layer treats it as any error of the engine.
void FailNextCommitForTesting(const std::string& databaseName, long iscCode, const std::string& text = {});

// The next commit of a transaction on an attachment opened by the name
// `databaseName` is held until the deadline of the call on its thread
// (platform/deadline.h) has passed, carried out or not as `carriedOut` says,
// and answered as a lost connection (isc_net_read_err): what a caller sees
// of a server stopped in the middle of its commit. Not carried out, the
// transaction stays for the caller to roll back.
void LoseNextCommitForTesting(const std::string& databaseName, bool carriedOut);

// The next `times` detaches of attachments opened by the name `databaseName`
// fail with the status that holds `iscCode`, without reaching the engine
// (times 0 clears it).
void FailNextDetachForTesting(const std::string& databaseName, long iscCode, int times = 1);

// The next attach by the name `databaseName` fails with the status that holds
// `iscCode` (with `text` as its argument when given), without reaching the
// engine.
void FailNextAttachForTesting(const std::string& databaseName, long iscCode, const std::string& text = {});

// The next close of a server cursor (a statement's, or its transaction's at
// a commit or rollback) on an attachment opened by the name `databaseName`
// fails with the status that holds `iscCode`, without reaching the engine:
// the client library still counts that cursor open, as after a close that
// the connection's loss cut short.
void FailNextCursorCloseForTesting(const std::string& databaseName, long iscCode);
