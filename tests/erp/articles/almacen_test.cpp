// Warehouses and an article's stock row in each, against a real embedded
// database. The seed holds warehouses A01 and A02 and the T-shirt CAMISETA
// with stock 40 in A01 and 8 in A02.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/filas.h"
#include "foundation/iva.h"
#include "support/testdb.h"

namespace {

using Almacenes = PruebaConBase;

// A province or country code of 0 is stored as NULL, not as 0: W1 with 0 and 0 gives
// "<null>:<null>::N", while W2 stores 29 and 724. The province name comes from the province object
// the caller filled. The second half reads A01 back and updates it to show that the stored names
// survive an object that holds codes alone.
TEST_F(Almacenes, InsertAndUpdateWriteTheWarehouseRow) {
  struct Case {
    const char* code;
    int32_t province, country;
    const char* provinceName;  // held by the province object
    const char* stored;        // PROVINCIA_:PAIS_:PROVINCIA:TALVESK
  } cases[] = {
      {"W1", 0, 0, "", "<null>:<null>::N"},
      {"W2", 29, 724, "M\xC3\xA1laga", "29:724:M\xC3\xA1laga:N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TAlmacen w;
    w.SetCodigo(c.code);
    w.SetNombre("Nuevo");
    w.Provincia.SetCodigo(c.province);
    w.Provincia.SetNombre(c.provinceName);
    w.Pais.SetCodigo(c.country);
    EXPECT_EQ(w.Insertar(*s), 1);
    EXPECT_EQ(w.GetNuevo(), 0);
    // In SQL a NULL operand makes the whole || result NULL, so each nullable column needs its
    // COALESCE; without them W1 would show as one "<null>" and hide which column was empty. The
    // name falls back to '', so an empty name and a NULL one look the same here.
    EXPECT_EQ(Filas(std::string("SELECT COALESCE(PROVINCIA_,'<null>')||':'||COALESCE(PAIS_,'<null>')||':'||"
                                "COALESCE(PROVINCIA,'')||':'||TALVESK FROM ALMACEN WHERE ALMACEN_='") +
                    c.code + "'"),
              c.stored);
  }
  // A warehouse read back carries its province and country by code only: an
  // update keeps the stored names.
  TAlmacen w;
  w.SetCodigo("A01");
  ASSERT_EQ(w.Consultar(*q), 1);
  w.SetNombre("Central");
  EXPECT_EQ(w.Actualizar(*s), 1);
  // The literal is split after \xB1 because a hex escape takes every hex digit that follows, and
  // the "a" of the name is one.
  EXPECT_EQ(Filas("SELECT NOMBRE||':'||PROVINCIA||':'||PAIS||':'||PROVINCIA_ FROM ALMACEN WHERE ALMACEN_='A01'"),
            "Central:M\xC3\xA1laga:Espa\xC3\xB1"
            "a:29");
}

// Only an upper-case 'S' marks a warehouse that the filter leaves out. NULL and a lower-case 's'
// count as unmarked, so A01 and A03 are found even with includeTalvesk false. The NULL matters: a
// bare SQL test TALVESK <> 'S' is unknown for it and would lose A01.
TEST_F(Almacenes, ConsultarConFiltroLeavesOutTheMobileAppsWarehousesWhenAsked) {
  t.Exec("UPDATE ALMACEN SET TALVESK = 'S' WHERE ALMACEN_ = 'A02'");
  t.Exec("UPDATE ALMACEN SET TALVESK = NULL WHERE ALMACEN_ = 'A01'");
  t.Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE, TALVESK) VALUES ('A03', 'Min\xC3\xBAscula', 's')");
  struct Case {
    const char* code;
    bool includeTalvesk;
    int rows;
    bool talvesk;
  } cases[] = {
      {"A02", false, 0, false},
      {"A02", true, 1, true},
      {"A01", false, 1, false},
      {"A03", false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.includeTalvesk ? " all" : " without TALVESK"));
    TAlmacen w;
    w.SetCodigo(c.code);
    // A marker name: if it is still there after the call, nothing was loaded, which must be the
    // case exactly when 0 rows come back.
    w.SetNombre("sin leer");
    EXPECT_EQ(w.ConsultarConFiltro(*q, c.includeTalvesk), c.rows);
    EXPECT_EQ(w.GetDescripcion() == "sin leer", c.rows == 0);
    EXPECT_EQ(w.Talvesk, c.talvesk);
    EXPECT_FALSE(q->Active());
  }
}

// The cases run on one stock row and build on each other. The warehouse comes from a.NuevoAlmacen,
// so its unit, VAT and families are taken from the article at each write. Empty codes and VAT 0 or
// -1 are stored as NULL.
TEST_F(Almacenes, TheStockRowCopiesTheArticlesClassification) {
  TArticulo a;
  a.SetCodigo("NUEVO");
  TAlmacen& w = a.NuevoAlmacen();
  w.SetCodigo("A01");
  w.SetStock(7);
  w.SetExMax(9);
  w.SetUbicacion("Pasillo 3");
  struct Case {
    const char* name;
    const char* unit;
    int32_t vat;
    const char* subfamily;
    const char* family;
    bool withStock;
    const char* stored;  // MAGNITUD_:IVA_:SUBFAMILIA_:FAMILIA_:STOCK:EXMAX:UBICART
  } cases[] = {
      {"inserted bare", "", 0, "", "", true, "-:-:-:-:7:9:Pasillo 3"},
      {"updated without stock", "UD", 1, "ROPA", "FR", false, "UD:1:ROPA:FR:7:12:Pasillo 3"},
      {"updated with stock", "UD", -1, "ROPA", "", true, "UD:-:ROPA:-:20:12:Pasillo 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.GetMagnitud().SetCodigo(c.unit);
    a.GetIvaVenta().SetCodigo(c.vat);
    a.GetSubFamilia().SetCodigo(c.subfamily);
    a.GetSubFamilia().GetFamilia().SetCodigo(c.family);
    // The first pass finds no row and inserts stock 7 and maximum 9. The later passes set 20 and
    // 12 in memory: the maximum is written both times, but the stock stays 7 until the third case
    // passes withStock true, and then becomes 20.
    if (!w.ExisteArtAlmacen(*q)) {
      EXPECT_EQ(w.InsertarArtAlmacen(*s), 1);
    } else {
      w.SetStock(20);
      w.SetExMax(12);
      EXPECT_EQ(w.ActualizarArtAlmacen(*s, c.withStock), 1);
    }
    EXPECT_EQ(Filas("SELECT COALESCE(MAGNITUD_,'-')||':'||COALESCE(IVA_,'-')||':'||COALESCE(SUBFAMILIA_,'-')||':'||"
                    "COALESCE(FAMILIA_,'-')||':'||CAST(STOCK AS INTEGER)||':'||CAST(EXMAX AS INTEGER)||':'||UBICART "
                    "FROM ARTALMACEN WHERE ARTICULO_='NUEVO'"),
              c.stored);
  }
}

// A positive quantity takes stock out and a negative one puts it in. The cases add up on the
// seed's row: 40 - 3 = 37, then 37 + 5 = 42, and the last three must return 0 and leave 42.
// Reordering or dropping a case changes the figures expected after it.
TEST_F(Almacenes, DescontarStockTakesOutOrPutsInWithOneRelativeUpdate) {
  struct Case {
    const char* name;
    bool linked;
    bool movesStock;
    const char* warehouse;
    double quantity;
    int rows;
    const char* stock;  // A01 after the call
  } cases[] = {
      {"out", true, true, "A01", 3, 1, "37"},
      {"in", true, true, "A01", -5, 1, "42"},
      {"no linked article", false, true, "A01", 3, 0, "42"},
      {"an article that moves no stock", true, false, "A01", 3, 0, "42"},
      {"no row in that warehouse", true, true, "A03", 3, 0, "42"},
  };
  TArticulo a;
  a.SetCodigo("CAMISETA");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.SetAfectaStock(c.movesStock);
    TAlmacen w;
    w.SetCodigo(c.warehouse);
    // The article is declared outside the loop, so the pointer stays valid for as long as each
    // warehouse object uses it.
    w.Articulo = c.linked ? &a : nullptr;
    w.SetSincronizado(true);
    EXPECT_EQ(w.DescontarStock(*s, c.quantity), c.rows);
    EXPECT_EQ(Filas("SELECT CAST(STOCK AS INTEGER) FROM ARTALMACEN WHERE ARTICULO_='CAMISETA' AND ALMACEN_='A01'"),
              c.stock);
  }
  EXPECT_EQ(Filas("SELECT SINCRONIZADO_ARTALM FROM ARTALMACEN WHERE ARTICULO_='CAMISETA' AND ALMACEN_='A01'"), "S");
}

// Limpiar resets the warehouse's own data and marks it new again, but the link must survive:
// DescontarStock returns 0 without an article, so a cleared and reused object would stop moving
// stock.
TEST_F(Almacenes, LimpiarKeepsTheLinkedArticle) {
  TArticulo a;
  TAlmacen w;
  w.Articulo = &a;
  w.SetCodigo("A01");
  w.SetStock(3);
  w.Limpiar();
  EXPECT_EQ(w.Articulo, &a);
  EXPECT_EQ(w.GetCodigo(), "");
  EXPECT_DOUBLE_EQ(w.Stock, 0);
  EXPECT_EQ(w.GetNuevo(), 1);
}

}  // namespace
