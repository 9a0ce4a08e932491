/*
 * Turns query rows into lines of text; the functions taking a SELECT open a query of their own and
 * hand it to the first, which drains and closes it.
 */
#include "support/filas.h"

std::vector<std::string> Filas(TIBQuery& q, const char* nulo) {
  std::vector<std::string> filas;
  for (; !q.Eof(); q.Next()) {
    std::string fila;
    for (int i = 0; i < q.FieldCount(); ++i) {
      // The bar goes before each column but the first: 7 and NULL give "7|<null>" by default.
      if (i) fila += '|';
      fila += q.Fields(i).IsNull() ? std::string(nulo) : q.Fields(i).AsString();
    }
    filas.push_back(std::move(fila));
  }
  q.Close();
  return filas;
}

std::vector<std::string> Filas(TestDb& t, const std::string& select) {
  auto q = t.Query();
  q->SQL.Add(select);
  q->Open();
  return Filas(*q);
}

std::vector<std::string> FilasConfirmadas(TestDb& t, const std::string& select) {
  TIBTransaction propia(t.db);
  TIBQuery q(t.db, propia);
  q.SQL.Add(select);
  q.Open();
  std::vector<std::string> filas = Filas(q);
  // Filas has already closed the query, so no cursor is open here.
  propia.Commit();
  return filas;
}

std::string Unidas(const std::vector<std::string>& filas, const char* separador) {
  std::string r;
  for (size_t i = 0; i < filas.size(); ++i) r += (i ? separador : "") + filas[i];
  return r;
}
