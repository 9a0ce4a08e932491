#pragma once
// Storage shared by the reservation's small master tables of three text
// columns (origin, type): a code that is the key, a name and notes. The
// classes keep their own fields and hand them in here.
//
// Ownership: nothing is kept; the column names are the caller's constants.
// Threads: those of the caller's query or statement. Database errors pass.
#include <string>

class TDataSet;
class TIBQuery;
class TIBSQL;

namespace maestro_reserva {

// Table and column names as the statements spell them, and the names the
// row reader asks the dataset for.
struct Columnas {
  const char* tabla;
  const char* clave;
  const char* nombre;
  const char* obs;
  const char* leerClave;
  const char* leerNombre;
  const char* leerObs;
};

// The three fields of one object.
struct Campos {
  std::string& codigo;
  std::string& nombre;
  std::string& obs;
};

// The code column is required, the others are read when present; 1, or 0
// when reading raised (nothing is reported).
int Leer(TDataSet& ds, const Columnas& c, const Campos& f);
int Insertar(TIBSQL& sql, const Columnas& c, const Campos& f);
// Opens the row of the code and leaves the query on it; returns the rows
// found. The caller reads the row and closes the query.
int Abrir(TIBQuery& query, const Columnas& c, const Campos& f);
int Eliminar(TIBSQL& sql, const Columnas& c, const Campos& f);
int Actualizar(TIBSQL& sql, const Columnas& c, const Campos& f);

}  // namespace maestro_reserva
