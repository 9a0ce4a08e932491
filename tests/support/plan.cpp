/*
 * Asks the engine for a statement's plan by preparing it without executing it, and lists the
 * statement texts of an attachment. PlanDe works through raw client handles that Preparacion holds
 * for one call; SentenciasPreparadas runs an ordinary query on the caller's transaction.
 */
#include "plan.h"

#include <ibase.h>

#include <string>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/ibx_internal.h"

namespace {

// A read-only transaction and a statement handle on the attachment, ended
// and freed on the way out.
struct Preparacion {
  explicit Preparacion(TIBDatabase& bd) : db(bd.impl()->handle) {
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    ISC_STATUS_ARRAY st;
    if (isc_start_transaction(st, &tr, 1, &db, short(sizeof tpb), tpb)) ibx_detail::RaiseStatus(st);
    if (isc_dsql_allocate_statement(st, &db, &stmt)) ibx_detail::RaiseStatus(st);
  }
  ~Preparacion() {
    ISC_STATUS_ARRAY st;
    // A zero handle was never obtained and is skipped; the statement goes before its transaction.
    if (stmt) isc_dsql_free_statement(st, &stmt, DSQL_drop);
    if (tr) isc_rollback_transaction(st, &tr);
  }
  Preparacion(const Preparacion&) = delete;
  Preparacion& operator=(const Preparacion&) = delete;

  isc_db_handle db;
  isc_tr_handle tr = 0;
  isc_stmt_handle stmt = 0;
};

}  // namespace

std::string PlanDe(TIBDatabase& bd, const std::string& sql) {
  Preparacion p(bd);
  ISC_STATUS_ARRAY st;
  if (isc_dsql_prepare(st, &p.tr, &p.stmt, 0, sql.c_str(), 3, nullptr)) ibx_detail::RaiseStatus(st, sql);
  const char item = isc_info_sql_get_plan;
  std::vector<char> respuesta(64 * 1024);
  if (isc_dsql_sql_info(st, &p.stmt, 1, &item, short(respuesta.size() - 1), respuesta.data()))
    ibx_detail::RaiseStatus(st, sql);
  // The reply is an item byte, a two-byte length with the low byte first, then the text: 17, 0
  // announces 17 characters from offset 3. Another first byte means there is no plan.
  if (respuesta[0] != isc_info_sql_get_plan) return std::string();
  const int largo = isc_vax_integer(respuesta.data() + 1, 2);
  std::string plan(respuesta.data() + 3, size_t(largo));
  plan.erase(0, plan.find_first_not_of("\r\n"));
  return plan;
}

std::vector<std::string> SentenciasPreparadas(TIBDatabase& bd, TIBTransaction& tr) {
  // The excluded prefix is this query's own beginning, so it never lists itself, even when kept
  // from an earlier call.
  const char* const kMonitor = "SELECT MON$SQL_TEXT FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                               "AND MON$SQL_TEXT NOT STARTING WITH 'SELECT MON$SQL_TEXT FROM MON$STATEMENTS'";
  TIBQuery q(bd, tr);
  q.SQL.Add(kMonitor);
  std::vector<std::string> textos;
  for (q.Open(); !q.Eof(); q.Next()) textos.push_back(q.Fields(0).AsString());
  q.Close();
  return textos;
}
