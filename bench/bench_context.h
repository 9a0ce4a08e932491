#pragma once
// The real TCorvanaSvc served over HTTPS in a benchmark program: what the
// service's data module gives the API (pooled attachments on the benchmark's
// database, its major version and the settings over its CONFIG table, with a
// CorvanaSvc.ini in the benchmark's folder) and the server with the
// service's session hooks, on the transport tests' certificate.
// Ownership and lifetime: BenchContext owns its pool, its own attachment for
// the settings, the settings objects and the company list it is given (set
// before the server serves calls); BenchService owns both and ends the
// server (waiting for running calls) before the context.
// Threads: the pool and the log serve any thread; the settings store is used
// as the service uses it.
#include <functional>
#include <memory>
#include <string>

#include <cstdio>

#include "api/corvanasvc.h"
#include "foundation/conexionbd.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "bench/bare_fbclient.h"
#include "platform/db/pool.h"
#include "platform/inifile.h"
#include "platform/rest/server.h"
#include "platform/rest_test_support.h"

namespace bench {

// What the service's data module gives the API: pooled attachments on the
// benchmark's database, its major version and the settings over its CONFIG.
class BenchContext : public TSvcContext {
 public:
  BenchContext(const std::string& folder, const std::string& path, int version)
      : pool_(path, "SYSDBA", ""), version_(version), db_(), configTr_() {
    db_.DatabaseName = path;
    db_.Open();
    configTr_ = std::make_unique<TIBTransaction>(db_);
    storage_ = std::make_unique<TDBSettingsStorage>(*configTr_);
    config_ = std::make_unique<TConfigAlmacen>(folder + "/QEWA.ini", nullptr, storage_.get());
    ini_ = std::make_unique<TIniFile>(folder + "/CorvanaSvc.ini");
  }
  ~BenchContext() override {
    if (configTr_->InTransaction()) configTr_->Commit();
  }
  TConfigAlmacen* GetConfigAlmacen() override { return config_.get(); }
  std::unique_ptr<TIBLease> AbrirConexionHotel() override { return pool_.Acquire(); }
  int GetVersionBD() const override { return version_; }
  TIniFile* GetIniServicio() override { return ini_.get(); }

  // For the mobile app's methods: the company databases it may log in to and
  // the maker of their calls' session data modules (none of either unless set).
  void SetConexiones(std::unique_ptr<TConjuntoConexiones> conexiones) { conexiones_ = std::move(conexiones); }
  void SetModulosSesion(std::function<std::unique_ptr<IModuloDatosSesion>()> crear) { crearModulo_ = std::move(crear); }
  TConjuntoConexiones* GetConexiones() override { return conexiones_.get(); }
  std::unique_ptr<IModuloDatosSesion> CrearModuloDatosSesion() override {
    return crearModulo_ ? crearModulo_() : nullptr;
  }

 private:
  TIBConnectionPool pool_;
  int version_;
  TIBDatabase db_;
  std::unique_ptr<TIBTransaction> configTr_;
  std::unique_ptr<TDBSettingsStorage> storage_;
  std::unique_ptr<TConfigAlmacen> config_;
  std::unique_ptr<TIniFile> ini_;
  std::unique_ptr<TConjuntoConexiones> conexiones_;
  std::function<std::unique_ptr<IModuloDatosSesion>()> crearModulo_;
};

struct BenchService {
  std::unique_ptr<BenchContext> context;
  std::unique_ptr<rest::Server> server;

  // The database at `path` (already built), the settings in `folder`;
  // `workers` threads run the calls. Error lines go to stderr.
  BenchService(const std::string& folder, const std::string& path, int workers) {
    context = std::make_unique<BenchContext>(folder, path, MajorVersion(path));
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
