/*
 * Walks a query's rows in order, handing each to a step with its index; the overload with SQL sets
 * and binds first, then runs the same walk.
 */
#include "foundation/cargarlista.h"

#include "platform/db/ibx.h"

namespace cargar_lista {

int Recorrer(TIBQuery& query, const Paso& paso) {
  try {
    query.Open();
    int indice = 0;
    for (query.First(); !query.Eof(); query.Next()) paso(query, indice++);
  } catch (...) {
    query.Close();  // closed as on success; the error goes on to the caller
    throw;
  }
  // Read while the query is still open, after the walk has reached the last row.
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

std::string Texto(TIBQuery& query, const char* columna) { return query.FieldByName(columna).AsString(); }

int Recorrer(TIBQuery& query, SqlLines lines, SqlParams params, const Paso& paso) {
  SetSQL(query, lines);
  BindParams(query, params);
  return Recorrer(query, paso);
}

}  // namespace cargar_lista
