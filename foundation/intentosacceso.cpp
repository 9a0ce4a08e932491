#include "foundation/intentosacceso.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TIntentosAcceso::TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora) : db_(db), hora_(hora) {}

// The moment every operation of this object takes as now, the end of the
// windows that began before it, and whether the table exists: one read.
void TIntentosAcceso::Leer() {
  if (leido_) return;
  TIBTransaction tr(db_);
  tr.SetReadsOnAttachment(true);
  TIBQuery q(db_, tr);
  OpenSQL(q,
          {"SELECT AHORA, DATEADD(MINUTE, :MINUTOS, AHORA) AS LIMITE,",
           "(SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='INTENTOS_ACCESO') AS TABLA",
           "FROM (SELECT COALESCE(CAST(:AHORA AS TIMESTAMP), CURRENT_TIMESTAMP) AS AHORA FROM RDB$DATABASE)"},
          {{"MINUTOS", int32_t(-kMinutos)}, SqlNullIf(!hora_, "AHORA", SqlTimeStamp{hora_.value_or(TDateTime())})});
  ahora_ = q.FieldByName("AHORA").AsDateTime();
  limite_ = q.FieldByName("LIMITE").AsDateTime();
  tabla_ = q.FieldByName("TABLA").AsInteger() > 0;
  q.Close();
  tr.Commit();
  leido_ = true;
}

bool TIntentosAcceso::Disponible() {
  Leer();
  return tabla_;
}

// Runs trabajo(query, statement) in a transaction of its own, committed at
// once: reads see what is committed, the first write starts the transaction
// (read committed, waiting for another writer's row). A conflict with
// another writer rolls it back and runs it again.
template <class F>
auto TIntentosAcceso::Escribir(F&& trabajo) {
  Leer();
  for (int intento = 1;; ++intento) {
    TIBTransaction tr(db_);
    tr.Params = {"read_committed", "rec_version", "wait", "write"};
    tr.SetReadsOnAttachment(true);
    TIBQuery q(db_, tr);
    TIBSQL sql(db_, tr);
    try {
      auto resultado = trabajo(q, sql);
      tr.Commit();
      return resultado;
    } catch (const EIBError& e) {
      if (!e.IsKeyOrLockConflict() || intento >= kReintentos) throw;
    }
  }
}

bool TIntentosAcceso::Bloqueado(Cuenta cuenta, const std::string& clave, bool& avisar) {
  const char tipo = char(cuenta);
  return Escribir([&](TIBQuery& q, TIBSQL& sql) {
    avisar = false;
    static constexpr std::string_view kRechazada =
        "WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND INICIO>:LIMITE AND FALLOS>=:FALLOS";
    OpenSQL(q, {"SELECT AVISADO FROM INTENTOS_ACCESO", kRechazada},
            {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}, {"LIMITE", SqlTimeStamp{limite_}}, {"FALLOS", int32_t(kFallos)}});
    const bool rechazada = !q.Eof();
    const bool avisada = rechazada && q.FieldByName("AVISADO").AsString() == "S";
    q.Close();
    // Of several callers at once, the one whose update finds the mark unset reports it.
    if (rechazada && !avisada)
      avisar = ExecSQL(sql, {"UPDATE INTENTOS_ACCESO SET AVISADO='S'", kRechazada, "AND AVISADO='N'"},
                       {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}, {"LIMITE", SqlTimeStamp{limite_}},
                        {"FALLOS", int32_t(kFallos)}}) == 1;
    return rechazada;
  });
}

void TIntentosAcceso::Fallo(Cuenta cuenta, const std::string& clave) {
  const char tipo = char(cuenta);
  Escribir([&](TIBQuery&, TIBSQL& sql) {
    // A running window gains a failure; an ended one starts again from this one.
    const int filas = ExecSQL(sql,
                              {"UPDATE INTENTOS_ACCESO SET FALLOS=IIF(INICIO>:LIMITE, FALLOS+1, 1),",
                               "AVISADO=IIF(INICIO>:LIMITE, AVISADO, 'N'), INICIO=IIF(INICIO>:LIMITE, INICIO, :AHORA)",
                               "WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_"},
                              {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}, {"LIMITE", SqlTimeStamp{limite_}},
                               {"AHORA", SqlTimeStamp{ahora_}}});
    if (filas == 0) {
      ExecSQL(sql, {"DELETE FROM INTENTOS_ACCESO WHERE INICIO<=:LIMITE"}, {{"LIMITE", SqlTimeStamp{limite_}}});
      ExecSQL(sql,
              {"INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, FALLOS, INICIO, AVISADO)",
               "VALUES (:TIPO_, :CLAVE_, 1, :AHORA, 'N')"},
              {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}, {"AHORA", SqlTimeStamp{ahora_}}});
    }
    return true;
  });
}

void TIntentosAcceso::Exito(Cuenta cuenta, const std::string& clave) {
  const char tipo = char(cuenta);
  Escribir([&](TIBQuery& q, TIBSQL& sql) {
    // Most log-ins have nothing to clear: the read starts no transaction.
    OpenSQL(q, {"SELECT TIPO_ FROM INTENTOS_ACCESO WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_"},
            {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}});
    const bool hay = !q.Eof();
    q.Close();
    if (hay)
      ExecSQL(sql, {"DELETE FROM INTENTOS_ACCESO WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_"},
              {SqlLetter("TIPO_", tipo), {"CLAVE_", clave}});
    return hay;
  });
}
