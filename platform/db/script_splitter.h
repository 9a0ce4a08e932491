#pragma once
// Reading SQL text the way the engine does: string literals, quoted
// identifiers and comments are skipped when looking for parameters and for
// statement terminators.
#include <string>
#include <vector>

namespace ibx_detail {

struct ScriptStatement {
  enum class Kind { Sql, Commit, Rollback, Ignored };
  Kind kind = Kind::Sql;
  std::string text;  // comments removed, trimmed
};

// Splits a script on ";" or the terminator chosen by "SET TERM x ;". isql
// settings (SET AUTODDL, SET NAMES, SET SQL DIALECT ...) come back as Ignored,
// "COMMIT [WORK]" and "ROLLBACK [WORK]" as their own kinds.
std::vector<ScriptStatement> SplitScript(const std::string& script);

// Replaces ":NAME" (or :"Name") by "?" outside literals and comments. `names`
// gets one name per placeholder, in order.
std::string RewriteParams(const std::string& sql, std::vector<std::string>& names);

}  // namespace ibx_detail
