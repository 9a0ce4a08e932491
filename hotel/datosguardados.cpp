#include "hotel/datosguardados.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/nowait.h"

std::shared_ptr<const void> TDatosGuardados::ParteSinTipo(
    const std::string& clave, TIBQuery& q, const std::function<std::shared_ptr<const void>(TIBQuery&)>& hacer) {
  std::shared_ptr<Entrada> entrada;
  {
    std::lock_guard lock(mu_);
    std::shared_ptr<Entrada>& e = partes_[clave];
    if (!e) e = std::make_shared<Entrada>();
    if (e->valor) return e->valor;
    entrada = e;
  }
  BeforeWaiting();  // made by this call, or by another while this one waits
  // One caller makes the part; the others wait for it rather than make it too.
  std::lock_guard haciendo(entrada->haciendo);
  {
    std::lock_guard lock(mu_);
    if (entrada->valor) return entrada->valor;
  }
  std::shared_ptr<const void> valor = hacer(q);
  std::lock_guard lock(mu_);
  entrada->valor = valor;
  return valor;
}

namespace {

bool TieneContador(TIBQuery& q) {
  OpenSQL(q, {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CALENDARIO_CAMBIOS'"});
  const bool tiene = q.Fields(0).AsInteger() > 0;
  q.Close();
  return tiene;
}

// A value of the counter's sequence that could still turn into a committed
// row: one an open transaction holds, or one without a row (yet).
struct Pendiente {
  int64_t valor = 0;
  bool retenido = false;  // its row was there, held by an open transaction
  bool operator<(const Pendiente& o) const { return valor < o.valor; }
};

// The counter as last looked at, and what a call's read must give while
// nothing has changed since: the sequence at `secuencia`, and `esperadas`
// committed rows among the pending values (the first kHuecos by key, the
// rest as the range [desde, hasta]). Immutable once published.
struct Estado {
  int64_t secuencia = 0;
  std::vector<Pendiente> pendientes;  // by value
  std::array<int64_t, kHuecos> huecos{};
  int64_t desde = 1, hasta = 0;  // empty unless more than kHuecos are pending
  int64_t esperadas = 0;
  std::shared_ptr<TDatosGuardados> datos;
};

struct Lectura {
  int64_t secuencia = 0, filas = 0;
};

// The one read per call: the sequence, and the committed rows among the
// pending values of `e` (the sequence alone while none is pending).
Lectura LeerContador(TIBQuery& q, const Estado* e) {
  if (!e || e->pendientes.empty()) {
    SetSQL(q, {"SELECT GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0) AS S, CAST(0 AS BIGINT) AS C FROM RDB$DATABASE"});
  } else {
    SetSQL(q, {"SELECT GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0) AS S, (SELECT COUNT(*) FROM CALENDARIO_CAMBIOS",
               "WHERE CAMBIO_ IN (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8) OR CAMBIO_ BETWEEN :DESDE AND :HASTA) AS C",
               "FROM RDB$DATABASE"});
    static_assert(kHuecos == 8, "one parameter per kept value");
    for (int i = 0; i < kHuecos; ++i) q.ParamByName("P" + std::to_string(i + 1)).SetInt64(e->huecos[size_t(i)]);
    q.ParamByName("DESDE").SetInt64(e->desde);
    q.ParamByName("HASTA").SetInt64(e->hasta);
  }
  q.Open();
  const Lectura l{q.FieldByName("S").AsInt64(), q.FieldByName("C").AsInt64()};
  q.Close();
  return l;
}

int64_t ContarFilas(TIBQuery& q, int64_t desde, int64_t hasta) {
  OpenSQL(q, {"SELECT COUNT(*) FROM CALENDARIO_CAMBIOS WHERE CAMBIO_ BETWEEN :DESDE AND :HASTA"},
          {{"DESDE", desde}, {"HASTA", hasta}});
  const int64_t n = q.Fields(0).AsInt64();
  q.Close();
  return n;
}

// Looks at the values the counter took since the last look, and at the ones
// that look left pending, in a transaction that refuses to read past a row
// an open transaction holds (read committed, no record version, no wait):
// a range it counts whole has no such row.
class Clasificacion {
 public:
  Clasificacion(TIBDatabase& db, int64_t secuencia, const std::vector<Pendiente>& antes)
      : tr_(db), q_(db, tr_), ventana_(secuencia - kVentanaSinFila + 1), antes_(antes) {
    tr_.Params = {"read_committed", "no_rec_version", "nowait", "read"};
  }
  ~Clasificacion() { q_.Close(); }

  void Mirar(int64_t desde, int64_t hasta) {
    if (desde > hasta) return;
    // The values before the window and those in it end differently.
    if (desde < ventana_ && ventana_ <= hasta) {
      Mirar(desde, ventana_ - 1);
      return Mirar(ventana_, hasta);
    }
    const std::optional<int64_t> filas = Contar(desde, hasta);
    if (!filas) return Partir(desde, hasta);                      // an open transaction holds a row in it
    if (*filas == hasta - desde + 1 || hasta < ventana_) return;  // committed, or rolled back long ago
    if (desde < hasta) return Partir(desde, hasta);
    // One value without a row: a writer that has not stored it yet, or one
    // that rolled back (its row, once held, can never come back).
    if (!RetenidoAntes(desde)) pendientes_.push_back({desde, false});
  }

  std::vector<Pendiente> Pendientes() {
    if (tr_.InTransaction()) tr_.Commit();
    std::sort(pendientes_.begin(), pendientes_.end());
    return pendientes_;
  }

 private:
  // The committed rows in [desde, hasta]; none when an open transaction
  // holds one of them.
  std::optional<int64_t> Contar(int64_t desde, int64_t hasta) {
    try {
      return ContarFilas(q_, desde, hasta);
    } catch (const EIBError& e) {
      // The documented answer of a read that meets a row an open
      // transaction holds; anything else reaches the caller.
      if (!e.IsKeyOrLockConflict()) throw;
      q_.Close();
      return std::nullopt;
    }
  }
  void Partir(int64_t desde, int64_t hasta) {
    if (desde == hasta) {
      pendientes_.push_back({desde, true});
      return;
    }
    const int64_t medio = desde + (hasta - desde) / 2;
    Mirar(desde, medio);
    Mirar(medio + 1, hasta);
  }
  bool RetenidoAntes(int64_t valor) const {
    const auto it = std::lower_bound(antes_.begin(), antes_.end(), Pendiente{valor, false});
    return it != antes_.end() && it->valor == valor && it->retenido;
  }

  TIBTransaction tr_;
  TIBQuery q_;
  const int64_t ventana_;  // the first value of the last kVentanaSinFila
  const std::vector<Pendiente>& antes_;
  std::vector<Pendiente> pendientes_;
};

// The state of the counter at `secuencia` (as the call's read gave it), from
// the one before (null: none yet), for `dia`. The new values are counted on
// the caller's transaction first; only when some of them, or of the pending
// ones, have no committed row does the look take a transaction of its own.
std::shared_ptr<const Estado> Clasificar(TIBQuery& q, const Estado* antes, int64_t secuencia, int dia) {
  auto e = std::make_shared<Estado>();
  e->secuencia = secuencia;
  e->datos = std::make_shared<TDatosGuardados>(dia);
  const int64_t desde = antes ? antes->secuencia + 1 : 1;
  const std::vector<Pendiente> previos = antes ? antes->pendientes : std::vector<Pendiente>{};
  // The usual change: a few new values, every one committed.
  if (previos.empty() && (desde > secuencia || (secuencia - desde < kVentanaSinFila &&
                                                ContarFilas(q, desde, secuencia) == secuencia - desde + 1)))
    return e;

  Clasificacion c(q.Database(), secuencia, previos);
  for (const Pendiente& p : previos) c.Mirar(p.valor, p.valor);
  c.Mirar(desde, secuencia);
  e->pendientes = c.Pendientes();
  const size_t n = e->pendientes.size();
  for (size_t i = 0; i < std::min<size_t>(n, kHuecos); ++i) e->huecos[i] = e->pendientes[i].valor;
  if (n > size_t(kHuecos)) {
    e->desde = e->pendientes[kHuecos].valor;
    e->hasta = secuencia;
    // Counted as the call's read counts them: committed rows only.
    e->esperadas = ContarFilas(q, e->desde, e->hasta);
  }
  return e;
}

struct PorBase {
  std::mutex mirando;                    // held by the one caller that looks at what changed
  std::shared_ptr<const Estado> estado;  // guarded by g_mutex
  bool tieneContador = false;            // guarded by g_mutex; once found, for good
};

std::mutex g_mutex;
std::map<std::string, std::shared_ptr<PorBase>> g_bases;  // by database name

std::shared_ptr<PorBase> BaseDe(const std::string& nombre) {
  std::lock_guard lock(g_mutex);
  std::shared_ptr<PorBase>& b = g_bases[nombre];
  if (!b) b = std::make_shared<PorBase>();
  return b;
}

std::shared_ptr<const Estado> EstadoDe(const PorBase& b) {
  std::lock_guard lock(g_mutex);
  return b.estado;
}

// What is kept for `e` and `dia`: a later day replaces its kept parts, an
// earlier one (a caller still on yesterday) gets parts of its own.
std::shared_ptr<TDatosGuardados> DelDia(PorBase& b, const std::shared_ptr<const Estado>& e, int dia) {
  if (e->datos->Dia() == dia) return e->datos;
  auto datos = std::make_shared<TDatosGuardados>(dia);
  if (dia < e->datos->Dia()) return datos;
  auto otro = std::make_shared<Estado>(*e);
  otro->datos = datos;
  std::lock_guard lock(g_mutex);
  if (b.estado == e) b.estado = otro;
  else if (b.estado && b.estado->datos->Dia() == dia && b.estado->secuencia == e->secuencia) return b.estado->datos;
  return datos;
}

// What the last call on this thread read: a transaction reads the counter
// once, and its later look-ups take what that read gave.
struct LeidoEnTransaccion {
  const TIBTransaction* transaccion = nullptr;
  uint64_t inicios = 0;
  std::string base;
  int dia = 0;
  std::shared_ptr<TDatosGuardados> datos;
};
thread_local LeidoEnTransaccion t_leido;

std::shared_ptr<TDatosGuardados> LeerDatosGuardados(TIBQuery& q, const std::string& nombre, int dia) {
  const std::shared_ptr<PorBase> b = BaseDe(nombre);
  bool tiene;
  {
    std::lock_guard lock(g_mutex);
    tiene = b->tieneContador;
  }
  if (!tiene) {
    BeforeWaiting();  // the first look at a database
    if (!TieneContador(q)) return nullptr;
    std::lock_guard lock(g_mutex);
    b->tieneContador = true;
  }
  // The counter is read before any table, so what is kept under a state was
  // never read from an older one.
  for (int intento = 0;; ++intento) {
    const std::shared_ptr<const Estado> e = EstadoDe(*b);
    const Lectura l = LeerContador(q, e.get());
    if (e && l.secuencia == e->secuencia && l.filas == e->esperadas) return DelDia(*b, e, dia);
    BeforeWaiting();  // what changed is looked at, and the parts are built anew
    std::lock_guard mirando(b->mirando);
    // Another caller has looked meanwhile: read again against what it found.
    if (EstadoDe(*b) != e && intento < 2) continue;
    std::shared_ptr<const Estado> nuevo = Clasificar(q, e.get(), l.secuencia, dia);
    std::lock_guard lock(g_mutex);
    b->estado = nuevo;
    return nuevo->datos;
  }
}

}  // namespace

std::shared_ptr<TDatosGuardados> DatosGuardados(TIBQuery& q, TDateTime hoy) {
  // A transaction with writes of its own would see them in the counter and
  // the tables, and keep what no other transaction sees.
  const TIBTransaction& tr = q.Transaction();
  if (!tr.HoldsNoWrites()) return nullptr;
  const std::string& base = q.Database().DatabaseName;
  const int dia = int(std::floor(hoy.Val));
  LeidoEnTransaccion& leido = t_leido;
  if (leido.transaccion == &tr && tr.InTransaction() && leido.inicios == tr.Starts() && leido.dia == dia &&
      leido.base == base)
    return leido.datos;
  std::shared_ptr<TDatosGuardados> datos = LeerDatosGuardados(q, base, dia);
  // The read started the transaction when it had not started yet.
  if (tr.InTransaction()) leido = {&tr, tr.Starts(), base, dia, datos};
  return datos;
}
