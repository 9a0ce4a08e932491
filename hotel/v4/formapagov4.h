#pragma once
// Payment methods of the older schema generation (FORMAPAGO): the first free
// code, the web payment method the gateway's deposits are stored under, and
// the methods the booking site offers.
//
// Ownership: nothing is kept; each function runs its statements on the
// caller's query or statement (its database and transaction) and leaves them
// closed. Database errors reach the caller, who owns the transaction.
// Threads: the caller's, with its query.
#include <cstdint>
#include <string>
#include <vector>

class TIBCustomSQL;
class TIBQuery;
class TIBSQL;

struct FormaPagoV4 {
  int32_t codigo = 0;
  std::string descripcion;
  std::string cuenta;  // CC: the account its payments are booked to
};

// The first code from 1 that no payment method carries (codes below 1, which
// the suite never gives, are not read, so they cannot shift the walk).
int32_t PrimerCodigoLibreFormaPagoV4(TIBCustomSQL& on);

// The method "PAGO WEB"; when there is none it is created under the first
// free code, with one due date on day 1 and no account. Two transactions
// creating it at once take the same code: the key refuses the second.
FormaPagoV4 FormaPagoWebV4(TIBQuery& q, TIBSQL& sql);

// The methods paid at once in full (no due dates, whole amount), by code.
std::vector<FormaPagoV4> FormasPagoContadoV4(TIBQuery& q);
