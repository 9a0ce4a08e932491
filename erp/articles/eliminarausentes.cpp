/*
 * Collects the absent keys in one pass and deletes them in a second, because both use the same
 * statement and its text cannot be replaced while the cursor is still being read.
 */
#include "erp/articles/eliminarausentes.h"

#include <algorithm>

#include "platform/db/ibx.h"

int EliminarAusentes(TIBSQL& sql, SqlLines select, SqlLines borrar, SqlParams propietario, const char* parametro,
                     const std::vector<std::string>& conservar) {
  SetSQL(sql, select);
  BindParams(sql, propietario);
  std::vector<std::string> ausentes;
  sql.ExecQuery();
  for (; !sql.Eof(); sql.Next()) {
    std::string clave = sql.Fields(0).AsString();
    // With an empty conservar, each stored key counts as absent and is deleted.
    if (std::find(conservar.begin(), conservar.end(), clave) == conservar.end()) ausentes.push_back(std::move(clave));
  }
  sql.Close();
  int filas = 0;
  for (const std::string& clave : ausentes) {
    SetSQL(sql, borrar);
    BindParams(sql, propietario);
    BindParams(sql, {{parametro, clave}});
    filas += ExecSQL(sql);
  }
  return filas;
}
