// The article master record against a real embedded database: reads by code
// or name with its joined unit, VATs, fee and profile layout; the insert and
// the full update of the row and of every satellite table; the button
// position; deletion. The seed holds VAT 1 at 21 % with 5.2 % surcharge, 2 at
// 10 % with 1.4 %, 3 at 4 % with 0.5 %.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/codigobarras.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/marca.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/refproveedor.h"
#include "erp/articles/tasa.h"
#include "erp/filas.h"
#include "foundation/iva.h"
#include "support/testdb.h"

namespace {

// Three articles that differ in their sale VAT: one with a row in the VAT table, one with NULL and
// one whose code 98 has no row there. The base class is built first, so its connection is ready in
// this constructor, and the commit keeps the rows if a later transaction is rolled back.
class Articles : public PruebaConBase {
 protected:
  Articles() {
    for (const char* sql : {
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_) VALUES ('A21', 'Con IVA', 1)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_) VALUES ('SIN', 'Sin IVA', NULL)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_) VALUES ('HUERF', 'IVA sin fila', 98)",
         })
      t.Exec(sql);
    t.tr.Commit();
  }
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

// A read that finds nothing returns 0 and clears nothing, so the return value is the caller's sign
// that the name and VAT in memory still belong to the article loaded before. The query must be
// closed on this path too.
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

// The code is searched if there is one, and the name only when the code is empty. Both are cut to
// a number of characters, not bytes, before the search: 14 for the code, so ABCDEFGHIJKLMNOPQ
// finds ABCDEFGHIJKLMN, and 60 for the name, so the 63-character name of the fifth case finds the
// stored one.
TEST_F(Articles, ConsultarFindsByCodeOrByNameInAnyCaseOnTheirFirstCharacters) {
  // 60 two-byte characters: a cut by bytes would keep only 30 of them.
  std::string largo;
  for (int i = 0; i < 60; ++i) largo += "\xC3\xA9";
  t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('ABCDEFGHIJKLMN', '" + largo + "')");
  struct Case {
    std::string code, name;
    int rows;
    const char* found;
  } cases[] = {
      {"A21", "Sin IVA", 1, "A21"},                            // a code wins over the name
      {"", "con iva", 1, "A21"},                               // by name, any case
      {"", "", 0, ""},                                         // both empty: the empty code
      {"ABCDEFGHIJKLMNOPQ", "", 1, "ABCDEFGHIJKLMN"},          // the first 14 characters
      {"", largo + "\xC3\xA9\xC3\xA9x", 1, "ABCDEFGHIJKLMN"},  // the first 60 characters
      {"NADA", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code + "/" + c.name);
    TArticulo a;
    a.SetCodigo(c.code);
    a.SetNombre(c.name);
    EXPECT_EQ(a.Consultar(*q), c.rows);
    // A miss is judged by its row count alone; the code is compared only when a row was loaded.
    if (c.rows) {
      EXPECT_EQ(a.GetCodigo(), c.found);
    }
  }
}

// Each article covers a set of fallbacks. F1 has a NULL colour and an empty font name and reads as
// 11024143, Arial and 7; F2 brings values of its own; F3 has a font but no colour, and just the
// colour falls back. A NULL maximum discount reads as -1, and a lower-case 's' does not count as
// synchronized.
TEST_F(Articles, ConsultarReadsTheJoinedUnitVatsFeeFontAndProfileLayout) {
  for (
      const char* sql : {
          "INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UD', 'Unidades')",
          "INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVACOMPRA_TASA_, IVAVENTA_TASA_) VALUES (7, 'Ecotasa', 3, 2)",
          "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, MAGNITUD_, IVA_, IVACOMPRA_, TASA_, PORTASA, GRUPO_, POSICION, "
          "COLORBOTON, FONTNAME, FONTSTYLE, PORDTO_MAXIMO, MARCA_, SINCRONIZADO, SUBFAMILIA_, FAMILIA_) VALUES "
          "('F1', 'Uno', 'UD', 1, 2, 7, 3, 'G1', 4, NULL, '', 2, NULL, NULL, 's', 'BEB', 'FB')",
          "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE, "
          "PORDTO_MAXIMO, MARCA_, SINCRONIZADO, GRUPO_, POSICION) VALUES "
          "('F2', 'Dos', 255, 'Verdana', 99, 12, 4, 15, 'CASA', 'S', 'G1', 4)",
          "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FONTNAME, FONTSIZE, FONTSTYLE) VALUES ('F3', 'Tres', 'Courier', 9, "
          "1)",
          "INSERT INTO ART_PERFIL (PERFIL_, ARTICULO_, GRUPO_, POSICION) VALUES ('ADMIN', 'F1', 'GP', 9)",
      })
    t.Exec(sql);
  struct Case {
    // The profile's row wins over the article's own group and position only if that profile has
    // one for the article. ADMIN has a row for F1, giving GP/9; OTRO has none and falls back to
    // G1/4, and so does ADMIN on F2.
    const char* code;
    const char* perfil;
    const char* unit;
    double vat, purchaseVat;
    bool fee;
    int32_t colour;
    const char* font;
    int16_t size;
    // The stored font style is a code, not the flags themselves: 2 reads as bold, 1 as italic, and
    // 4 or NULL as no style.
    uint8_t styles;
    double maxDiscount;
    const char* brand;
    bool synced;
    const char* group;
    int32_t position;
  } cases[] = {
      {"F1", "", "Unidades", 21, 10, true, 11024143, "Arial", 7, TFuente::kNegrita, -1, "", false, "G1", 4},
      {"F1", "ADMIN", "Unidades", 21, 10, true, 11024143, "Arial", 7, TFuente::kNegrita, -1, "", false, "GP", 9},
      {"F1", "OTRO", "Unidades", 21, 10, true, 11024143, "Arial", 7, TFuente::kNegrita, -1, "", false, "G1", 4},
      {"F2", "ADMIN", "", 0, 0, false, 255, "Verdana", 12, 0, 15, "CASA", true, "G1", 4},
      {"F3", "", "", 0, 0, false, 11024143, "Courier", 9, TFuente::kCursiva, -1, "", false, "", 0},
  };
  // One object for all: a read without a fee drops the one read before.
  TArticulo a;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.perfil);
    a.SetCodigo(c.code);
    // The profile is an input to the read, so it has to be set before Consultar.
    a.Perfil = c.perfil;
    ASSERT_EQ(a.Consultar(*q), 1);
    EXPECT_EQ(a.GetMagnitud().GetDescripcion(), c.unit);
    EXPECT_DOUBLE_EQ(a.GetIvaVenta().GetIva(), c.vat);
    EXPECT_DOUBLE_EQ(a.GetIvaCompra().GetIva(), c.purchaseVat);
    EXPECT_EQ(a.TieneTasa(), c.fee);
    if (c.fee) {
      // The article has sale VAT 1 and purchase VAT 2, the fee has sale VAT 2 and purchase VAT 3.
      // The article must therefore show 21 and 10 and its fee 10 and 4; a join on the wrong code
      // gives other rates.
      EXPECT_EQ(a.GetTasa(), 7);
      // The fee with its own VAT types, from the same joined row.
      ASSERT_NE(a.GetDatosTasa(), nullptr);
      EXPECT_EQ(a.GetDatosTasa()->Nombre, "Ecotasa");
      EXPECT_DOUBLE_EQ(a.GetDatosTasa()->GetIvaVenta().GetIva(), 10);
      EXPECT_DOUBLE_EQ(a.GetDatosTasa()->GetIvaCompra().GetIva(), 4);
    } else {
      EXPECT_EQ(a.GetDatosTasa(), nullptr);
    }
    EXPECT_EQ(a.colorboton, c.colour);
    EXPECT_EQ(a.Fuente.Nombre, c.font);
    EXPECT_EQ(a.Fuente.Tamano, c.size);
    EXPECT_EQ(a.Fuente.Estilos, c.styles);
    EXPECT_DOUBLE_EQ(a.pordto_maximo, c.maxDiscount);
    EXPECT_EQ(a.GetCodigoMarca(), c.brand);
    EXPECT_EQ(a.sincronizado != 0, c.synced);
    EXPECT_EQ(a.grupo_, c.group);
    EXPECT_EQ(a.posicion, c.position);
  }
  // F3, read just before, has no subfamily, so these values can only come from this read. The
  // family is reached through the subfamily and also straight from the article, and both ways must
  // agree.
  a.SetCodigo("F1");
  a.Perfil.clear();
  ASSERT_EQ(a.Consultar(*q), 1);
  EXPECT_EQ(a.GetSubFamilia().GetCodigo(), "BEB");
  EXPECT_EQ(a.GetSubFamilia().GetFamilia().GetCodigo(), "FB");
  EXPECT_EQ(a.GetFamilia().GetCodigo(), "FB");
  EXPECT_DOUBLE_EQ(a.portasa, 3);
}

// CargarDeDataSet accepts a query that lacks ORDART, EXTRASAUTO, AFECTA_STOCK, FACTURABLE and
// TIEMPOPREPARACION, and then leaves those fields alone instead of resetting them. The row stores
// other values than the object holds, for example ORDART 3 against 5 in memory, so a field that
// was read or cleared would show.
TEST_F(Articles, ARowWithoutTheOptionalColumnsLeavesTheirFieldsAsTheyWere) {
  const std::string requeridas =
      "A.ARTICULO_, A.NOMBRE, A.FECHAALTA, A.FECHABAJA, A.TARIFA1, A.TARIFA1S, A.TARIFA2, A.TARIFA2S, A.TARIFA3, "
      "A.TARIFA3S, A.PTP, A.PRECIOCOSTE, A.PUNTOVERDE, A.MARGENFIJO, A.MARGENT1, A.MARGENT2, A.MARGENT3, A.MARGENT1S, "
      "A.MARGENT2S, A.MARGENT3S, A.MARGENCOMT1, A.MARGENCOMT2, A.MARGENCOMT3, A.MARGENCOMT1S, A.MARGENCOMT2S, "
      "A.MARGENCOMT3S, A.FACTOR, A.FACTORCOMPRA, A.TEXTO, A.CTACONVEN, A.CTACONCOM, A.ULTPROVEEDOR, A.REFPROVEEDOR, "
      "A.GRUPO_, A.POSICION, A.IMAGEN, A.COLORBOTON, A.FONTNAME, A.FONTCOLOR, A.FONTSIZE, A.FONTSTYLE, A.TASA_, "
      "A.PORTASA, A.IMPTASA, A.CTACONTASAVEN, A.CTACONTASACOM, A.TEXTOAMPLIADO, A.PESO, A.PORTES, A.FIANZA, "
      "A.ART_ASOCIADO_, A.SINCRONIZADO, A.TIMEUPDATE, A.INTST_CN8, A.DTO_COMPRA, A.COSTE_BRUTO, A.LITROS, "
      "A.PORDTO_MAXIMO, A.MARCA_, A.ARTWEB, A.SUBFAMILIA_, A.FAMILIA_, A.IVA_, A.IVACOMPRA_, A.MAGNITUD_";
  t.Exec("UPDATE ARTICULO SET ORDART = 3, EXTRASAUTO = 1, AFECTA_STOCK = 'S', FACTURABLE = 'S', TIEMPOPREPARACION = 9 "
         "WHERE ARTICULO_ = 'A21'");
  TArticulo a;
  a.ordart = 5;
  a.SetExtrasAuto(false);
  a.SetAfectaStock(false);
  a.facturable = 'X';
  a.TIEMPOPREPARACION = 4;
  q->SQL.Add("SELECT " + requeridas + " FROM ARTICULO A WHERE A.ARTICULO_ = 'A21'");
  q->Open();
  // The caller opens the dataset, and here also closes it, around the call. The query joins no VAT
  // table, yet the VAT code is loaded, because it comes from the article's own IVA_ column.
  a.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(a.GetCodigo(), "A21");
  EXPECT_EQ(a.GetIvaVenta().GetCodigo(), 1);
  EXPECT_EQ(a.ordart, 5);
  EXPECT_FALSE(a.GetExtrasAuto());
  EXPECT_FALSE(a.GetAfectaStock());
  EXPECT_EQ(a.facturable, 'X');
  EXPECT_EQ(a.TIEMPOPREPARACION, 4);
  // A required column missing is the dataset's error.
  q->SQL.Clear();
  // Cutting after the first ", " removes A.ARTICULO_ alone from the selected columns. The WHERE
  // clause can still use it, so a row does come back and the error arises from the missing field.
  q->SQL.Add("SELECT " + requeridas.substr(requeridas.find(", ") + 2) + " FROM ARTICULO A WHERE A.ARTICULO_ = 'A21'");
  q->Open();
  EXPECT_THROW(a.CargarDeDataSet(*q), EDatabaseError);
}

// Only the article, supplier and reference are filled in. The VAT, families and unit seen later in
// the stored row are therefore supplied by the article when it writes the reference.
TRefProveedor Referencia(const char* proveedor, const char* referencia) {
  TRefProveedor r;
  r.Articulo = "NUEVO";
  r.Proveedor = proveedor;
  r.Referencia = referencia;
  return r;
}

// An article with every list filled: two warehouse rows (one code with an
// apostrophe), two barcodes, two supplier references (one with an
// apostrophe), a printer, a monitor, an allergen, an extras group without
// limits of its own and a property.
void Llenar(TArticulo& a) {
  a.SetCodigo("NUEVO");
  // The literal is split because the "c" that follows would be read as a further digit of the
  // escape \xAD.
  a.SetNombre("Art\xC3\xAD"
              "culo nuevo");
  a.GetSubFamilia().SetCodigo("ROPA");
  a.GetSubFamilia().GetFamilia().SetCodigo("FR");
  a.GetIvaVenta().SetCodigo(1);
  a.GetMagnitud().SetCodigo("UD");
  a.SetCodigoMarca("CASA");
  a.tarifa1 = 12.5;
  // NuevoAlmacen adds a warehouse to the article's list and returns it to be filled in; the list
  // keeps it.
  TAlmacen& a1 = a.NuevoAlmacen();
  a1.SetCodigo("A01");
  a1.SetStock(5);
  a1.SetExMax(50);
  TAlmacen& a2 = a.NuevoAlmacen();
  // The apostrophe is there for the SQL: a statement that put the code between quotes unescaped
  // would fail, both when the row is written and when rows missing from the list are deleted.
  a2.SetCodigo("O'K");
  a2.SetStock(1);
  a.NuevoCodigoBarras().SetCodigo("B1");
  a.NuevoCodigoBarras().SetCodigo("B'2");
  a.RefsProveedor = {Referencia("P1", "R1"), Referencia("P2", "R'2")};
  a.Impresoras = {"COC"};
  a.Monitores = {"M1"};
  a.Alergenos = {"GLU"};
  // The group is owned by the article's list; emplace_back returns the new pointer, which is
  // dereferenced to fill the object in place.
  auto& grupo = *a.GruposExtras.emplace_back(std::make_unique<TGrupoExtraArticulo>());
  grupo.Codigo = "3";
  grupo.Orden = 1;
  // Ownership of the property passes to the article's list, and the code is set on the object the
  // call returns.
  a.Propiedades.AgregarPropiedad(std::make_unique<TPropiedad>()).Codigo = "COLOR";
}

// One article goes through insert, change and emptying, and after each step every table is
// compared with the lists in memory. The rule under test is that an update deletes the rows whose
// key left the list and adds the new ones, while rows that are not the article's own, such as a
// variant's barcode, stay.
TEST_F(Articles, InsertAndFullUpdateLeaveEachSatelliteTableEqualToItsList) {
  // The group has limits 1 and 2 of its own. The link row must still store NULL for both, shown as
  // -1:-1, so that the group's limits are not copied into the link.
  t.Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO) VALUES ('3', 'Salsas', 1, 2)");
  TArticulo a;
  Llenar(a);
  ASSERT_EQ(a.Insertar(*s), 1);
  EXPECT_EQ(a.GetNuevo(), 0);
  // A barcode of a variant, which the article's own list never names.
  t.Exec("INSERT INTO CODIGOBARRAS (CODIGO_, TIPO, ARTICULO_, DESGLOSE_) VALUES ('V1', 'EAN13', 'NUEVO', 1)");
  // Each query returns one text per row, sorted where there can be several, and Filas joins them
  // with '|'. The variant's barcode shows as V1:1:- because its DESGLOSE_ is 1 and it has no unit;
  // the article's own have 0 and the unit UD.
  const char* const kTablas[][2] = {
      {"almacen",
       "SELECT ALMACEN_||':'||CAST(STOCK AS INTEGER)||':'||COALESCE(IVA_,0)||SUBFAMILIA_||FAMILIA_ FROM ARTALMACEN WHERE "
       "ARTICULO_='NUEVO' ORDER BY 1"},
      {"barras", "SELECT CODIGO_||':'||DESGLOSE_||':'||COALESCE(MAGNITUD_,'-') FROM CODIGOBARRAS WHERE "
                 "ARTICULO_='NUEVO' ORDER BY 1"},
      {"referencias", "SELECT REFARTICULO_||'@'||PROVEEDOR_||':'||COALESCE(IVA_,0)||SUBFAMILIA_||FAMILIA_||MAGNITUD_ "
                      "FROM REFSPROVEEDOR WHERE ARTICULO_='NUEVO' ORDER BY 1"},
      {"impresoras", "SELECT CODIMPRE_ FROM ARTIMPRE WHERE ARTICULO_='NUEVO' ORDER BY 1"},
      {"monitores", "SELECT CODMON_ FROM ARTMONITOR WHERE ARTICULO_='NUEVO' ORDER BY 1"},
      {"alergenos", "SELECT CODALER_ FROM ARTALER WHERE ARTICULO_='NUEVO' ORDER BY 1"},
      {"grupos", "SELECT GRUPOEXTRA_||':'||COALESCE(MINEXTRAS,-1)||':'||COALESCE(MAXEXTRAS,-1) FROM ARTGRUPOEXTRA "
                 "WHERE ARTICULO_='NUEVO'"},
      {"propiedades", "SELECT PROPIEDAD_ FROM ART_PROP WHERE ARTICULO_='NUEVO' ORDER BY 1"},
  };
  // The steps share the article and the database, so each starts from what the one before left and
  // their order matters. Every step needs eight expected texts, one for each query, since the loop
  // below indexes them by the query's position.
  struct Paso {
    const char* name;
    std::vector<std::string> expected;  // in kTablas' order
  } pasos[] = {
      {"inserted",
       {"A01:5:1ROPAFR|O'K:1:1ROPAFR", "B'2:0:UD|B1:0:UD|V1:1:-", "R'2@P2:1ROPAFRUD|R1@P1:1ROPAFRUD", "COC", "M1",
        "GLU", "3:-1:-1", "COLOR"}},
      // One warehouse gone, the other's stock changed in memory (kept without
      // stock); one barcode gone, one added; one supplier reference gone, one
      // added (the one kept is not rewritten); printers emptied.
      {"updated",
       {"A01:5:2BEBFB", "B'2:0:UD|B3:0:UD|V1:1:-", "R'2@P2:1ROPAFRUD|R3@P1:2BEBFBUD", "", "M1", "GLU", "3:-1:-1",
        "COLOR"}},
      // Every list empty: every row of the article's own goes, the variant's
      // barcode stays.
      {"emptied", {"", "V1:1:-", "", "", "", "", "", ""}},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    // The branches are chosen by the step's name. "inserted" matches neither, because Insertar has
    // already run, so a renamed step would be checked without its change being made.
    if (std::string(p.name) == "updated") {
      // The new VAT and families tell rewritten rows from kept ones. Warehouse A01 goes from
      // 1ROPAFR to 2BEBFB and the new reference R3 is stored with 2BEBFBUD, but the kept reference
      // R'2 still shows 1ROPAFRUD.
      a.GetIvaVenta().SetCodigo(2);
      a.GetSubFamilia().SetCodigo("BEB");
      a.GetSubFamilia().GetFamilia().SetCodigo("FB");
      // This empties the list in memory only. The row of O'K goes when Actualizar finds it missing
      // from the list; A01 is added again and so keeps its row.
      a.LimpiarAlmacenes();
      TAlmacen& a1 = a.NuevoAlmacen();
      a1.SetCodigo("A01");
      // This 99 must not reach the table: Actualizar leaves the stock of an existing row alone, so
      // the expected text still has 5.
      a1.SetStock(99);
      a.LimpiarCodigosBarras();
      a.NuevoCodigoBarras().SetCodigo("B'2");
      a.NuevoCodigoBarras().SetCodigo("B3");
      a.RefsProveedor = {Referencia("P2", "R'2"), Referencia("P1", "R3")};
      a.LimpiarImpresoras();
      EXPECT_EQ(a.Actualizar(*s), 1);
    } else if (std::string(p.name) == "emptied") {
      // The printers were already emptied in the step before, so they need no call here.
      a.LimpiarAlmacenes();
      a.LimpiarCodigosBarras();
      a.LimpiarRefsProveedor();
      a.LimpiarMonitores();
      a.LimpiarAlergenos();
      a.LimpiarGruposExtras();
      a.Propiedades.Limpiar();
      EXPECT_EQ(a.Actualizar(*s), 1);
    }
    for (size_t i = 0; i < std::size(kTablas); ++i) {
      SCOPED_TRACE(kTablas[i][0]);
      EXPECT_EQ(Filas(kTablas[i][1]), p.expected[i]);
    }
  }
}

// The third argument decides whether the stock of existing rows is written. With true, the 5
// stored by the insert becomes 42, whereas Actualizar would have kept the 5. The first warehouse
// is A01 because Llenar adds it first.
TEST_F(Articles, AFullUpdateWithStockWritesTheStockOfExistingRows) {
  TArticulo a;
  Llenar(a);
  ASSERT_EQ(a.Insertar(*s), 1);
  a.GetAlmacenes()[0]->SetStock(42);
  EXPECT_EQ(a.ActualizarCompleto(*s, *q, true), 1);
  EXPECT_EQ(Filas("SELECT CAST(STOCK AS INTEGER) FROM ARTALMACEN WHERE ARTICULO_='NUEVO' AND ALMACEN_='A01'"), "42");
}

// Without a row in ARTICULO the update changes nothing and returns 0, and it must stop there: the
// article's lists are full, so going on would leave satellite rows that belong to no article.
TEST_F(Articles, AFullUpdateOfAnArticleNotStoredWritesNoSatellite) {
  TArticulo a;
  Llenar(a);
  EXPECT_EQ(a.Actualizar(*s), 0);
  for (const char* tabla :
       {"ARTALMACEN", "CODIGOBARRAS", "ARTIMPRE", "ARTMONITOR", "ARTALER", "ART_PROP", "ARTGRUPOEXTRA"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(Filas(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE ARTICULO_='NUEVO'"), "0");
  }
}

// Not every value survives the trip. The style is stored as a single code, 0 for bold, 1 when
// italic is set and NULL for none, so bold with italic comes back as italic alone. A maximum
// discount of -1 means none and is stored as NULL, while 0 is a real value and stays 0.
TEST_F(Articles, TheRowReadsBackAsItWasWritten) {
  struct Case {
    const char* name;
    char facturable;
    uint8_t styles;
    double maxDiscount;
    const char* storedFacturable;
    const char* storedStyle;
    const char* storedMaxDiscount;
    uint8_t readStyles;
  } cases[] = {
      {"billable S, bold", 'S', TFuente::kNegrita, -1, "S", "0", "<null>", TFuente::kNegrita},
      // Never a NUL byte: no letter is NULL, and reads back as none.
      {"no letter, bold and italic", 0, TFuente::kNegrita | TFuente::kCursiva, 20, "<null>", "1", "20",
       TFuente::kCursiva},
      {"no style", 'N', 0, 0, "N", "<null>", "0", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a code of its own, R1 to R3, so that all three rows can stand in the table
    // together.
    const std::string codigo = "R" + std::to_string(++n);
    TArticulo a;
    a.SetCodigo(codigo);
    a.SetNombre(c.name);
    a.facturable = c.facturable;
    a.Fuente.Estilos = c.styles;
    a.pordto_maximo = c.maxDiscount;
    ASSERT_EQ(a.Insertar(*s), 1);
    const std::string where = " FROM ARTICULO WHERE ARTICULO_='" + codigo + "'";
    EXPECT_EQ(Filas("SELECT FACTURABLE" + where), c.storedFacturable);
    EXPECT_EQ(Filas("SELECT FONTSTYLE" + where), c.storedStyle);
    EXPECT_EQ(Filas("SELECT CAST(PORDTO_MAXIMO AS NUMERIC(9,2))" + where), c.storedMaxDiscount);
    // A fresh object does the reading, so a value that was never loaded cannot pass for one left
    // over from the writing.
    TArticulo leido;
    leido.SetCodigo(codigo);
    ASSERT_EQ(leido.Consultar(*q), 1);
    EXPECT_EQ(leido.facturable, c.facturable);
    EXPECT_EQ(leido.Fuente.Estilos, c.readStyles);
    EXPECT_DOUBLE_EQ(leido.pordto_maximo, c.maxDiscount);
    // The test sets neither the factor nor the stock flag, so these are the values a new article
    // starts with, and they must come back unchanged.
    EXPECT_DOUBLE_EQ(leido.factor, 1);
    EXPECT_TRUE(leido.GetAfectaStock());
    EXPECT_NEAR(leido.fechaalta, a.fechaalta, 1e-6);  // a tenth of a second
  }
}

// With a profile, the position goes to that profile's row in ART_PERFIL and the article's own
// group is left alone; without one, it goes to the article. ADMINISTRADOR is cut to ADMINISTRA and
// gets a new row G2:7 beside the G0:1 of ADMIN, whereas ADMIN itself has its row changed to G2:7.
TEST_F(Articles, GuardarPosicionWritesTheProfileRowOrTheArticle) {
  struct Case {
    const char* perfil;
    const char* grupo;
    const char* profileRow;
    const char* articleGroup;
  } cases[] = {
      {"ADMINISTRADOR", "G2", "G0:1|G2:7", "<null>"},  // the profile's first 10 characters
      {"ADMIN", "G2", "G2:7", "<null>"},
      {"ADMIN", "  ", "", "<null>"},  // a blank group drops the profile's row
      {"", "  ", "G0:1", "  "},       // without a profile, kept as it is
      {"", "", "G0:1", "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.perfil) + "/'" + c.grupo + "'");
    // The profile rows are reset for each case, but the article's group is not. The fourth case
    // leaves two blanks there, so the NULL expected in the fifth proves that an empty group is
    // really written.
    t.Exec("DELETE FROM ART_PERFIL");
    t.Exec("INSERT INTO ART_PERFIL (PERFIL_, ARTICULO_, GRUPO_, POSICION) VALUES ('ADMIN', 'A21', 'G0', 1)");
    TArticulo a;
    a.SetCodigo("A21");
    a.Perfil = c.perfil;
    a.grupo_ = c.grupo;
    a.posicion = 7;
    a.GuardarPosicion(*s);
    // Both profile names are queried, so a row written under the shortened name and an untouched
    // ADMIN row can be seen at once.
    EXPECT_EQ(Filas("SELECT GRUPO_||':'||POSICION FROM ART_PERFIL WHERE PERFIL_='ADMINISTRA' OR PERFIL_='ADMIN'"),
              c.profileRow);
    EXPECT_EQ(Filas("SELECT GRUPO_ FROM ARTICULO WHERE ARTICULO_='A21'"), c.articleGroup);
  }
}

// Deleting the article also removes its stock, barcodes and supplier references. The printer,
// monitor, allergen and property rows that Llenar gave it, one of each, are expected to remain.
TEST_F(Articles, EliminarDeletesStockBarcodesAndSupplierReferencesOnly) {
  TArticulo a;
  Llenar(a);
  ASSERT_EQ(a.Insertar(*s), 1);
  // This reference is added behind the object's back and is not in its list. It must go as well,
  // so the deletion has to work by article code and not by walking the lists in memory.
  t.Exec("INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('NUEVO', 'P1', 'X-1')");
  EXPECT_EQ(a.Eliminar(*s), 1);
  struct Case {
    const char* table;
    const char* rows;
  } cases[] = {{"ARTICULO", "0"}, {"ARTALMACEN", "0"}, {"CODIGOBARRAS", "0"}, {"REFSPROVEEDOR", "0"},
               {"ARTIMPRE", "1"}, {"ARTMONITOR", "1"}, {"ARTALER", "1"},      {"ART_PROP", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Filas(std::string("SELECT COUNT(*) FROM ") + c.table + " WHERE ARTICULO_='NUEVO'"), c.rows);
  }
}

// A limit on the link wins, and each one that is NULL falls back to the group's separately. SALSAS
// has neither and takes 1 and 3 from its group; CAFE keeps its own minimum 1 and takes the maximum
// 2. The links are inserted in reverse, so the result also shows that they are sorted by
// ORDENEXTRA.
TEST_F(Articles, TheLinkedExtrasGroupsTakeTheLinksOrderAndLimitsElseTheGroups) {
  for (const char* sql : {
           "INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO) VALUES ('SALSAS', 'Salsas', 1, 3)",
           "INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES "
           "('SALSAS', 'A21', 2, NULL, NULL)",
           "INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES "
           "('CAFE', 'A21', 1, 1, NULL)",
       })
    t.Exec(sql);
  TArticulo a;
  a.SetCodigo("A21");
  EXPECT_EQ(a.CargarGruposExtras(*q), 2);
  struct Case {
    const char* codigo;
    const char* descripcion;
    int32_t orden, minimo, maximo;
  } cases[] = {
      {"CAFE", "Extras del caf\xC3\xA9", 1, 1, 2},
      {"SALSAS", "Salsas", 2, 1, 3},
  };
  // The size is asserted first because the loop indexes the list and would otherwise run past its
  // end.
  ASSERT_EQ(a.GruposExtras.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.codigo);
    const TGrupoExtraArticulo& g = *a.GruposExtras[i];
    EXPECT_EQ(g.Codigo, c.codigo);
    EXPECT_EQ(g.Descripcion, c.descripcion);
    EXPECT_EQ(g.Orden, c.orden);
    EXPECT_EQ(g.Minimo, c.minimo);
    EXPECT_EQ(g.Maximo, c.maximo);
  }
  // A copy keeps the article's order of each group.
  TArticulo b;
  b.Copiar(a);
  ASSERT_EQ(b.GruposExtras.size(), 2u);
  EXPECT_EQ(b.GruposExtras[1]->Codigo, "SALSAS");
  EXPECT_EQ(b.GruposExtras[1]->Orden, 2);
  // The copy must own separate group objects, so that changing or destroying one article does not
  // touch the other's.
  EXPECT_NE(b.GruposExtras[1].get(), a.GruposExtras[1].get());
}

// The copy takes the code, families, supplier, brand, fee, warehouses, supplier references and
// allergens, but its barcode list stays empty although the source has two.
TEST_F(Articles, CopiarCopiesTheSatellitesButNotTheBarcodes) {
  TArticulo a;
  Llenar(a);
  a.GetProveedor().SetCodigo("P1");
  a.SetTasa(7);
  TArticulo b;
  b.Copiar(a);
  EXPECT_EQ(b.GetCodigo(), "NUEVO");
  EXPECT_EQ(b.GetSubFamilia().GetFamilia().GetCodigo(), "FR");
  EXPECT_EQ(b.GetProveedor().GetCodigo(), "P1");
  EXPECT_EQ(b.GetCodigoMarca(), "CASA");
  EXPECT_TRUE(b.TieneTasa());
  EXPECT_EQ(b.GetTasa(), 7);
  EXPECT_NE(b.GetDatosTasa(), a.GetDatosTasa());  // a fee of its own
  ASSERT_EQ(b.GetAlmacenes().size(), 2u);
  EXPECT_EQ(b.GetAlmacenes()[1]->GetCodigo(), "O'K");
  // Each copied warehouse must point to the new article. It takes its classification from the
  // linked article when it writes its stock row, so a link still aimed at the source would store
  // the wrong data, or dangle once the source is gone.
  EXPECT_EQ(b.GetAlmacenes()[1]->Articulo, &b);
  EXPECT_TRUE(b.GetCodigosBarras().empty());
  ASSERT_EQ(b.RefsProveedor.size(), 2u);
  EXPECT_EQ(b.RefsProveedor[1].Referencia, "R'2");
  EXPECT_EQ(b.Alergenos, a.Alergenos);
}

}  // namespace
