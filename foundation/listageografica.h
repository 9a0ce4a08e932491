#pragma once
// The geography masters as plain lists of codes and names (tables PAIS,
// PROVINCIA and AUTONOMIA), for the selectors of the booking site: every row
// by code, each value in its text form (a NULL reads ""). The address classes
// of foundation/geografia.h are the objects; these are only their rows.
//
// Ownership: nothing is kept; each function runs one statement on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <string>
#include <vector>

class TIBQuery;

struct TFilaGeografica {
  std::string codigo;
  std::string nombre;
  std::string pais;       // provinces (and autonomies by name): the country's code
  std::string autonomia;  // provinces by name: the autonomy's code
};

// PAIS_ and PAIS of every country.
std::vector<TFilaGeografica> LeerFilasPaises(TIBQuery& q);
// PROVINCIA_, PROVINCIA and PAIS_ of every province.
std::vector<TFilaGeografica> LeerFilasProvincias(TIBQuery& q);
// AUTONOMIA_ and AUTONOMIA of every autonomous region.
std::vector<TFilaGeografica> LeerFilasAutonomias(TIBQuery& q);

// The same masters ordered by name, as the staff app lists them: countries
// (code, name), autonomies (code, name, country), provinces (code, name,
// country, autonomy).
std::vector<TFilaGeografica> LeerPaisesPorNombre(TIBQuery& q);
std::vector<TFilaGeografica> LeerAutonomiasPorNombre(TIBQuery& q);
std::vector<TFilaGeografica> LeerProvinciasPorNombre(TIBQuery& q);
