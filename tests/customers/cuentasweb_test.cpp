// The older generation's next free customer code and a new customer's ledger
// account, on the older fixture database (seed: customers 1-2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/cuentasweb.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "support/testdb.h"

namespace {

using Strings = std::vector<std::string>;

void Ejecutar(TestDb& db, const Strings& sentencias) {
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

TEST(OlderWebCustomers, TheFirstFreeCodeFromOneThatBreaksTheRun) {
  struct Caso {
    const char* nombre;
    Strings codigos;  // CLIENTE_ in use
    int esperado;
  } casos[] = {
      {"empty table", {}, 1},
      {"1, 2, 3", {"1", "2", "3"}, 4},
      {"1, 3", {"1", "3"}, 2},
      {"2, 3", {"2", "3"}, 1},
      {"1, 2, 5", {"1", "2", "5"}, 3},
      // Codes below 1 are not read: 1 is taken, so 1 is never answered.
      {"0 and 1", {"0", "1"}, 2},
      {"a negative code only", {"-4"}, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    Strings filas{"DELETE FROM CLIENTE"};
    for (const std::string& k : c.codigos) filas.push_back("INSERT INTO CLIENTE (CLIENTE_) VALUES (" + k + ")");
    Ejecutar(db, filas);
    db.tr.StartTransaction();
    TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
    EXPECT_EQ(cuentas.PrimerCodigoLibreV4(), c.esperado);
  }
}

TEST(OlderWebCustomers, TheLedgerAccountFollowsLONCCC) {
  struct Caso {
    const char* nombre;
    const char* loncc;  // nullptr: no option
    int codigo;
    const char* esperada;
  } casos[] = {
      {"no option", nullptr, 5, ""},
      {"10, code 5", "10", 5, "4300000005"},
      {"10, code 27", "10", 27, "4300000027"},
      {"8, code 123456: the last digit cut off", "8", 123456, "43012345"},
      {"3: the prefix alone", "3", 99, "430"},
      {"0: empty", "0", 5, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    if (c.loncc)
      Ejecutar(db, {std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', "
                                "'LONCCC', '") + c.loncc + "')"});
    db.tr.StartTransaction();
    TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
    EXPECT_EQ(cuentas.CuentaContableV4(c.codigo), c.esperada);
  }
  TestDb db(schema::Kind::HotelV4);
  Ejecutar(db, {"INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', 'LONCCC', 'diez')"});
  db.tr.StartTransaction();
  TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
  EXPECT_THROW(cuentas.CuentaContableV4(1), EConvertError);
}

}  // namespace
