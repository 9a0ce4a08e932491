#pragma once
// How an owner's child rows that its list no longer holds are deleted: the
// stored keys are read with a bound SELECT, and each one missing from the
// list is deleted by a bound DELETE. No key is ever written into SQL text.
//
//   EliminarAusentes(sql, {"SELECT ALMACEN_ FROM ARTALMACEN WHERE ARTICULO_=:ARTICULO_"},
//                    {"DELETE FROM ARTALMACEN WHERE ARTICULO_=:ARTICULO_ AND ALMACEN_=:ALMACEN_"},
//                    {{"ARTICULO_", codigo}}, "ALMACEN_", codigosDeLaLista);
//
// Ownership: keeps nothing. Threads: those of the statement. A database error
// reaches the caller, whose transaction holds what was deleted so far.
#include <string>
#include <vector>

#include "platform/db/statement.h"

// Runs `select` (one column: the stored keys) bound with `propietario` on the
// statement as a forward-only cursor, then `borrar` bound with `propietario`
// and the key as `parametro` for every stored key that is not in
// `conservar` (compared exactly). Returns the rows deleted.
int EliminarAusentes(TIBSQL& sql, SqlLines select, SqlLines borrar, SqlParams propietario, const char* parametro,
                     const std::vector<std::string>& conservar);
