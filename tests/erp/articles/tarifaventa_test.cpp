// Sale price lists against a real embedded database: lines written whole and
// renumbered, NULL codes and VAT, entry dates, the stored variant kept, and
// the header with or without lines. The seed holds list 1 with two lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/tarifaventa.h"
#include "foundation/iva.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

// Each test gets its own fixture object, so it starts from a TestDb of its own, and rows written
// by one test are not seen by the next.
class PriceLists : public ::testing::Test {
 protected:
  // Builds one string per list, "number:article/family/subfamily:variant:VAT:entry date", with the
  // lines joined by commas. COALESCE is needed because joining a NULL with || makes the whole text
  // NULL. The ORDER BY sits in the inner query so that LIST receives the lines by number.
  std::string Lineas(int tarifa) {
    return t.Valor("SELECT LIST(NUMLIN_||':'||COALESCE(ARTICULO_,'-')||'/'||COALESCE(FAMILIA_,'-')||'/'||"
                   "COALESCE(SUBFAMILIA_,'-')||':'||DESGLOSE_||':'||COALESCE(IVA_,'NULL')||':'||FECHAALTA, ',') FROM "
                   "(SELECT * FROM TARIFASVENTA WHERE TARIFA_=" +
                   std::to_string(tarifa) + " ORDER BY NUMLIN_)");
  }
  // Declared before q and s because members are built in order of declaration and both are
  // obtained from it; on destruction they go before it.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(PriceLists, LinesAreRenumberedFromZeroAndKeepTheirVariant) {
  t.ExecCommitted("INSERT INTO TARIFAVENTA (TARIFA_, DESCTARIFA) VALUES (2, 'Otra')");
  // The three lines name an article, a family and a subfamily in turn, and their numbers 4, 9 and
  // 12 leave gaps so that a renumbering shows.
  t.ExecCommitted("INSERT INTO TARIFASVENTA (TARIFA_, ARTICULO_, NUMLIN_, FECHAALTA, DESGLOSE_, IVA_) "
                  "VALUES (2, 'CAFE', 4, '2024-02-01', 3, 1)");
  t.ExecCommitted("INSERT INTO TARIFASVENTA (TARIFA_, FAMILIA_, NUMLIN_, FECHAALTA, DESGLOSE_) "
                  "VALUES (2, 'BEB', 9, '2024-02-02', 0)");
  t.ExecCommitted("INSERT INTO TARIFASVENTA (TARIFA_, SUBFAMILIA_, NUMLIN_, FECHAALTA, DESGLOSE_) "
                  "VALUES (2, 'BEB', 12, '2024-02-03', 0)");
  TTarifaVenta tarifa;
  tarifa.SetCodigo(2);
  ASSERT_EQ(tarifa.Consultar(*q), 3);
  EXPECT_EQ(tarifa.GetDescripcion(), "Otra");
  ASSERT_EQ(tarifa.GetNumLineas(), 3);
  // The row stores VAT code 1; 21 is the rate that belongs to that code, so this checks that the
  // VAT type was loaded and not just its code.
  EXPECT_EQ(tarifa.GetLinea(0).GetIva().GetIva(), 21);
  EXPECT_EQ(tarifa.GetLinea(0).Desglose, 3);
  // Reading keeps the stored number; the lines are numbered anew when they are written.
  EXPECT_EQ(tarifa.GetLinea(2).NumLinea, 12);

  // The result is 1 although three lines are written, so it can't be used as a count of lines.
  EXPECT_EQ(tarifa.Actualizar(*s), 1);
  t.tr.Commit();
  // 4, 9 and 12 have become 0, 1 and 2 in the same order, while variant 3, the NULL VAT codes and
  // the entry dates came through unchanged.
  EXPECT_EQ(Lineas(2), "0:CAFE/-/-:3:1:2024-02-01,1:-/BEB/-:0:NULL:2024-02-02,2:-/-/BEB:0:NULL:2024-02-03");
}

TEST_F(PriceLists, ANewLineIsEnteredTodayWithNullCodesAndVat) {
  TTarifaVenta tarifa;
  tarifa.SetCodigo(3);
  tarifa.SetDescripcion("Nueva");
  TLineaTarifaVenta& vacia = tarifa.NuevaLinea();
  // A VAT code of -1 means none and must reach the column as NULL. The line also names no article,
  // family or subfamily, and has no dates.
  vacia.GetIva().SetCodigo(-1);
  TLineaTarifaVenta& fechada = tarifa.NuevaLinea();
  fechada.GetArticulo().SetCodigo("CAFE");
  // An entry date already set is kept; the line above leaves it unset and gets the current date
  // when stored.
  fechada.FechaAlta = EncodeDate(2023, 5, 6);
  fechada.FechaInicial = EncodeDate(2023, 6, 1);
  fechada.GetIva().SetCodigo(2);
  EXPECT_EQ(tarifa.Insertar(*s), 1);
  t.tr.Commit();
  // The expected text is three dashes for the absent codes, NULL for the VAT, NULL for the start
  // date, and "hoy" when the entry date is today.
  EXPECT_EQ(
      t.Valor(
          "SELECT COALESCE(ARTICULO_,'-')||COALESCE(FAMILIA_,'-')||COALESCE(SUBFAMILIA_,'-')||"
          "COALESCE(IVA_,'NULL')||COALESCE(FECHAINICIAL,'NULL')||IIF(FECHAALTA=CURRENT_DATE,'hoy','mal') FROM TARIFASVENTA "
          "WHERE TARIFA_=3 AND NUMLIN_=0"),
      "---NULLNULLhoy");
  // The pieces run together: CAFE, VAT 2, entry 2023-05-06, start 2023-06-01, and NULL for the end
  // date that was not set.
  EXPECT_EQ(t.Valor("SELECT ARTICULO_||IVA_||FECHAALTA||FECHAINICIAL||COALESCE(FECHAFINAL,'NULL') FROM TARIFASVENTA "
                    "WHERE TARIFA_=3 AND NUMLIN_=1"),
            "CAFE22023-05-062023-06-01NULL");
}

TEST_F(PriceLists, HeaderWithoutLinesUnknownCodesAndDeletes) {
  t.ExecCommitted("INSERT INTO TARIFAVENTA (TARIFA_, DESCTARIFA) VALUES (4, 'Vacía')");
  struct Case {
    int32_t code;
    int rows;
    int lines;
    const char* description;
  } cases[] = {{4, 1, 0, "Vacía"}, {1, 2, 2, "Tarifa general"}, {77, 0, 2, "Tarifa general"}};
  TTarifaVenta tarifa;  // one object: an unknown code leaves what the previous load left
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    tarifa.SetCodigo(c.code);
    EXPECT_EQ(tarifa.Consultar(*q), c.rows);
    EXPECT_EQ(tarifa.GetNumLineas(), c.lines);
    EXPECT_EQ(tarifa.GetDescripcion(), c.description);
  }

  // Loading from a row after the first still reads the lines from the first.
  OpenSQL(*q, {"SELECT T.*,L.*,I.* FROM TARIFAVENTA T LEFT OUTER JOIN TARIFASVENTA L ON T.TARIFA_=L.TARIFA_ "
               "LEFT OUTER JOIN IVA I ON L.IVA_=I.IVA_ WHERE T.TARIFA_=1 ORDER BY L.NUMLIN_"});
  // List 1 gives two rows, and the cursor now stands on the second; a load that went on from here
  // would find one line instead of two.
  q->Next();
  TTarifaVenta desdeSegunda;
  desdeSegunda.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(desdeSegunda.GetNumLineas(), 2);

  // The loop ended with the unknown code 77, so the code has to be set back before deleting.
  tarifa.SetCodigo(1);
  // Eliminar removes the header alone: both lines are still counted afterwards, and EliminarLineas
  // takes them away in a separate call.
  EXPECT_EQ(tarifa.Eliminar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM TARIFASVENTA WHERE TARIFA_=1"), "2");
  EXPECT_EQ(tarifa.EliminarLineas(*s), 2);
  EXPECT_FALSE(tarifa.Existe(*q));
}

TEST_F(PriceLists, ALineNamesAVariantOfItsArticle) {
  struct Case {
    int32_t guardado;      // DESGLOSE_ stored
    int32_t elegido;       // a variant of the article chosen after reading (0: none)
    int32_t seleccionado;  // the article's selected variant after reading
    int32_t escrito;       // DESGLOSE_ written back
  } cases[] = {
      {1, 0, 1, 1},  // variant 1 stands for itself
      {3, 0, 0, 3},  // no variant 3 among those read: kept as stored
      {0, 0, 0, 0},
      {3, 2, 0, 2},  // a chosen variant wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.guardado) + " chosen " + std::to_string(c.elegido));
    // Each case leaves list 1 with a single line whose stored variant is the one under test.
    t.Exec("DELETE FROM TARIFASVENTA WHERE TARIFA_ = 1");
    t.Exec("INSERT INTO TARIFASVENTA (TARIFA_, ARTICULO_, NUMLIN_, FECHAALTA, DESGLOSE_) VALUES (1, 'CAFE', 0, "
           "'2024-02-01', " +
           std::to_string(c.guardado) + ")");
    TTarifaVenta tarifa;
    tarifa.SetCodigo(1);
    ASSERT_EQ(tarifa.Consultar(*q), 1);
    // A reference to the line's own article variants, so choosing one below changes what
    // Actualizar writes for this line.
    TConjuntoDesgloses& variantes = tarifa.GetLinea(0).GetArticulo().GetDesgloses();
    EXPECT_EQ(variantes.GetNumeroSeleccionado(), c.seleccionado);
    // Selecting needs a variant with that number in the set, so one is added first. With 3 stored
    // and 2 chosen, 2 is written; with nothing chosen, the stored 3 survives although the set
    // reports 0 as selected.
    if (c.elegido) {
      auto v = std::make_unique<TDesglose>();
      v->SetDesglose(c.elegido);
      variantes.Agregar(std::move(v));
      variantes.Seleccionar(c.elegido);
    }
    ASSERT_EQ(tarifa.Actualizar(*s), 1);
    auto leido = t.Query();
    leido->SQL.Add("SELECT DESGLOSE_ FROM TARIFASVENTA WHERE TARIFA_ = 1");
    leido->Open();
    EXPECT_EQ(leido->Fields(0).AsInteger(), c.escrito);
    leido->Close();
  }
}

}  // namespace
