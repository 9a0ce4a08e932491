/*
 * Carries out the bind lists and the set, bind and run steps for one statement. Values travel as
 * SqlParam objects, whose kind picks the setter on the statement's parameter. The SQL must be set
 * before binding, because parameters are looked up by name in the statement.
 */
#include "platform/db/statement.h"

#include <string>

#include "platform/db/ibx.h"

void SqlParam::ApplyTo(TIBCustomSQL& s) const {
  TParam& p = s.ParamByName(std::string(name_));
  switch (kind_) {
    case Kind::Text: p.SetString(std::string(text_)); break;
    // Lossless: this kind is built from an int32_t.
    case Kind::Int32: p.SetInteger(int32_t(int_)); break;
    case Kind::Int64: p.SetInt64(int_); break;
    case Kind::Double: p.SetDouble(real_); break;
    case Kind::Float: p.SetFloat(static_cast<float>(real_)); break;
    case Kind::Date: p.SetDate(TDateTime(real_)); break;
    case Kind::TimeStamp: p.SetDateTime(TDateTime(real_)); break;
    case Kind::Null: p.Clear(); break;
  }
}

namespace {

void ReplaceLines(TIBCustomSQL& s, SqlLines lines) {
  s.SQL.Clear();
  for (std::string_view l : lines) s.SQL.Add(std::string(l));
}

}  // namespace

// Closes before the lines change, so no open result is left over the new text.
void SetSQL(TIBQuery& q, SqlLines lines) {
  q.Close();
  ReplaceLines(q, lines);
}

void SetSQL(TIBSQL& s, SqlLines lines) {
  s.Close();
  ReplaceLines(s, lines);
}

// Binds in list order; a name the SQL lacks raises there, with the earlier values already set.
void BindParams(TIBCustomSQL& s, SqlParams params) {
  for (const SqlParam& p : params) p.ApplyTo(s);
}

TIBQuery& OpenSQL(TIBQuery& q, SqlLines lines, SqlParams params) {
  SetSQL(q, lines);
  BindParams(q, params);
  q.Open();
  return q;
}

int ExecSQL(TIBSQL& s) {
  s.ExecQuery();
  // Read before Close, while the execution's result is still current.
  const int filas = s.RowsAffected();
  s.Close();
  return filas;
}

int ExecSQL(TIBSQL& s, SqlLines lines, SqlParams params) {
  SetSQL(s, lines);
  BindParams(s, params);
  return ExecSQL(s);
}

std::string UpperUnicodeSql(std::string_view column, int chars) {
  // column goes into the SQL unquoted and unchecked, so it may also be an expression such as
  // P.NAME.
  return "UPPER(CAST(" + std::string(column) + " AS VARCHAR(" + std::to_string(chars) + ") CHARACTER SET UTF8))";
}

bool EIBError::IsKeyOrLockConflict() const {
  // Any code not listed counts as no conflict.
  switch (IBErrorCode) {
    case 335544665:  // unique key violation
    case 335544349:  // duplicate value in a unique index
    case 335544345:  // lock conflict on a no-wait transaction
    case 335544336:  // deadlock
    case 335544451:  // update conflict with a concurrent update
    case 335544878:  // concurrent transaction
      return true;
    default: return false;
  }
}
