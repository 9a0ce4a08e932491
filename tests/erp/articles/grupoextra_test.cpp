// Extras groups against a real embedded database. The seed holds group CAFE
// (maximum 2) with a comment extra and the café article as "Doble de café".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/articles/grupoextra.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

class Extras : public ::testing::Test {
 protected:
  std::string Filas(const std::string& grupo) {
    return t.Valor("SELECT LIST(ORDENEXTRA||':'||COALESCE(ARTICULO_,'NULL')||':'||COALESCE(DESCEXTRA,'NULL')||':'||"
                   "COALESCE(COMENTARIO,'NULL'), ',') FROM (SELECT * FROM EXTRAART WHERE GRUPOEXTRA_='" +
                   grupo + "' ORDER BY ORDENEXTRA)");
  }
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(Extras, AGroupLoadsItsExtrasAndIsWrittenBackWhole) {
  t.ExecCommitted("INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA) VALUES ('CAFE', 3, 2, 0)");
  TGrupoExtraArticulo g;
  g.Codigo = "CAFE";
  ASSERT_EQ(g.Consultar(*q), 1);
  EXPECT_EQ(g.Minimo, 0);
  EXPECT_EQ(g.Maximo, 2);
  ASSERT_EQ(g.GetNumExtras(), 3);
  struct Case {
    const char* descripcion;
    bool articulo;
    double incremento;
  } cases[] = {{"Sin azúcar", false, 0}, {"Doble de café", true, 0.5}, {"", false, 0}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.GetExtra(i).GetDescripcion(), cases[i].descripcion);
    EXPECT_EQ(g.GetExtra(i).GetArticulo() != nullptr, cases[i].articulo);
    EXPECT_DOUBLE_EQ(g.GetExtra(i).Incremento, cases[i].incremento);
  }

  // Written back: the article's text as DESCEXTRA, a blank comment as NULL,
  // the empty extra with three NULLs, in list order.
  g.GetExtra(0).Comentario = "   ";
  g.Minimo = 1;
  EXPECT_EQ(g.Actualizar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(Filas("CAFE"), "1:NULL:NULL:NULL,2:CAFE:Doble de café:NULL,3:NULL:NULL:NULL");
  EXPECT_EQ(t.Valor("SELECT MINIMO||'/'||MAXIMO FROM GRUPOEXTRA WHERE GRUPOEXTRA_='CAFE'"), "1/2");

  // A copy keeps its own order and copies the article.
  TGrupoExtraArticulo copia;
  copia.Orden = 5;
  copia.Copiar(g);
  EXPECT_EQ(copia.Orden, 5);
  ASSERT_NE(copia.GetExtra(1).GetArticulo(), g.GetExtra(1).GetArticulo());
  EXPECT_EQ(copia.GetExtra(1).GetDescripcion(), "Doble de café");

  // Deleting the group leaves its extras.
  EXPECT_EQ(g.Eliminar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM EXTRAART WHERE GRUPOEXTRA_='CAFE'"), "3");
  EXPECT_EQ(g.Consultar(*q), 0);
  EXPECT_EQ(g.GetNumExtras(), 0);
}

TEST_F(Extras, NoLimitsAreNullAndAnArticlesOwnLimitsWin) {
  TGrupoExtraArticulo g;
  g.Codigo = "SALSA";
  g.Descripcion = "Salsas";
  EXPECT_EQ(g.Insertar(*s), 1);
  // The insert's text as the group has always stored it.
  ASSERT_EQ(s->SQL.Count(), 1);
  EXPECT_EQ(s->SQL[0], "INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO) VALUES "
                       "(:GRUPOEXTRA_, :DESCGRUPOEXTRA, :MINIMO, :MAXIMO)");
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT DESCGRUPOEXTRA||':'||COALESCE(MINIMO,'NULL')||'/'||COALESCE(MAXIMO,'NULL') FROM "
                    "GRUPOEXTRA WHERE GRUPOEXTRA_='SALSA'"),
            "Salsas:NULL/NULL");
  OpenSQL(*q, {"SELECT G.*, 4 AS ORDENEXTRA, 1 AS MINEXTRAS, 3 AS MAXEXTRAS FROM GRUPOEXTRA G WHERE "
               "GRUPOEXTRA_='CAFE'"});
  TGrupoExtraArticulo delArticulo;
  delArticulo.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(delArticulo.Orden, 4);
  EXPECT_EQ(delArticulo.Minimo, 1);
  EXPECT_EQ(delArticulo.Maximo, 3);
}

}  // namespace
