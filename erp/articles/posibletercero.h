#pragma once
// What the prospect customer (TPosibleCliente) and the prospect supplier
// (TPosibleProveedor) share about their row: whether it exists, opening it
// by code, and the province and country codes read with it.
//
// Ownership: nothing is kept; the objects stay the caller's. Threads: one
// thread at a time, on the caller's query; nothing commits, and every
// database error reaches the caller.
#include <cstdint>
#include <string>

class TDataSet;
class TIBQuery;
class TObjetoGestion;
class TPais;
class TProvincia;

// Whether a row of the prospect's table has the code in its key column.
bool ExistePosible(TIBQuery& query, const TObjetoGestion& posible, int32_t codigo);
bool ExistePosible(TIBQuery& query, const TObjetoGestion& posible, const std::string& codigo);

// Opens the prospect's row of the code (every column) on the query.
void AbrirPosible(TIBQuery& query, const TObjetoGestion& posible, int32_t codigo);
void AbrirPosible(TIBQuery& query, const TObjetoGestion& posible, const std::string& codigo);

// PROVINCIA_ and PAIS_, when the row has them, as the province's and the
// country's codes (the country also as the province's).
void LeerProvinciaPais(TDataSet& ds, TProvincia& provincia, TPais& pais);
