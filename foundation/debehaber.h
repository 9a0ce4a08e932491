#pragma once
// Adding to the running debit and credit of an account holder (a customer,
// a supplier) in one statement, so that two transactions adding to one row
// keep both amounts instead of the last writer's.
//
// Ownership: none; the caller's statement runs it. Threads: that of the
// statement. Database errors pass.
#include <string_view>

class TIBSQL;
class SqlParam;

struct TDebeHaber {
  double debe = 0;
  double haber = 0;
  double saldo = 0;
};

// Which way the balance runs: a customer's DEBE - HABER, a supplier's
// HABER - DEBE.
enum class TSentidoSaldo { DebeMenosHaber, HaberMenosDebe };

// UPDATE `tabla`: DEBE and HABER (NULL as 0) grow by `debe` and `haber`,
// SALDO is set from the same sums, on the row whose key is `clave` (its name
// is the key column). The stored results go to `resultado` when a row
// changed; returns the rows changed.
int SumarDebeHaber(TIBSQL& sql, std::string_view tabla, const SqlParam& clave, TSentidoSaldo sentido, double debe,
                   double haber, TDebeHaber& resultado);
