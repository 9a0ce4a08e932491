// An article loaded by its code with the VAT type it is sold with, against a
// real embedded database (the seed holds VAT 1 at 21 % with 5.2 % surcharge).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "foundation/iva.h"
#include "support/testdb.h"

namespace {

class Articles : public ::testing::Test {
 protected:
  Articles() {
    for (const char* sql : {
             "INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, IVA_) VALUES ('A21', 'Con IVA', 1)",
             "INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, IVA_) VALUES ('SIN', 'Sin IVA', NULL)",
             "INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, IVA_) VALUES ('HUERF', 'IVA sin fila', 98)",
         })
      t.Exec(sql);
    t.tr.Commit();
  }
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
};

TEST_F(Articles, ConsultarLoadsTheArticleWithItsSaleVat) {
  struct Case {
    const char* code;
    int rows;
    const char* name;
    int32_t vatCode;
    double vat, surcharge;
  } cases[] = {
      {"A21", 1, "Con IVA", 1, 21, 5.2},
      {"SIN", 1, "Sin IVA", 0, 0, 0},
      {"HUERF", 1, "IVA sin fila", 98, 0, 0},
  };
  // One object for all: each load replaces the VAT the previous one left.
  TArticulo a;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    a.SetCodigo(c.code);
    EXPECT_EQ(a.Consultar(*q), c.rows);
    EXPECT_EQ(a.GetNombre(), c.name);
    EXPECT_EQ(a.GetIvaVenta().GetCodigo(), c.vatCode);
    EXPECT_DOUBLE_EQ(a.GetIvaVenta().GetIva(), c.vat);
    EXPECT_DOUBLE_EQ(a.GetIvaVenta().GetRecargo(), c.surcharge);
    EXPECT_EQ(a.GetNuevo(), 0);
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(Articles, ConsultarOfAnUnknownCodeLeavesTheArticleAsItWas) {
  TArticulo a;
  a.SetCodigo("A21");
  ASSERT_EQ(a.Consultar(*q), 1);
  a.SetCodigo("NADA");
  EXPECT_EQ(a.Consultar(*q), 0);
  EXPECT_EQ(a.GetNombre(), "Con IVA");
  EXPECT_DOUBLE_EQ(a.GetIvaVenta().GetIva(), 21);
  EXPECT_FALSE(q->Active());
}

}  // namespace
