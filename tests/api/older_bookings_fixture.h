#pragma once
// What the tests of the older generation's web bookings share: the booking
// texts the site sends (with days counted from today), rows committed before
// the server starts, and the committed state read back as text.
//
// Ownership: plain values and the caller's TestDb; nothing is kept. Threads:
// the test's own.
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "support/filas.h"
#include "support/testdb.h"

namespace older_bookings {

using Strings = std::vector<std::string>;

// A day counted from today, as "yyyy-mm-dd" and as an SQL literal.
inline std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }
inline std::string Sql(int desdeHoy) { return '\'' + Dia(desdeHoy) + '\''; }
// The same day as the database's dates read back ("dd/mm/yyyy").
inline std::string F(int desdeHoy) { return FormatDateTime("dd/mm/yyyy", Date() + desdeHoy); }

// Runs the statements in the fixture's transaction and commits them.
inline void Ejecutar(TestDb& db, const Strings& sentencias) {
  if (sentencias.empty()) return;
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

// One line item of the text form: "[" and the 23 fields joined by "--" and "]".
struct Linea {
  std::string campo1 = "DBL";
  int entra = 10;
  int sale = 13;
  std::string marcas[7] = {"", "", "", "", "", "", ""};  // fields 5 to 11
  std::string unidadesNino = "", comensales = "2", ninos = "0", adultos = "2";
  std::string precio = "300";
  std::string precios[7] = {"", "", "", "", "", "", ""};  // fields 17 to 23
  std::string Texto() const {
    std::string t = "[" + campo1 + "--AD--" + Dia(entra) + "--" + Dia(sale);
    for (const std::string& m : marcas) t += "--" + m;
    t += "--" + unidadesNino + "--" + comensales + "--" + ninos + "--" + adultos + "--" + precio;
    for (const std::string& p : precios) t += "--" + p;
    return t + "]";
  }
};
inline std::string Lineas(const std::vector<Linea>& lineas) {
  std::string t;
  for (const Linea& l : lineas) t += l.Texto();
  return t;
}

}  // namespace older_bookings
