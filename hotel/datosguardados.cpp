#include "hotel/datosguardados.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/db/ibx.h"
#include "platform/db/start_reading.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/nowait.h"

namespace {

// The tables the counter watches (schema/hotel/360_calendar_counter.sql),
// each a bit of TablasVigiladas in this order.
constexpr std::array<std::string_view, 28> kTablasVigiladas = {"DETALLERESERVA_PRECIODIAEST",
                                                               "DETALLERESERVA_HOTEL",
                                                               "RESERVA_HOTEL",
                                                               "TIPOHABITACION",
                                                               "HABITACION",
                                                               "BLOQUEO_HABITACION",
                                                               "PRECIODIA_ESTANCIA",
                                                               "TARIFA_HOTEL",
                                                               "IVA",
                                                               "CONFIG",
                                                               "ESTADO_HABITACION",
                                                               "HABITACION_CARACTERISTICAS",
                                                               "CARACTERISTICA_HABITACION",
                                                               "TIPOHAB_SUPLEMENTOS",
                                                               "TIPOHAB_CARACTERISTICAS",
                                                               "SUPLEMENTO",
                                                               "REGIMEN",
                                                               "VENDEDOR",
                                                               "USR_BLOQ_TARIFA",
                                                               "TARIFAHOTEL_OFERTAS",
                                                               "OFERTA_HOTEL",
                                                               "OFERTAHOTEL_SUPLEMENTOS",
                                                               "OFERTAHOTEL_TIPOSHAB",
                                                               "OFERTAHOTEL_REGIMENES",
                                                               "OFERTAHOTEL_CLIENTES",
                                                               "PRECIODIA_SUPLEMENTO",
                                                               "CONDICIONESDIA_TARIFA",
                                                               "CLIENTE"};
static_assert(kTablasVigiladas.size() <= 64, "one bit per table");

std::optional<TablasVigiladas> BitDe(std::string_view nombre) {
  for (size_t i = 0; i < kTablasVigiladas.size(); ++i)
    if (kTablasVigiladas[i] == nombre) return TablasVigiladas{1} << i;
  return std::nullopt;
}

std::atomic<uint64_t> g_partesHechas{0};
std::atomic<uint64_t> g_partesRenovadas{0};

}  // namespace

TablasVigiladas Tablas(std::initializer_list<std::string_view> nombres) {
  TablasVigiladas t = 0;
  for (std::string_view n : nombres) {
    const std::optional<TablasVigiladas> bit = BitDe(n);
    if (!bit) throw Exception("The change counter does not watch the table " + std::string(n));
    t |= *bit;
  }
  return t;
}

TablasVigiladas TablaDeFila(std::string_view nombre) { return BitDe(ClaveBase(nombre)).value_or(kTodasLasTablas); }

TablasVigiladas TablasConDias() {
  static const TablasVigiladas t = Tablas({"DETALLERESERVA_PRECIODIAEST", "DETALLERESERVA_HOTEL", "RESERVA_HOTEL"});
  return t;
}

uint64_t PartesGuardadasHechas() { return g_partesHechas.load(std::memory_order_relaxed); }
uint64_t PartesGuardadasRenovadas() { return g_partesRenovadas.load(std::memory_order_relaxed); }

std::shared_ptr<const void> TDatosGuardados::ParteSinTipo(
    const std::string& clave, TIBQuery& q, const std::function<Hecha(TIBQuery&, const Anterior*)>& hacer) {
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
  std::optional<Anterior> anterior;
  {
    std::lock_guard lock(mu_);
    if (entrada->valor) return entrada->valor;
    anterior = entrada->anterior;
  }
  (anterior ? g_partesRenovadas : g_partesHechas).fetch_add(1, std::memory_order_relaxed);
  Hecha hecha = hacer(q, anterior ? &*anterior : nullptr);
  std::lock_guard lock(mu_);
  entrada->valor = hecha.valor;
  entrada->tablas = hecha.tablas;
  entrada->porDias = hecha.porDias;
  entrada->anterior.reset();
  return hecha.valor;
}

std::shared_ptr<TDatosGuardados> TDatosGuardados::Siguientes(TablasVigiladas tocadas, const DiasTocados& dias) {
  auto siguientes = std::make_shared<TDatosGuardados>(dia_);
  std::lock_guard lock(mu_);
  for (const auto& [clave, e] : partes_) {
    const TablasVigiladas suyas = e->tablas & tocadas;
    const bool soloPorDias = (suyas & ~e->porDias) == 0;
    if (!e->valor && !e->anterior) continue;  // being made whole
    std::optional<Anterior> anterior;
    if (!e->valor) anterior = e->anterior;
    if (suyas == 0 || (soloPorDias && dias.Ninguno())) {
      // kept as it is (untouched, or touched on no day)
    } else if (soloPorDias && !dias.todos) {
      if (anterior) anterior->dias.Sumar(dias);
      else anterior = Anterior{e->valor, dias};
    } else {
      continue;
    }
    auto copia = std::make_shared<Entrada>();
    if (!anterior) copia->valor = e->valor;
    copia->tablas = e->tablas;
    copia->porDias = e->porDias;
    copia->anterior = std::move(anterior);
    siguientes->partes_.emplace(clave, std::move(copia));
  }
  return siguientes;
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
    static constexpr const char* kParametros[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    static_assert(std::size(kParametros) == kHuecos, "one parameter per kept value");
    for (size_t i = 0; i < kHuecos; ++i) q.ParamByName(kParametros[i]).SetInt64(e->huecos[i]);
    q.ParamByName("DESDE").SetInt64(e->desde);
    q.ParamByName("HASTA").SetInt64(e->hasta);
  }
  q.Open();
  const Lectura l{q.FieldByName("S").AsInt64(), q.FieldByName("C").AsInt64()};
  q.Close();
  return l;
}

// What the counter's rows say besides their value: the table (the column of
// its second script) and the days (its third).
struct Columnas {
  bool tabla = false, dias = false;
};
Columnas ColumnasDelContador(TIBQuery& q) {
  OpenSQL(q, {"SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='CALENDARIO_CAMBIOS' AND "
              "RDB$FIELD_NAME IN ('TABLA', 'DIA_DESDE', 'DIA_HASTA')"});
  Columnas c;
  int dias = 0;
  for (; !q.Eof(); q.Next()) {
    const std::string campo = q.Fields(0).AsString();
    c.tabla = c.tabla || campo == "TABLA";
    dias += campo == "TABLA" ? 0 : 1;
  }
  q.Close();
  c.dias = c.tabla && dias == 2;
  return c;
}

int NumeroDia(const TField& f) { return int(std::floor(f.AsDateTime().Val)); }

// The committed rows among the values [desde, hasta], the tables they name
// (with `c.tabla`; without, every table when there is a row) and the days
// they name (with `c.dias`; without, every day when a row names a table of
// TablasConDias).
struct Filas {
  int64_t n = 0;
  TablasVigiladas tablas = 0;
  DiasTocados dias;
};
Filas LeerFilas(TIBQuery& q, int64_t desde, int64_t hasta, const Columnas& c) {
  Filas f;
  if (!c.tabla) {
    OpenSQL(q, {"SELECT COUNT(*) FROM CALENDARIO_CAMBIOS WHERE CAMBIO_ BETWEEN :DESDE AND :HASTA"},
            {{"DESDE", desde}, {"HASTA", hasta}});
    f.n = q.Fields(0).AsInt64();
    f.tablas = f.n > 0 ? kTodasLasTablas : 0;
    f.dias.todos = f.n > 0;
    q.Close();
    return f;
  }
  OpenSQL(q,
          {c.dias ? "SELECT TABLA, DIA_DESDE, DIA_HASTA" : "SELECT TABLA, CAST(NULL AS DATE), CAST(NULL AS DATE)",
           "FROM CALENDARIO_CAMBIOS WHERE CAMBIO_ BETWEEN :DESDE AND :HASTA"},
          {{"DESDE", desde}, {"HASTA", hasta}});
  for (; !q.Eof(); q.Next()) {
    ++f.n;
    const TablasVigiladas tabla = q.Fields(0).IsNull() ? kTodasLasTablas : TablaDeFila(q.Fields(0).AsString());
    f.tablas |= tabla;
    if ((tabla & TablasConDias()) == 0) continue;
    if (q.Fields(1).IsNull() || q.Fields(2).IsNull()) f.dias.todos = true;
    else f.dias.Sumar({false, NumeroDia(q.Fields(1)), NumeroDia(q.Fields(2))});
  }
  q.Close();
  return f;
}

// The sequence, as the attachment reads it with the schema's change counter
// when a transaction starts.
const std::string kSecuencia = "GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0)";

// The call's one read of the counter: while no value is pending, the
// sequence as its transaction's start read it with the schema's counter
// (started here when it has not started yet), so that the call runs one
// statement for both; else, or when that start did not read it (the first
// transaction of an attachment), the statement of LeerContador, and the
// attachment reads it at its next starts. `alEmpezar` false: the statement,
// for a read that must see what is committed now.
Lectura LeerUnaVez(TIBQuery& q, const Estado* e, bool alEmpezar) {
  if (alEmpezar && (!e || e->pendientes.empty())) {
    TIBTransaction& tr = q.Transaction();
    if (!tr.InTransaction()) tr.StartTransaction();
    if (const std::optional<int64_t> s = ValueReadAtStart(tr, kSecuencia)) return {*s, 0};
  }
  ReadAtTransactionStart(q.Database(), kSecuencia);
  return LeerContador(q, e);
}

int64_t ContarFilas(TIBQuery& q, int64_t desde, int64_t hasta) { return LeerFilas(q, desde, hasta, {}).n; }

// Looks at the values the counter took since the last look, and at the ones
// that look left pending, in a transaction that refuses to read past a row
// an open transaction holds (read committed, no record version, no wait):
// a range it counts whole has no such row. With the columns `columnas`, the
// tables and days the committed rows it met name.
class Clasificacion {
 public:
  Clasificacion(TIBDatabase& db, int64_t secuencia, const std::vector<Pendiente>& antes, const Columnas& columnas)
      : tr_(db),
        q_(db, tr_),
        ventana_(secuencia - kVentanaSinFila + 1),
        antes_(antes),
        columnas_(columnas),
        tocadas_(columnas.tabla ? 0 : kTodasLasTablas) {
    dias_.todos = !columnas.tabla;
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
  // The tables of the committed rows met (every table without their column),
  // and the days.
  TablasVigiladas Tocadas() const { return tocadas_; }
  const DiasTocados& Dias() const { return dias_; }

 private:
  // The committed rows in [desde, hasta]; none when an open transaction
  // holds one of them.
  std::optional<int64_t> Contar(int64_t desde, int64_t hasta) {
    try {
      const Filas f = LeerFilas(q_, desde, hasta, columnas_);
      tocadas_ |= f.tablas;
      dias_.Sumar(f.dias);
      return f.n;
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
  const Columnas columnas_;
  TablasVigiladas tocadas_;
  DiasTocados dias_;
  std::vector<Pendiente> pendientes_;
};

// The state of the counter at `secuencia` (as the call's read gave it), from
// the one before (null: none yet), for `dia`. The new values are counted on
// the caller's transaction first; only when some of them, or of the pending
// ones, have no committed row does the look take a transaction of its own.
// The parts of the state before (same day) that no committed change since
// wrote are kept, and those that can be renewed for the days written are
// renewed; without the rows' tables (`columnas`) every part is built anew.
std::shared_ptr<const Estado> Clasificar(TIBQuery& q, const Estado* antes, int64_t secuencia, int dia,
                                         const Columnas& columnas) {
  auto e = std::make_shared<Estado>();
  e->secuencia = secuencia;
  const int64_t desde = antes ? antes->secuencia + 1 : 1;
  const std::vector<Pendiente> previos = antes ? antes->pendientes : std::vector<Pendiente>{};
  const bool heredar = antes && antes->datos->Dia() == dia && desde <= secuencia + 1;
  // Naming the tables of a long run of changes costs more than it saves.
  const Columnas leidas = heredar && secuencia - desde < 4 * kVentanaSinFila ? columnas : Columnas{};
  const auto datos = [&](TablasVigiladas tocadas, const DiasTocados& dias) {
    return heredar ? antes->datos->Siguientes(tocadas, dias) : std::make_shared<TDatosGuardados>(dia);
  };
  // The usual change: a few new values, every one committed.
  if (previos.empty() && desde <= secuencia && secuencia - desde < kVentanaSinFila) {
    const Filas f = LeerFilas(q, desde, secuencia, leidas);
    if (f.n == secuencia - desde + 1) {
      e->datos = datos(f.tablas, f.dias);
      return e;
    }
  }
  if (previos.empty() && desde > secuencia) {
    e->datos = datos(0, {});
    return e;
  }

  Clasificacion c(q.Database(), secuencia, previos, leidas);
  for (const Pendiente& p : previos) c.Mirar(p.valor, p.valor);
  c.Mirar(desde, secuencia);
  e->pendientes = c.Pendientes();
  e->datos = datos(c.Tocadas(), c.Dias());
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
  Columnas columnas;                     // guarded by mirando; once found, for good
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
    const Lectura l = LeerUnaVez(q, e.get(), intento == 0);
    if (e && l.secuencia == e->secuencia && l.filas == e->esperadas) return DelDia(*b, e, dia);
    BeforeWaiting();  // what changed is looked at, and the parts are built anew
    std::lock_guard mirando(b->mirando);
    // Another caller has looked meanwhile: read again against what it found.
    if (EstadoDe(*b) != e && intento < 2) continue;
    // Looked for again at each change until found: the rows' tables and
    // days serve only a change after a state kept.
    if (e && !b->columnas.dias) b->columnas = ColumnasDelContador(q);
    std::shared_ptr<const Estado> nuevo = Clasificar(q, e.get(), l.secuencia, dia, b->columnas);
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
