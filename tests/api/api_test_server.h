#pragma once
// The real TCorvanaSvc behind an in-process HTTPS server on a free port, over
// a fixture hotel database, for the REST tests of the API methods.
//
//   ApiServer api(schema::Kind::HotelV4);
//   Reply r = api.Get("GetPaises");            // GET /cloud/service/TCorvanaSvc/GetPaises
//   std::vector<std::string> lines = api_test::Lines(r);
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/cuentaintentos.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "platform/inifile.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"
#include "support/fake_svc_context.h"
#include "support/testdb.h"

namespace api_test {

// What the global data module gives the API: a pooled attachment per call on
// the fixture database, the database's major version (read from its
// APP_VERSION row when the context is made, 0 without a row), the settings
// store over the fixture's CONFIG table (read through a transaction of its
// own, so rows a test commits are seen by the next call) and a
// "CorvanaSvc.ini" of the test's own in the fixture's folder, empty at first.
// The methods' log lines go to `onLog` when one is given. The mobile methods
// get the company list a test sets (none at first) and session data modules
// as the service makes them, each on its own connection. With the tests' own
// Firebird server (support/testdb.h) every attachment goes through it, the
// session modules' with the server's password.
class FixtureContext : public FakeSvcContext {
 public:
  explicit FixtureContext(TestDb& db, std::function<void(int, const std::string&)> onLog = {});
  void EscribirLog(uint8_t nivel, const std::string& texto) noexcept override {
    if (onLog_) onLog_(nivel, texto);
  }

 private:
  std::function<void(int, const std::string&)> onLog_;
};

// A fixture database, its context, and the server with TCorvanaSvc made on
// that context (no process-wide context is installed). Calls go through one
// kept-alive TLS connection and continue one REST session.
class ApiServer {
 public:
  // prepare runs on the fixture database before the server starts (rows to
  // add, tables to drop); it commits its own work. configure changes the
  // server's settings before it starts (trusted proxies, bounds).
  explicit ApiServer(schema::Kind kind, const std::function<void(TestDb&)>& prepare = {},
                     const std::function<void(rest::ServerConfig&)>& configure = {});
  ~ApiServer();

  // GET /cloud/service/TCorvanaSvc/<path> in the current session, with the
  // extra headers given (the mobile app's "Authorization: Basic" for ZEKT).
  rest_test::Reply Get(const std::string& path, const std::vector<std::pair<std::string, std::string>>& extra = {});
  // POST of `body` (a JSON value or {"_parameters":[...]}) in the current session.
  rest_test::Reply Post(const std::string& path, const std::string& body,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
  // The same request sent with the given headers only (no session of ours).
  rest_test::Reply GetWith(const std::string& path, const std::vector<std::pair<std::string, std::string>>& headers);

  // The client address the server's calls see from now on ("" for the real
  // one, 127.0.0.1): a caller from elsewhere on a machine whose clients are
  // all on loopback (rest::ServerConfig::TestPeerAddress).
  void SetClientAddress(const std::string& address);

  TestDb& Db() { return *db_; }
  // The service's settings file as the methods read it (written at once).
  TIniFile& Ini() { return *context_->GetIniServicio(); }
  TConfigAlmacen& Config() { return *context_->GetConfigAlmacen(); }
  FixtureContext& Context() { return *context_; }
  rest::Server& Server() { return *server_; }
  // The transport's log lines and the methods' own, in the order written.
  const rest_test::LogSink& Log() const { return log_; }
  const std::string& SessionId() const { return session_; }
  // The REST session most recently started (nullptr before any); it lives
  // until the server ends. Its values may be read after a reply.
  rest::Session* LastSession() const { return lastSession_.load(); }

 private:
  std::unique_ptr<TestDb> db_;
  std::unique_ptr<FixtureContext> context_;
  rest_test::LogSink log_;
  std::unique_ptr<rest::Server> server_;
  std::unique_ptr<rest_test::Client> client_;
  std::string session_;
  std::atomic<rest::Session*> lastSession_{nullptr};
  std::mutex addressMu_;
  std::string clientAddress_;
};

// The result values of a 200 reply ({"result":[...]}), parsed; throws when
// the body is not such a reply.
std::string ResultText(const rest_test::Reply& r);          // result[0] as a JSON string
std::vector<std::string> Lines(const rest_test::Reply& r);  // result[0] as a marshalled string list
int ResultInt(const rest_test::Reply& r);                   // result[0] as a JSON integer

// What an access section of CorvanaSvc.ini ([Web], [Pasarela]) sets, for the
// tables of the access tests: addresses, a user, or neither ("").
struct AccessSetting {
  const char* name;
  const char* ips;
  const char* usuario;
};

// The access section `seccion` of the settings file ([Web], [Pasarela]) asks
// for the Basic pair `usuario`:`password` (scrambled as the file keeps it).
void PedirPar(TIniFile& ini, const char* seccion, const char* usuario, const char* password);

// The process's bounds on log-in attempts (api/limitelogin.h,
// api/limiterecuperaciones.h, api/limitecredenciales.h,
// api/fallosdireccion.h) emptied, and all on the clock `reloj` (empty: their
// own), with the day of the line of a site that passes no guest's address
// (api/acceso.h), which is forgotten.
void VaciarLimites();
void RelojLimites(const api::RelojLimite::Fuente& reloj);

// The process's bounds on log-in attempts empty and on the
// clock `now` (the test's to move) for the value's life; empty and on their
// own clock again after it.
class LimiteConReloj {
 public:
  explicit LimiteConReloj(const std::chrono::system_clock::time_point& now);
  ~LimiteConReloj();
  LimiteConReloj(const LimiteConReloj&) = delete;
  LimiteConReloj& operator=(const LimiteConReloj&) = delete;
};

// Room type TRI ("Triple", sold on the web) with its three rooms 501 to 503
// on sale, committed: a newer-generation fixture's stock for booking saves.
void TipoTriple(TestDb& db);

}  // namespace api_test
