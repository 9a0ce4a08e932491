#pragma once
// How business code runs one statement: close the query or statement, set
// its SQL lines, bind the parameters, then open it (TIBQuery) or execute it
// (TIBSQL).
//
//   OpenSQL(query, {"SELECT * FROM PAIS", "WHERE PAIS_=:PAIS_"}, {{"PAIS_", codigo}});
//   const int filas = ExecSQL(sql, {"DELETE FROM PAIS WHERE PAIS_=:PAIS_"}, {{"PAIS_", codigo}});
//
// Binds that need code of their own (a row's binder, NULL for an empty code)
// go between SetSQL and Open / ExecSQL:
//
//   SetSQL(sql, {"UPDATE PAIS SET PAIS=:PAIS", "WHERE PAIS_=:PAIS_"});
//   EnlazarFila(sql);
//   return ExecSQL(sql);
//
// Ownership and lifetime: the helpers keep nothing. They work on the caller's
// query or statement; lines and values are read during the call only, so
// temporaries are fine. A SqlParam refers to its name and text without
// copying them: write bind lists in the call, do not keep them.
// Threads: those of the query itself (one thread at a time).
// Cost: the lines are copied into the SQL list, as adding them by hand does;
// setting the same text again keeps the prepared statement (and the values
// bound before: bind every parameter each time); rows stay in the query,
// nothing here copies them. Open and ExecQuery prepare by themselves: no
// Prepare() is needed first.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/datetime.h"

class TIBCustomSQL;
class TIBQuery;
class TIBSQL;

// Values whose C++ type does not say how to bind them: a DATE (the time of
// day is dropped), a TIMESTAMP, NULL.
struct SqlDate {
  TDateTime value;
};
struct SqlTimeStamp {
  TDateTime value;
};
// A single-precision value: the parameter carries the nearest float, so the
// column stores 123456.78125 for 123456.78.
struct SqlFloat {
  double value;
};
struct SqlNullValue {};
inline constexpr SqlNullValue SqlNull{};

// One parameter of a bind list: the name without ":" (any case) and a value
// whose kind follows its type: text, 32/64-bit integer, double, SqlFloat,
// SqlDate, SqlTimeStamp or SqlNull. A bare TDateTime, bool or char does not compile:
// say which kind the column wants (YesNo(), std::string(1, c), SqlDate{}).
class SqlParam {
 public:
  SqlParam(std::string_view name, std::string_view text) : name_(name), kind_(Kind::Text), text_(text) {}
  SqlParam(std::string_view name, const char* text) : SqlParam(name, std::string_view(text)) {}
  SqlParam(std::string_view name, int32_t v) : name_(name), kind_(Kind::Int32), int_(v) {}
  SqlParam(std::string_view name, int64_t v) : name_(name), kind_(Kind::Int64), int_(v) {}
  SqlParam(std::string_view name, double v) : name_(name), kind_(Kind::Double), real_(v) {}
  SqlParam(std::string_view name, SqlFloat v) : name_(name), kind_(Kind::Float), real_(v.value) {}
  SqlParam(std::string_view name, SqlDate v) : name_(name), kind_(Kind::Date), real_(v.value.Val) {}
  SqlParam(std::string_view name, SqlTimeStamp v) : name_(name), kind_(Kind::TimeStamp), real_(v.value.Val) {}
  SqlParam(std::string_view name, SqlNullValue) : name_(name), kind_(Kind::Null) {}
  SqlParam(std::string_view name, TDateTime) = delete;
  SqlParam(std::string_view name, bool) = delete;
  SqlParam(std::string_view name, char) = delete;

  // Sets the value on the statement's parameter of that name (EDatabaseError
  // when the SQL has none).
  void ApplyTo(TIBCustomSQL& s) const;
  std::string_view Name() const { return name_; }

 private:
  enum class Kind { Text, Int32, Int64, Double, Float, Date, TimeStamp, Null };
  std::string_view name_;
  Kind kind_;
  std::string_view text_;
  int64_t int_ = 0;
  double real_ = 0.0;
};

// A one-letter column: the letter, or NULL for character 0 (no text; CHAR(1)
// would turn an empty one into a blank). The bind refers to `letter`: pass a
// variable that outlives the statement's execution, not a temporary.
inline SqlParam SqlLetter(std::string_view name, const char& letter) {
  return letter ? SqlParam(name, std::string_view(&letter, 1)) : SqlParam(name, SqlNull);
}

// NULL when `nulo`, else the value (a text is referred to, not copied).
template <class V>
SqlParam SqlNullIf(bool nulo, std::string_view name, const V& v) {
  return nulo ? SqlParam(name, SqlNull) : SqlParam(name, v);
}

using SqlLines = std::initializer_list<std::string_view>;
using SqlParams = std::initializer_list<SqlParam>;

// Closes the query or statement, clears its SQL and adds the lines.
void SetSQL(TIBQuery& q, SqlLines lines);
void SetSQL(TIBSQL& s, SqlLines lines);

// Sets each value on its parameter.
void BindParams(TIBCustomSQL& s, SqlParams params);

// SetSQL, BindParams and Open: the query is left open on its first row.
TIBQuery& OpenSQL(TIBQuery& q, SqlLines lines, SqlParams params = {});

// Executes the statement as set and bound, closes it and returns the rows
// affected.
int ExecSQL(TIBSQL& s);
// SetSQL, BindParams and ExecSQL.
int ExecSQL(TIBSQL& s, SqlLines lines, SqlParams params = {});

// The upper case of a text column (`column`, at most `chars` characters) for
// a comparison in any letter case: "UPPER(CAST(column AS VARCHAR(chars)
// CHARACTER SET UTF8))". The column's own set may lack the upper case of a
// letter it holds (Windows-1252 has "\u0192" but not "\u0191"), and UPPER
// in that set then fails on that row, for every caller of the statement;
// in UTF8 every letter has its upper case. `column` comes from the code.
std::string UpperUnicodeSql(std::string_view column, int chars);
