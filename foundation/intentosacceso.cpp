#include "foundation/intentosacceso.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

constexpr std::string_view kDeLaLlave = "WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_";
constexpr double kSegundo = 1.0 / (24 * 60 * 60);

// The statement's lines, the key's three columns and `mas` bound.
template <class S>
S& Preparar(S& s, SqlLines lineas, const TIntentosAcceso::Llave& llave, SqlParams mas = {}) {
  SetSQL(s, lineas);
  // The kind's letter is the key's own byte, which outlives the statement's use.
  BindParams(s, {SqlLetter("TIPO_", reinterpret_cast<const char&>(llave.cuenta)),
                 {"CLAVE_", llave.clave},
                 {"DIRECCION_", llave.direccion}});
  BindParams(s, mas);
  return s;
}

bool Abrir(TIBQuery& q, SqlLines lineas, const TIntentosAcceso::Llave& llave) {
  Preparar(q, lineas, llave).Open();
  return !q.Eof();
}

int Ejecutar(TIBSQL& sql, SqlLines lineas, const TIntentosAcceso::Llave& llave, SqlParams mas = {}) {
  return ExecSQL(Preparar(sql, lineas, llave, mas));
}

}  // namespace

TIntentosAcceso::TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora) : db_(db), hora_(hora) {}

// The moment every operation of this object takes as now, the end of the
// windows that began before it, and whether the table exists with its
// address column: one read.
void TIntentosAcceso::Leer() {
  if (leido_) return;
  TIBTransaction tr(db_);
  tr.SetReadsOnAttachment(true);
  TIBQuery q(db_, tr);
  OpenSQL(q,
          {"SELECT AHORA, DATEADD(MINUTE, :MINUTOS, AHORA) AS LIMITE,",
           "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='INTENTOS_ACCESO'",
           "AND RDB$FIELD_NAME IN ('DIRECCION_', 'ULTIMO')) AS COLUMNAS",
           "FROM (SELECT COALESCE(CAST(:AHORA AS TIMESTAMP), CURRENT_TIMESTAMP) AS AHORA FROM RDB$DATABASE)"},
          {{"MINUTOS", int32_t(-kMinutos)}, SqlNullIf(!hora_, "AHORA", SqlTimeStamp{hora_.value_or(TDateTime())})});
  ahora_ = q.FieldByName("AHORA").AsDateTime();
  limite_ = q.FieldByName("LIMITE").AsDateTime();
  tabla_ = q.FieldByName("COLUMNAS").AsInteger() == 2;
  q.Close();
  tr.Commit();
  leido_ = true;
}

bool TIntentosAcceso::Disponible() {
  Leer();
  return tabla_;
}

// Runs trabajo(query, statement, transaction) in a transaction of its own,
// committed at once unless the work rolled it back: reads see what is
// committed, the first write starts the transaction (read committed, waiting
// for another writer's row). A conflict with another writer rolls it back
// and runs it again.
template <class F>
auto TIntentosAcceso::Escribir(F&& trabajo) {
  Leer();
  for (int intento = 1;; ++intento) {
    TIBTransaction tr(db_);
    // No undo log, as the calls' own (SetServiceWriteParams): a rollback
    // after a conflict leaves nothing of the refused writes.
    tr.Params = {"read_committed", "rec_version", "wait", "write", "no_auto_undo"};
    tr.SetReadsOnAttachment(true);
    TIBQuery q(db_, tr);
    TIBSQL sql(db_, tr);
    try {
      auto resultado = trabajo(q, sql, tr);
      if (tr.InTransaction()) tr.Commit();
      return resultado;
    } catch (const EIBError& e) {
      if (!e.IsKeyOrLockConflict() || intento >= kReintentos) throw;
    }
  }
}

// One key's turn in the caller's transaction. Granted: `cuenta` is its
// count with this attempt. Refused: nothing written, and `sinAvisar` says
// whether the key's refusal is not reported yet in its window.
TIntentosAcceso::Turno TIntentosAcceso::TomarUna(TIBQuery& q, TIBSQL& sql, const Llave& llave, int32_t& cuenta,
                                                 bool& sinAvisar) {
  const Limite& l = llave.limite;
  const TDateTime pausa = ahora_ - l.pausaSegundos * kSegundo;
  cuenta = 1;
  sinAvisar = false;
  if (!Abrir(q, {"SELECT FALLOS, INICIO, COALESCE(ULTIMO, INICIO) AS ULTIMO, AVISADO FROM INTENTOS_ACCESO", kDeLaLlave},
             llave)) {
    q.Close();
    ExecSQL(sql, {"DELETE FROM INTENTOS_ACCESO WHERE INICIO<=:LIMITE"}, {{"LIMITE", SqlTimeStamp{limite_}}});
    Ejecutar(sql,
             {"INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, DIRECCION_, FALLOS, INICIO, ULTIMO, AVISADO)",
              "VALUES (:TIPO_, :CLAVE_, :DIRECCION_, 1, :AHORA, :AHORA, 'N')"},
             llave, {{"AHORA", SqlTimeStamp{ahora_}}});
    return Turno::Concedido;
  }
  // As the row stood: a key at its bound, or slowed within its pause, is
  // refused without a write (counts only grow in a window).
  const bool vigente = q.FieldByName("INICIO").AsDateTime() > limite_;
  const int32_t fallos = vigente ? q.FieldByName("FALLOS").AsInteger() : 0;
  const bool avisada = vigente && q.FieldByName("AVISADO").AsString() == "S";
  const bool enPausa = q.FieldByName("ULTIMO").AsDateTime() > pausa;
  q.Close();
  Turno visto = Turno::Concedido;
  if (fallos >= l.maximo) visto = Turno::Bloqueado;
  else if (fallos >= l.Desde() && enPausa) visto = Turno::Frenado;
  if (visto == Turno::Concedido) {
    // The check and the count: a running window gains the attempt while
    // it is under its bound (and, slowing, its pause has passed); an ended
    // one starts again from it. Of attempts at once, no more than the bound
    // find the condition true.
    const int filas = Ejecutar(
        sql,
        {"UPDATE INTENTOS_ACCESO SET FALLOS=IIF(INICIO>:LIMITE, FALLOS+1, 1),",
         "AVISADO=IIF(INICIO>:LIMITE, AVISADO, 'N'), INICIO=IIF(INICIO>:LIMITE, INICIO, :AHORA), ULTIMO=:AHORA",
         kDeLaLlave,
         "AND (INICIO<=:LIMITE OR (FALLOS<:MAXIMO AND (FALLOS<:FRENO OR COALESCE(ULTIMO, INICIO)<=:PAUSA)))"},
        llave,
        {{"LIMITE", SqlTimeStamp{limite_}},
         {"AHORA", SqlTimeStamp{ahora_}},
         {"MAXIMO", int32_t(l.maximo)},
         {"FRENO", int32_t(l.Desde())},
         {"PAUSA", SqlTimeStamp{pausa}}});
    if (filas == 1) {
      cuenta = fallos + 1;
      return Turno::Concedido;
    }
    // Another attempt took the last turn meanwhile: as the row now stands.
    visto = Turno::Frenado;
    if (!Abrir(q, {"SELECT FALLOS, AVISADO FROM INTENTOS_ACCESO", kDeLaLlave}, llave) ||
        q.FieldByName("FALLOS").AsInteger() >= l.maximo) {
      visto = Turno::Bloqueado;
      sinAvisar = !q.Eof() && q.FieldByName("AVISADO").AsString() != "S";
    }
    q.Close();
    return visto;
  }
  sinAvisar = visto == Turno::Bloqueado && !avisada;
  return visto;
}

TIntentosAcceso::Resultado TIntentosAcceso::Tomar(const std::vector<Llave>& llaves) {
  Resultado resultado = Escribir([&](TIBQuery& q, TIBSQL& sql, TIBTransaction& tr) {
    Resultado r;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      int32_t cuenta = 0;
      bool sinAvisar = false;
      const Turno turno = TomarUna(q, sql, llaves[i], cuenta, sinAvisar);
      if (turno != Turno::Concedido) {
        // None of the keys counts this attempt.
        tr.Rollback();
        return Resultado{turno, i, sinAvisar};
      }
      const Limite& l = llaves[i].limite;
      if (!r.avisar && l.Desde() < l.maximo && cuenta == l.Desde()) r = Resultado{Turno::Concedido, i, true};
    }
    return r;
  });
  if (resultado.turno != Turno::Bloqueado || !resultado.avisar) return resultado;
  // Of several callers at once, the one whose update finds the mark unset reports it.
  const Llave& llave = llaves[resultado.llave];
  resultado.avisar = Escribir([&](TIBQuery&, TIBSQL& sql, TIBTransaction&) {
    return Ejecutar(sql,
                    {"UPDATE INTENTOS_ACCESO SET AVISADO='S'", kDeLaLlave,
                     "AND INICIO>:LIMITE AND FALLOS>=:MAXIMO AND AVISADO='N'"},
                    llave, {{"LIMITE", SqlTimeStamp{limite_}}, {"MAXIMO", int32_t(llave.limite.maximo)}}) == 1;
  });
  return resultado;
}

void TIntentosAcceso::Exito(const Llave& borrar, const Llave& devolver) {
  Escribir([&](TIBQuery&, TIBSQL& sql, TIBTransaction&) {
    Ejecutar(sql, {"DELETE FROM INTENTOS_ACCESO", kDeLaLlave}, borrar);
    Ejecutar(sql, {"UPDATE INTENTOS_ACCESO SET FALLOS=FALLOS-1", kDeLaLlave, "AND INICIO>:LIMITE AND FALLOS>0"},
             devolver, {{"LIMITE", SqlTimeStamp{limite_}}});
    return true;
  });
}
