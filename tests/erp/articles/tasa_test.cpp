// Fees against a real embedded database: NULL VAT types, the included flag
// read as exactly "S", partial rows and the first free code. The seed holds
// fee 1 with sale VAT 3.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/tasa.h"
#include "foundation/iva.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

// The tests share no rows: each has its own database, query and statement, with t built first
// because the other two come from it.
class Fees : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(Fees, VatTypesWithoutACodeAndTheIncludedFlagAreStoredByTheirRules) {
  // Codes 0 and -1 both count as no VAT type and are stored as NULL, while positive codes are
  // stored as they are. The flag is N in the three rows because Incluida is not set before
  // inserting.
  struct Case {
    int32_t code;
    int32_t ivaVenta, ivaCompra;
    const char* storedIncluded;  // written into TASA_INCLUIDA before reading back
    const char* stored;
  } cases[] = {
      {10, 0, -1, "s", "NULL|NULL|N"},
      {11, 3, 0, "S", "3|NULL|N"},
      {12, 2, 1, "X", "2|1|N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TTasa f;
    f.Codigo = c.code;
    f.GetIvaVenta().SetCodigo(c.ivaVenta);
    f.GetIvaCompra().SetCodigo(c.ivaCompra);
    EXPECT_EQ(f.Insertar(*s), 1);
    t.tr.Commit();
    const std::string where = " FROM TASAS WHERE TASA_=" + std::to_string(c.code);
    EXPECT_EQ(t.Valor("SELECT COALESCE(IVAVENTA_TASA_,'NULL')||'|'||COALESCE(IVACOMPRA_TASA_,'NULL')||'|'||"
                      "TASA_INCLUIDA" +
                      where),
              c.stored);
    // The flag is written by SQL because the class itself writes S or N, and the reading of "s"
    // and "X" has to be tried too.
    t.ExecCommitted("UPDATE TASAS SET TASA_INCLUIDA='" + std::string(c.storedIncluded) +
                    "' WHERE TASA_=" + std::to_string(c.code));
    // A second object, so that what is checked comes from the row and not from values left in f.
    TTasa leida;
    leida.Codigo = c.code;
    ASSERT_EQ(leida.Consultar(*q), 1);
    EXPECT_EQ(leida.Incluida, std::string(c.storedIncluded) == "S");
    // Storing again normalises the flag: "s" and "X" were read as not included and become N, while
    // "S" stays.
    EXPECT_EQ(leida.Actualizar(*s), 1);
    t.tr.Commit();
    EXPECT_EQ(t.Valor("SELECT TASA_INCLUIDA" + where), leida.Incluida ? "S" : "N");
  }
}

TEST_F(Fees, ARowWithTheCodeOnlyKeepsTheRestAndCodesFillTheFirstGap) {
  TTasa f;
  f.Codigo = 1;
  ASSERT_EQ(f.Consultar(*q), 1);
  EXPECT_EQ(f.GetDescripcion(), "Tasa turística");
  EXPECT_DOUBLE_EQ(f.Importe, 2.5);
  EXPECT_EQ(f.GetIvaVenta().GetCodigo(), 3);

  // The row has the code column alone. The name and amount set beforehand must survive, since a
  // column absent from the row leaves its field as it was.
  OpenSQL(*q, {"SELECT TASA_ FROM TASAS WHERE TASA_=1"});
  TTasa parcial;
  parcial.Nombre = "antes";
  parcial.Importe = 9;
  parcial.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(parcial.Codigo, 1);
  EXPECT_EQ(parcial.Nombre, "antes");
  EXPECT_DOUBLE_EQ(parcial.Importe, 9);

  // The lowest unused code from 1 upwards is expected: an empty table gives 1, codes 1, 2 and 4
  // give 3, and a lone 2 gives 1, so the gap before the first row counts.
  struct Case {
    std::vector<int> codes;
    int expected;
  } cases[] = {{{}, 1}, {{1, 2, 4}, 3}, {{2}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.codes));
    // Clears the seed's fee 1 as well, which would otherwise occupy the first code.
    t.Exec("DELETE FROM TASAS");
    for (int n : c.codes) t.Exec("INSERT INTO TASAS (TASA_) VALUES (" + std::to_string(n) + ")");
    EXPECT_EQ(TTasa().SiguienteCodigoLibre(*q).AsInteger(), c.expected);
  }
}

}  // namespace
