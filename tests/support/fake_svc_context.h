#pragma once
// The service's data modules as the tests and benchmarks give them to the
// business code and the REST methods: each part a test needs is set on one
// FakeSvcContext, the rest answers as in a program without a service (no
// settings store or file, no hotel database, nothing logged anywhere else).
//
//   FakeSvcContext contexto;
//   contexto.config = &config;                       // a store of the test's own
//   contexto.AbrirIni(dir.File("CorvanaSvc.ini"));   // or a file the context opens
//   SetSvcContext(&contexto);                        // until contexto ends
//   ...
//   EXPECT_TRUE(contexto.logChannel.Tiene(kLogChannelError, "..."));
//
// Ownership: what a test sets by pointer (config, ini) stays the test's and
// must outlive the context's use; what the context opens itself (the hotel
// pool, the store over CONFIG with its attachment, the settings file, the
// company list) is its own and ends with it.
// Lifetime: a context installed as the process-wide one removes itself when
// it ends. Set it up before the first call that reads it.
// Threads: the two logs may be written from any thread (a server's workers)
// and read from the test's; AbrirConexionHotel serves any thread; the rest
// is only read once set up.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/svccontext.h"

class TDBSettingsStorage;
class TIBConnectionPool;

// A log kept in memory: level and text of each line, in the order written.
class LogMemoria {
 public:
  void Escribir(int nivel, const std::string& texto);
  std::vector<std::pair<int, std::string>> Lineas() const;  // a copy
  void Vaciar();
  // A line of that level and exactly that text was written.
  bool Tiene(int nivel, const std::string& texto) const;
  // The whole log, one "level text" line each, for failure messages.
  std::string Texto() const;

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<int, std::string>> lineas_;
};

class FakeSvcContext : public TSvcContext {
 public:
  FakeSvcContext();
  ~FakeSvcContext() override;
  FakeSvcContext(const FakeSvcContext&) = delete;
  FakeSvcContext& operator=(const FakeSvcContext&) = delete;

  // The settings store (nullptr: none bound) and the service's settings file
  // (nullptr: a program without one).
  TConfigAlmacen* config = nullptr;
  TIniFile* ini = nullptr;
  // Major version of the hotel database.
  int versionBD = 0;
  // Makes each mobile call's session data module (none when empty).
  std::function<std::unique_ptr<IModuloDatosSesion>()> crearModuloSesion;
  // The service log and the channel-manager log.
  LogMemoria log;
  LogMemoria logChannel;
  // Each refusal written (EscribirRechazo): its level and "<kind> [<caller's
  // address>]"; its text goes to the service log.
  LogMemoria rechazos;

  // AbrirConexionHotel leases attachments (SYSDBA) to the database at `ruta`,
  // keeping up to maxIdle of them for reuse; without it, it raises as when no
  // hotel database is open.
  void AbrirHotel(const std::string& ruta, size_t maxIdle = 16);
  // `config` becomes a store over the CONFIG table of the database at `ruta`,
  // read on an attachment and a transaction of the context's own (rows
  // committed elsewhere are seen by the next read), with its local settings
  // in the file `ficheroLocal`.
  void AbrirConfig(const std::string& ruta, const std::string& ficheroLocal);
  // `ini` becomes the settings file at `ruta` (created when first written).
  void AbrirIni(const std::string& ruta);
  // The company list the mobile methods log in to (none at first).
  void SetConexiones(std::unique_ptr<TConjuntoConexiones> conexiones);

  TConfigAlmacen* GetConfigAlmacen() override { return config; }
  std::unique_ptr<TIBLease> AbrirConexionHotel() override;
  int GetVersionBD() const override { return versionBD; }
  TIniFile* GetIniServicio() override { return ini; }
  TConjuntoConexiones* GetConexiones() override { return conexiones_.get(); }
  std::unique_ptr<IModuloDatosSesion> CrearModuloDatosSesion() override;
  void EscribirLog(uint8_t nivel, const std::string& texto) noexcept override;
  void EscribirRechazo(uint8_t nivel, const std::string& motivo, const std::string& direccion,
                       const std::string& texto) noexcept override;
  void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept override;

 private:
  struct ConfigPropia;
  std::unique_ptr<TIBConnectionPool> pool_;
  std::unique_ptr<ConfigPropia> config_;
  std::unique_ptr<TIniFile> ini_;
  std::unique_ptr<TConjuntoConexiones> conexiones_;
};
