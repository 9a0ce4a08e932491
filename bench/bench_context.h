#pragma once
// The real TCorvanaSvc served over HTTPS in a benchmark program: what the
// service's data module gives the API (support/fake_svc_context.h with
// pooled attachments on the benchmark's database, its major version and the
// settings over its CONFIG table, with a CorvanaSvc.ini in the benchmark's
// folder) and the server with the service's session hooks, on the transport
// tests' certificate. For the mobile app's methods a benchmark sets the
// context's company list and session data modules before the server serves
// calls.
// Ownership and lifetime: BenchService owns the context and the server and
// ends the server (waiting for running calls) before the context.
// Threads: the pool and the log serve any thread; the settings store is used
// as the service uses it.
#include <memory>
#include <string>

#include <cstdio>

#include "api/corvanasvc.h"
#include "foundation/svccontext.h"
#include "bench/bare_fbclient.h"
#include "platform/rest/server.h"
#include "platform/rest_test_support.h"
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
    rest::ServerConfig config = rest_test::TestServerConfig(workers, 1);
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

}  // namespace bench
