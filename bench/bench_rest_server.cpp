// A REST server for load measurements (bench/rest_vs_nginx.sh): the real
// server class TCorvanaSvc with its registered methods, over HTTPS, on a
// fixture hotel database of its own. Not a benchmark itself: it serves until
// SIGINT or SIGTERM.
//
//   bench_rest_server --cert server.crt --key server.key --port-file port.txt [--workers N] [--io-threads N]
//
// Listens on a free port and writes it into the port file once it accepts
// calls. The key must not need a pass phrase.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/corvanasvc.h"
#include "bench/bare_fbclient.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/rest/server.h"
#include "schema/fixture.h"
#include "support/fake_svc_context.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: bench_rest_server --cert FILE --key FILE --port-file FILE [--workers N] [--io-threads N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cert, key, portFile;
  int workers = rest::ServerConfig{}.Workers;
  int ioThreads = rest::ServerConfig{}.IoThreads;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--cert") cert = argv[i + 1];
    else if (opt == "--key") key = argv[i + 1];
    else if (opt == "--port-file") portFile = argv[i + 1];
    else if (opt == "--workers") workers = std::atoi(argv[i + 1]);
    else if (opt == "--io-threads") ioThreads = std::atoi(argv[i + 1]);
    else return Usage();
  }
  if (cert.empty() || key.empty() || portFile.empty() || argc % 2 == 0 || workers < 1 || ioThreads < 1) return Usage();

  // Every thread started from here on inherits the blocked signals; main waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string((tmp && *tmp) ? tmp : "/tmp") + "/corvana-bench-rest-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  int rc = 0;
  try {
    const std::string db = dir + "/hotel.fdb";
    schema::BuildDatabase(schema::Kind::Hotel, db, true);
    // Per-call attachments on the fixture database, as the service's data module gives them.
    FakeSvcContext context;
    context.AbrirHotel(db);
    context.versionBD = bench::MajorVersion(db);
    SetSvcContext(&context);

    rest::ServerConfig config;
    config.CertFile = cert;
    config.KeyFile = key;
    config.Workers = workers;
    config.IoThreads = ioThreads;
    config.OnLog = [](int level, const std::string& text) {
      if (level >= 2) std::fprintf(stderr, "%s\n", text.c_str());
    };
    {
      rest::Server server(config);
      server.AddClass(ClaseCorvanaSvc(context));
      server.Start(0);
      {
        const std::string partial = portFile + ".part";
        std::ofstream(partial) << server.Port() << "\n";
        std::filesystem::rename(partial, portFile);
      }
      int sig = 0;
      sigwait(&stop, &sig);
    }
    SetSvcContext(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_rest_server: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
