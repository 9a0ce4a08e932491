/*
 * Gathers sums per database and key in memory and writes them in batches from a background thread.
 * Paso reads the rows and lets a step add to pendiente through Sumas; Hilo waits out the delay and
 * calls Escribir, which moves pendiente to enviada and writes it. Confirmar then clears enviada,
 * or Devolver puts it back in pendiente. Locks are taken in the order g_lotesMu, escritor_, mu_;
 * reversing any two can deadlock.
 */
#include "foundation/loteintentos.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/servicelog.h"

namespace {

using Suma = TIntentosAcceso::Suma;

// A closed sum with no fallos still has something to write, so it is neither skipped by Escribir
// nor erased by Confirmar.
bool Vacia(const Suma& s) { return !s.cerrada && s.fallos == 0 && !s.avisado; }

// Every lote of the process, for the end of the engine.
std::mutex g_lotesMu;
std::set<TLoteIntentos*>& Lotes() {
  // Built on first use, inside the constructor of the first lote, so it also outlives a lote with
  // static storage, whose destructor still erases itself here.
  static std::set<TLoteIntentos*> lotes;
  return lotes;
}

}  // namespace

TLoteIntentos::TLoteIntentos() {
  BeforeEndFirebirdClient(&TLoteIntentos::AlTerminarMotor);
  std::lock_guard<std::mutex> lock(g_lotesMu);
  Lotes().insert(this);
}

TLoteIntentos::~TLoteIntentos() {
  {
    // Leaving the set first waits for any EscribirTodos or AlTerminarMotor under way and keeps
    // later ones from reaching a dying object.
    std::lock_guard<std::mutex> lock(g_lotesMu);
    Lotes().erase(this);
  }
  Parar();
  if (!parado_) Vaciar();
}

void TLoteIntentos::EscribirTodos() {
  std::lock_guard<std::mutex> lock(g_lotesMu);
  for (TLoteIntentos* lote : Lotes()) {
    try {
      lote->Escribir();
    } catch (const std::exception& e) {
      // Kept for its thread's next try, as when the thread meets it; the line says so.
      ServiceLog().EscribirLog(kLogError, std::string("No se han podido guardar los intentos de acceso; se "
                                                      "reintentar\xC3\xA1: ") +
                                              e.what());
    }
  }
}

// Before the engine ends: every lote writes what it holds, its thread
// stopped for good.
void TLoteIntentos::AlTerminarMotor() {
  std::lock_guard<std::mutex> lock(g_lotesMu);
  for (TLoteIntentos* lote : Lotes()) {
    // The thread is joined before the last write. parar_ is never reset, so Anotar starts no
    // other.
    lote->Parar();
    lote->Vaciar();
    std::lock_guard<std::mutex> parado(lote->mu_);
    lote->parado_ = true;
  }
}

void TLoteIntentos::Vaciar() {
  try {
    // Called before escritor_ is taken, since Escribir locks that non-recursive mutex itself.
    Escribir();
  } catch (const std::exception& e) {
    // Dropped, as the caller asks: the line says what.
    ServiceLog().EscribirLog(kLogError, std::string("No se han guardado intentos de acceso: ") + e.what());
  }
  std::lock_guard<std::mutex> escritor(escritor_);
  std::lock_guard<std::mutex> lock(mu_);
  bases_.clear();
  claves_ = 0;
  primera_ = {};
}

std::string TLoteIntentos::Nombre(const Llave& llave) {
  std::string n(1, char(llave.cuenta));
  n += llave.clave;
  // The separator keeps "ab" with "c" apart from "a" with "bc", which would otherwise share one
  // entry.
  n += '\n';
  n += llave.direccion;
  return n;
}

Suma TLoteIntentos::Sumas::De(const Llave& llave) const {
  const auto base = lote_.bases_.find(db_.DatabaseName);
  if (base == lote_.bases_.end()) return {};
  const auto clave = base->second.claves.find(Nombre(llave));
  if (clave == base->second.claves.end()) return {};
  // enviada is the older part, so it goes first; find is used above so that a lookup creates no
  // entries.
  return Suma::Seguir(clave->second.enviada, clave->second.pendiente);
}

bool TLoteIntentos::Sumas::Anotar(const std::vector<std::pair<Llave, Suma>>& nuevas) {
  if (nuevas.empty()) return true;
  Base& base = lote_.bases_[db_.DatabaseName];
  std::size_t claves = 0;
  // New keys are counted before any is inserted, so a refusal changes no sum. With 99,999 held,
  // two new keys are refused, while one new key and ten known ones fit.
  for (const auto& [llave, suma] : nuevas) claves += !base.claves.count(Nombre(llave));
  if (lote_.claves_ + claves > kMaxClaves) return false;
  base.usuario = db_.UserName;
  base.password = db_.Password;
  if (hora_ && (!base.hora || hora_->Val > base.hora->Val)) base.hora = hora_;
  for (const auto& [llave, suma] : nuevas) {
    const auto [it, nueva] = base.claves.try_emplace(Nombre(llave), Clave{llave, {}, {}});
    lote_.claves_ += nueva;
    // try_emplace leaves an existing entry untouched, so the latest limite is copied separately.
    it->second.llave.limite = llave.limite;
    it->second.pendiente = Suma::Seguir(it->second.pendiente, suma);
  }
  // Only the first waiting count starts the clock: counts at 0, 200 and 400 ms are all due at 500
  // ms, and steady traffic cannot postpone the write.
  if (lote_.primera_ == std::chrono::steady_clock::time_point{}) {
    lote_.primera_ = std::chrono::steady_clock::now();
    // The thread captures the lote, not this Sumas, which lives only for one step.
    TLoteIntentos* lote = &lote_;
    if (!lote->hilo_.joinable() && !lote->parado_ && !lote->parar_) lote->hilo_ = std::thread([lote] { lote->Hilo(); });
    lote_.cambio_.notify_all();
  }
  return true;
}

bool TLoteIntentos::Paso(TIBDatabase& db, std::optional<TDateTime> hora, const std::function<void()>& leer,
                         const std::function<bool(Sumas&)>& anotar) {
  for (;;) {
    uint64_t version;
    {
      std::unique_lock<std::mutex> lock(mu_);
      cambio_.wait(lock, [this] { return version_ % 2 == 0; });
      version = version_;
    }
    // Runs without mu_ and may run several times, so leer must replace its earlier result, not add
    // to it.
    leer();
    std::lock_guard<std::mutex> lock(mu_);
    // If version_ was 4 and a commit took it to 6, the rows may lack sums the lote no longer
    // holds, or contain sums it still held; either would miscount.
    if (version_ != version) continue;  // a write committed while the rows were read
    Sumas sumas(*this, db, hora);
    // mu_ is held here, so anotar must not call Escribir, Vaciar or Paso.
    return anotar(sumas);
  }
}

void TLoteIntentos::Hilo() {
  std::unique_lock<std::mutex> lock(mu_);
  while (!parar_) {
    // Every wait returns to the loop's checks, because cambio_ is also notified for commits and
    // can wake spuriously.
    if (primera_ == std::chrono::steady_clock::time_point{}) {
      cambio_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < primera_ + kPlazo) {
      cambio_.wait_until(lock, primera_ + kPlazo);
      continue;
    }
    lock.unlock();
    try {
      Escribir();
      if (avisado_) ServiceLog().EscribirLog(kLogWarning, "Los intentos de acceso se guardan de nuevo");
      avisado_ = false;
    } catch (const std::exception& e) {
      // Kept, and tried again: the line says so once until they are written.
      if (!avisado_)
        ServiceLog().EscribirLog(kLogError, std::string("No se han podido guardar los intentos de acceso; se "
                                                        "reintentar\xC3\xA1: ") +
                                                e.what());
      avisado_ = true;
    }
    lock.lock();
  }
}

void TLoteIntentos::Parar() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Set under mu_ so the thread cannot miss the wake-up between its check and its wait.
    parar_ = true;
    cambio_.notify_all();
  }
  if (hilo_.joinable() && hilo_.get_id() != std::this_thread::get_id()) hilo_.join();
}

void TLoteIntentos::Escribir() {
  std::lock_guard<std::mutex> escritor(escritor_);
  std::vector<Envio> envios;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Cleared before the write, so counts arriving meanwhile start a new delay.
    primera_ = {};
    for (auto& [nombre, base] : bases_) {
      Envio e{nombre, base.usuario, base.password, base.hora, {}, {}};
      for (auto& [clave, c] : base.claves) {
        if (Vacia(c.pendiente)) continue;
        c.enviada = Suma::Seguir(c.enviada, c.pendiente);
        c.pendiente = {};
        // nombres and sumas grow together: Confirmar and Devolver find a key by the same index.
        e.nombres.push_back(clave);
        e.sumas.emplace_back(c.llave, c.enviada);
      }
      if (!e.sumas.empty()) envios.push_back(std::move(e));
    }
  }
  std::exception_ptr error;
  for (const Envio& e : envios) {
    try {
      EscribirEnvio(e);
    } catch (...) {
      // The first error is kept and the other databases still get their turn.
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}

void TLoteIntentos::EscribirEnvio(const Envio& envio) {
  std::size_t desde = 0;
  try {
    const std::shared_ptr<TIBConnectionPool> pool =
        TIBConnectionPool::Shared(envio.base, envio.usuario, envio.password);
    const std::unique_ptr<TIBLease> lease = pool->Acquire();
    while (desde < envio.sumas.size()) {
      const std::size_t hasta = std::min(envio.sumas.size(), desde + kPorTransaccion);
      TIntentosAcceso tabla(lease->Database(), envio.hora);
      tabla.EscribirSumas({envio.sumas.begin() + long(desde), envio.sumas.begin() + long(hasta)},
                          [&](TIBTransaction& tr) { Confirmar(tr, envio, desde, hasta); });
      // Advances only after a commit. With 1,200 keys and a failure in the second batch, desde is
      // 500 and keys 500 to 1,199 go back.
      desde = hasta;
    }
  } catch (...) {
    Devolver(envio, desde);
    throw;
  }
}

// While the commit runs, no step reads the rows (Paso): each sees the rows
// either without the keys' sums and adds them, or with them, once they no
// longer wait here.
void TLoteIntentos::Confirmar(TIBTransaction& tr, const Envio& envio, std::size_t desde, std::size_t hasta) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++version_;
  }
  bool hecho = false;
  // The destructor also runs when Commit throws; without it version_ would stay odd and Paso would
  // wait forever. hecho is a reference, so it shows whether Commit returned.
  struct Fin {
    TLoteIntentos& lote;
    const Envio& envio;
    std::size_t desde, hasta;
    const bool& hecho;
    ~Fin() {
      std::lock_guard<std::mutex> lock(lote.mu_);
      ++lote.version_;
      Base& base = lote.bases_[envio.base];
      for (std::size_t i = desde; i < hasta && hecho; ++i) {
        const auto it = base.claves.find(envio.nombres[i]);
        if (it == base.claves.end()) continue;
        it->second.enviada = {};
        // A key counted again during the write stays, holding only its new pendiente; erasing the
        // others frees room under kMaxClaves.
        if (Vacia(it->second.pendiente)) {
          base.claves.erase(it);
          --lote.claves_;
        }
      }
      lote.cambio_.notify_all();
    }
  } fin{*this, envio, desde, hasta, hecho};
  tr.Commit();
  hecho = true;
}

// The keys not written wait again, before what was counted since.
void TLoteIntentos::Devolver(const Envio& envio, std::size_t desde) {
  std::lock_guard<std::mutex> lock(mu_);
  Base& base = bases_[envio.base];
  for (std::size_t i = desde; i < envio.nombres.size(); ++i) {
    const auto it = base.claves.find(envio.nombres[i]);
    if (it == base.claves.end()) continue;
    it->second.pendiente = Suma::Seguir(it->second.enviada, it->second.pendiente);
    it->second.enviada = {};
  }
  // Starts a delay so Hilo retries, unless a count made during the write already started one.
  if (primera_ == std::chrono::steady_clock::time_point{}) primera_ = std::chrono::steady_clock::now();
}
