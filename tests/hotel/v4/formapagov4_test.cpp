// Payment methods of the older schema generation: the first free code, the
// web payment method (made once, then found with its account) and the
// methods the booking site offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotel/v4/formapagov4.h"
#include "support/seeded_db_test.h"

namespace {

// Seeded codes 1, 2, 3, 5 and 6; 3 has a due date and 6 is no whole-amount method.
class FormaPagoV4Test : public SeededDbTest {
 protected:
  FormaPagoV4Test() : SeededDbTest(schema::Kind::HotelV4) {}
};

TEST_F(FormaPagoV4Test, FirstFreeCode) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    int expected;
  } cases[] = {{"empty table", {}, 1},
               {"no gap", {1, 2, 3}, 4},
               {"a gap", {1, 2, 5}, 3},
               {"a code 0 does not shift the walk", {0, 1, 2, 4}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Exec("DELETE FROM FORMAPAGO");
    for (int code : c.codes)
      db.Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, FORMAPAGO) VALUES (" + std::to_string(code) + ", 'x')");
    EXPECT_EQ(PrimerCodigoLibreFormaPagoV4(*q), c.expected);
  }
}

TEST_F(FormaPagoV4Test, TheWebMethodIsMadeOnceUnderTheFirstFreeCodeThenFound) {
  const FormaPagoV4 nueva = FormaPagoWebV4(*q, *sql);
  EXPECT_EQ(nueva.codigo, 4);
  EXPECT_EQ(nueva.cuenta, "");
  EXPECT_EQ(Scalar("SELECT FORMAPAGO_ || '|' || NUMEROVTOS || '|' || DIA1 || '|' || COALESCE(CC, '<null>') FROM "
                   "FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"),
            "4|1|1|<null>");
  db.Exec("UPDATE FORMAPAGO SET CC='5720000099' WHERE FORMAPAGO='PAGO WEB'");
  const FormaPagoV4 hallada = FormaPagoWebV4(*q, *sql);
  EXPECT_EQ(hallada.codigo, 4);
  EXPECT_EQ(hallada.cuenta, "5720000099");
  EXPECT_EQ(Count("FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), 1);
}

TEST_F(FormaPagoV4Test, OfferedMethodsHaveNoDueDatesAndTakeTheWholeAmount) {
  std::vector<std::string> formas;
  for (const FormaPagoV4& f : FormasPagoContadoV4(*q)) formas.push_back(std::to_string(f.codigo) + ":" + f.descripcion);
  EXPECT_EQ(formas, (std::vector<std::string>{"1:Efectivo", "2:Tarjeta de crédito", "5:Transferencia -- SEPA"}));
}

}  // namespace
