#include "foundation/codigolibre.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

constexpr int32_t kCodigoMaximo = std::numeric_limits<int32_t>::max();

}  // namespace

int32_t InsertarConCodigoLibre(const std::function<int32_t(int32_t desde)>& codigoLibre,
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
    codigo = codigoLibre(codigo + 1);
  }
}

int32_t PrimerCodigoLibreDesde(TIBQuery& q, const char* select, int32_t desde) {
  if (desde < 1) desde = 1;
  return FirstFreeNumber(q, {select}, {{"DESDE", desde}}, kCodigoMaximo, desde);
}

namespace {

// The walk from `desde` over the table's codes in ascending order, or over
// those above *sobre only. With distinct codes c1 < c2 < ... the walk passes
// code i while ci <= desde + i - 1, and ci - i never falls as i grows: it
// passes every code exactly when it passes the last one, MAX <= desde + COUNT - 1.
int32_t CodigoLibre(TIBQuery& q, const TCodigosEnUso& codigos, const int32_t* sobre, int32_t desde, int32_t limite) {
  const std::string tabla = codigos.tabla, columna = codigos.columna;
  const std::string filtro = sobre ? " WHERE " + columna + ">:SOBRE_" : std::string();
  auto enlazarSobre = [&] {
    if (sobre) BindParams(q, {{"SOBRE_", *sobre}});
  };
  // The walk stops when it reaches the limit, unless it starts there.
  auto tope = [&](int64_t n) { return desde >= limite ? desde : int32_t(std::min<int64_t>(n, limite)); };

  // Two subqueries so that each takes its own plan: the count reads the
  // table, the maximum one key of a descending index.
  SetSQL(q, {"SELECT (SELECT COUNT(*) FROM " + tabla + filtro + ") AS N,",
             "(SELECT MAX(" + columna + ") FROM " + tabla + filtro + ") AS M FROM RDB$DATABASE"});
  enlazarSobre();
  q.Open();
  const int64_t n = q.FieldByName("N").AsInt64();
  const int64_t maximo = q.FieldByName("M").IsNull() ? 0 : q.FieldByName("M").AsInt64();
  q.Close();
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
  enlazarSobre();
  q.Open();
  const int32_t libre = q.FieldByName("N").AsInteger();
  q.Close();
  return libre;
}

}  // namespace

int32_t PrimerCodigoLibre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t limite) {
  return CodigoLibre(q, codigos, nullptr, 1, limite);
}

int32_t PrimerCodigoLibreSobre(TIBQuery& q, const TCodigosEnUso& codigos, int32_t tomado, int32_t limite) {
  return CodigoLibre(q, codigos, &tomado, tomado + 1, limite);
}
