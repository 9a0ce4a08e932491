#pragma once
// Small helpers of the room classes for building and running statements.
#include <initializer_list>
#include <string>

#include "platform/db/ibx.h"

namespace roomsql {

// Closes the query or statement and replaces its text with `lines`.
inline void SetQuery(TIBQuery& q, std::initializer_list<std::string> lines) {
  q.Close();
  q.SQL.Clear();
  for (const auto& l : lines) q.SQL.Add(l);
}
inline void SetStatement(TIBSQL& s, std::initializer_list<std::string> lines) {
  s.Close();
  s.SQL.Clear();
  for (const auto& l : lines) s.SQL.Add(l);
}
inline void PrepareIfNeeded(TIBCustomSQL& s) {
  if (!s.Prepared()) s.Prepare();
}
// Executes the statement, closes it and returns the rows affected.
inline int ExecAndClose(TIBSQL& s) {
  s.ExecQuery();
  const int filas = s.RowsAffected();
  s.Close();
  return filas;
}

}  // namespace roomsql
