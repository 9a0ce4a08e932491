#pragma once
// The real TCorvanaSvc behind an in-process HTTPS server on a free port, over
// a fixture hotel database, for the REST tests of the API methods.
//
//   ApiServer api(schema::Kind::HotelV4);
//   Reply r = api.Get("GetPaises");            // GET /cloud/service/TCorvanaSvc/GetPaises
//   std::vector<std::string> lines = api_test::Lines(r);
#include <memory>
#include <string>
#include <vector>

#include "foundation/svccontext.h"
#include "platform/db/pool.h"
#include "platform/rest/server.h"
#include "platform/rest_test_support.h"
#include "support/testdb.h"

namespace api_test {

// What the global data module gives the API: a pooled attachment per call on
// the fixture database and the database's major version, read from its
// APP_VERSION row when the context is made (0 without a row).
class FixtureContext : public TSvcContext {
 public:
  explicit FixtureContext(TestDb& db);
  TConfigAlmacen* GetConfigAlmacen() override { return nullptr; }
  std::unique_ptr<TIBLease> AbrirConexionHotel() override { return pool_.Acquire(); }
  int GetVersionBD() const override { return version_; }

 private:
  TIBConnectionPool pool_;
  int version_ = 0;
};

// A fixture database, its context, and the server with TCorvanaSvc made on
// that context (no process-wide context is installed). Calls go through one
// kept-alive TLS connection and continue one REST session.
class ApiServer {
 public:
  // prepare runs on the fixture database before the server starts (rows to
  // add, tables to drop); it commits its own work.
  explicit ApiServer(schema::Kind kind, const std::function<void(TestDb&)>& prepare = {});
  ~ApiServer();

  // GET /cloud/service/TCorvanaSvc/<path> in the current session.
  rest_test::Reply Get(const std::string& path);
  // The same request sent with the given headers only (no session of ours).
  rest_test::Reply GetWith(const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& headers);

  TestDb& Db() { return *db_; }
  rest::Server& Server() { return *server_; }
  const rest_test::LogSink& Log() const { return log_; }
  const std::string& SessionId() const { return session_; }

 private:
  std::unique_ptr<TestDb> db_;
  std::unique_ptr<FixtureContext> context_;
  rest_test::LogSink log_;
  std::unique_ptr<rest::Server> server_;
  std::unique_ptr<rest_test::Client> client_;
  std::string session_;
};

// The result values of a 200 reply ({"result":[...]}), parsed; throws when
// the body is not such a reply.
std::string ResultText(const rest_test::Reply& r);  // result[0] as a JSON string
std::vector<std::string> Lines(const rest_test::Reply& r);  // result[0] as a marshalled string list

}  // namespace api_test
