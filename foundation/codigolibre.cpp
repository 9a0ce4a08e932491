#include "foundation/codigolibre.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/deadline.h"

namespace {

constexpr int32_t kCodigoMaximo = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t PrimerCodigoLibre(TIBCustomSQL& on, SqlLines lineas, SqlParams params, int32_t limite, int32_t desde) {
  TIBSQL cursor(on.Database(), on.Transaction());
  SetSQL(cursor, lineas);
  BindParams(cursor, params);
  cursor.ExecQuery();
  int32_t n = desde;
  for (; !cursor.Eof() && n < limite; cursor.Next()) {
    if (cursor.Fields(0).AsInteger() > n) break;
    ++n;
  }
  cursor.Close();
  return n;
}

int QuitarRestosDeAlta(TIBCustomSQL& on, const TCodigosEnUso& codigos, int32_t codigo) {
  TIBSQL sql(on.Database(), on.Transaction());
  // "+ 0" keeps the key's index out of the plan: the row sought has no entry there.
  const std::string columna = codigos.columna;
  return ExecSQL(sql,
                 {std::string("DELETE FROM ") + codigos.tabla + " WHERE " + columna + " + 0 = :" + columna +
                  " AND RDB$RECORD_VERSION = CURRENT_TRANSACTION"},
                 {{columna, codigo}});
}

int32_t InsertarConCodigoLibre(TIBCustomSQL& on, const TCodigosEnUso& codigos,
                               const std::function<int32_t(int32_t desde)>& codigoLibre,
                               const std::function<void(int32_t codigo)>& insertar) {
  int32_t codigo = codigoLibre(1);
  for (int intento = 1;; ++intento) {
    try {
      insertar(codigo);
      return codigo;
    } catch (const EIBError& e) {
      // Another call wrote this code and has not committed yet (or just did).
      if (!e.IsKeyOrLockConflict() || intento >= kIntentosCodigoLibre || codigo == kCodigoMaximo) throw;
    }
    QuitarRestosDeAlta(on, codigos, codigo);
    codigo = codigoLibre(codigo + 1);
  }
}

namespace {

std::timed_mutex& Turno(const TIBDatabase& bd, const TCodigosEnUso& codigos) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<std::timed_mutex>> turnos;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<std::timed_mutex>& turno = turnos[bd.DatabaseName + '\n' + codigos.tabla];
  if (!turno) turno = std::make_unique<std::timed_mutex>();
  return *turno;
}

}  // namespace

TTurnoCodigoLibre::TTurnoCodigoLibre(const TIBDatabase& bd, const TCodigosEnUso& codigos) : turno_(Turno(bd, codigos)) {
  const auto fin = CallDeadline::Current().value_or(CallDeadline::Clock::now() + kEsperaTurnoCodigoLibre);
  tenido_ = turno_.try_lock_until(fin);
}

TTurnoCodigoLibre::~TTurnoCodigoLibre() {
  if (tenido_) turno_.unlock();
}

int32_t PrimerCodigoLibreDesde(TIBQuery& q, const char* select, int32_t desde) {
  if (desde < 1) desde = 1;
  return PrimerCodigoLibre(q, {select}, {{"DESDE", desde}}, kCodigoMaximo, desde);
}

namespace {

// How many codes the table holds above *sobre (all of them without it), and
// the highest (0 when none). Two subqueries so that each takes its own plan:
// the count reads the table or the key's range, the maximum one key of a
// descending index.
std::pair<int64_t, int64_t> CuentaYMaximo(TIBQuery& q, const TCodigosEnUso& codigos, const int32_t* sobre) {
  const std::string tabla = codigos.tabla, columna = codigos.columna;
  const std::string filtro = sobre ? " WHERE " + columna + ">:SOBRE_" : std::string();
  SetSQL(q, {"SELECT (SELECT COUNT(*) FROM " + tabla + filtro + ") AS N,",
             "(SELECT MAX(" + columna + ") FROM " + tabla + filtro + ") AS M FROM RDB$DATABASE"});
  if (sobre) BindParams(q, {{"SOBRE_", *sobre}});
  q.Open();
  const int64_t n = q.FieldByName("N").AsInt64();
  const int64_t maximo = q.FieldByName("M").IsNull() ? 0 : q.FieldByName("M").AsInt64();
  q.Close();
  return {n, maximo};
}

// The walk from `desde` over the table's codes in ascending order, or over
// those above *sobre only. With distinct codes c1 < c2 < ... the walk passes
// code i while ci <= desde + i - 1, and ci - i never falls as i grows: it
// passes every code exactly when it passes the last one, MAX <= desde + COUNT - 1.
int32_t CodigoLibre(TIBQuery& q, const TCodigosEnUso& codigos, const int32_t* sobre, int32_t desde, int32_t limite) {
  const std::string tabla = codigos.tabla, columna = codigos.columna;
  // The walk stops when it reaches the limit, unless it starts there.
  auto tope = [&](int64_t n) { return desde >= limite ? desde : int32_t(std::min<int64_t>(n, limite)); };

  const auto [n, maximo] = CuentaYMaximo(q, codigos, sobre);
  if (n == 0) return desde;
  if (maximo <= desde + n - 1) return tope(desde + n);

  // A gap: the walk itself, in the engine, stopping at the first code above
  // it. A block's variable inside its SELECT is written ": SOBRE": with the
  // space the statement layer leaves it alone instead of taking it for a
  // parameter of ours.
  SetSQL(q, {std::string("EXECUTE BLOCK (DESDE INTEGER = :DESDE_, LIMITE INTEGER = :LIMITE_") +
                 (sobre ? ", SOBRE INTEGER = :SOBRE_" : "") + ")",
             "RETURNS (N INTEGER) AS DECLARE C INTEGER; BEGIN N = DESDE;",
             "FOR SELECT " + columna + " FROM " + tabla + (sobre ? " WHERE " + columna + ">: SOBRE" : std::string()) +
                 " ORDER BY " + columna + " INTO C DO BEGIN",
             "IF (N >= LIMITE OR C > N) THEN LEAVE; N = N + 1; END SUSPEND; END"});
  BindParams(q, {{"DESDE_", desde}, {"LIMITE_", limite}});
  if (sobre) BindParams(q, {{"SOBRE_", *sobre}});
  q.Open();
  const int32_t libre = q.FieldByName("N").AsInteger();
  q.Close();
  return libre;
}

// ---- what the process keeps of a table whose first codes are all taken

// The committed codes 1 .. hasta are all taken, as long as the newest row of
// the table's removals is still `baja` (-1: none).
struct Tomados {
  int64_t baja = -1;
  int32_t hasta = 0;
  int sinAmpliar = 0;  // calls left before the codes above are counted again
};

// After codes above `hasta` were found with a gap, so many calls go by before
// they are counted again (each counts every code above hasta).
constexpr int kLlamadasSinAmpliar = 64;

std::mutex g_mutex;
std::map<std::string, Tomados> g_tomados;  // by database name and table

int64_t UltimaBaja(TIBQuery& q, const char* bajas) {
  SetSQL(q, {std::string("SELECT MAX(BAJA_) AS B FROM ") + bajas});
  q.Open();
  const int64_t baja = q.FieldByName("B").IsNull() ? -1 : q.FieldByName("B").AsInt64();
  q.Close();
  return baja;
}

// What is kept for the table, brought up to date on the attachment's
// committed state (the kept read-only transaction: nothing the caller wrote
// and may still roll back): learned again from 0 when a code was freed since,
// else extended over the codes written above `hasta` while they have no gap.
// Nothing when the database has no removals table.
std::optional<Tomados> Actualizar(TIBDatabase& db, const TCodigosEnUso& codigos) {
  TIBTransaction tr(db);
  tr.SetReadsOnAttachment(true);
  TIBQuery q(db, tr);
  OpenSQL(q, {"SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:T"},
          {{"T", std::string(codigos.bajas)}});
  const bool hayBajas = q.FieldByName("N").AsInteger() > 0;
  q.Close();
  if (!hayBajas) return std::nullopt;
  const int64_t baja = UltimaBaja(q, codigos.bajas);
  const std::string clave = db.DatabaseName + '\n' + codigos.tabla;
  Tomados t;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_tomados.find(clave);
    if (it != g_tomados.end() && it->second.baja == baja) t = it->second;
  }
  t.baja = baja;
  if (t.sinAmpliar > 0) {
    --t.sinAmpliar;
  } else {
    const auto [n, maximo] = CuentaYMaximo(q, codigos, &t.hasta);
    if (maximo == t.hasta + n) t.hasta = int32_t(maximo);
    else t.sinAmpliar = kLlamadasSinAmpliar;
  }
  tr.Commit();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_tomados[clave] = t;
  return t;
}

// The walk over every code from what is kept: the codes below 1 each move it
// on, 1 .. hasta are all taken, and the walk goes on over the codes above.
// Nothing when the caller's transaction sees a code freed since or hasta no
// longer taken.
std::optional<int32_t> DesdeTomados(TIBQuery& q, const TCodigosEnUso& codigos, const Tomados& t, int32_t limite) {
  const std::string tabla = codigos.tabla, columna = codigos.columna;
  SetSQL(q, {std::string("SELECT (SELECT MAX(BAJA_) FROM ") + codigos.bajas + ") AS B,",
             "(SELECT COUNT(*) FROM " + tabla + " WHERE " + columna + "<1) AS K,",
             "(SELECT COUNT(*) FROM " + tabla + " WHERE " + columna + "=:HASTA_) AS H FROM RDB$DATABASE"});
  BindParams(q, {{"HASTA_", t.hasta}});
  q.Open();
  const int64_t baja = q.FieldByName("B").IsNull() ? -1 : q.FieldByName("B").AsInt64();
  const int64_t bajos = q.FieldByName("K").AsInt64();
  const bool hastaTomado = t.hasta == 0 || q.FieldByName("H").AsInt64() == 1;
  q.Close();
  if (baja != t.baja || !hastaTomado) return std::nullopt;
  const int64_t desde = 1 + bajos + int64_t(t.hasta);
  if (desde >= limite) return limite >= 1 ? limite : 1;
  return CodigoLibre(q, codigos, &t.hasta, int32_t(desde), limite);
}

}  // namespace

int32_t PrimerCodigoLibre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t limite) {
  if (codigos.bajas) {
    if (const std::optional<Tomados> t = Actualizar(q.Database(), codigos))
      if (const std::optional<int32_t> libre = DesdeTomados(q, codigos, *t, limite)) return *libre;
  }
  return CodigoLibre(q, codigos, nullptr, 1, limite);
}

int32_t PrimerCodigoLibreSobre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t tomado, int32_t limite) {
  return CodigoLibre(q, codigos, &tomado, tomado + 1, limite);
}
