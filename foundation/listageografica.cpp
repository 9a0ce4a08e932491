/*
 * Runs one fixed SELECT per public function and copies the result into a vector of rows. Those
 * functions differ only in their SQL and in the column names they pass to Filas, which opens the
 * query, walks it to the end and closes it.
 */
#include "foundation/listageografica.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// A null pais or autonomia means the caller wants no such column: the member is left empty and
// FieldByName is not asked for it.
std::vector<TFilaGeografica> Filas(TIBQuery& q, SqlLines sql, const char* codigo, const char* nombre,
                                   const char* pais = nullptr, const char* autonomia = nullptr) {
  std::vector<TFilaGeografica> filas;
  OpenSQL(q, sql);
  for (; !q.Eof(); q.Next())
    filas.push_back({q.FieldByName(codigo).AsString(), q.FieldByName(nombre).AsString(),
                     pais ? q.FieldByName(pais).AsString() : std::string(),
                     autonomia ? q.FieldByName(autonomia).AsString() : std::string()});
  q.Close();
  return filas;
}

}  // namespace

std::vector<TFilaGeografica> LeerFilasPaises(TIBQuery& q) {
  return Filas(q, {"SELECT PAIS_, PAIS FROM PAIS", "ORDER BY PAIS_ ASC;"}, "PAIS_", "PAIS");
}

std::vector<TFilaGeografica> LeerFilasProvincias(TIBQuery& q) {
  return Filas(q, {"SELECT PROVINCIA_, PROVINCIA,PAIS_ FROM PROVINCIA", "ORDER BY PROVINCIA_ ASC;"}, "PROVINCIA_",
               "PROVINCIA", "PAIS_");
}

std::vector<TFilaGeografica> LeerFilasAutonomias(TIBQuery& q) {
  return Filas(q, {"SELECT AUTONOMIA_, AUTONOMIA FROM AUTONOMIA", "ORDER BY AUTONOMIA_ ASC;"}, "AUTONOMIA_",
               "AUTONOMIA");
}

std::vector<TFilaGeografica> LeerPaisesPorNombre(TIBQuery& q) {
  return Filas(q, {"SELECT PAIS_,PAIS FROM PAIS", "ORDER BY PAIS ASC"}, "PAIS_", "PAIS");
}

std::vector<TFilaGeografica> LeerAutonomiasPorNombre(TIBQuery& q) {
  return Filas(q, {"SELECT AUTONOMIA_,PAIS_,AUTONOMIA FROM AUTONOMIA", "ORDER BY AUTONOMIA ASC"}, "AUTONOMIA_",
               "AUTONOMIA", "PAIS_");
}

std::vector<TFilaGeografica> LeerProvinciasPorNombre(TIBQuery& q) {
  // Columns are read by name, so the SELECT order is free, but the last two arguments go by
  // position: swapped, they would put the autonomy's code in pais.
  return Filas(q, {"SELECT PROVINCIA_,PAIS_,AUTONOMIA_,PROVINCIA FROM PROVINCIA", "ORDER BY PROVINCIA ASC"},
               "PROVINCIA_", "PROVINCIA", "PAIS_", "AUTONOMIA_");
}
