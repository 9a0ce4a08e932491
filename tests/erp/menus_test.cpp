// Set menus and their course groups against a real embedded database: the
// kitchen-order line numbers of a group's dishes, a group read by itself,
// the menu's joined read into groups and its write numbering the groups by
// their place. Seed (schema/hotel/seed/611_kits.sql): menu MENUDIA, group 0
// "Primeros" (ENSALADA cost 2.5, SOPA 1.5), group 1 "Segundos" (PESCADO 6,
// price increment 2.5).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/articles/articulo.h"
#include "erp/articles/grupo.h"
#include "erp/pos/menutpv.h"
#include "filas.h"

namespace {

using Menus = PruebaConBase;

// Each group numbers its dishes in its own block, starting at (group + 1) * 1000: group 0 at 1000,
// group 2 at 3000. The lowest number of the block that no dish holds is given, so {1001, -1} in
// group 0 yields 1000 and {2000, 2001, 2002} in group 1 yields 2003. Dishes at -1 take up no
// number, and a group without dishes yields the start of its block.
TEST(Grupos, SiguienteNumLinComandaGivesTheLowestFreeNumberOfTheGroup) {
  struct Case {
    std::vector<int32_t> platos;  // each dish's number (-1: not numbered yet)
    int32_t grupo, esperado;
  } cases[] = {
      {{-1, -1, -1}, 2, 3000},
      {{1000, -1}, 0, 1001},
      {{1001, -1}, 0, 1000},
      {{2000, 2001, 2002}, 1, 2003},
      {{}, 4, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.platos.size()) + " dishes, group " + std::to_string(c.grupo));
    TGrupo g;
    for (int32_t n : c.platos) g.NuevoArticulo().SetNumLinComanda(n);
    EXPECT_EQ(g.SiguienteNumLinComanda(c.grupo), c.esperado);
  }
}

TEST_F(Menus, AGroupReadsItsDishesFromItsMenu) {
  // Adds a second dish to group 1 whose article code has no article, so the read of that group
  // must still count one row.
  t.Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, CANTIDAD, DESCRIPCION, MINPLATOS, MAXPLATOS) "
         "VALUES ('MENUDIA', 1, 1, 'NOEXISTE', 1, 'Segundos', 1, 1)");
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  struct Case {
    bool conMenu;
    int32_t orden;
    int filas;
    const char* descripcion;
    const char* platos;  // code×quantity+increment
  } cases[] = {
      {true, 0, 2, "Primeros", "ENSALADA×1+0 SOPA×1+0"},
      // A dish whose article is missing is not read.
      {true, 1, 1, "Segundos", "PESCADO×1+2.5"},
      {true, 5, 0, "antes", ""},
      {false, 0, 0, "antes", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.orden) + (c.conMenu ? "" : " without menu"));
    TGrupo g;
    // A dish left from before. The cases that read nothing expect an empty list, so Cargar must
    // drop old dishes even when it returns 0, while Descripcion keeps "antes".
    g.NuevoArticulo();
    // The group takes the menu's code through this pointer; with null there is no menu to read
    // from and the result is 0 rows.
    g.Menu = c.conMenu ? &menu : nullptr;
    g.OrdGrupo = c.orden;
    g.Descripcion = "antes";
    EXPECT_EQ(g.Cargar(*q), c.filas);
    EXPECT_EQ(g.Descripcion, c.descripcion);
    std::string platos;
    for (int i = 0; i < g.GetNumArticulos(); ++i) {
      const TArticulo& a = g.GetArticulo(i);
      // The 2.5 is spelled out because std::to_string on a double would give "2.500000"; the other
      // values are whole and go through int.
      platos += (i ? " " : "") + a.GetCodigo() + "×" + std::to_string(int(a.factor)) + "+" +
                (a.IncPrecio == 2.5 ? "2.5" : std::to_string(int(a.IncPrecio)));
    }
    EXPECT_EQ(platos, c.platos);
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(Menus, ConsultarBuildsTheGroupsFromOneJoinedRead) {
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  // The count is of joined dish rows, two in group 0 and one in group 1, not of menus or groups.
  ASSERT_EQ(menu.Consultar(*q), 3);
  EXPECT_EQ(menu.GetNombre(), "Menú del día");
  EXPECT_EQ(menu.NPlatos, 2);
  ASSERT_EQ(menu.GetNumGrupos(), 2);
  struct Case {
    const char* descripcion;
    const char* platos;
  } cases[] = {{"Primeros", "ENSALADA SOPA"}, {"Segundos", "PESCADO"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TGrupo& g = menu.GetGrupo(i);
    EXPECT_EQ(g.Descripcion, cases[i].descripcion);
    EXPECT_EQ(g.OrdGrupo, i);
    // Each group points back to the menu that holds it, the link Cargar needs to read a group by
    // itself.
    EXPECT_EQ(g.Menu, &menu);
    std::string platos;
    for (int j = 0; j < g.GetNumArticulos(); ++j) platos += (j ? " " : "") + g.GetArticulo(j).GetCodigo();
    EXPECT_EQ(platos, cases[i].platos);
  }
  EXPECT_DOUBLE_EQ(menu.GetGrupo(1).GetArticulo(0).IncPrecio, 2.5);
  EXPECT_DOUBLE_EQ(menu.GetPrecio(), 15);
  // Averages per group: (2.5 + 1.5) / 2 + 6.
  EXPECT_DOUBLE_EQ(menu.CalcularPrecioCoste(), 8);

  TMenuTPV nada;
  nada.SetCodigo("NADA");
  EXPECT_EQ(nada.Consultar(*q), 0);
  EXPECT_EQ(nada.GetNumGrupos(), 0);
}

TEST_F(Menus, SavingNumbersTheGroupsByTheirPlaceAndDeletingKeepsTheArticle) {
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  ASSERT_EQ(menu.Consultar(*q), 3);
  // The main course first now.
  std::swap(menu.Grupos[0], menu.Grupos[1]);
  // Returns 1 for the menu, although three dish rows are written. After the swap the groups still
  // carry their loaded OrdGrupo, 1 and 0; saving renumbers them by position in the table and in
  // the objects.
  EXPECT_EQ(menu.Actualizar(*s), 1);
  EXPECT_EQ(Filas("SELECT ORDGRUPO || ':' || GORDART || ':' || ARTICULO_ || ':' || DESCRIPCION FROM ARTMENU "
                  "ORDER BY ORDGRUPO, GORDART"),
            "0:0:PESCADO:Segundos|1:0:ENSALADA:Primeros|1:1:SOPA:Primeros");
  EXPECT_EQ(menu.GetGrupo(0).OrdGrupo, 0);
  EXPECT_EQ(menu.GetGrupo(1).OrdGrupo, 1);
  EXPECT_EQ(Filas("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'MENUDIA'"), "8");

  TMenuTPV copia;
  copia.SetCodigo("MENU2");
  copia.SetNombre("Menú de noche");
  // Index 1 is "Primeros" since the swap, so the copy gets its starters first again.
  for (int i : {1, 0}) {
    TGrupo& g = copia.NuevoGrupo();
    // The same wrong number on both groups, to show that Insertar goes by place: the rows come out
    // as 0 and 1.
    g.OrdGrupo = 7;
    g.Descripcion = menu.GetGrupo(i).Descripcion;
    // Copied into a dish the new group creates, so the two menus don't share article objects.
    for (const auto& plato : menu.GetGrupo(i).Articulos) g.NuevoArticulo().Copiar(*plato);
  }
  EXPECT_EQ(copia.Insertar(*s), 1);
  EXPECT_EQ(Filas("SELECT ORDGRUPO || ':' || ARTICULO_ FROM ARTMENU WHERE MENU_ = 'MENU2' ORDER BY ORDGRUPO, GORDART"),
            "0:ENSALADA|0:SOPA|1:PESCADO");
  EXPECT_EQ(Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'MENU2'"), "Menú de noche");

  // Deleting removes the MENU row and its ARTMENU rows and empties the groups in memory, but the
  // ARTICULO row that Insertar wrote stays.
  EXPECT_EQ(copia.Eliminar(*s), 1);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTMENU WHERE MENU_ = 'MENU2'"), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM MENU WHERE MENU_ = 'MENU2'"), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTICULO WHERE ARTICULO_ = 'MENU2'"), "1");
  EXPECT_EQ(copia.GetNumGrupos(), 0);
}

}  // namespace
