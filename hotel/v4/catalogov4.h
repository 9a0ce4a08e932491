#pragma once
// The older generation's catalogues as the booking site lists them: the
// boards (REGIMEN) with their meal columns, and the web rates
// (TARIFA_CORVANA marked both advanced and visible on the web; the
// withdrawal date is not looked at), by code. Each value in its text form
// (a NULL reads "").
//
// Ownership: nothing is kept; each function runs one statement on the
// caller's query (its database and transaction) and leaves it closed.
// Database errors reach the caller. Threads: the caller's, with its query.
#include <string>
#include <vector>

class TIBQuery;

struct TRegimenV4 {
  std::string codigo, nombre, desayuno, comida, cena;
};
std::vector<TRegimenV4> LeerRegimenesV4(TIBQuery& q);

struct TTarifaWebV4 {
  std::string codigo, nombre;
};
std::vector<TTarifaWebV4> LeerTarifasWebV4(TIBQuery& q);
