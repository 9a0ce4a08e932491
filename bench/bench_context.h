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
// connection and REST session, and must end before the server.
// Threads: the pool and the log serve any thread; the settings store is used
// as the service uses it.
#include <sys/stat.h>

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
#include "foundation/svccontext.h"
#include "platform/rest/server.h"
#include "restclient/https_client.h"
#include "support/fake_svc_context.h"

namespace bench {

struct BenchService {
  std::unique_ptr<FakeSvcContext> context;
  std::unique_ptr<rest::Server> server;

  // The database at `path` (already built), the settings in `folder`;
  // `workers` threads run the calls. Error lines go to stderr.
  BenchService(const std::string& folder, const std::string& path, int workers) {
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

  ServedHotel(const std::string& script, int workers, const std::string& server = {}) {
    BuildHotelDatabase(path, script + kVersionServicio);
    if (!server.empty()) {
      // The server runs as a user of its own.
      if (chmod(dir.path.c_str(), 0777) != 0 || chmod(path.c_str(), 0666) != 0)
        throw std::runtime_error("cannot open " + path + " to the server");
      path = server + ":" + path;
    }
    served = std::make_unique<BenchService>(dir.path, path, workers);
  }
};

// One booking-site caller: its kept-alive TLS connection and REST session.
class SiteCaller {
 public:
  // On 127.0.0.1:port, trusting the test certificate or those of `caFile`.
  explicit SiteCaller(int port, const std::string& caFile = {}) : client_(port, caFile) {}

  // GET of the method path; the reply's first result as text. Throws unless 200.
  std::string Call(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!session_.empty()) headers.push_back(rest_test::SessionHeader(session_));
    rest_test::Reply r = client_.Send("GET", "/cloud/service/TCorvanaSvc/" + path, "", headers);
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
      std::string texto;
      texto.reserve(body.size());
      for (std::size_t i = kInicio.size(); i < body.size(); ++i) {
        std::size_t corte = i;
        while (corte < body.size() && body[corte] != '"' && body[corte] != '\\') ++corte;
        if (corte == body.size()) break;
        texto.append(body, i, corte - i);
        if (body[corte] == '"') return texto;
        if (corte + 1 >= body.size()) break;
        const char e = body[corte + 1];
        const char* const de = "\"\\/bfnrt";
        const char* const a = "\"\\/\b\f\n\r\t";
        const char* const p = std::char_traits<char>::find(de, 8, e);
        if (!p) break;  // \u and anything else: the parser below
        texto += a[p - de];
        i = corte + 1;
      }
    }
    return nlohmann::json::parse(body).at("result").at(0).get<std::string>();
  }

 private:
  rest_test::Client client_;
  std::string session_;
};

}  // namespace bench
