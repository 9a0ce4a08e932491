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

// Made on the first lease, after the engine served the program's own
// database, so that the exit hook closes the attachments before the engine's
// own exit handlers run. Never destroyed: the hook empties it.
Bases& Registro() {
  static Bases* bases = [] {
    auto* b = new Bases;
    g_bases = b;
    std::atexit([] { CerrarBasesEmpresa(); });
    return b;
  }();
  return *bases;
}

}  // namespace

std::unique_ptr<TIBLease> ArrendarBaseEmpresa(const std::string& nombre, const std::string& password) {
  Bases& bases = Registro();
  std::shared_ptr<TIBConnectionPool> pool;
  std::vector<std::shared_ptr<TIBConnectionPool>> cerrar;  // closed outside the lock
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
    if (!base.pool || base.password != password) {
      if (base.pool) cerrar.push_back(std::move(base.pool));
      base.password = password;
      base.pool = std::make_shared<TIBConnectionPool>(nombre, "SYSDBA", password);
      base.pool->SetStatementCache(g_sentencias, TIBDatabase().StatementIdleLimit);
    }
    base.usada = ahora;
    pool = base.pool;
  }
  cerrar.clear();
  return pool->Acquire();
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
