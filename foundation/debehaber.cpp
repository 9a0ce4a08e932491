/*
 * Builds and runs one UPDATE with a RETURNING clause that adds two amounts to a row's running
 * totals, then reads the stored results back through the same statement.
 */
#include "foundation/debehaber.h"

#include <string>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

int SumarDebeHaber(TIBSQL& sql, std::string_view tabla, const SqlParam& clave, TSentidoSaldo sentido, double debe,
                   double haber, TDebeHaber& resultado) {
  // Every SET expression reads the row as it was before the statement.
  const char* debeNuevo = "(COALESCE(DEBE, 0) + :DEBE)";
  const char* haberNuevo = "(COALESCE(HABER, 0) + :HABER)";
  const bool debeMenosHaber = sentido == TSentidoSaldo::DebeMenosHaber;
  // With DEBE 100, HABER 40 and debe 10, DebeMenosHaber stores a SALDO of 110 - 40 = 70, and
  // HaberMenosDebe stores 40 - 110 = -70.
  const std::string saldo =
      std::string(debeMenosHaber ? debeNuevo : haberNuevo) + " - " + (debeMenosHaber ? haberNuevo : debeNuevo);
  const std::string columna(clave.Name());
  SetSQL(sql, {"UPDATE " + std::string(tabla) + " SET DEBE = " + debeNuevo + ", HABER = " + haberNuevo +
                   ", SALDO = " + saldo,
               "WHERE " + columna + " = :" + columna, "RETURNING DEBE, HABER, SALDO"});
  BindParams(sql, {{"DEBE", debe}, {"HABER", haber}, clave});
  sql.ExecQuery();
  const int filas = sql.RowsAffected();
  // When no row matched there is nothing returned to read, so `resultado` keeps what the caller
  // put in it.
  if (filas > 0) {
    resultado.debe = sql.FieldByName("DEBE").AsFloat();
    resultado.haber = sql.FieldByName("HABER").AsFloat();
    resultado.saldo = sql.FieldByName("SALDO").AsFloat();
  }
  sql.Close();
  return filas;
}
