// Set menus and their course groups against a real embedded database: the
// kitchen-order line numbers of a group's dishes, a group read by itself,
// the menu's joined read into groups (withdrawn dishes, chosen variants), its
// cost and its write numbering the groups by their place. Seed
// (schema/hotel/seed/611_kits.sql): menu MENUDIA, group 0 "Primeros"
// (ENSALADA cost 2.5, SOPA 1.5), group 1 "Segundos" (PESCADO 6, price
// increment 2.5).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/menutpv.h"
#include "erp/filas.h"

namespace {

using Menus = PruebaConBase;

// A group's numbers start at (group + 1) * 1000 and the lowest one that no dish holds is given. So
// {1000, -1} in group 0 gives 1001, {1001, -1} gives 1000 because the gap below comes first, and
// group 4 without dishes gives its base, 5000. A dish at -1 takes up no number.
TEST(Grupos, SiguienteNumLinComandaGivesTheLowestFreeNumberOfTheGroup) {
  struct Case {
    std::vector<int32_t> platos;  // each dish's number (-1: not numbered yet)
    int32_t grupo, esperado;
  } cases[] = {
      {{-1, -1, -1}, 2, 3000},       {{1000, -1}, 0, 1001}, {{1001, -1}, 0, 1000},
      {{2000, 2001, 2002}, 1, 2003}, {{}, 4, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.platos.size()) + " dishes, group " + std::to_string(c.grupo));
    TGrupo g;
    // NuevoArticulo returns the dish it has just added to the group, so the number is set on the
    // stored one.
    for (int32_t n : c.platos) g.NuevoArticulo().SetNumLinComanda(n);
    EXPECT_EQ(g.SiguienteNumLinComanda(c.grupo), c.esperado);
  }
}

// Cargar finds a group's rows by the code of the menu it points to and by its OrdGrupo, and
// returns the number of dishes read. When it reads none, for an unknown place or a null Menu, the
// description stays as it was but the dishes are still emptied.
TEST_F(Menus, AGroupReadsItsDishesFromItsMenu) {
  // The row sits at place 1 of group 1, next to PESCADO, and names an article that has no ARTICULO
  // row, so the group must still count one dish.
  t.Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, CANTIDAD, DESCRIPCION, MINPLATOS, MAXPLATOS) "
         "VALUES ('MENUDIA', 1, 1, 'NOEXISTE', 1, 'Segundos', 1, 1)");
  // The menu is given its code and is never read: a group needs no more than that from it.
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
    // A dish left from before. It must be gone in the cases that read no rows too, where the
    // expected list is empty.
    g.NuevoArticulo();
    g.Menu = c.conMenu ? &menu : nullptr;
    g.OrdGrupo = c.orden;
    // The marker survives only when no row is read, which tells "nothing found" from "found and
    // overwritten".
    g.Descripcion = "antes";
    EXPECT_EQ(g.Cargar(*q), c.filas);
    EXPECT_EQ(g.Descripcion, c.descripcion);
    std::string platos;
    for (int i = 0; i < g.GetNumArticulos(); ++i) {
      const TArticulo& a = g.GetArticulo(i);
      // The increment is printed as a whole number except for 2.5, which keeps the six decimals of
      // std::to_string out of the expected texts.
      platos += (i ? " " : "") + a.GetCodigo() + "×" + std::to_string(int(a.factor)) + "+" +
                (a.IncPrecio == 2.5 ? "2.5" : std::to_string(int(a.IncPrecio)));
    }
    EXPECT_EQ(platos, c.platos);
    // The query has to be closed after every outcome, the empty ones included, because the next
    // case uses the same one.
    EXPECT_FALSE(q->Active());
  }
}

// Consultar reads the header, the groups and their dishes in one pass, starting a new group where
// the group number changes. Its result counts the rows read, one per dish, and not the menus: 2
// for group 0 plus 1 for group 1 makes 3.
TEST_F(Menus, ConsultarBuildsTheGroupsFromOneJoinedRead) {
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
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
    // Each group points back to the menu object that holds it, and Cargar goes through this
    // pointer to learn the menu's code.
    EXPECT_EQ(g.Menu, &menu);
    std::string platos;
    for (int j = 0; j < g.GetNumArticulos(); ++j) platos += (j ? " " : "") + g.GetArticulo(j).GetCodigo();
    EXPECT_EQ(platos, cases[i].platos);
  }
  // The increment belongs to the dish's place in this menu, so it is checked on the dish and apart
  // from the menu's own price.
  EXPECT_DOUBLE_EQ(menu.GetGrupo(1).GetArticulo(0).IncPrecio, 2.5);
  EXPECT_DOUBLE_EQ(menu.GetPrecio(), 15);
  // Averages per group: (2.5 + 1.5) / 2 + 6.
  EXPECT_DOUBLE_EQ(menu.CalcularPrecioCoste(), 8);

  TMenuTPV nada;
  // A code that is not stored is no error: the read answers 0 rows and leaves the menu without
  // groups.
  nada.SetCodigo("NADA");
  EXPECT_EQ(nada.Consultar(*q), 0);
  EXPECT_EQ(nada.GetNumGrupos(), 0);
}

// The order of the groups in memory is what counts when a menu is written. The OrdGrupo each one
// carries is overwritten with its index, in the rows and in the objects, for the update as well as
// for the insert.
TEST_F(Menus, SavingNumbersTheGroupsByTheirPlaceAndDeletingKeepsTheArticle) {
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  ASSERT_EQ(menu.Consultar(*q), 3);
  // The main course first now.
  std::swap(menu.Grupos[0], menu.Grupos[1]);
  // After the swap the groups still carry the numbers they were read with, 1 and then 0. Writing
  // those would undo the change of order. The result is 1 for the menu, although three dish rows
  // are written.
  EXPECT_EQ(menu.Actualizar(*s), 1);
  EXPECT_EQ(Filas("SELECT ORDGRUPO || ':' || GORDART || ':' || ARTICULO_ || ':' || DESCRIPCION FROM ARTMENU "
                  "WHERE MENU_ = 'MENUDIA' ORDER BY ORDGRUPO, GORDART"),
            "0:0:PESCADO:Segundos|1:0:ENSALADA:Primeros|1:1:SOPA:Primeros");
  EXPECT_EQ(menu.GetGrupo(0).OrdGrupo, 0);
  EXPECT_EQ(menu.GetGrupo(1).OrdGrupo, 1);
  // The update also stores the computed cost in the menu's own article: 6 + (2.5 + 1.5) / 2 = 8,
  // which the order of the groups does not change.
  EXPECT_EQ(Filas("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'MENUDIA'"), "8");

  TMenuTPV copia;
  copia.SetCodigo("MENU2");
  copia.SetNombre("Menú de noche");
  // Since the swap the first courses are at index 1, so going through 1 and then 0 puts them first
  // again in the copy.
  for (int i : {1, 0}) {
    TGrupo& g = copia.NuevoGrupo();
    // Both groups get the same wrong number. The insert must replace it, or the two courses would
    // be stored as one group.
    g.OrdGrupo = 7;
    g.Descripcion = menu.GetGrupo(i).Descripcion;
    // Each dish is copied into a new article that belongs to the copy's group, so the two menus do
    // not share dish objects.
    for (const auto& plato : menu.GetGrupo(i).Articulos) g.NuevoArticulo().Copiar(*plato);
  }
  EXPECT_EQ(copia.Insertar(*s), 1);
  EXPECT_EQ(Filas("SELECT ORDGRUPO || ':' || ARTICULO_ FROM ARTMENU WHERE MENU_ = 'MENU2' ORDER BY ORDGRUPO, GORDART"),
            "0:ENSALADA|0:SOPA|1:PESCADO");
  // Inserting a menu also creates the article that represents it, under the same code and with the
  // menu's name.
  EXPECT_EQ(Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'MENU2'"), "Menú de noche");

  // Eliminar deletes the menu's row and its dish rows and empties the groups in memory. The
  // article with the same code stays, so a later insert of this menu can find it already there.
  EXPECT_EQ(copia.Eliminar(*s), 1);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTMENU WHERE MENU_ = 'MENU2'"), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM MENU WHERE MENU_ = 'MENU2'"), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTICULO WHERE ARTICULO_ = 'MENU2'"), "1");
  EXPECT_EQ(copia.GetNumGrupos(), 0);
}

// "Primeros:ENSALADA,SOPA|Segundos:PESCADO".
std::string Grupos(const TMenuTPV& menu) {
  std::string r;
  for (int i = 0; i < menu.GetNumGrupos(); ++i) {
    const TGrupo& g = menu.GetGrupo(i);
    r += (i ? "|" : "") + g.Descripcion + ":";
    for (int j = 0; j < g.GetNumArticulos(); ++j) r += (j ? "," : "") + g.GetArticulo(j).GetCodigo();
  }
  return r;
}

// The result counts the joined rows. Without SOPA, MENUDIA gives 2. With all three dishes
// withdrawn it gives 0 and not even the header is read, so the name stays "antes". A menu that has
// no dish rows at all still gives 1 row, which carries the header and makes no group.
TEST_F(Menus, WithdrawnDishesAreLeftOutAndAMenuWithoutDishesHasNoGroup) {
  t.Exec("INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('VACIO', 'Menú vacío', 0, 1, 0)");
  struct Case {
    const char* menu;
    const char* retirados;  // SQL list of withdrawn articles
    int filas;
    const char* nombre;  // "antes": the header was not read
    const char* grupos;
  } cases[] = {
      {"MENUDIA", "''", 3, "Menú del día", "Primeros:ENSALADA,SOPA|Segundos:PESCADO"},
      {"MENUDIA", "'SOPA'", 2, "Menú del día", "Primeros:ENSALADA|Segundos:PESCADO"},
      {"MENUDIA", "'ENSALADA','SOPA'", 1, "Menú del día", "Segundos:PESCADO"},
      {"MENUDIA", "'ENSALADA','SOPA','PESCADO'", 0, "antes", ""},
      {"VACIO", "''", 1, "Menú vacío", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " without " + c.retirados);
    // Puts back what the case before withdrew, so each case starts with every article on sale.
    t.Exec("UPDATE ARTICULO SET FECHABAJA = NULL WHERE FECHABAJA IS NOT NULL");
    // SQL does not accept IN with nothing between its brackets, so the cases that withdraw nothing
    // pass an empty literal in the list.
    t.Exec(std::string("UPDATE ARTICULO SET FECHABAJA = '2025-01-01' WHERE ARTICULO_ IN (") + c.retirados + ")");
    TMenuTPV menu;
    menu.SetCodigo(c.menu);
    menu.SetNombre("antes");
    // The old group must disappear in every case, even when no row is found and the name is kept.
    menu.NuevoGrupo().Descripcion = "viejo";
    EXPECT_EQ(menu.Consultar(*q), c.filas);
    EXPECT_EQ(menu.GetNombre(), c.nombre);
    EXPECT_EQ(Grupos(menu), c.grupos);
    EXPECT_FALSE(q->Active());
  }
}

// A dish row may name one variant of its article. The read must then select that variant, with its
// stock, and go on with the dishes behind it without losing or repeating one.
TEST_F(Menus, ConsultarSelectsTheChosenVariantOfADishAndReadsTheDishesAfterIt) {
  // A wine sold in two colours: variant 1 red, 2 white.
  t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, IVACOMPRA_, TARIFA1, PRECIOCOSTE, AFECTA_STOCK, FECHAALTA) "
         "VALUES ('VINO', 'Vino', 10, 10, 3, 1, 'S', '2024-01-01')");
  t.Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('TIPOVINO', 'Tipo', 'Tipo de vino')");
  t.Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TIPOVINO', 'T', 'Tinto')");
  t.Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TIPOVINO', 'B', 'Blanco')");
  t.Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('VINO', 'TIPOVINO')");
  // Each text holds the variant's number at position 0 and its quoted property value from position
  // 3 on: "2, 'B'" splits into 2 and 'B'.
  for (const char* v : {"1, 'T'", "2, 'B'"}) {
    const std::string fila = v;
    t.Exec("INSERT INTO DESGLOSE (DESGLOSE_, ARTICULO_, FACTOR) VALUES (" + fila.substr(0, 1) + ", 'VINO', 1)");
    t.Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TIPOVINO', " +
           fila.substr(3) + ", " + fila.substr(0, 1) + ", 'VINO')");
  }
  // Only the white variant gets a stock row, which is why exactly one stock is expected on the
  // chosen variant below.
  t.Exec("INSERT INTO DESG_ALMACEN (ALMACEN_, DESGLOSE_, ARTICULO_, STOCK) VALUES ('A01', 2, 'VINO', 12)");
  // The wine between two dishes of the first course, white chosen.
  t.Exec("UPDATE ARTMENU SET GORDART = 2 WHERE MENU_ = 'MENUDIA' AND ARTICULO_ = 'SOPA'");
  // SOPA has just moved from place 1 to place 2, which leaves place 1 to the wine. DESGLOSE_ 2
  // chooses the white one.
  t.Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESGLOSE_, CANTIDAD, DESCRIPCION, MINPLATOS, "
         "MAXPLATOS, INCPRECIO, MORDART) VALUES ('MENUDIA', 0, 1, 'VINO', 2, 1, 'Primeros', 1, 1, 0.5, 1)");

  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  // Four dishes give four rows: the variant's property and stock add none to the count.
  ASSERT_EQ(menu.Consultar(*q), 4);
  EXPECT_EQ(Grupos(menu), "Primeros:ENSALADA,VINO,SOPA|Segundos:PESCADO");
  const TArticulo& vino = menu.GetGrupo(0).GetArticulo(1);
  // The name is the article's name followed by the description of the variant's property value,
  // "Vino" and "Blanco".
  EXPECT_EQ(vino.GetNombre(), "Vino Blanco");
  EXPECT_DOUBLE_EQ(vino.IncPrecio, 0.5);
  const TDesglose* elegida = vino.GetDesgloses().GetSeleccionado();
  ASSERT_NE(elegida, nullptr);
  EXPECT_EQ(elegida->Desglose, 2);
  EXPECT_EQ(elegida->Articulo, &vino);
  // A variant that was read is not marked new, so saving the menu again would not try to insert
  // it.
  EXPECT_EQ(elegida->GetNuevo(), 0);
  ASSERT_EQ(elegida->Stocks.size(), 1u);
  // Only the chosen variant is loaded. The red one exists in the database but is not in the dish's
  // list.
  EXPECT_EQ(vino.GetDesgloses().GetNumElementos(), 1);
  // A dish without a chosen variant keeps its name.
  EXPECT_EQ(menu.GetGrupo(0).GetArticulo(2).GetNombre(), "Sopa del día");
  EXPECT_EQ(menu.GetGrupo(0).GetArticulo(2).GetDesgloses().GetSeleccionado(), nullptr);
  EXPECT_FALSE(q->Active());
}

// Each group adds the average of cost times quantity over its dishes: (4 * 1 + 3 * 2) / 2 + 5 =
// 10. A group without dishes has to be skipped, as its average would divide by zero. No database
// is needed here.
TEST(Menu, TheCostIsTheSumOfTheAveragesOfTheGroupsWithDishes) {
  struct Plato {
    double coste, factor;
  };
  struct Case {
    const char* nombre;
    std::vector<std::vector<Plato>> grupos;
    double coste;
  } cases[] = {
      {"no group", {}, 0},
      {"2 and 1 dishes", {{{4, 1}, {3, 2}}, {{5, 1}}}, 10},
      {"an empty group adds nothing", {{{4, 1}, {6, 1}}, {}, {{2.5, 2}}}, 10},
      {"quantity counts", {{{1.5, 3}}}, 4.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nombre);
    TMenuTPV menu;
    for (const auto& g : c.grupos) {
      TGrupo& grupo = menu.NuevoGrupo();
      for (const Plato& p : g) {
        TArticulo& a = grupo.NuevoArticulo();
        a.SetPrecioCoste(p.coste);
        a.SetFactor(p.factor);
      }
    }
    EXPECT_DOUBLE_EQ(menu.CalcularPrecioCoste(), c.coste);
    // The calculation also leaves its result in the menu's own article, from where a save can
    // store it.
    EXPECT_DOUBLE_EQ(menu.GetArticulo().preciocoste, c.coste);
  }
}

// Both ways of saving must cope with a menu whose own article has no row: the insert for MENU3,
// which never had one, and the update for MENUDIA, whose article is deleted first.
TEST_F(Menus, SavingInsertsAMissingOwnArticleAndKeepsQuantitiesExact) {
  t.Exec("DELETE FROM ARTICULO WHERE ARTICULO_ = 'MENUDIA'");
  for (bool alta : {true, false}) {
    SCOPED_TRACE(alta ? "Insertar" : "Actualizar");
    const std::string codigo = alta ? "MENU3" : "MENUDIA";
    TMenuTPV menu;
    menu.SetCodigo(codigo);
    if (!alta) {
      // The read still gives the three dishes although the menu's own article is gone.
      ASSERT_EQ(menu.Consultar(*q), 3);
    }
    // The name differs from the stored "Menú del día", so finding it in ARTICULO proves that this
    // save wrote the article.
    menu.SetNombre("Menú " + codigo);
    if (alta) {
      TGrupo& g = menu.NuevoGrupo();
      g.Descripcion = "Primeros";
      g.NuevoArticulo().SetCodigo("SOPA");
    }
    menu.GetGrupo(0).GetArticulo(0).SetFactor(1.1);
    EXPECT_EQ(alta ? menu.Insertar(*s) : menu.Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = '" + codigo + "'"), "Menú " + codigo);
    // Stored as a double: equal to 1.1, not to its single-precision neighbour.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTMENU WHERE MENU_ = '" + codigo + "' AND CANTIDAD = 1.1"), "1");
    // Insertar leaves the loaded mark at 0, while Actualizar keeps the 1 that Consultar had set.
    EXPECT_EQ(menu.GetCargado(), alta ? 0 : 1);
    EXPECT_EQ(menu.GetNuevo() + menu.GetModificado(), 0);
  }
}

// The dish row stores the number of the chosen variant, so a new variant must be saved along with
// the menu. One that is already stored is only named, and with none chosen the column is NULL.
TEST_F(Menus, AChosenVariantThatIsNewIsStoredBeforeTheRowNamesIt) {
  struct Case {
    const char* nombre;
    int32_t numero;  // 0: no variant chosen
    bool nueva;
    const char* columna;
    const char* variantes;  // the dish's DESGLOSE rows
  } cases[] = {
      {"none chosen", 0, false, "<null>", "1|2|3|4"},
      {"a stored one", 3, false, "3", "1|2|3|4"},
      {"a new one", 9, true, "9", "1|2|3|4|9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nombre);
    TMenuTPV menu;
    menu.SetCodigo("MENUROPA");
    TArticulo& plato = menu.NuevoGrupo().NuevoArticulo();
    plato.SetCodigo("CAMISETA");
    if (c.numero) {
      auto v = std::make_unique<TDesglose>();
      v->SetDesglose(c.numero);
      v->Seleccionado = true;
      // A TDesglose starts out as new. Without this mark the save would try to insert variant 3,
      // which CAMISETA already has.
      if (!c.nueva) v->MarcarGuardado();
      // The list takes over ownership of the variant, so its number and marks are set before it is
      // handed over.
      plato.GetDesgloses().Agregar(std::move(v));
    }
    ASSERT_EQ(menu.Insertar(*s), 1);
    EXPECT_EQ(Filas("SELECT DESGLOSE_ FROM ARTMENU WHERE MENU_ = 'MENUROPA'"), c.columna);
    EXPECT_EQ(Filas("SELECT DESGLOSE_ FROM DESGLOSE WHERE ARTICULO_ = 'CAMISETA' ORDER BY 1"), c.variantes);
    // The cases share the menu code and the variant number 9, so both are removed before the next
    // one. The menu's own article stays, and the later inserts work with it present.
    menu.Eliminar(*s);
    t.Exec("DELETE FROM DESGLOSE WHERE ARTICULO_ = 'CAMISETA' AND DESGLOSE_ = 9");
  }
}

// Limpiar returns the menu to a new, empty one, apart from Fijo and ArtIndividual, which keep
// their values. Its own article is not merely blanked: it is put in family MEN with a price of 0.
TEST_F(Menus, LimpiarKeepsTheFlagsAndGivesTheOwnArticleTheMenuDefaults) {
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  ASSERT_EQ(menu.Consultar(*q), 3);
  menu.SetFijo(true);
  menu.SetArtIndividual(true);
  menu.Limpiar();
  EXPECT_TRUE(menu.Fijo);
  EXPECT_TRUE(menu.ArtIndividual);
  EXPECT_EQ(menu.NPlatos, 0);
  EXPECT_EQ(menu.GetNumGrupos(), 0);
  EXPECT_EQ(menu.GetCodigo(), "");
  EXPECT_EQ(menu.GetArticulo().GetCodigo(), "");
  EXPECT_EQ(menu.GetArticulo().GetFamilia().GetCodigo(), "MEN");
  EXPECT_DOUBLE_EQ(menu.GetArticulo().tarifa1, 0);
  EXPECT_EQ(menu.GetNuevo(), 1);
  EXPECT_EQ(menu.GetCargado(), 0);
}

TEST_F(Menus, CargarGruposExtrasReadsTheExtrasOfEveryDish) {
  t.Exec("INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA) VALUES ('CAFE', 'SOPA', 1)");
  TMenuTPV menu;
  menu.SetCodigo("MENUDIA");
  ASSERT_EQ(menu.Consultar(*q), 3);
  // The result is 3, as many as the menu has dishes, although only SOPA has an extra group.
  EXPECT_EQ(menu.CargarGruposExtras(*q), 3);
  std::string extras;
  for (int i = 0; i < menu.GetNumGrupos(); ++i)
    for (const auto& plato : menu.GetGrupo(i).Articulos)
      extras += plato->GetCodigo() + ":" + std::to_string(plato->GruposExtras.size()) + " ";
  EXPECT_EQ(extras, "ENSALADA:0 SOPA:1 PESCADO:0 ");
  EXPECT_EQ(menu.GetGrupo(0).GetArticulo(1).GruposExtras[0]->Codigo, "CAFE");
}

}  // namespace
