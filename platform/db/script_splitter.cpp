/*
 * Breaks an SQL script into classified statements and turns named parameters into question marks,
 * each in one left-to-right pass. Both passes ask the same scanner at each position whether a
 * literal, quoted identifier or comment starts there and step over it whole, so a terminator or
 * colon inside one is not acted on. The splitter gathers text up to the current terminator, then
 * picks the statement's kind from its first words. No state outlives a call.
 */
#include "platform/db/script_splitter.h"

#include <cctype>

#include "platform/db/ibx.h"

namespace ibx_detail {
namespace {

// The cast matters for bytes above 127: isalnum is undefined for the negative values they have
// where char is signed.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Length of the quoted section or comment that starts at i (0 when none).
// A section left open runs to the end of the text.
size_t SkipQuotedOrComment(const std::string& s, size_t i) {
  char c = s[i];
  if (c == '\'' || c == '"') {
    size_t j = i + 1;
    while (j < s.size()) {
      // Two quotes in a row stand for one inside the section, so the scan goes on: 'it''s'
      // measures 7, not 4.
      if (s[j] == c) {
        if (j + 1 < s.size() && s[j + 1] == c) {
          j += 2;
          continue;
        }  // doubled quote
        return j + 1 - i;
      }
      ++j;
    }
    return s.size() - i;
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    // The newline is left out of the length, so the caller still copies it.
    size_t j = s.find('\n', i);
    return (j == std::string::npos ? s.size() : j) - i;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    size_t j = s.find("*/", i + 2);
    return (j == std::string::npos ? s.size() : j + 2) - i;
  }
  return 0;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::vector<std::string> Words(const std::string& s, size_t max) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size() && out.size() < max) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) {
      std::string w = s.substr(i, j - i);
      for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
      out.push_back(w);
    }
    i = j;
  }
  return out;
}

// The n-th blank-separated word, as written.
std::string RawWord(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t k = 0;; ++k) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    // No word left: this is what ends the loop when n is past the last word.
    if (j == i) return {};
    if (k == n) return s.substr(i, j - i);
    i = j;
  }
}

}  // namespace

std::vector<ScriptStatement> SplitScript(const std::string& script) {
  std::vector<ScriptStatement> out;
  std::string term = ";";
  std::string cur;
  auto finish = [&]() {
    std::string text = Trim(cur);
    cur.clear();
    // Drops the empty pieces left by a comment alone or by two terminators in a row, and
    // guarantees that w[0] exists below.
    if (text.empty()) return;
    auto w = Words(text, 3);
    ScriptStatement st;
    st.text = text;
    if (w.size() >= 2 && w[0] == "SET" && w[1] == "TERM") {
      // The new terminator is the first word after SET TERM.
      std::string rest = w.size() >= 3 ? RawWord(text, 2) : std::string();
      if (rest.empty()) throw EDatabaseError("SET TERM without a terminator");
      // Kept as written, since the terminator is matched by exact case. After "SET TERM ^ ;" the
      // text runs to each ^, until "SET TERM ; ^" brings the semicolon back. The command itself is
      // not returned.
      term = rest;
      return;
    }
    // The word count must match exactly: COMMIT RETAIN or COMMIT WORK RETAIN has a further word
    // and stays Sql, to be run as written.
    if (w[0] == "COMMIT" && (w.size() == 1 || (w.size() == 2 && w[1] == "WORK"))) {
      st.kind = ScriptStatement::Kind::Commit;
    } else if (w[0] == "ROLLBACK" && (w.size() == 1 || (w.size() == 2 && w[1] == "WORK"))) {
      st.kind = ScriptStatement::Kind::Rollback;
    } else if (w[0] == "SET" && w.size() >= 2 &&
               (w[1] == "AUTODDL" || w[1] == "NAMES" || w[1] == "SQL" || w[1] == "ECHO" || w[1] == "BAIL" ||
                w[1] == "LIST" || w[1] == "WARNINGS" || w[1] == "WNG" || w[1] == "STATS" || w[1] == "PLAN" ||
                w[1] == "COUNT" || w[1] == "HEADING" || w[1] == "BLOB" || w[1] == "BLOBDISPLAY" || w[1] == "TIME")) {
      st.kind = ScriptStatement::Kind::Ignored;
    }
    out.push_back(std::move(st));
  };

  size_t i = 0;
  while (i < script.size()) {
    char c = script[i];
    if (size_t n = SkipQuotedOrComment(script, i)) {
      if (c == '-' || c == '/') {
        cur += ' ';  // comments are dropped
      } else {
        cur.append(script, i, n);
      }
      i += n;
      continue;
    }
    if (script.compare(i, term.size(), term) == 0) {
      finish();
      i += term.size();
      continue;
    }
    cur += c;
    ++i;
  }
  // The last statement may lack a terminator.
  finish();
  return out;
}

std::string RewriteParams(const std::string& sql, std::vector<std::string>& names) {
  names.clear();
  std::string out;
  out.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    if (size_t n = SkipQuotedOrComment(sql, i)) {
      out.append(sql, i, n);
      i += n;
      continue;
    }
    char c = sql[i];
    if (c == ':' && i + 1 < sql.size()) {
      if (sql[i + 1] == '"') {
        size_t end = sql.find('"', i + 2);
        if (end != std::string::npos) {
          // One entry per placeholder, repeats included: "A=:X OR B=:X" gives "A=? OR B=?" and the
          // names X, X.
          names.push_back(sql.substr(i + 2, end - i - 2));
          out += '?';
          i = end + 1;
          continue;
        }
      } else if (IsIdentChar(sql[i + 1])) {
        size_t j = i + 1;
        while (j < sql.size() && IsIdentChar(sql[j])) ++j;
        names.push_back(sql.substr(i + 1, j - i - 1));
        out += '?';
        i = j;
        continue;
      }
    }
    // Also reached by a colon that starts no name, which stays in the text.
    out += c;
    ++i;
  }
  return out;
}

}  // namespace ibx_detail
