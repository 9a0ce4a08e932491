// Commission tables and sale types against a real embedded database: the
// placeholder row of a table without lines, rewriting a table whole, line
// renumbering, the first free table number, and sale-type codes and equality.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/lineatablacomision.h"
#include "erp/articles/tablacomision.h"
#include "erp/articles/tipoventa.h"
#include "support/testdb.h"

namespace {

// Saves commission tables and sale types, then checks both the objects read back and the raw rows.
// A commission table has no row of its own: it exists as its lines in COMISIONVENDEDOR, which
// share a table number. That is why a table without lines needs a placeholder row, and why the
// tests compare whole sets of lines through one text helper.
class Commissions : public ::testing::Test {
 protected:
  // Gives the lines as number:family:commission, joined by commas. The inner SELECT sorts them
  // before LIST joins them. A NULL family shows as "-" and a NULL commission as nothing, so the
  // placeholder reads "-1:-:".
  std::string Filas(int tabla) {
    return t.Valor(
        "SELECT LIST(NUM_LIN||':'||COALESCE(FAMILIA_,'-')||':'||COALESCE(COMISION, ''), ',') FROM (SELECT * FROM "
        "COMISIONVENDEDOR WHERE TABLACOMISION_ = " +
        std::to_string(tabla) + " ORDER BY NUM_LIN)");
  }
  // The caller gets a raw pointer and must hand it to AgregarLinea, which takes ownership.
  static TLineaTablaComision* Linea(const char* familia, double comision) {
    auto* l = new TLineaTablaComision();
    l->GetFamilia().SetCodigo(familia);
    l->SetComision(comision);
    return l;
  }
  // Must stay declared before q and s: their initializers use it, and members are destroyed in
  // reverse order, so both go before the database does.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
};

TEST_F(Commissions, ATableIsStoredWholeWithAPlaceholderWhenEmpty) {
  TTablaComision tabla;
  tabla.SetCodigo(5);
  EXPECT_EQ(tabla.Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT NUM_LIN||':'||COALESCE(COMISION, 'NULL') FROM COMISIONVENDEDOR WHERE TABLACOMISION_=5"),
            "-1:NULL");
  TTablaComision leida;
  leida.SetCodigo(5);
  // The placeholder counts as one row found, yet it does not become a line of the object.
  EXPECT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.GetNumLineas(), 0);

  // The cases run in order on table 5, and each must wipe the rows the one before left. The stored
  // count includes the placeholder, so the case without lines still expects 1.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, double>> lineas;
    int stored;
    const char* rows;
  } cases[] = {
      {"two lines replace the placeholder",
       {{"BEB", 2.5}, {"COM", 4}},
       2,
       "0:BEB:2.500000000000000,1:COM:4.000000000000000"},
      {"one line replaces both", {{"BEB", 1}}, 1, "0:BEB:1.000000000000000"},
      {"no line leaves the placeholder", {}, 1, "-1:-:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the lines would pile up from case to case, and the second would save three
    // instead of one.
    tabla.LimpiarLineas();
    for (const auto& [familia, comision] : c.lineas) tabla.AgregarLinea(Linea(familia, comision));
    EXPECT_EQ(tabla.Actualizar(*s), c.stored);
    EXPECT_EQ(tabla.GetCargado(), 1);
    t.tr.Commit();
    EXPECT_EQ(Filas(5), c.rows);
  }
}

TEST_F(Commissions, LoadedLinesAreRenumberedAndCarryTheirNames) {
  t.ExecCommitted("INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN, FAMILIA_, COMISION) VALUES (7, 3, 'BEB', 1)");
  t.ExecCommitted(
      "INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN, ARTICULO_, COMISION) VALUES (7, 9, 'CAFE', 2)");
  TTablaComision tabla;
  tabla.SetCodigo(7);
  EXPECT_EQ(tabla.Consultar(*q), 2);
  ASSERT_EQ(tabla.GetNumLineas(), 2);
  // Stored numbers 3 and 9 come back as 0 and 1: a line's number is its position in the loaded
  // list.
  EXPECT_EQ(tabla.GetLinea(0)->GetNumLinea(), 0);
  EXPECT_EQ(tabla.GetLinea(0)->GetFamilia().GetNombre(), "Bebidas");
  EXPECT_EQ(tabla.GetLinea(1)->GetNumLinea(), 1);
  EXPECT_EQ(tabla.GetLinea(1)->GetArticulo().GetCodigo(), "CAFE");

  // A copy saved under another number writes its lines there.
  TTablaComision copia;
  copia.Copiar(tabla);
  // The article line shows "-" below because Filas prints the family only.
  copia.SetCodigo(8);
  EXPECT_EQ(copia.Insertar(*s), 2);
  t.tr.Commit();
  EXPECT_EQ(Filas(8), "0:BEB:1.000000000000000,1:-:2.000000000000000");

  TTablaComision desconocida;
  desconocida.SetCodigo(99);
  // A table number without rows gives 0, while an empty saved table gives 1 for its placeholder.
  EXPECT_EQ(desconocida.Consultar(*q), 0);
}

TEST_F(Commissions, NextFreeTableNumberIsTheFirstGap) {
  struct Case {
    std::vector<int> tablas;
    int expected;
  } cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{1, 3}, 2}, {{2, 3}, 1}, {{1, 1, 2}, 3}};
  // Tables 1 and 3 leave 2 free, and 2 and 3 leave 1. In {1, 1, 2} the repeated number stands for
  // a table with two lines and must not shift the answer, which is 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tablas));
    // Clears the seed's tables and those of the case before, which would otherwise fill gaps.
    t.Exec("DELETE FROM COMISIONVENDEDOR");
    // Runs on across tables, so the two rows of table 1 get different line numbers.
    int linea = 0;
    for (int n : c.tablas)
      t.Exec("INSERT INTO COMISIONVENDEDOR (TABLACOMISION_, NUM_LIN) VALUES (" + std::to_string(n) + ", " +
             std::to_string(linea++) + ")");
    TTablaComision tabla;
    EXPECT_EQ(tabla.SiguienteCodigoLibre(*q).AsInteger(), c.expected);
  }
}

TEST_F(Commissions, SaleTypesStoreUpperCasedCodesAndCompareByCodeAndTrimmedText) {
  TTipoVenta tv;
  tv.Codigo = "web";
  tv.Descripcion = "Venta web";
  EXPECT_EQ(tv.Insertar(*s), 1);
  // Insertar leaves the object's own code in lower case, so the same object misses the row it has
  // just stored.
  EXPECT_EQ(tv.Consultar(*q), 0);  // stored as WEB
  tv.Codigo = "WEB";
  ASSERT_EQ(tv.Consultar(*q), 1);
  EXPECT_EQ(tv.GetDescripcion(), "Venta web");
  tv.Descripcion = "Web";
  EXPECT_EQ(tv.Actualizar(*s), 1);
  EXPECT_EQ(tv.Eliminar(*s), 1);
  EXPECT_EQ(tv.Consultar(*q), 0);

  auto tipo = [](const char* codigo, const char* descripcion) {
    // Inside the lambda this t hides the fixture's database of the same name.
    auto t = std::make_unique<TTipoVenta>();
    t->Codigo = codigo;
    t->Descripcion = descripcion;
    return t;
  };
  // The unique_ptr members make a case impossible to copy, so the loop has to take each by
  // reference.
  struct Case {
    const char* name;
    std::unique_ptr<TTipoVenta> a, b;
    bool igual;
  } cases[] = {
      {"blanks around the text", tipo("MOSTR", " Mostrador "), tipo("MOSTR", "Mostrador"), true},
      {"code case", tipo("MOSTR", "X"), tipo("mostr", "X"), false},
      {"code blanks", tipo("MOSTR ", "X"), tipo("MOSTR", "X"), false},
      {"both empty", tipo("", ""), tipo("", ""), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a->Igual(*c.b), c.igual);
    // Distinto must be the exact opposite of Igual in every case.
    EXPECT_EQ(c.a->Distinto(*c.b), !c.igual);
  }
}

}  // namespace
