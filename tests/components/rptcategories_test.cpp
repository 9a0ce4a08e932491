/*
 * Loads small category documents and reads them back through typed getters. Elements that are
 * absent or empty give empty text or order 0, and lookup by ID is exact. Malformed or missing
 * files fail while loading, whereas an order that is not a number is reported only when GetOrder
 * is called.
 */
#include "components/rptcategories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components_fixture.h"
#include "platform/errors.h"

TEST(ReportCategories, TypedViewOfEachCategory) {
  ScratchDir dir;
  // The file is in ISO-8859-1, where \xED is í, and the getters are expected to give UTF-8. The
  // second category has its elements in another order and spaces around the 1, neither of which
  // may matter.
  WriteWholeFile(dir / "categorias.xml",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<RptCategories>"
                 "<Category><ID>VENTAS</ID><Description>Ventas del d\xED"
                 "a</Description><Order>2</Order>"
                 "<Icon>ventas.png</Icon><Color>clYellow</Color></Category>"
                 "<Category><Color>$0000FF00</Color><ID>caja</ID><Order> 1 </Order></Category>"
                 "<Category><ID>VENTAS</ID><Description>segunda</Description><Order/></Category>"
                 "</RptCategories>");
  const auto doc = TXMLRptCategoriesType::Load(dir / "categorias.xml");
  ASSERT_EQ(doc->GetCount(), 3);
  struct Case {
    int index;
    const char *id, *description, *icon, *color;
    int order;
  } cases[] = {{0, "VENTAS", "Ventas del día", "ventas.png", "clYellow", 2},
               {1, "caja", "", "", "$0000FF00", 1},
               {2, "VENTAS", "segunda", "", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const TXMLCategoryType& cat = doc->GetCategory(c.index);
    EXPECT_EQ(cat.GetID(), c.id);
    EXPECT_EQ(cat.GetDescription(), c.description);
    EXPECT_EQ(cat.GetIcon(), c.icon);
    EXPECT_EQ(cat.GetColor(), c.color);
    EXPECT_EQ(cat.GetOrder(), c.order);
  }
  // Exact keys; the first of two equal IDs.
  EXPECT_EQ(doc->FindCategory("VENTAS"), &doc->GetCategory(0));
  // Differs from the stored "caja" only in case, which is enough not to match.
  EXPECT_EQ(doc->FindCategory("CAJA"), nullptr);
  EXPECT_EQ(doc->FindCategory("caja"), &doc->GetCategory(1));
  EXPECT_EQ(doc->FindCategory(""), nullptr);
}

TEST(ReportCategories, BadDocumentsAndOrdersRaise) {
  ScratchDir dir;
  // The root element is never closed, so the parser fails at the end of the text.
  WriteWholeFile(dir / "roto.xml", "<RptCategories><Category><ID>X</ID></Category>");
  EXPECT_THAT(ErrorOf([&] { TXMLRptCategoriesType::Load(dir / "roto.xml"); }),
              testing::StartsWith("Error leyendo " + (dir / "roto.xml") + ": Start-end tags mismatch"));
  EXPECT_THAT(ErrorOf([&] { TXMLRptCategoriesType::Load(dir / "no-such.xml"); }),
              testing::StartsWith("Error leyendo " + (dir / "no-such.xml") + ": File was not found"));

  WriteWholeFile(dir / "orden.xml",
                 "<RptCategories><Category><ID>X</ID><Order>primero</Order></Category></RptCategories>");
  const auto doc = TXMLRptCategoriesType::Load(dir / "orden.xml");
  // Caught by hand so that the message can be compared too; the ADD_FAILURE line reports a call
  // that returns normally.
  try {
    doc->GetCategory(0).GetOrder();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Order de la categoría 'X': 'primero' no es un número entero");
  }
}
