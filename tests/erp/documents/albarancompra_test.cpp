// Purchase delivery notes against a real embedded database: numbering and
// the advance check of the insert, what a refused or failed store leaves,
// totals by the supplier's tax rules, stock moved once, the lines loaded
// with their variants, renumbering with every row keyed by the note, and
// taking over an order's pending lines (its prospect supplier included).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "claves.h"
#include "compras.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/propuestacompra.h"
#include "erp/masters/formapago.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// Fixture that adds SQL row builders and readers to what PruebaCompras provides. The rows it
// builds are in series 1, so a document here is told apart by its type (10 note, 9 order, 8
// quotation) and its number.
class PurchaseNotes : public PruebaCompras {
 protected:
  // A stored line of a document, written by SQL.
  void Linea(int tipo, int numero, int numLin, const std::string& articulo, double cantidad,
             const std::string& otras = "", const std::string& valores = "") {
    // The strings otras and valores are spliced in as raw SQL, so each must start with a comma and
    // both must list the same count of items in the same order, as in ", FACTORC" with ", 12". The
    // article code also serves as the line's concept.
    t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD" + otras +
           ") VALUES (" + std::to_string(tipo) + ", 1, " + std::to_string(numero) + ", " + std::to_string(numLin) +
           ", '" + articulo + "', '" + articulo + "', " + std::to_string(cantidad) + valores + ")");
  }
  // Writes a header row without going through TAlbaranCompra, so it neither advances the series
  // counter nor runs the checks of Insertar. Lines have to be added apart with Linea.
  void Cabecera(int tipo, int numero, const std::string& proveedor = "PROV0001") {
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, FECHA) VALUES (" +
           std::to_string(tipo) + ", 1, " + std::to_string(numero) + ", '" + proveedor + "', 'A01', '2026-03-01')");
  }
  // Gives the stock as the text read from the A01 row, so the tests compare it with strings such
  // as "36".
  std::string Stock(const std::string& articulo) {
    return Filas("SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_='A01' AND ARTICULO_='" + articulo + "'");
  }
  // Copies the texts out of avisos, so a result stays as it was even if the notices are cleared
  // later.
  std::vector<std::string> Textos() {
    std::vector<std::string> r;
    for (const auto& m : avisos.Messages()) r.push_back(m.text);
    return r;
  }
};

// The search starts at the larger of counter and series start, then skips numbers already stored.
// With counter 5 and notes 5 and 6 the note gets 7 and the counter becomes 8. With notes 5 and 7
// it gets 6 and the counter becomes 7, although 7 is taken: the counter is just the number used
// plus one, and the next search has to step over it.
TEST_F(PurchaseNotes, InsertNumbersFromTheSeriesFirstGap) {
  struct Case {
    const char* name;
    int sig, ini;
    std::vector<int> stored;
    int number, counter;
  } cases[] = {
      {"counter inside stored numbers", 5, 1, {5, 6}, 7, 8},
      {"start above the counter", 1, 100, {}, 100, 101},
      {"a gap below the counter's next", 5, 1, {5, 7}, 6, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Notes left by the case before would fill gaps and shift the number expected here.
    t.Exec("DELETE FROM ENTRADAALMACEN");
    t.Exec("UPDATE SERIE SET SIGALBARANCOMPRA=" + std::to_string(c.sig) +
           ", INIALBARANCOMPRA=" + std::to_string(c.ini) + " WHERE SERIE_=1");
    for (int n : c.stored) Cabecera(10, n);
    TAlbaranCompra nota;
    // No number is passed, so the one read back after Insertar is the one taken from the series.
    Preparar(nota);
    ASSERT_EQ(nota.Insertar(*s), 1);
    EXPECT_EQ(nota.GetNumero(), c.number);
    EXPECT_EQ(Filas("SELECT SIGALBARANCOMPRA FROM SERIE WHERE SERIE_=1"), std::to_string(c.counter));
    EXPECT_EQ(nota.GetNuevo(), 0);
    EXPECT_TRUE(avisos.Messages().empty());
  }
}

// Advance and total are compared at two decimals: 100.004 counts as 100.00, so the note is stored
// and marked paid, while 100.01 against 100.00 is refused. An advance of 50 against 100 is stored
// with PAGADO at N.
TEST_F(PurchaseNotes, TheAdvanceMayReachTheTotalButNotPassIt) {
  struct Case {
    const char* name;
    double anticipo, total;
    int rows;
    const char* pagado;  // stored PAGADO, "" when not stored
  } cases[] = {
      {"equal once rounded", 100.004, 100.00, 1, "S"},
      {"below the total", 50, 100, 1, "N"},
      {"a cent above", 100.01, 100.00, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    // Each case inserts number 40 again, so the row of the case before must go or the key would
    // already be taken.
    t.Exec("DELETE FROM ENTRADAALMACEN");
    TAlbaranCompra nota;
    Preparar(nota, 40);
    nota.ANTICIPOTOTAL = c.anticipo;
    nota.SetTotal(c.total);
    EXPECT_EQ(nota.Insertar(*s), c.rows);
    EXPECT_EQ(Filas("SELECT PAGADO FROM ENTRADAALMACEN WHERE TIPO_=10"), c.pagado);
    // A refusal gives exactly one notice, of the Information kind, and returns 0 instead of
    // raising.
    if (c.rows == 0) {
      ASSERT_EQ(avisos.Messages().size(), 1u);
      EXPECT_EQ(avisos.Messages()[0].text, "El anticipo no puede superar el total del documento");
      EXPECT_EQ(avisos.Messages()[0].kind, MsgKind::Information);
    }
  }
}

TEST_F(PurchaseNotes, ARefusalWritesNothingAndAFailedWriteRaises) {
  // Refused before writing: shown, 0, the series counter untouched.
  TAlbaranCompra sinSerie;
  Preparar(sinSerie);
  // Series 77 is not in the test data, so the check made before writing stops the insert.
  sinSerie.GetSerie()->SetSerie(77);
  EXPECT_EQ(sinSerie.Insertar(*s), 0);
  ASSERT_EQ(Textos().size(), 1u);
  EXPECT_EQ(Textos()[0], "Save - Albar\xC3\xA1n de Compra: \n\n\xC2\xA1La serie indicada no existe!");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ENTRADAALMACEN"), "0");

  TAlbaranCompra sinProveedor;
  Preparar(sinProveedor, 3);
  // The unknown supplier is refused by the checks and not by the database, which is why the same
  // object is stored once InsertarConComprobacion is told to skip them.
  sinProveedor.GetProveedor().SetCodigo("NOHAY");
  EXPECT_EQ(sinProveedor.Insertar(*s), 0);
  // Without its checks the same note is stored.
  EXPECT_EQ(sinProveedor.InsertarConComprobacion(*s, false), 1);

  // The key is taken: the insert's failure is shown and raised, so that the
  // caller rolls back what was written.
  avisos.Clear();
  // Number 3 is the row that sinProveedor stored just above. Its checks let this note through, so
  // the clash appears only when the row is written, and that path raises where a failed check
  // would return 0.
  TAlbaranCompra repetida;
  Preparar(repetida, 3);
  EXPECT_THROW(repetida.Insertar(*s), EDatabaseError);
  ASSERT_EQ(Textos().size(), 1u);
  // Finding the prefix at position 0 tests how the text begins. What follows comes from the
  // database error and is left unchecked.
  EXPECT_EQ(Textos()[0].rfind("Save - Albar\xC3\xA1n de Compra: \n\n", 0), 0u);
}

// Checks what an insert writes for fields the note leaves unset, and that the withholding
// percentage set on the object does not reach the row, whose PORRETENCION is 0.
TEST_F(PurchaseNotes, StoredValuesFollowTheirNullRules) {
  TAlbaranCompra nota;
  Preparar(nota, 9);
  nota.PORRETENCION = 15;
  ASSERT_EQ(nota.Insertar(*s), 1);
  // COALESCE is needed because one NULL operand would turn the whole concatenation into NULL and
  // hide the other columns. The -1 and the text NULL stand for missing values.
  EXPECT_EQ(Filas("SELECT COALESCE(FORMAPAGO_,-1)||'|'||COALESCE(FORMAENVIO_,'NULL')||'|'||COALESCE(VENDEDOR_,"
                  "'NULL')||'|'||PORRETENCION||'|'||SERVIDO||'|'||PEDIDO FROM ENTRADAALMACEN"),
            "-1|NULL|NULL|0.000000000000000|0|0");
}

// Traced for plain VAT: the lines give 200, less 10 % is 180, plus carriage 10 and withholding 3 x
// 0.9 = 2.70 makes the base 192.70. VAT is 42 x 0.9 + 2.10 = 39.90 and surcharge 10.40 x 0.9 =
// 9.36. The total is base plus VAT plus surcharge, 241.96. The discount does not touch the
// carriage.
TEST_F(PurchaseNotes, TotalsFollowTheSuppliersTaxRules) {
  // Two lines of 100 + 21 VAT + 5.2 surcharge; carriage 10 at 21 % (5.2 %);
  // withholding 3 on one line; document discount 10 %.
  struct Case {
    const char* name;
    const char* proveedor;  // SET clause of the supplier's row
    bool conRecargo;        // the series applies the surcharge
    // In the last two cases IVAPORTES still shows 2.10 while TOTALIVA is 0.00: the carriage VAT is
    // worked out but stays out of the total, which equals the base. The exempt supplier differs,
    // as its carriage VAT is 0.00 and the lines keep their 37.80.
    const char* expected;   // TOTALBASE|TOTALIVA|TOTALRECARGO|IVAPORTES|RECPORTES|IMPRETENCION|TOTAL
  } cases[] = {
      {"plain VAT", "CEE='N', TIPOOPER='01', TIPOIVA=1, TIPORETENCION=0", false,
       "192.70|39.90|9.36|2.10|0.00|2.70|241.96"},
      {"plain VAT, series with surcharge", "CEE='N', TIPOOPER='01', TIPOIVA=1, TIPORETENCION=0", true,
       "192.70|39.90|9.88|2.10|0.52|2.70|242.48"},
      {"equivalence surcharge", "CEE='N', TIPOOPER='01', TIPOIVA=3, TIPORETENCION=0", false,
       "192.70|39.90|9.88|2.10|0.52|2.70|242.48"},
      {"retention type 5 leaves it out of the base", "CEE='N', TIPOOPER='01', TIPOIVA=1, TIPORETENCION=5", false,
       "190.00|39.90|9.36|2.10|0.00|2.70|239.26"},
      {"VAT-exempt supplier: no carriage VAT", "CEE='N', TIPOOPER='01', TIPOIVA=2, TIPORETENCION=0", false,
       "192.70|37.80|9.36|0.00|0.00|2.70|239.86"},
      {"intra-community: no VAT at all", "CEE='S', TIPOOPER='01', TIPOIVA=1, TIPORETENCION=0", false,
       "192.70|0.00|0.00|2.10|0.00|2.70|192.70"},
      {"operation 04: no VAT at all", "CEE='N', TIPOOPER='04', TIPOIVA=1, TIPORETENCION=0", false,
       "192.70|0.00|0.00|2.10|0.00|2.70|192.70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec(std::string("UPDATE PROVEEDOR SET ") + c.proveedor + " WHERE PROVEEDOR_='PROV0001'");
    TAlbaranCompra nota;
    Preparar(nota);
    // The supplier is read again after the UPDATE, so the note works with the tax fields of this
    // case and not with those Preparar left in it.
    ASSERT_EQ(nota.GetProveedor().Consultar(*q), 1);
    // The surcharge on carriage, 5.2 % of 10 = 0.52, appears when either the series applies it or
    // the supplier has TIPOIVA 3. The surcharge already on the lines is summed in both situations.
    nota.GetSerie()->SetConRecargo(c.conRecargo);
    nota.GetIvaPortes().SetIva(21);
    nota.GetIvaPortes().SetRecargo(5.2);
    nota.PORTES = 10;
    nota.PORDTO = 10;
    for (double retencion : {3.0, 0.0}) {
      auto linea = std::make_unique<TLineaAlmacen>();
      // The extra 0.004 shows that amounts are rounded line by line. Summed unrounded, 200.008 x
      // 0.9 + 12.70 would print as 192.71 instead of the expected 192.70.
      linea->IMPORTETOTAL = 100.004;
      linea->CUANTIAIVA = 21;
      linea->RECARGO = 5.2;
      linea->IMPRETENCION = retencion;
      linea->BULTOSLIN = 2;
      // The note takes ownership of the line, so linea is empty after this call.
      nota.AnadirLinea(std::move(linea));
    }
    int antes = 0, despues = 0;
    // Both handlers count their calls: one calculation must fire each exactly once, however many
    // lines the note has.
    nota.OnAntesCalcular = [&](TDocumento&) { ++antes; };
    nota.OnCambio = [&](TDocumento&) { ++despues; };
    nota.CalcularTotales(*q);
    char importes[160];
    // Amounts are compared as text at two decimals, which keeps binary rounding noise out and
    // shows the seven values together when a case fails.
    std::snprintf(importes, sizeof importes, "%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f", nota.TOTALBASE, nota.TOTALIVA,
                  nota.TOTALRECARGO, nota.IVAPORTES, nota.RECPORTES, nota.IMPRETENCION, nota.GetTotal());
    EXPECT_EQ(std::string(importes), c.expected);
    EXPECT_EQ(nota.NUMBULTOS, 4);
    EXPECT_EQ(antes, 1);
    EXPECT_EQ(despues, 1);
  }
}

// Each percentage applies to what the earlier ones left of price times quantity. From 10 x 10 =
// 100, four discounts of 10 % take 10, then 9 of 90, then 8.1 of 81, then 7.29 of 72.9.
TEST_F(PurchaseNotes, LineDiscountsCascade) {
  struct Case {
    const char* name;
    double dto, dto2, dto3, dto4;
    double imp, imp2, imp3, imp4;
  } cases[] = {
      {"two steps", 10, 10, 0, 0, 10, 9, 0, 0},
      {"four steps", 10, 10, 10, 10, 10, 9, 8.1, 7.29},
      {"none", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAlbaranCompra nota;
    TLineaAlmacen linea;
    linea.PRECIO = 10;
    linea.CANTIDAD = 10;
    linea.DTO = c.dto;
    linea.DTO2 = c.dto2;
    linea.DTO3 = c.dto3;
    linea.DTO4 = c.dto4;
    nota.CalcularDescuentosLinea(linea);
    EXPECT_DOUBLE_EQ(linea.IMPDTO, c.imp);
    EXPECT_DOUBLE_EQ(linea.IMPDTO2, c.imp2);
    // The later steps carry the rounding error of the earlier ones, so they get a wider tolerance
    // than the first two.
    EXPECT_NEAR(linea.IMPDTO3, c.imp3, 1e-9);
    EXPECT_NEAR(linea.IMPDTO4, c.imp4, 1e-9);
  }
}

// The quantity moved is CANTIDAD times FACTORC. The screws have no warehouse row at first and end
// with 36. The washers have factor 0, so 4 x 0 moves nothing and their stock stays at 5: a zero
// factor is not taken as 1.
TEST_F(PurchaseNotes, StockGoesInOnceByThePurchaseFactorAndOutAgain) {
  t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, AFECTA_STOCK) VALUES ('TORNILLO', 'Tornillo', 'S')");
  t.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, AFECTA_STOCK) VALUES ('ARANDELA', 'Arandela', 'S')");
  t.Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('ARANDELA', 'A01', 5)");
  Cabecera(10, 20);
  Linea(10, 20, 0, "TORNILLO", 3, ", FACTORC", ", 12");
  Linea(10, 20, 1, "ARANDELA", 4, ", FACTORC", ", 0");

  // A note never stored moves nothing.
  TAlbaranCompra otra;
  // Preparar fills the object but stores no header, so number 21 has no row in the database.
  Preparar(otra, 21);
  otra.AplicarStock(*s);
  EXPECT_EQ(otra.GetStock(), 0);

  TAlbaranCompra nota;
  Preparar(nota, 20);
  // Cargar brings in the header and its lines together, and the stock movement needs both.
  ASSERT_EQ(nota.Cargar(*q), 1);
  ASSERT_EQ(nota.GetNumLineas(), 2);
  struct Paso {
    const char* name;
    bool aplicar;
    const char* tornillo;
    const char* arandela;
    const char* stock;
  } pasos[] = {
      {"applied: the row is made and takes 3 x 12", true, "36", "5", "S"},
      {"applied again: nothing more", true, "36", "5", "S"},
      {"reverted", false, "0", "5", "N"},
      {"reverted again: nothing more", false, "0", "5", "N"},
  };
  // The steps share one note and one database, so their order matters: each starts from the stock
  // and the flag the one before left. The header's STOCK column holds S or N to match, and
  // repeating a step must change neither it nor the quantities.
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    if (p.aplicar) nota.AplicarStock(*s);
    else nota.RevertirStock(*s);
    EXPECT_EQ(Stock("TORNILLO"), p.tornillo);
    EXPECT_EQ(Stock("ARANDELA"), p.arandela);
    EXPECT_EQ(Filas("SELECT STOCK FROM ENTRADAALMACEN WHERE NUMEROENTRADA_=20"), p.stock);
    // No step may leave the query open.
    EXPECT_FALSE(q->Active());
  }
}

// The kind of document decides which column becomes CANTIDAD: CANT_SERVIDA for a note, CANT_PEDIDA
// for an order, CANTIDAD itself for a quotation. A zero in the first two falls back to CANTIDAD,
// so a note line of 5 with 2 served loads as 2, and with 0 served as 5.
TEST_F(PurchaseNotes, LinesLoadTheirQuantityByTypeAndFoldTheirVariantRows) {
  struct Case {
    const char* name;
    int tipo;
    const char* cantidades;  // CANT_SERVIDA, CANT_PEDIDA of the stored line of 5
    double cargada;
  } cases[] = {
      {"note: the served quantity", 10, ", 2, 0", 2},  {"note: nothing served yet", 10, ", 0, 0", 5},
      {"order: the ordered quantity", 9, ", 0, 3", 3}, {"order: nothing ordered yet", 9, ", 0, 0", 5},
      {"quotation: the quantity", 8, ", 2, 3", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Number 30 comes back in each case, and two of the types repeat, so lines and variant values
    // from the case before must be removed.
    t.Exec("DELETE FROM LINEAENTRADA");
    t.Exec("DELETE FROM VAL_PROP_LIN_ENT");
    Linea(c.tipo, 30, 0, "CAMISETA", 5, ", CANT_SERVIDA, CANT_PEDIDA", c.cantidades);
    // Both value rows carry DESGLOSE_ 1, so colour and size describe a single variant of the line.
    // Read together with the line they give two rows, and the plain coffee line gives the third.
    for (const char* v : {"'COLOR', 'R', 'Rojo'", "'TALLA', 'M', 'M'"})
      t.Exec(std::string("INSERT INTO VAL_PROP_LIN_ENT (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, "
                         "VALOR_, VALOR_LIN, DESGLOSE_) VALUES (") +
             std::to_string(c.tipo) + ", 1, 30, 0, 'CAMISETA', " + v + ", 1)");
    Linea(c.tipo, 30, 1, "CAFE", 1);
    std::unique_ptr<TAlbaranCompra> doc;
    if (c.tipo == 9) doc = std::make_unique<TPedidoCompra>();
    else if (c.tipo == 8) doc = std::make_unique<TPropuestaCompra>();
    else doc = std::make_unique<TAlbaranCompra>();
    // No header row exists for number 30: CargarLineas needs just the key held by the object.
    Preparar(*doc, 30);
    // Two lines from three rows: the variant's value rows make one line.
    EXPECT_EQ(doc->CargarLineas(*q), 3);
    EXPECT_FALSE(q->Active());
    ASSERT_EQ(doc->GetNumLineas(), 2);
    TLineaAlmacen& camiseta = doc->GetLinea(0);
    EXPECT_DOUBLE_EQ(camiseta.CANTIDAD, c.cargada);
    // The variant stored with the line comes back as the article's selected one, holding one value
    // per property.
    TDesglose* variante = camiseta.GetArticulo().GetDesgloses().GetSeleccionado();
    ASSERT_NE(variante, nullptr);
    ASSERT_EQ(variante->Valores.size(), 2u);
    EXPECT_EQ(variante->Valores[0].Valor, "R");
    EXPECT_EQ(variante->Valores[1].Valor, "M");
    EXPECT_EQ(doc->GetLinea(1).GetArticulo().GetCodigo(), "CAFE");
    // Folding two rows into one line must not disturb the numbering: the coffee line is the third
    // row read but keeps position 1.
    EXPECT_EQ(doc->GetLinea(1).NUM_LIN_ART, 1);
  }
}

// Lines of different articles, in turns, each read with its own article's
// row (name, sale VAT), while the names both tables have (IVA_, IVA) read
// the line's values.
TEST_F(PurchaseNotes, EachLineReadsItsOwnArticle) {
  t.Exec("UPDATE ARTICULO SET NOMBRE = 'Cafe molido', IVA_ = 3 WHERE ARTICULO_ = 'CAFE'");
  t.Exec("UPDATE ARTICULO SET NOMBRE = 'Camiseta blanca', IVA_ = 1 WHERE ARTICULO_ = 'CAMISETA'");
  Cabecera(10, 31);
  struct Fila {
    const char* articulo;
    int ivaLinea;
    double iva;
    const char* nombre;
    int ivaVenta;
  } filas[] = {{"CAFE", 2, 10, "Cafe molido", 3},
               {"CAMISETA", 4, 0, "Camiseta blanca", 1},
               {"CAFE", 1, 21, "Cafe molido", 3},
               {"CAMISETA", 3, 4, "Camiseta blanca", 1}};
  // The articles alternate, so data kept from the line before would show up as a wrong name or VAT
  // code.
  for (int i = 0; i < 4; ++i)
    Linea(10, 31, i, filas[i].articulo, 1, ", IVA_, IVA",
          ", " + std::to_string(filas[i].ivaLinea) + ", " + std::to_string(filas[i].iva));
  TAlbaranCompra nota;
  Preparar(nota, 31);
  ASSERT_EQ(nota.CargarLineas(*q), 4);
  ASSERT_EQ(nota.GetNumLineas(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    TLineaAlmacen& l = nota.GetLinea(i);
    EXPECT_EQ(l.GetArticulo().GetCodigo(), filas[i].articulo);
    EXPECT_EQ(l.GetArticulo().GetNombre(), filas[i].nombre);
    EXPECT_EQ(l.GetArticulo().GetIvaVenta().GetCodigo(), filas[i].ivaVenta);
    // The line's own VAT becomes the article's purchase VAT, and the article's row supplies the
    // sale VAT. The first line is stored with code 2 while its article has 3, and both must be
    // readable side by side.
    EXPECT_EQ(l.GetArticulo().GetIvaCompra().GetCodigo(), filas[i].ivaLinea);
    EXPECT_DOUBLE_EQ(l.GetArticulo().GetIvaCompra().GetIva(), filas[i].iva);
    EXPECT_DOUBLE_EQ(l.IVA, filas[i].iva);
  }
}

TEST_F(PurchaseNotes, AHeaderThatDoesNotReadIsShownAndRaised) {
  // Both kinds get a row, so the read fails for want of columns and not because the result is
  // empty.
  Cabecera(10, 31);
  Cabecera(9, 31);
  struct Case {
    const char* name;
    int tipo;
    const char* mensaje;
  } cases[] = {
      {"note", 10, "SetDatos - Albar\xC3\xA1n de Compra: \n\n"},
      {"order", 9, "SetDatos - Pedido de Compra: \n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    std::unique_ptr<TAlbaranCompra> doc;
    // The prefix of the notice depends on the class built here, since the loading method is called
    // through the base type.
    if (c.tipo == 9) doc = std::make_unique<TPedidoCompra>();
    else doc = std::make_unique<TAlbaranCompra>();
    // A row without the joined Intrastat columns.
    OpenSQL(*q, {"SELECT * FROM ENTRADAALMACEN WHERE TIPO_=:TIPO_"}, {{"TIPO_", c.tipo}});
    EXPECT_THROW(doc->CargarDeDataSet(*q), EDatabaseError);
    ASSERT_EQ(Textos().size(), 1u);
    EXPECT_EQ(Textos()[0].rfind(c.mensaje, 0), 0u);
    // The exception leaves closing the query to its caller, and the next case opens it again.
    q->Close();
  }
}

// An order and a note share series 1 and number 7. Moving the order to 12 must change its rows in
// each table and leave the note's at 7, so an update that forgot the type would show up in the
// second number of a pair.
TEST_F(PurchaseNotes, RenumberingMovesEveryRowOfTheDocumentOnly) {
  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (900, 'B', 10)");
  t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE) VALUES (901, 'B', 10)");
  for (int tipo : {9, 10}) {
    // The shared start of the key as SQL text, for example "9, 1, 7" for the order.
    const std::string k = std::to_string(tipo) + ", 1, 7";
    Cabecera(tipo, 7);
    Linea(tipo, 7, 0, "CAMISETA", 1);
    t.Exec("INSERT INTO VAL_PROP_LIN_ENT (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_) VALUES (" +
           k + ", 0, 'CAMISETA', 'COLOR', 'R')");
    t.Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('E', " + k + ", 0)");
    t.Exec("INSERT INTO FICHERO_ENTRADAALMACEN (TIPO_, SERIE_, NUMERO_, DESCRIPCION) VALUES (" + k + ", 'plano')");
    // The document is stored once as the owner of a reference and, in the next insert, once as its
    // target. Both ends hold the number, so both have to follow the change.
    t.Exec("INSERT INTO REFERENCIASENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
           "NUM_LIN_REF, ES, ES_REF) VALUES (" +
           k + ", 0, 8, 1, 3, 0, 'E', 'E')");
    t.Exec("INSERT INTO REFERENCIASENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, "
           "NUM_LIN_REF, ES, ES_REF) VALUES (8, 1, 3, 0, " +
           k + ", 0, 'E', 'E')");
    t.Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" +
           std::to_string(tipo == 9 ? 900 : 901) + ", 'PROV0001', 1, 7, " + std::to_string(tipo) + ", 1)");
    // This row names the same document on both ends, so one row must change in two columns, from
    // 7/7 to 12/12 for the order.
    t.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
           "ES) VALUES (900, 1, 7, " +
           std::to_string(tipo) + ", " + std::to_string(tipo) + ", 1, 7, 'E')");
  }
  // A sales document of the same key is the other side's; e-invoice line
  // rows belong to sales documents alone.
  t.Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES ('S', 9, 1, 7, 0)");
  t.Exec("INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, REF_OPE_EMI) VALUES (9, 1, 7, 0, 'OP-1')");

  // The object already holds the new number 12. The arguments of ActualizarNumeracion are the old
  // series and number, which find the rows to move.
  TPedidoCompra pedido;
  Preparar(pedido, 12);
  EXPECT_EQ(pedido.ActualizarNumeracion(*s, 1, 7), 1);
  EXPECT_EQ(pedido.GetNuevo(), 0);
  struct Case {
    const char* tabla;
    const char* numeros;  // the type-9 numbers, then the type-10 ones
  } cases[] = {
      {"SELECT NUMEROENTRADA_ FROM ENTRADAALMACEN ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERO_ FROM LINEAENTRADA ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERO_ FROM VAL_PROP_LIN_ENT ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERO_ FROM INTST_DECLARACION ORDER BY TIPO_, ES", "12|7|7"},
      {"SELECT NUMERO_ FROM REFERENCIASENTRADA WHERE TIPO_ <> 8 ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERO_REF FROM REFERENCIASENTRADA WHERE TIPO_ = 8 ORDER BY TIPO_REF", "12|7"},
      {"SELECT NUMEROENTRADA_ FROM VTOANTIPAGO ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERO_ FROM FICHERO_ENTRADAALMACEN ORDER BY TIPO_", "12|7"},
      {"SELECT NUMERODOC_||'/'||NUMDOC_REF FROM REFERENCIASVTO WHERE ES = 'E' ORDER BY TIPODOC_", "12/12|7/7"},
      {"SELECT NUMERO_ FROM FACE_AMP_LIN_FAC", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tabla);
    EXPECT_EQ(Filas(c.tabla), c.numeros);
  }
}

// The three kinds differ in type code and starting flags: a note moves stock and has fixed prices,
// an order and a quotation do neither, and each of those two sets the flag of its own kind.
TEST_F(PurchaseNotes, EachKindNamesItselfAndStartsWithItsFlags) {
  struct Case {
    const char* name;
    std::unique_ptr<TAlbaranCompra> documento;
    const char* descripcion;
    const char* clase;
    int tipo, mueveStock, preciosFijos, pedido, presupuesto;
  };
  Case cases[] = {
      {"note", std::make_unique<TAlbaranCompra>(), "Albar\xC3\xA1n de Compra : 0001/0000042", "TAlbaranCompra", 10, 1,
       1, 0, 0},
      {"order", std::make_unique<TPedidoCompra>(), "Pedido de Compra : 0001/0000042", "TPedidoCompra", 9, 0, 0, 1, 0},
      {"quotation", std::make_unique<TPropuestaCompra>(), "Presupuesto de Compra : 0001/0000042", "TPropuestaCompra", 8,
       0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The methods are called through the base type, so the values checked are those of the class
    // actually built. A const case still gives a changeable document, because constness does not
    // pass through unique_ptr.
    TAlbaranCompra& d = *c.documento;
    Preparar(d, 42);
    // The series is padded to four digits and the number to seven, so 1 and 42 give 0001/0000042.
    EXPECT_EQ(d.GetDescripcion(), c.descripcion);
    EXPECT_EQ(d.GetNombreClase(), c.clase);
    EXPECT_EQ(d.GetTipo(), c.tipo);
    EXPECT_EQ(d.GetMueveStock(), c.mueveStock);
    EXPECT_EQ(d.GetPreciosFijos(), c.preciosFijos);
    EXPECT_EQ(d.GetEsPedido(), c.pedido);
    EXPECT_EQ(d.GetEsPresupuesto(), c.presupuesto);
    EXPECT_EQ(d.GetCobrado(), 0);
  }
}

// Four reference rows name three documents, because two of them are lines of order 9/1/4. Both
// loaders return 3, yet the list receives just the kind asked for, one document each time, so the
// return value must not be read as the size of the list.
TEST_F(PurchaseNotes, ReferencedOrdersAndQuotations) {
  // TIPO_REF, SERIE_REF, NUMERO_REF and the line of both sides.
  const char* referencias[] = {"9, 1, 4, 0", "9, 1, 4, 1", "8, 2, 6, 0", "10, 1, 8, 0"};
  // RDB$DATABASE has a single row in Firebird, so each SELECT of constants inserts one reference.
  for (const char* r : referencias)
    t.Exec(std::string("INSERT INTO REFERENCIASENTRADA (TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN, TIPO_, SERIE_, "
                       "NUMERO_, ES, NUM_LIN_REF, ES_REF) SELECT ") +
           r + ", 10, 1, 3, 'E', 0, 'E' FROM RDB$DATABASE");
  TAlbaranCompra nota;
  Preparar(nota, 3);
  struct Case {
    const char* name;
    bool pedidos;
    const char* esperado;  // class type/series/number of each document
  } cases[] = {{"orders", true, "TPedidoCompra 9/1/4"}, {"quotations", false, "TPropuestaCompra 8/2/6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list owns the documents loaded into it and starts empty for each case.
    std::vector<std::unique_ptr<TEntradaAlmacen>> lista;
    // The distinct documents referred to, of any type.
    EXPECT_EQ(c.pedidos ? nota.CargarDocumentosReferenciados(*s, lista) : nota.CargarPropuestasReferenciadas(*s, lista),
              3);
    EXPECT_EQ(ClavesDocumentos(lista), c.esperado);
  }
}

TEST_F(PurchaseNotes, ServingTakesWhatIsPendingOfAnOrder) {
  Cabecera(9, 5);
  Linea(9, 5, 0, "CAFE", 10, ", CANT_SERVIDA", ", 4");
  Linea(9, 5, 1, "CAMISETA", 2, ", SERVIDO, CANT_SERVIDA", ", 1, 2");
  TPedidoCompra pedido;
  Preparar(pedido, 5);
  ASSERT_EQ(pedido.Cargar(*q), 1);
  ASSERT_EQ(pedido.GetNumLineas(), 2);

  TAlbaranCompra nota;
  // The note starts blank: series, supplier and number come from this call. It also writes the
  // order's line and the references at once, while the note itself is still new and has no row, so
  // the references name note 2 before it is stored.
  ASSERT_EQ(nota.ServirDocumento(&pedido, *q, *s), 1);
  EXPECT_EQ(nota.GetNuevo(), 1);
  EXPECT_EQ(nota.GetSerie()->GetSerie(), 1);
  EXPECT_EQ(nota.GetProveedor().GetCodigo(), "PROV0001");
  // The series' next receipt number (2) is free.
  EXPECT_EQ(nota.GetNumero(), 2);
  // The served line is left; the other gives what remains of it.
  ASSERT_EQ(nota.GetNumLineas(), 1);
  EXPECT_DOUBLE_EQ(nota.GetLinea(0).CANTIDAD, 6);
  EXPECT_DOUBLE_EQ(nota.GetLinea(0).CANT_SERVIDA, 6);
  EXPECT_EQ(pedido.GetLinea(0).SERVIDO, 1);
  // The 6 taken are added to the 4 served before, and the order's stored line is updated along
  // with the object.
  EXPECT_EQ(Filas("SELECT CANT_SERVIDA FROM LINEAENTRADA WHERE TIPO_=9 AND NUM_LIN=0"), "10");
  // Each line records the other.
  EXPECT_EQ(Filas("SELECT TIPO_||'/'||NUMERO_||'>'||TIPO_REF||'/'||NUMERO_REF FROM REFERENCIASENTRADA ORDER BY "
                  "TIPO_"),
            "9/5>10/2|10/2>9/5");
  // The link between the two lines is cleared once the references are written, so the note's line
  // keeps no pointer into the order.
  EXPECT_EQ(nota.GetLinea(0).LineaVinculada, nullptr);

  // Another supplier's order is not taken into a note with lines.
  TPedidoCompra otro;
  Preparar(otro, 6);
  otro.GetProveedor().SetCodigo("OTRO");
  auto linea = std::make_unique<TLineaAlmacen>();
  linea->CANTIDAD = 1;
  otro.AnadirLinea(std::move(linea));
  EXPECT_EQ(nota.ServirDocumento(&otro, *q, *s), 0);
  EXPECT_EQ(nota.GetNumLineas(), 1);
  // Nor is an order served in full, or none.
  otro.SetServido(1);
  EXPECT_EQ(nota.ServirDocumento(&otro, *q, *s), 0);
  EXPECT_EQ(nota.ServirDocumento(nullptr, *q, *s), 0);
  EXPECT_FALSE(q->Active());
}

// A prospect already linked to a supplier gives that supplier. An unlinked one is turned into a
// supplier under its own code if that code is free. Otherwise another code is asked for, and going
// without one ends the call with an exception.
TEST_F(PurchaseNotes, AnOrdersProspectSupplierGivesTheNoteItsSupplier) {
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE, PROVEEDOR_) VALUES ('PP01', 'Ya es proveedor', "
         "'PROV0001')");
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('NUEVO1', 'Frutas Norte')");
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PROV0001', 'Mismo codigo')");
  struct Case {
    const char* name;
    const char* posible;
    const char* proveedor;  // the note's supplier; "" when it raised
    const char* vinculado;  // the prospect's stored PROVEEDOR_
    // The literals are split after \xB3 because a hex escape takes in every hex digit that
    // follows, and the d of "digo" is one.
    const char* aviso;      // the first notice shown
  } cases[] = {
      {"already a supplier: no question", "PP01", "PROV0001", "PROV0001", ""},
      {"a free code: the prospect becomes a supplier", "NUEVO1", "NUEVO1", "NUEVO1",
       "El posible proveedor Frutas Norte\nha sido traspasado a la tabla proveedores \ncon c\xC3\xB3"
       "digo 'NUEVO1'"},
      {"the code is a supplier's and no other is given", "PROV0001", "", "<null>",
       "El c\xC3\xB3"
       "digo del posible proveedor ya existe en la tabla proveedores. Introduzca un c\xC3\xB3"
       "digo "
       "v\xC3\xA1lido:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    t.Exec("DELETE FROM REFERENCIASENTRADA");
    TPedidoCompra pedido;
    Preparar(pedido, 8);
    // Emptying the supplier code leaves the prospect as the order's sole source of a supplier.
    pedido.GetProveedor().SetCodigo("");
    pedido.GetPosibleProveedor().SetCodigo(c.posible);
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->CANTIDAD = 3;
    pedido.AnadirLinea(std::move(linea));
    TAlbaranCompra nota;
    if (*c.proveedor) {
      ASSERT_EQ(nota.ServirDocumento(&pedido, *q, *s), 1);
      EXPECT_EQ(nota.GetProveedor().GetCodigo(), c.proveedor);
      EXPECT_EQ(nota.GetNumLineas(), 1);
    } else {
      // The message is compared too, which a plain check for a throw would not do. It is the text
      // of the question that got no answer.
      try {
        nota.ServirDocumento(&pedido, *q, *s);
        ADD_FAILURE() << "no exception";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), c.aviso);
      }
      // The failure comes before any line is taken. The supplier that owns the code keeps its name
      // and is not overwritten by the prospect's "Mismo codigo".
      EXPECT_EQ(nota.GetNumLineas(), 0);
      EXPECT_EQ(pedido.GetModificado(), 1);
      EXPECT_EQ(Filas("SELECT NOMBRE FROM PROVEEDOR WHERE PROVEEDOR_='PROV0001'"), "Suministros Hosteleros");
    }
    // A NULL column reads as <null>, which shows that the failed case left the prospect unlinked.
    EXPECT_EQ(Filas(std::string("SELECT PROVEEDOR_ FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_='") + c.posible + "'"),
              c.vinculado);
    if (*c.aviso) {
      ASSERT_FALSE(avisos.Messages().empty());
      EXPECT_EQ(avisos.Messages()[0].text, c.aviso);
    } else {
      EXPECT_TRUE(avisos.Messages().empty());
    }
  }
  EXPECT_EQ(Filas("SELECT NOMBRE FROM PROVEEDOR WHERE PROVEEDOR_='NUEVO1'"), "Frutas Norte");
}

// Each variant with a quantity becomes a line and those at zero are skipped, so 2, 0 and 5 make
// two lines. Quantities are kept in units even when the article goes by boxes: 24 and 60 are not
// divided by 12.
TEST_F(PurchaseNotes, ALineOfEnteredVariantsSplitsIntoOneLinePerVariant) {
  struct Case {
    const char* name;
    bool porCajas;
    double cantidades[3];  // entered per variant (units)
    double lineas[2];      // the quantities of the lines made
  } cases[] = {
      {"units", false, {2, 0, 5}, {2, 5}},
      {"boxes of 12, entered as units", true, {24, 0, 60}, {24, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM REFERENCIASENTRADA");
    TPedidoCompra pedido;
    Preparar(pedido, 8);
    auto fuente = std::make_unique<TLineaAlmacen>();
    // The source line counts 7 in both cases. With boxes of 12 that is 84 units, the sum of 24 and
    // 60.
    fuente->CANTIDAD = 7;
    fuente->NUM_LIN_ART = 0;
    TArticulo& articulo = fuente->GetArticulo();
    articulo.SetCodigo("CAMISETA");
    articulo.SetNombre("Camiseta");
    articulo.SetFactor(12);
    articulo.GetMagnitud().SetPorCajas(c.porCajas);
    auto color = std::make_unique<TPropiedad>();
    color->SetCodigo("COLOR");
    color->SetNombre("Color");
    color->ValoresDinamicos = true;
    articulo.Propiedades.AgregarPropiedad(std::move(color));
    const char* valores[] = {"Rojo", "Azul", "Verde"};
    for (int i = 0; i < 3; ++i) {
      auto v = std::make_unique<TDesglose>();
      // Variants are numbered from 1, so Verde is 3 and keeps that number in the note although the
      // second variant is skipped.
      v->SetDesglose(i + 1);
      v->Cantidad = c.cantidades[i];
      TValorPropiedad& valor = v->Valores.emplace_back();
      valor.SetValor(valores[i]);
      valor.SetDescripcion(valores[i]);
      articulo.GetDesgloses().Agregar(std::move(v));
    }
    // The order owns the line from here on. The returned pointer is kept as a reference so that
    // the line can be examined after serving.
    TLineaAlmacen& origen = *pedido.AnadirLinea(std::move(fuente));

    TAlbaranCompra nota;
    ASSERT_EQ(nota.ServirDocumento(&pedido, *q, *s), 1);
    ASSERT_EQ(nota.GetNumLineas(), 2);
    // The concept is made of the article's name, the property's name and the value's description.
    const char* nombres[] = {"Camiseta Color: Rojo", "Camiseta Color: Verde"};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      TLineaAlmacen& l = nota.GetLinea(i);
      EXPECT_DOUBLE_EQ(l.CANTIDAD, c.lineas[i]);
      EXPECT_DOUBLE_EQ(l.CANT_SERVIDA, c.lineas[i]);
      EXPECT_EQ(l.CONCEPTO, nombres[i]);
      EXPECT_EQ(l.Desglosada, 1);
      // The new lines are numbered one after the other from 0, not by the position of their
      // variant.
      EXPECT_EQ(l.NUM_LIN_ART, i);
      TDesglose* elegida = l.GetArticulo().GetDesgloses().GetSeleccionado();
      ASSERT_NE(elegida, nullptr);
      EXPECT_EQ(elegida->Desglose, i == 0 ? 1 : 3);
    }
    // Both lines record the order's line, and it records both.
    EXPECT_EQ(Filas("SELECT TIPO_||'/'||NUM_LIN||'>'||TIPO_REF||'/'||NUM_LIN_REF FROM REFERENCIASENTRADA ORDER BY "
                    "TIPO_, NUM_LIN, NUM_LIN_REF"),
              "9/0>10/0|9/0>10/1|10/0>9/0|10/1>9/0");
    EXPECT_EQ(origen.LineaVinculada, nullptr);
  }
}

}  // namespace
