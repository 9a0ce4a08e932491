// fbclient's statement entry points for the whole test program, noting what
// they run for SentenciasEjecutadas (sentencias_ejecutadas.h) and handing on
// to the library's own.
#include "sentencias_ejecutadas.h"

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short len,
                                       const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const ISC_SCHAR*,
                            unsigned short, XSQLDA*);
  static const Fn siguiente = SentenciasEjecutadas::detalle::Siguiente<Fn>("isc_dsql_prepare");
  const ISC_STATUS r = siguiente(st, tr, stmt, len, sql, dialect, out);
  if (!r) {
    std::lock_guard lock(SentenciasEjecutadas::detalle::mutex);
    SentenciasEjecutadas::detalle::preparadas[*stmt] = len ? std::string(sql, len) : std::string(sql);
  }
  return r;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt, unsigned short dialect,
                                       const XSQLDA* in) {
  using Fn = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
  static const Fn siguiente = SentenciasEjecutadas::detalle::Siguiente<Fn>("isc_dsql_execute");
  return SentenciasEjecutadas::detalle::Ejecutar(stmt, [&] { return siguiente(st, tr, stmt, dialect, in); });
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* st, isc_tr_handle* tr, isc_stmt_handle* stmt,
                                        unsigned short dialect, const XSQLDA* in, const XSQLDA* out) {
  using Fn =
      ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*, const XSQLDA*);
  static const Fn siguiente = SentenciasEjecutadas::detalle::Siguiente<Fn>("isc_dsql_execute2");
  return SentenciasEjecutadas::detalle::Ejecutar(stmt, [&] { return siguiente(st, tr, stmt, dialect, in, out); });
}

}  // extern "C"
