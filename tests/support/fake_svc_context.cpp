/*
 * Backs the test service context with in-memory logs and with resources it opens on request. Each
 * Abrir method builds an object the context owns and, for the store and the settings file,
 * publishes its raw pointer in the public field that the getters return. The log overrides forward
 * to LogMemoria, where one mutex per log guards both writers and readers.
 */
#include "support/fake_svc_context.h"

#include "foundation/conexionbd.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/inifile.h"

void LogMemoria::Escribir(int nivel, const std::string& texto) {
  std::lock_guard lock(mu_);
  lineas_.emplace_back(nivel, texto);
}

std::vector<std::pair<int, std::string>> LogMemoria::Lineas() const {
  // The copy is made under the lock, so a test can walk it while server threads go on writing.
  std::lock_guard lock(mu_);
  return lineas_;
}

void LogMemoria::Vaciar() {
  std::lock_guard lock(mu_);
  lineas_.clear();
}

bool LogMemoria::Tiene(int nivel, const std::string& texto) const {
  std::lock_guard lock(mu_);
  for (const auto& l : lineas_)
    if (l.first == nivel && l.second == texto) return true;
  return false;
}

std::string LogMemoria::Texto() const {
  std::lock_guard lock(mu_);
  std::string t;
  for (const auto& l : lineas_) t += std::to_string(l.first) + " " + l.second + "\n";
  return t;
}

// The store over CONFIG on an attachment of its own; what it read in its
// transaction is committed when the context ends.
struct FakeSvcContext::ConfigPropia {
  // Each step needs the one before: the transaction runs on the open database, the store reads
  // through the transaction and the configuration holds a raw pointer to the store. The members
  // are declared in the same order, so they are destroyed in reverse, users first.
  ConfigPropia(const std::string& ruta, const std::string& ficheroLocal) {
    db.DatabaseName = ruta;
    db.Open();
    tr = std::make_unique<TIBTransaction>(db);
    storage = std::make_unique<TDBSettingsStorage>(*tr);
    config = std::make_unique<TConfigAlmacen>(ficheroLocal, nullptr, storage.get());
  }
  ~ConfigPropia() {
    // Runs before any member is destroyed, while the attachment is still open.
    if (tr->InTransaction()) tr->Commit();
  }
  TIBDatabase db;
  std::unique_ptr<TIBTransaction> tr;
  std::unique_ptr<TDBSettingsStorage> storage;
  std::unique_ptr<TConfigAlmacen> config;
};

FakeSvcContext::FakeSvcContext() = default;

FakeSvcContext::~FakeSvcContext() {
  // A context installed later by another test is left in place.
  if (GetSvcContext() == this) SetSvcContext(nullptr);
}

void FakeSvcContext::AbrirHotel(const std::string& ruta, size_t maxIdle) {
  pool_ = std::make_unique<TIBConnectionPool>(ruta, "SYSDBA", "", maxIdle);
}

void FakeSvcContext::AbrirConfig(const std::string& ruta, const std::string& ficheroLocal) {
  // On a second call the new store is built before the old one ends, and `config` is then pointed
  // at the new one.
  config_ = std::make_unique<ConfigPropia>(ruta, ficheroLocal);
  config = config_->config.get();
}

void FakeSvcContext::AbrirIni(const std::string& ruta) {
  ini_ = std::make_unique<TIniFile>(ruta);
  ini = ini_.get();
}

void FakeSvcContext::SetConexiones(std::unique_ptr<TConjuntoConexiones> conexiones) {
  conexiones_ = std::move(conexiones);
}

std::unique_ptr<TIBLease> FakeSvcContext::AbrirConexionHotel() {
  // Without a pool the base class answers, which gives the error of a program with no hotel
  // database.
  return pool_ ? pool_->Acquire() : TSvcContext::AbrirConexionHotel();
}

std::unique_ptr<IModuloDatosSesion> FakeSvcContext::CrearModuloDatosSesion() {
  return crearModuloSesion ? crearModuloSesion() : nullptr;
}

void FakeSvcContext::EscribirLog(uint8_t nivel, const std::string& texto) noexcept { log.Escribir(nivel, texto); }

void FakeSvcContext::EscribirRechazo(uint8_t nivel, const std::string& motivo, const std::string& direccion,
                                     const std::string& texto) noexcept {
  rechazos.Escribir(nivel, motivo + " [" + direccion + "]");
  EscribirLog(nivel, texto);
}

void FakeSvcContext::EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept {
  logChannel.Escribir(nivel, texto);
}
