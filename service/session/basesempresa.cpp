#include "service/session/basesempresa.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/pool.h"

namespace {

struct Base {
  std::string password;
  std::shared_ptr<TIBConnectionPool> pool;
  std::chrono::steady_clock::time_point usada;
};

struct Bases {
  std::mutex mutex;
  std::map<std::string, Base> porNombre;
};

std::atomic<Bases*> g_bases{nullptr};
std::atomic<size_t> g_sentencias{64};

// Never destroyed: the exit hook empties it.
Bases& Registro() {
  static Bases* bases = [] {
    auto* b = new Bases;
    g_bases = b;
    return b;
  }();
  return *bases;
}

// The exit hook must close the attachments before the engine's own exit
// handlers shut the client library down under them. The engine registers
// those when it loads a plugin, which may happen on any attach, so the hook is
// registered again after each new pool's first attachment: handlers run
// newest first, and the hook runs as often as it was registered, emptying the
// registry the first time.
void RegistrarCierreAlSalir() {
  std::atexit([] { CerrarBasesEmpresa(); });
}

}  // namespace

std::unique_ptr<TIBLease> ArrendarBaseEmpresa(const std::string& nombre, const std::string& password) {
  Bases& bases = Registro();
  std::shared_ptr<TIBConnectionPool> pool;
  std::vector<std::shared_ptr<TIBConnectionPool>> cerrar;  // closed outside the lock
  bool nueva = false;
  {
    std::lock_guard<std::mutex> lock(bases.mutex);
    const auto ahora = std::chrono::steady_clock::now();
    for (auto it = bases.porNombre.begin(); it != bases.porNombre.end();) {
      if (it->first != nombre && ahora - it->second.usada >= kBaseEmpresaSinUso) {
        cerrar.push_back(std::move(it->second.pool));
        it = bases.porNombre.erase(it);
      } else {
        ++it;
      }
    }
    Base& base = bases.porNombre[nombre];
    nueva = !base.pool || base.password != password;
    if (nueva) {
      if (base.pool) cerrar.push_back(std::move(base.pool));
      base.password = password;
      base.pool = TIBConnectionPool::Shared(nombre, "SYSDBA", password);
      base.pool->SetStatementCache(g_sentencias, TIBDatabase().StatementIdleLimit);
    }
    base.usada = ahora;
    pool = base.pool;
  }
  cerrar.clear();
  auto lease = pool->Acquire();
  if (nueva) RegistrarCierreAlSalir();
  return lease;
}

void SetSentenciasBasesEmpresa(size_t porConexion) { g_sentencias = porConexion; }

void CerrarBasesEmpresa() noexcept {
  Bases* bases = g_bases;
  if (!bases) return;
  std::map<std::string, Base> todas;
  {
    std::lock_guard<std::mutex> lock(bases->mutex);
    todas.swap(bases->porNombre);
  }
  // ~TIBConnectionPool closes quietly; the map goes out of scope here.
}
