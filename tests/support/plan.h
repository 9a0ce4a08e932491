#pragma once
// The plans the engine chooses for the statements an attachment runs, read
// through fbclient (isc_info_sql_get_plan), for tests and benchmarks that
// check a look-up reads through an index rather than the whole table.
//
//   for (const std::string& texto : SentenciasPreparadas(db, tr))
//     EXPECT_EQ(PlanDe(db, texto).find("CLIENTE NATURAL"), std::string::npos);
//
// Nothing is kept: each call prepares on a read-only transaction of its own
// on `db` (connected) and frees what it made. Raises EIBError when the
// engine refuses. Threads: the attachment's.
#include <string>
#include <vector>

class TIBDatabase;
class TIBTransaction;

// The engine's plan for `sql` ("PLAN (CLIENTE INDEX (IX_CLIENTE_NIF))"),
// without the leading line break; "" for a statement without one.
std::string PlanDe(TIBDatabase& db, const std::string& sql);

// The texts of the statements the attachment `db` holds prepared (kept for
// reuse or in use), as the monitoring tables show them at the first look of
// `tr`, parameters as "?"; the monitoring statement itself left out. On the
// transaction of the statements looked for: a database without the schema's
// change counter keeps statements within one transaction only.
std::vector<std::string> SentenciasPreparadas(TIBDatabase& db, TIBTransaction& tr);
