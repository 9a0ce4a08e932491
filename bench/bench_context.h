#pragma once
// The real TCorvanaSvc served over HTTPS in a benchmark program: what the
// service's data module gives the API (support/fake_svc_context.h with
// pooled attachments on the benchmark's database, its major version and the
// settings over its CONFIG table, with a CorvanaSvc.ini in the benchmark's
// folder) and the server with the service's session hooks, on the transport
// tests' certificate. For the mobile app's methods a benchmark sets the
// context's company list and session data modules before the server serves
// calls.
// ServedHotel builds a hotel database of the newer generation in a folder of
// its own and serves it; SiteCaller is one booking-site caller on it.
// Ownership and lifetime: BenchService owns the context and the server and
// ends the server (waiting for running calls) before the context; a
// ServedHotel owns its folder, database and service; a SiteCaller its TLS
// connection (bench/site_connection.h) and REST session, and must end before the server.
// Threads: the pool and the log serve any thread; the settings store is used
// as the service uses it.
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "api/corvanasvc.h"
#include "bench/bare_fbclient.h"
#include "bench/site_connection.h"
#include "foundation/svccontext.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"
#include "support/fake_svc_context.h"

namespace bench {

struct BenchService {
  std::unique_ptr<FakeSvcContext> context;
  std::unique_ptr<rest::Server> server;

  // What a benchmark adds to the server's configuration before it starts
  // (a hook of its own around the service's).
  using Ajuste = std::function<void(rest::ServerConfig&)>;

  // The database at `path` (already built), the settings in `folder`;
  // `workers` threads run the calls. Error lines go to stderr.
  BenchService(const std::string& folder, const std::string& path, int workers, const Ajuste& ajuste = {}) {
    context = std::make_unique<FakeSvcContext>();
    context->AbrirHotel(path);
    context->versionBD = MajorVersion(path);
    context->AbrirConfig(path, folder + "/QEWA.ini");
    context->AbrirIni(folder + "/CorvanaSvc.ini");
    // As many I/O threads as the service has.
    rest::ServerConfig config = rest_test::TestServerConfig(workers, rest::ServerConfig{}.IoThreads);
    config.OnLog = [](int level, const std::string& text) {
      if (level >= 2) std::fprintf(stderr, "%s\n", text.c_str());
    };
    config.OnSessionConnect = [this](rest::Session& s) { CrearConexionSesion(s, *context); };
    config.OnCallEnd = [](rest::Session& s) { DevolverConexionSesion(s); };
    if (ajuste) ajuste(config);
    server = std::make_unique<rest::Server>(config);
    server->AddClass(ClaseCorvanaSvc(*context));
    server->Start(0);
  }
  ~BenchService() {
    server.reset();  // waits for running calls before their context goes
    context.reset();
  }
  BenchService(const BenchService&) = delete;
  BenchService& operator=(const BenchService&) = delete;
};

// The version row of the schema's own seed: the newer generation at the
// version the service requires (9.0.5.0).
inline constexpr const char* kVersionServicio =
    "INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (9, 0, 5, 0);\n";

// The hotel database built from `script` with that version row, and the
// service on it with `workers` threads. With `server` ("host/port" of a
// Firebird server that can reach this folder, and ISC_USER / ISC_PASSWORD in
// the environment) the file is built here, then handed to that server, and
// the service opens it through the server.
struct ServedHotel {
  BenchDir dir;
  std::string path = dir.path + "/hotel.fdb";
  std::unique_ptr<BenchService> served;

  ServedHotel(const std::string& script, int workers, const std::string& server = {},
              const BenchService::Ajuste& ajuste = {}) {
    BuildHotelDatabase(path, script + kVersionServicio);
    if (!server.empty()) {
      // The server runs as a user of its own.
      if (chmod(dir.path.c_str(), 0777) != 0 || chmod(path.c_str(), 0666) != 0)
        throw std::runtime_error("cannot open " + path + " to the server");
      path = server + ":" + path;
    }
    served = std::make_unique<BenchService>(dir.path, path, workers, ajuste);
  }
};

// One booking-site caller: its kept-alive TLS connection and REST session.
class SiteCaller {
 public:
  // On 127.0.0.1:port, trusting the test certificate or those of `caFile`.
  explicit SiteCaller(int port, const std::string& caFile = {}) : connection_(port, caFile) {}

  // GET of the method path; the reply's first result as text. Throws unless 200.
  std::string Call(const std::string& path) {
    const auto header = rest_test::SessionHeader(session_);
    rest_test::Reply r = connection_.Get("/cloud/service/TCorvanaSvc/" + path, session_.empty() ? nullptr : &header);
    if (r.status != 200) throw std::runtime_error(path + ": status " + std::to_string(r.status) + ": " + r.body);
    session_ = rest_test::SessionOf(r.pragma);
    return PrimerResultado(r.body);
  }

  // The first result of a reply {"result":["…",…]} as text. The site only
  // hands the text on, so a caller takes it out without a JSON tree of the
  // whole reply (the calendar's is over 100 KB); a reply of another shape, or
  // with \u escapes, goes through the JSON parser.
  static std::string PrimerResultado(const std::string& body) {
    static constexpr std::string_view kInicio = "{\"result\":[\"";
    if (body.compare(0, kInicio.size(), kInicio) == 0) {
      // One pass, written in place: the calendar's text has an escape every
      // few characters.
      std::string texto(body.size(), '\0');
      char* out = texto.data();
      const char* p = body.data() + kInicio.size();
      const char* const fin = body.data() + body.size();
      while (p < fin) {
        const char c = *p++;
        if (c != '"' && c != '\\') {
          *out++ = c;
          continue;
        }
        if (c == '"') {
          texto.resize(std::size_t(out - texto.data()));
          return texto;
        }
        if (p == fin) break;
        const char e = *p++;
        char d = 0;
        switch (e) {
          case '"': d = '"'; break;
          case '\\': d = '\\'; break;
          case '/': d = '/'; break;
          case 'b': d = '\b'; break;
          case 'f': d = '\f'; break;
          case 'n': d = '\n'; break;
          case 'r': d = '\r'; break;
          case 't': d = '\t'; break;
          default: break;
        }
        if (!d) break;  // \u and anything else: the parser below
        *out++ = d;
      }
    }
    return nlohmann::json::parse(body).at("result").at(0).get<std::string>();
  }

 private:
  SiteConnection connection_;
  std::string session_;
};

}  // namespace bench
