// Sales promotions against a real embedded database, through a kind made for
// the test (no kind belongs to the system). The seed holds promotion 1, a
// discount on brand CASA from 2025-06-01 to 2025-09-30 23:59:59.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/oferta.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "support/testdb.h"

namespace {

// A discount whose kind row the test writes by hand.
class TOfertaPrueba : public TOferta {
 public:
  // With Tipo 1 the detail rows are stored under the kind 'DTO', as the detail test below checks.
  TOfertaPrueba() { Tipo = 1; }
  // The tests never load a promotion through this class, so there is nothing to take from the data
  // set.
  void CargarDeDataSet(TDataSet&) override {}
};

// The query and the statement are made from the database object, so they are declared after it:
// members are built in this order and destroyed in the reverse one.
class Promotions : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

// The kinds share one series of codes, and the next code is the lowest that none of the three
// tables holds. With 1, 2 and 4 spread over them it is 3. A code present in two tables counts
// once, and empty tables give 1.
TEST_F(Promotions, CodesAreNumberedAcrossTheThreeKindTables) {
  struct Case {
    const char* name;
    std::vector<const char*> rows;
    int expected;
  } cases[] = {
      {"none", {}, 1},
      {"1, 2 and 4 over three kinds",
       {"OFERTA_DTO (OFERTA_) VALUES (1)", "OFERTA_XY (OFERTA_) VALUES (2)", "OFERTA_VOL (OFERTA_) VALUES (4)"},
       3},
      {"the same code in two kinds", {"OFERTA_DTO (OFERTA_) VALUES (1)", "OFERTA_XY (OFERTA_) VALUES (1)"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* tabla : {"OFERTA_DTO", "OFERTA_XY", "OFERTA_VOL"}) t.Exec(std::string("DELETE FROM ") + tabla);
    // Each text begins with its table's name, so one statement can fill any of the three kinds.
    for (const char* fila : c.rows) t.Exec(std::string("INSERT INTO ") + fila);
    EXPECT_EQ(TOfertaPrueba().SiguienteCodigoLibre(*q).AsInteger(), c.expected);
  }
}

// Two promotions conflict when their periods overlap and they share a brand or a subfamily.
// Periods that only touch do not overlap: promotion 5 ends at 2025-10-01, and one on the same
// subfamily starting at that moment is accepted.
TEST_F(Promotions, APromotionOverlappingAnotherOnTheSameElementIsRefused) {
  t.ExecCommitted(
      "INSERT INTO OFERTA_XY (OFERTA_, TIPO_, FECHAINI, FECHAFIN) VALUES (5, 2, '2025-01-01', '2025-10-01')");
  t.ExecCommitted("INSERT INTO OFERTADETALLE (OFERTA_, TIPO, TIPO_, SUBFAMILIA) VALUES (5, 'XY', 2, 'BEB')");
  struct Case {
    const char* name;
    const char* marca;
    const char* subfamilia;
    TDateTime inicio, fin;
    bool conflicto;
  } cases[] = {
      {"same brand, starts within the other", "CASA", nullptr, EncodeDate(2025, 7, 1), EncodeDate(2025, 7, 31), true},
      {"same brand, contains the other's start", "CASA", nullptr, EncodeDate(2025, 5, 1), EncodeDate(2025, 6, 15),
       true},
      {"same brand, after it", "CASA", nullptr, EncodeDate(2025, 10, 1), EncodeDate(2025, 10, 31), false},
      {"another brand", "OTRA", nullptr, EncodeDate(2025, 7, 1), EncodeDate(2025, 7, 31), false},
      {"subfamily of a promotion ending on this start day", nullptr, "BEB", EncodeDate(2025, 10, 1),
       EncodeDate(2025, 10, 5), false},
      {"subfamily within it", nullptr, "BEB", EncodeDate(2025, 9, 1), EncodeDate(2025, 9, 5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOfertaPrueba o;
    // Neither stored promotion has code 2, so a count of 0 after the refusal shows that nothing
    // was written.
    o.Codigo = 2;
    o.Inicio = c.inicio;
    o.Fin = c.fin;
    if (c.marca) o.Marcas.push_back({c.marca});
    if (c.subfamilia) {
      // The shared subfamily comes third, so a check that looked only at the first element of the
      // list would miss the conflict.
      for (const char* otra : {"AAA", "BBB"}) o.SubFamilias.push_back({otra});
      o.SubFamilias.push_back({c.subfamilia});
    }
    EXPECT_EQ(o.ComprobarConflictos(*q), c.conflicto);
    if (c.conflicto) {
      // Insertar makes the conflict check itself and throws before it stores the row, so callers
      // need not have asked first.
      EXPECT_THROW(o.Insertar(*s), Exception);
      EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM OFERTA WHERE OFERTA_=2"), "0");
    }
  }
}

// A promotion is written in two steps: Insertar or Actualizar for its own row, then
// InsertarDetalle for its elements and time ranges. To rewrite the detail, EliminarDetalle has to
// come in between, or the new rows would be added to the old ones.
TEST_F(Promotions, RowsDetailAndTimeRangesAreStoredByTheirRules) {
  TOfertaPrueba o;
  o.Codigo = 3;
  // This period lies years after that of the seeded promotion, so the conflict check in Insertar
  // lets it through.
  o.Inicio = o.Fin = EncodeDate(2030, 1, 1);
  o.Horarios.push_back({EncodeTime(9, 0, 0, 0), EncodeTime(12, 0, 0, 0)});
  EXPECT_EQ(o.Insertar(*s), 1);
  o.InsertarDetalle(*s);
  t.tr.Commit();
  // An empty promotion code is stored as NULL. A new promotion accumulates by article and is not
  // yet sent.
  EXPECT_EQ(t.Valor("SELECT COALESCE(CODIGO_PROMOCION,'NULL')||'|'||ACUMULA_POR_ART||'|'||ENVIADA FROM OFERTA "
                    "WHERE OFERTA_=3"),
            "NULL|S|N");
  // With no subfamily, article or brand, the detail still gets one row, whose element columns are
  // all NULL.
  EXPECT_EQ(t.Valor("SELECT TIPO||'|'||COALESCE(SUBFAMILIA,'-')||COALESCE(ARTICULO,'-')||COALESCE(MARCA_,'-') "
                    "FROM OFERTADETALLE WHERE OFERTA_=3"),
            "DTO|---");

  o.CodigoPromocion = "INV";
  o.SubFamilias = {{"S1", true, 1.5}, {"S2"}, {"S3"}};
  o.Marcas = {{"CASA", false, 0}};
  o.Horarios = {{EncodeTime(8, 0, 0, 0), EncodeTime(9, 0, 0, 0)}, {EncodeTime(20, 0, 0, 0), EncodeTime(22, 0, 0, 0)}};
  EXPECT_EQ(o.Actualizar(*s), 1);
  // The result is 1 for that single row without an element; the time range that is removed is not
  // counted.
  EXPECT_EQ(o.EliminarDetalle(*s), 1);
  o.InsertarDetalle(*s);
  // This writes the sent mark straight to the row. The object's own Enviada does not change, which
  // the next line checks.
  EXPECT_EQ(o.GuardarEnviada(*s, true), 1);
  EXPECT_FALSE(o.Enviada);
  t.tr.Commit();
  // LIST takes the rows as they come, so the inner query sorts them, with the brand row last
  // because its subfamily is NULL. S2 and S3 were given no discount flag and are stored with 0.
  EXPECT_EQ(t.Valor("SELECT LIST(COALESCE(SUBFAMILIA,'')||COALESCE(MARCA_,'')||':'||APLICADTO, ',') FROM "
                    "(SELECT * FROM OFERTADETALLE WHERE OFERTA_=3 ORDER BY SUBFAMILIA NULLS LAST)"),
            "S1:1,S2:0,S3:0,CASA:0");
  // The range from 9 to 12 stored by the first write is gone, and only the two new ones are left.
  EXPECT_EQ(
      t.Valor("SELECT LIST(DESDE||'-'||HASTA, ',') FROM (SELECT * FROM OFERTAHORARIO WHERE OFERTA_=3 ORDER BY DESDE)"),
      "08:00:00.0000-09:00:00.0000,20:00:00.0000-22:00:00.0000");
  EXPECT_EQ(t.Valor("SELECT CODIGO_PROMOCION||ENVIADA FROM OFERTA WHERE OFERTA_=3"), "INVS");

  // Deleting the promotion leaves its detail and time ranges.
  EXPECT_EQ(o.Eliminar(*s), 1);
  t.tr.Commit();
  // Four rows remain, one for each of the three subfamilies and one for the brand.
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM OFERTADETALLE WHERE OFERTA_=3"), "4");
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM OFERTAHORARIO WHERE OFERTA_=3"), "2");
}

}  // namespace
