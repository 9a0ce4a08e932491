#pragma once
// The articles the booking site sells with a room (table ARTICULO with the
// VAT row of each): the hotel charges offered on the web, and the sale price
// of any one article. Prices are as stored (TARIFA1), VAT as its percentage
// (0 without a VAT row); adding VAT is the caller's choice.
//
// Ownership: nothing is kept; each function runs one statement on the
// caller's query (its database and transaction) and leaves it closed when it
// returns normally. Database errors reach the caller. Threads: the caller's.
#include <functional>
#include <string>

class TIBQuery;

struct TArticuloWeb {
  std::string articulo;
  double iva = 0;
  std::string nombre;
  double tarifa1 = 0;
};

// Each article that is a hotel charge sold on the web and not withdrawn by
// tomorrow, in code order, handed to `cada` as soon as its row is read (so
// that a failure on a later row leaves the earlier ones handed over).
void RecorrerGastosWeb(TIBQuery& q, const std::function<void(const TArticuloWeb&)>& cada);

// The article of that code (bound, never spliced), with its stored price and
// VAT; false when no article has it.
bool LeerPrecioArticulo(TIBQuery& q, const std::string& codigo, TArticuloWeb& articulo);
