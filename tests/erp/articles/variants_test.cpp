// Article variants against a real embedded database: the combinations of the
// property values and their numbering, loading the stored variants with their
// stock in several warehouses and their barcodes, moving a variant's stock,
// storing variants, and the text a document line shows for one. The seed's
// T-shirt CAMISETA has COLOR (R Rojo, A Azul) and TALLA (M, L) and its four
// variants 1 R M, 2 R L, 3 A M, 4 A L, each with stock 10 in A01 and 2 in A02,
// and a barcode of variant 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/stock.h"
#include "erp/filas.h"
#include "platform/datetime.h"
#include "support/testdb.h"

namespace {

// A property with values given as "code" or "code=description".
struct Propiedad {
  std::string codigo;
  std::vector<std::string> valores;
  // Copied to ValoresVariables; a single property with it set is enough to stop the combinations
  // from being generated.
  bool variables = false;
};

// The article's properties made of those given, each named by its code.
void PonerPropiedades(TArticulo& a, const std::vector<Propiedad>& propiedades) {
  // Emptied first, so a second call replaces the article's properties instead of adding to them.
  a.Propiedades.Limpiar();
  for (const Propiedad& d : propiedades) {
    // The article takes ownership of the new property, and the returned reference is used to fill
    // it in place.
    TPropiedad& p = a.Propiedades.AgregarPropiedad(std::make_unique<TPropiedad>());
    p.Codigo = d.codigo;
    p.Nombre = d.codigo;
    p.ValoresVariables = d.variables;
    for (const std::string& v : d.valores) p.AgregarValor(std::make_unique<TValorPropiedad>()).Valor = v;
  }
}

// "1:a1b1|2:a1b2..." of a list.
std::string Combinaciones(const TConjuntoDesgloses& lista) {
  std::string r;
  for (int i = 0; i < lista.GetNumElementos(); ++i) {
    const TDesglose& d = *lista.GetElemento(i);
    r += (r.empty() ? "" : "|") + std::to_string(d.Desglose) + ":";
    // The values are joined without a separator, in the order the variant holds them, so a changed
    // order of properties shows as a different text.
    for (const TValorPropiedad& v : d.Valores) r += v.Valor;
  }
  return r;
}

TEST(Variants, GenerarCombinacionesNumbersEveryCombinationFirstPropertySlowest) {
  // The last property changes fastest. In "two by three", a2 is index 1 and b2 is index 1, so a2b2
  // gets 1*3 + 1 + 1 = 5. The four cases with count 0 differ in what they leave: without a
  // subfamily the earlier variant 9 stays, while the other three empty the list. A caller can't
  // tell these apart by the returned count.
  struct Case {
    const char* name;
    const char* subfamily;
    std::vector<Propiedad> properties;
    int count;
    const char* combinations;
  } cases[] = {
      {"two by three",
       "ROPA",
       {{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}},
       6,
       "1:a1b1|2:a1b2|3:a1b3|4:a2b1|5:a2b2|6:a2b3"},
      {"three properties",
       "ROPA",
       {{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1", "c2"}}},
       4,
       "1:a1b1c1|2:a1b1c2|3:a2b1c1|4:a2b1c2"},
      {"no subfamily", "", {{"A", {"a1", "a2"}}}, 0, "9:x"},
      {"a variable-values property", "ROPA", {{"A", {"a1"}}, {"B", {"b1"}, true}}, 0, ""},
      {"a property without values", "ROPA", {{"A", {"a1", "a2"}}, {"B", {}}}, 0, ""},
      {"no properties", "ROPA", {}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TArticulo a;
    // A value other than 1, so the check below shows that generated variants take their factor
    // from the article.
    a.factor = 6;
    a.GetSubFamilia().SetCodigo(c.subfamily);
    PonerPropiedades(a, c.properties);
    TConjuntoDesgloses& lista = a.GetDesgloses();
    // A variant already there: replaced, except where nothing is generated.
    auto previa = std::make_unique<TDesglose>();
    previa->Desglose = 9;
    previa->Valores.emplace_back().Valor = "x";
    lista.Agregar(std::move(previa));
    EXPECT_EQ(lista.GenerarCombinaciones(), c.count);
    EXPECT_EQ(Combinaciones(lista), c.combinations);
    // The condition on c.count skips these checks when nothing was generated, because the variant
    // 9 that may remain was added by hand and has none of these marks.
    for (int i = 0; i < lista.GetNumElementos() && c.count; ++i) {
      const TDesglose& d = *lista.GetElemento(i);
      EXPECT_TRUE(d.Generado);
      EXPECT_EQ(d.GetNuevo(), 1);
      EXPECT_DOUBLE_EQ(d.Factor, 6);
      EXPECT_EQ(d.Valores[0].CodigoPropiedad(), "A");
    }
  }
}

// Values name their property through a pointer. The test requires each generated or copied value
// to point at a property object of its own, so that a variant stays readable after the article or
// the variant it came from is gone.
TEST(Variants, EachValueOfACopiedVariantNamesAPropertyOfItsOwn) {
  TArticulo a;
  a.GetSubFamilia().SetCodigo("ROPA");
  PonerPropiedades(a, {{"A", {"a1", "a2"}}, {"B", {"b1"}}});
  ASSERT_EQ(a.GetDesgloses().GenerarCombinaciones(), 2);
  TArticulo b;
  b.Copiar(a);
  // The cases hold references into a and b, so neither article's variants may be changed until the
  // loop is over. Element 1 is the combination a2 b1, hence the expected "a2".
  struct Case {
    const char* name;
    const TValorPropiedad& valor;
    const TValorPropiedad& original;
  } cases[] = {
      {"a generated value", a.GetDesgloses().GetElemento(1)->Valores[0], a.Propiedades.GetPropiedad(0)->GetValor(1)},
      {"a copied value", b.GetDesgloses().GetElemento(1)->Valores[0], a.GetDesgloses().GetElemento(1)->Valores[0]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.valor.Propiedad, nullptr);
    EXPECT_NE(c.valor.Propiedad, c.original.Propiedad);
    EXPECT_EQ(c.valor.CodigoPropiedad(), "A");
    EXPECT_EQ(c.valor.Valor, "a2");
    // Igual has to compare by content, since the line above has shown that the two property
    // pointers differ.
    EXPECT_TRUE(c.valor.Igual(c.original));
    // The value's own property carries the code but no list of values, unlike the article's
    // property, which holds a1 and a2.
    EXPECT_EQ(c.valor.Propiedad->GetNumValores(), 0);
  }
  // Freeing the source leaves the copy's names whole.
  TValorPropiedad copia = a.GetDesgloses().GetElemento(0)->Valores[1];
  // Destroys the variant that copia was taken from. If copia shared its property pointer, reading
  // the code below would touch freed memory.
  a.GetDesgloses().Limpiar();
  EXPECT_EQ(copia.CodigoPropiedad(), "B");
}

TEST(Variants, BuscarPassesOverVariantsOfAnotherValueCount) {
  // Builds a loose variant from pairs of property code and value; PropiedadPropia gives each value
  // a property to carry the code without needing an article.
  auto variante = [](int numero, const std::vector<std::pair<std::string, std::string>>& valores) {
    auto d = std::make_unique<TDesglose>();
    d->Desglose = numero;
    for (const auto& [propiedad, valor] : valores) {
      TValorPropiedad& v = d->Valores.emplace_back();
      v.PropiedadPropia().SetCodigo(propiedad);
      v.Valor = valor;
    }
    return d;
  };
  TArticulo a;
  TConjuntoDesgloses& lista = a.GetDesgloses();
  // Buscar answers with a position, not a variant number: variants 1 to 4 stand at positions 0 to
  // 3, so finding variant 2 gives 1.
  lista.Agregar(variante(1, {{"COLOR", "R"}}));
  lista.Agregar(variante(2, {{"COLOR", "R"}, {"TALLA", "M"}}));
  // A variant without values is in the list, and still a search without values must give -1 rather
  // than its position 2.
  lista.Agregar(variante(3, {}));
  // The blank after M is deliberate: the search for " COLOR" A and "TALLA" M must still find this
  // variant at position 3. Letter case, in contrast, does count.
  lista.Agregar(variante(4, {{"COLOR", "A"}, {"TALLA", "M "}}));
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    int found;
  } cases[] = {
      {"past a shorter first variant", {{"COLOR", "R"}, {"TALLA", "M"}}, 1},
      {"outer blanks do not count", {{" COLOR", "A"}, {"TALLA", "M"}}, 3},
      {"case counts", {{"COLOR", "a"}, {"TALLA", "M"}}, -1},
      {"the one-value variant", {{"COLOR", "R"}}, 0},
      {"no values never match", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The variant searched for has number 9, which is not in the list, so a match can come from
    // the values alone.
    EXPECT_EQ(lista.Buscar(variante(9, c.values).get()), c.found);
  }
  EXPECT_EQ(lista.Buscar(nullptr), -1);
}

class StoredVariants : public PruebaConBase {
 protected:
  // An article POLO with the T-shirt's properties and the given variants
  // stored ("RM" = Rojo M), without stock rows.
  void Polo(const std::vector<std::pair<int, std::string>>& variantes) {
    // The article goes in first, then its two properties, then each variant with one value row per
    // property.
    t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, SUBFAMILIA_, FACTOR, FACTORCOMPRA) VALUES ('POLO', 'Polo', "
           "'ROPA', 1, 1)");
    t.Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('POLO', 'COLOR')");
    t.Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('POLO', 'TALLA')");
    for (const auto& [n, v] : variantes) {
      const std::string num = std::to_string(n);
      t.Exec("INSERT INTO DESGLOSE (DESGLOSE_, ARTICULO_, TARIFA1, FACTOR, FACTORCOMPRA) VALUES (" + num +
             ", 'POLO', 20, 1, 1)");
      // The first character is the colour and the rest is the size, so colours are limited to one
      // letter while sizes may be longer.
      t.Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', '" +
             v.substr(0, 1) + "', " + num + ", 'POLO')");
      t.Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', '" + v.substr(1) +
             "', " + num + ", 'POLO')");
    }
  }
};

TEST_F(StoredVariants, TheMissingCombinationsTakeTheFirstFreeNumbers) {
  // The missing combinations are taken in generation order and given the lowest free numbers. With
  // 1 RL and 3 AM stored, RM and AL are missing and the free numbers are 2 and 4, so RM becomes 2
  // and AL becomes 4. Stored variants keep their numbers even where a fresh generation would
  // number them differently, as with RL.
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> stored;
    const char* combinations;
    const char* generated;  // the numbers of the added variants
  } cases[] = {
      {"1 and 3 stored", {{1, "RM"}, {3, "AM"}}, "1:RM|2:RL|3:AM|4:AL", "24"},
      {"other combinations stored", {{1, "RL"}, {3, "AM"}}, "1:RL|2:RM|3:AM|4:AL", "24"},
      {"all stored", {{1, "RM"}, {2, "RL"}, {3, "AM"}, {4, "AL"}}, "1:RM|2:RL|3:AM|4:AL", ""},
      {"none stored", {}, "1:RM|2:RL|3:AM|4:AL", "1234"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's rows are removed in the reverse order of Polo's inserts, the article
    // last; in the first case there are none.
    t.Exec("DELETE FROM DESG_PROP_VAL WHERE ARTICULO_='POLO'");
    t.Exec("DELETE FROM DESGLOSE WHERE ARTICULO_='POLO'");
    t.Exec("DELETE FROM ART_PROP WHERE ARTICULO_='POLO'");
    t.Exec("DELETE FROM ARTICULO WHERE ARTICULO_='POLO'");
    Polo(c.stored);
    TArticulo a;
    a.SetCodigo("POLO");
    // This load brings the stored variants alone, as the count shows; it is Consultar below that
    // adds the missing combinations.
    ASSERT_EQ(a.ConsultarPorCodigoONombre(*q, true), 1);
    EXPECT_EQ(a.GetDesgloses().GetNumElementos(), int(c.stored.size()));
    ASSERT_EQ(a.Consultar(*q), 1);
    EXPECT_EQ(Combinaciones(a.GetDesgloses()), c.combinations);
    std::string generados;
    for (int i = 0; i < a.GetDesgloses().GetNumElementos(); ++i) {
      const TDesglose& d = *a.GetDesgloses().GetElemento(i);
      // The numbers are joined as bare digits, so "24" means variants 2 and 4; this stays readable
      // because the numbers here are below 10.
      if (d.Generado) generados += std::to_string(d.Desglose);
      // Added combinations count as new, since they have no row yet, and stored ones do not.
      EXPECT_EQ(d.GetNuevo(), d.Generado ? 1 : 0);
    }
    EXPECT_EQ(generados, c.generated);
    // Consultar ends with the flags cleared, whatever the load did to them.
    EXPECT_EQ(a.GetModificado(), 0);
  }
}

TEST_F(StoredVariants, AVariantInTwoWarehousesHasEachValueOnceAndTwoStockRows) {
  TArticulo a;
  a.SetCodigo("CAMISETA");
  ASSERT_EQ(a.Consultar(*q), 1);
  const TConjuntoDesgloses& lista = a.GetDesgloses();
  EXPECT_EQ(Combinaciones(lista), "1:RM|2:RL|3:AM|4:AL");
  for (int i = 0; i < lista.GetNumElementos(); ++i) {
    SCOPED_TRACE(i);
    const TDesglose& d = *lista.GetElemento(i);
    // Two values and two warehouses must not multiply each other: the values appear once, as
    // checked above, and the stock rows stay at two.
    ASSERT_EQ(d.Stocks.size(), 2u);
    EXPECT_EQ(d.Stocks[0]->Almacen->GetCodigo(), "A01");
    EXPECT_DOUBLE_EQ(d.Stocks[0]->Stock, 10);
    EXPECT_EQ(d.Stocks[1]->Almacen->GetCodigo(), "A02");
    EXPECT_DOUBLE_EQ(d.Stocks[1]->ExMax, 5);
    // The seed has a barcode for variant 1 alone, so the other three must not pick it up.
    EXPECT_EQ(d.CodigosBarras.size(), i == 0 ? 1u : 0u);
    EXPECT_FALSE(d.Generado);
    EXPECT_DOUBLE_EQ(d.Tarifa1, 15);
  }
  EXPECT_EQ(lista.GetElemento(0)->CodigosBarras[0]->GetCodigo(), "8400000000024");
  EXPECT_EQ(lista.GetElemento(0)->GetDescripcionPropiedades(), "Color: Rojo, Talla: M");
}

TEST_F(StoredVariants, AVariantWithoutStockRowsLoadsItsValuesOnly) {
  t.Exec(
      "INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE) VALUES ('TALLA', 'XL', 'XL', 3, 1)");
  // Variant 5 gets no warehouse rows, so it loads properly only if its values don't depend on
  // finding stock.
  t.Exec("INSERT INTO DESGLOSE (DESGLOSE_, ARTICULO_, TARIFA1, FACTOR, FACTORCOMPRA) VALUES (5, 'CAMISETA', 18, 1, 1)");
  t.Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('COLOR', 'R', 5, 'CAMISETA')");
  t.Exec("INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', 'XL', 5, 'CAMISETA')");
  TArticulo a;
  a.SetCodigo("CAMISETA");
  ASSERT_EQ(a.ConsultarPorCodigoONombre(*q, true), 1);
  ASSERT_EQ(a.GetDesgloses().GetNumElementos(), 5);
  // Position 4 is variant 5. The reference is used before Consultar loads the article again, and
  // must not be relied on after that.
  const TDesglose& d = *a.GetDesgloses().GetElemento(4);
  EXPECT_EQ(Combinaciones(a.GetDesgloses()), "1:RM|2:RL|3:AM|4:AL|5:RXL");
  EXPECT_TRUE(d.Stocks.empty());
  // The sixth combination (Azul XL) completes the list.
  ASSERT_EQ(a.Consultar(*q), 1);
  EXPECT_EQ(Combinaciones(a.GetDesgloses()), "1:RM|2:RL|3:AM|4:AL|5:RXL|6:AXL");
}

TEST_F(StoredVariants, DescontarStockMovesTheVariantsRowOrTheArticlesOne) {
  // Three units are taken off in each case. The variant's own row in A02 goes from 2 to -1, so
  // stock may fall below zero. With a variable-values property the article's row in A01 goes from
  // 40 to 37 and the variant's stays at 10. An article that moves no stock gives true with nothing
  // changed; false means that there was no row to take from.
  struct Case {
    const char* name;
    bool variable;    // the variant carries a variable-values value
    bool movesStock;  // the article's AFECTA_STOCK
    const char* warehouse;
    bool result;
    const char* variantStock;  // DESG_ALMACEN of variant 1: A01, A02
    const char* articleStock;  // ARTALMACEN: A01, A02
  } cases[] = {
      {"its own row", false, true, "A02", true, "10|-1", "40|8"},
      {"no loaded row there", false, true, "A03", false, "10|2", "40|8"},
      {"an article that moves no stock", false, false, "A01", true, "10|2", "40|8"},
      {"variable values: the article's row", true, true, "A01", true, "10|2", "37|8"},
      {"variable values, no article row there", true, true, "A03", false, "10|2", "40|8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TArticulo a;
    a.SetCodigo("CAMISETA");
    ASSERT_EQ(a.Consultar(*q), 1);
    a.SetAfectaStock(c.movesStock);
    TDesglose& d = *a.GetDesgloses().GetElemento(0);
    // Set on the value's own property after loading, which switches the movement from the
    // variant's row to the article's without changing the stored property.
    d.Valores[0].PropiedadPropia().ValoresVariables = c.variable;
    TAlmacen almacen;
    almacen.SetCodigo(c.warehouse);
    EXPECT_EQ(d.DescontarStock(*s, almacen, 3), c.result);
    // The warehouse belongs to the caller and must come back without a link to this article.
    EXPECT_EQ(almacen.Articulo, nullptr);
    // Reads both warehouses whatever the case uses, so a movement in the wrong one is noticed too;
    // the cast keeps decimals out of the compared text.
    auto stock = [&](const std::string& tabla, const std::string& extra) {
      return Filas("SELECT CAST(STOCK AS INTEGER) FROM " + tabla +
                   " WHERE ARTICULO_='CAMISETA' AND ALMACEN_ IN ('A01','A02')" + extra + " ORDER BY ALMACEN_");
    };
    EXPECT_EQ(stock("DESG_ALMACEN", " AND DESGLOSE_=1"), c.variantStock);
    EXPECT_EQ(stock("ARTALMACEN", ""), c.articleStock);
    // Undoes the movement, so the next case starts again from 10 and 2 for the variant and 40 and
    // 8 for the article.
    t.tr.Rollback();
  }
}

TEST_F(StoredVariants, StoringVariantsFollowsTheirFlagsAndTheArticlesFee) {
  // The article's fee decides which of the variant's two fee fields is stored, but the amounts are
  // the variant's own. With an article percentage of 3, the variant's 5 is stored and its 6
  // becomes 0; with an article amount of 2, the 6 is stored and the 5 becomes 0.
  struct Case {
    const char* name;
    double articlePercent, articleAmount;
    const char* stored;  // PORTASA:IMPTASA of the variant
  } cases[] = {
      {"a percentage", 3, 0, "5:0"},
      {"an amount", 0, 2, "0:6"},
      {"both: the percentage wins", 3, 2, "5:0"},
      {"neither", 0, 0, "0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TArticulo a;
    a.SetCodigo("POLO");
    a.GetSubFamilia().SetCodigo("ROPA");
    a.portasa = c.articlePercent;
    a.imptasa = c.articleAmount;
    PonerPropiedades(a, {{"COLOR", {"R"}}, {"TALLA", {"M", "L"}}});
    ASSERT_EQ(a.GetDesgloses().GenerarCombinaciones(), 2);
    TDesglose& d = *a.GetDesgloses().GetElemento(0);
    d.PorTasa = 5;
    d.ImpTasa = 6;
    // Half a day is added to show that the expiry is stored as a date, without its time.
    d.FechaCad = EncodeDate(2025, 3, 3) + 0.5;
    d.NuevoStock().Almacen->SetCodigo("A01");
    // Inserted while new: nothing of the variants is stored.
    ASSERT_EQ(a.Insertar(*s), 1);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_='POLO'"), "0");
    // Only a variant marked modified is stored by the full update.
    d.MarcarModificado();
    ASSERT_EQ(a.Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT DESGLOSE_||':'||CAST(PORTASA AS INTEGER)||':'||CAST(IMPTASA AS INTEGER)||':'||FECHACAD "
                    "FROM DESGLOSE WHERE ARTICULO_='POLO'"),
              std::string("1:") + c.stored + ":2025-03-03");
    // The mark is cleared once the variant is stored, so a further update has nothing pending for
    // it.
    EXPECT_EQ(d.GetModificado(), 0);
    // Takes POLO out again so that the next case can insert the same code.
    t.tr.Rollback();
  }
}

TEST_F(StoredVariants, ThePropertyAndValueFlagsReadFromTheirOneOrZero) {
  struct Case {
    const char* name;
    int stored;
    bool expected;
  } cases[] = {{"one", 1, true}, {"zero", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = std::to_string(c.stored);
    // Both flags are set to the same number in each pass, so 1 and 0 are tried for each of them.
    t.Exec("UPDATE PROPIEDAD SET VALORESVARIABLES=" + n + ", VALORESDINAMICOS=" + n + " WHERE PROPIEDAD_='COLOR'");
    t.Exec("UPDATE VALOR_PROP SET VALCOMBINABLE=" + n + " WHERE PROPIEDAD_='COLOR'");
    TArticulo a;
    a.SetCodigo("CAMISETA");
    ASSERT_EQ(a.ConsultarPorCodigoONombre(*q, true), 1);
    const auto& propiedades = a.Propiedades.Elementos;
    // Looked up by code, so that the test doesn't depend on the order in which the properties
    // load.
    const auto p =
        std::find_if(propiedades.begin(), propiedades.end(), [](const auto& x) { return x->Codigo == "COLOR"; });
    ASSERT_NE(p, propiedades.end());
    EXPECT_EQ((*p)->ValoresVariables, c.expected);
    EXPECT_EQ((*p)->ValoresDinamicos, c.expected);
    ASSERT_GT(a.GetDesgloses().GetNumElementos(), 0);
    // Without this mark the loop would pass silently if the variant had no COLOR value at all.
    bool vistos = false;
    for (const TValorPropiedad& v : a.GetDesgloses().GetElemento(0)->Valores) {
      if (v.CodigoPropiedad() != "COLOR") continue;
      vistos = true;
      EXPECT_EQ(v.ValCombinable, c.expected);
    }
    EXPECT_TRUE(vistos);
  }
}

TEST_F(StoredVariants, AVariantOfAVariableValuesPropertyIsNeverStored) {
  TArticulo a;
  a.SetCodigo("CAMISETA");
  TDesglose d;
  // The variant stands outside the article's list, so its link to the article is set by hand.
  d.Articulo = &a;
  d.Desglose = 7;
  d.Valores.emplace_back().PropiedadPropia().ValoresVariables = true;
  d.MarcarModificado();
  // Nothing is stored and the result is 0, yet the new and modified flags are cleared as if it had
  // been, so the variant is no longer pending. A caller that needs to know whether a row exists
  // must look at the result and not at the flags.
  EXPECT_EQ(d.Insertar(*s), 0);
  EXPECT_EQ(d.GetNuevo(), 0);
  EXPECT_EQ(d.GetModificado(), 0);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM DESGLOSE WHERE DESGLOSE_=7"), "0");
}

TEST_F(StoredVariants, ActualizarRewritesTheStockRowsAndBarcodesOfTheVariant) {
  TArticulo a;
  a.SetCodigo("CAMISETA");
  ASSERT_EQ(a.Consultar(*q), 1);
  TDesglose& d = *a.GetDesgloses().GetElemento(0);
  // A02 gone, A01's limits changed (its stock kept), O'K added with stock.
  d.Stocks.erase(d.Stocks.begin() + 1);
  d.Stocks[0]->ExMax = 99;
  // This 500 must not reach the table. For a warehouse that already has a row the limits are
  // updated and the stock stays at 10; a new row, like the one added below, is stored with its own
  // stock of 4.
  d.Stocks[0]->Stock = 500;
  TStock& nuevo = d.NuevoStock();
  // The quote in the code, as in the barcode below, would break a statement that put the text
  // between quotes without escaping it.
  nuevo.Almacen->SetCodigo("O'K");
  nuevo.Stock = 4;
  d.LimpiarCodigosBarras();
  d.NuevoCodigoBarras().SetCodigo("V'1");
  EXPECT_EQ(d.Actualizar(*s), 1);
  EXPECT_EQ(Filas("SELECT ALMACEN_||':'||CAST(STOCK AS INTEGER)||':'||CAST(EXMAX AS INTEGER) FROM DESG_ALMACEN "
                  "WHERE ARTICULO_='CAMISETA' AND DESGLOSE_=1 ORDER BY ALMACEN_"),
            "A01:10:99|O'K:4:0");
  // The variant's earlier barcode is replaced by the new one, while the article's other barcode,
  // which belongs to none of its variants, stays.
  EXPECT_EQ(Filas("SELECT CODIGO_ FROM CODIGOBARRAS WHERE ARTICULO_='CAMISETA' ORDER BY CODIGO_"), "8400000000017|V'1");
}

TEST(VariantText, DescribesTheValuesWithTheirPropertiesAndTheExpiryDate) {
  // The expiry is shown when it has a whole day: 0.75 is a time alone and adds nothing. Without
  // values the text is empty even if there is an expiry date.
  struct Case {
    const char* name;
    int articleProperties;
    std::vector<std::string> values;
    TDateTime expiry;
    const char* withProperties;
    const char* valuesOnly;
  } cases[] = {
      {"both named by the article",
       2,
       {"Rojo", "XL"},
       EncodeDate(2025, 3, 3),
       "Color: Rojo, Talla: XL 03/03/2025",
       "Rojo, XL 03/03/2025"},
      {"no expiry date", 2, {"Rojo", "XL"}, 0, "Color: Rojo, Talla: XL", "Rojo, XL"},
      {"only a time of day", 2, {"Rojo"}, 0.75, "Color: Rojo", "Rojo"},
      {"the second named by its own property", 1, {"Rojo", "XL"}, 0, "Color: Rojo, Propia: XL", "Rojo, XL"},
      {"no values", 2, {}, EncodeDate(2025, 3, 3), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TArticulo a;
    PonerPropiedades(a, {{"COLOR", {}}, {"TALLA", {}}});
    a.Propiedades.GetPropiedad(0)->Nombre = "Color";
    a.Propiedades.GetPropiedad(1)->Nombre = "Talla";
    // Cuts the article's properties to the number in the case. With one left, the second value has
    // no article property at its position and falls back on its own, so "Propia" is shown instead
    // of "Talla".
    a.Propiedades.Elementos.resize(size_t(c.articleProperties));
    TDesglose d;
    d.Articulo = &a;
    for (const std::string& v : c.values) {
      TValorPropiedad& valor = d.Valores.emplace_back();
      valor.Descripcion = v;
      // Given to each value, though it should show up only where the article has no property to
      // name it.
      valor.PropiedadPropia().Nombre = "Propia";
    }
    d.FechaCad = c.expiry;
    EXPECT_EQ(d.GetDescripcionPropiedades(), c.withProperties);
    EXPECT_EQ(d.GetDescripcionValores(), c.valuesOnly);
  }
}

}  // namespace
