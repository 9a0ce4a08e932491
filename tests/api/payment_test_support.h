#pragma once
// Helpers of the payment-gateway and billing tests: calls with their
// arguments in the path, the integer result, and the rows a test reads back
// from the fixture database (committed data only, each read in a transaction
// of its own). Nothing is kept; any thread.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "support/filas.h"

namespace payment_test {

// "<method>/<arg1>/<arg2>..." with every argument one path segment.
inline std::string Path(const std::string& method, std::initializer_list<std::string> args) {
  std::string path = method;
  for (const std::string& a : args) {
    path += '/';
    path += SegmentoURL(a);
  }
  return path;
}

// result[0] of a 200 reply as an integer; throws on any other reply.
inline int IntResult(const rest_test::Reply& r) {
  if (r.status != 200) throw std::runtime_error("status " + std::to_string(r.status) + ": " + r.body);
  return nlohmann::json::parse(r.body).at("result").at(0).get<int>();
}

// Every row of the SELECT as its columns' texts joined by "|" ("<null>" for
// NULL), read in a transaction of its own.
inline std::vector<std::string> Rows(TestDb& db, const std::string& select) { return FilasConfirmadas(db, select); }

inline std::string One(TestDb& db, const std::string& select) {
  const std::vector<std::string> rows = Rows(db, select);
  return rows.empty() ? "<none>" : rows.front();
}

// The log lines written so far whose text starts with `prefix`.
inline std::vector<std::string> LogLines(const api_test::ApiServer& api, const std::string& prefix, int level = -1) {
  std::vector<std::string> lines;
  for (const auto& [lvl, text] : api.Log().Lines())
    if ((level < 0 || lvl == level) && text.rfind(prefix, 0) == 0) lines.push_back(text);
  return lines;
}

}  // namespace payment_test
