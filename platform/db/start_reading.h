#pragma once
// A value that a layer above reads with the schema's change counter when a
// transaction starts (StatementCache in ibx_internal.h reads that counter
// there), so that a call whose first need is such a value runs one statement
// for both instead of two.
//
//   ReadAtTransactionStart(q.Database(), "GEN_ID(SEQ_X, 0)");   // from its next start on
//   std::optional<int64_t> v = ValueReadAtStart(q.Transaction(), "GEN_ID(SEQ_X, 0)");
//
// What is read: the expression, one integer, in the same statement as the
// counter, on the transaction just started and before any other statement
// of it. Only an attachment that keeps prepared statements on a database
// with the counter reads it; one expression per attachment (a later one
// takes its place), dropped for good when the database refuses it.
// Ownership and lifetime: the attachment keeps the expression while it is
// attached; the value lives with the transaction's start. Threads: those of
// the attachment and the transaction.
#include <cstdint>
#include <optional>
#include <string>

class TIBDatabase;
class TIBTransaction;

// From db's next transaction start on, read `expression` there too.
void ReadAtTransactionStart(TIBDatabase& db, const std::string& expression);

// What `expression` gave when tr last started: none when tr is not active,
// or its start did not read that expression.
std::optional<int64_t> ValueReadAtStart(const TIBTransaction& tr, const std::string& expression);
