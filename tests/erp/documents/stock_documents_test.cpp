// Outgoing and incoming stock documents against a real embedded database:
// numbering from the series, two transactions racing for one number,
// keeping the stored lines in step with the line list (removed lines go
// with their dependent rows, the others move), states over the lines, the
// stored line's references, quantities and e-invoice data. The stored rows
// are written by SQL, each with rows keyed by its line. Documents of series 7
// keep clear of the seed's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/propiedad.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/filas.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "support/testdb.h"

namespace {

// The tables of one side, to write its rows and read them back.
struct Lado {
  const char* nombre;
  bool entrada;
  const char* cabecera;
  // The header's own column for the document number. The line, value and reference tables call
  // theirs NUMERO_, so only statements on the header need this name.
  const char* numero;
  const char* lineas;
  const char* valores;
  const char* referencias;
  // Side letter stored in ES and ES_REF: S for outgoing, E for incoming. Both sides share the
  // table INTST_DECLARACION, where this letter tells their rows apart.
  const char* es;
};
const Lado kSalida{"outgoing",          false, "SALIDAALMACEN", "NUMEROSALIDA_", "LINEASALIDA", "VAL_PROP_LIN_SAL",
                   "REFERENCIASSALIDA", "S"};
const Lado kEntrada{"incoming",           true, "ENTRADAALMACEN", "NUMEROENTRADA_", "LINEAENTRADA", "VAL_PROP_LIN_ENT",
                    "REFERENCIASENTRADA", "E"};

// A document of either side, keyed, with lines carrying stored positions.
struct Doc {
  // The defaults 10 and 5, with series 7, are the key LineaGuardada writes under, so a default Doc
  // finds those rows as its own. Both members are constructed, but just the one of the chosen side
  // is keyed and given a warehouse.
  explicit Doc(const Lado& l, int32_t tipo = 10, int32_t numero = 5) : lado(l) {
    TDocumento& d = Documento();
    d.SetTipo(tipo);
    d.GetSerie()->SetSerie(7);
    d.SetNumero(numero);
    Almacen().SetCodigo("A01");
  }
  // The cast gives both branches the common type TDocumento&. Without it the conditional would mix
  // two unrelated derived classes and not compile.
  TDocumento& Documento() { return lado.entrada ? static_cast<TDocumento&>(entrada) : salida; }
  TAlmacen& Almacen() { return lado.entrada ? entrada.GetAlmacen() : salida.GetAlmacen(); }
  // `posicion` is the line's stored position, the row it came from, and -1 marks a line with no
  // row yet. The document owns the line, so the returned reference lasts as long as the document
  // keeps it.
  TLineaAlmacen& Anadir(int32_t posicion) {
    auto l = std::make_unique<TLineaAlmacen>();
    l->SetNumLin(posicion);
    return *(lado.entrada ? entrada.AnadirLinea(std::move(l)) : salida.AnadirLinea(std::move(l)));
  }
  // A line holding what LineaGuardada stores for position `posicion`: its
  // text, its variant's value and, outgoing, its e-invoice data. A new line
  // (-1) holds only its text.
  TLineaAlmacen& Guardada(int32_t posicion) {
    TLineaAlmacen& l = Anadir(posicion);
    const std::string n = std::to_string(posicion);
    l.SetConcepto(posicion < 0 ? "nueva" : "L" + n);
    // A new line stops here, without article or variant, so it adds no value row: in the expected
    // texts position 0 of "nueva" is missing from the v= part.
    if (posicion < 0) return l;
    if (!lado.entrada) l.INFO_ADICIONAL = "F" + n;
    l.GetArticulo().SetCodigo("CAFE");
    // The article, property and value match the row LineaGuardada inserts. The variant is marked
    // as stored and selected so that its value is the one the line writes back at its new
    // position.
    auto variante = std::make_unique<TDesglose>();
    variante->MarcarGuardado();
    variante->Seleccionado = true;
    // The value is filled through the reference before the variant is handed to the article's set,
    // which owns it from then on.
    TValorPropiedad& valor = variante->Valores.emplace_back();
    valor.PropiedadPropia().SetCodigo("TALLA");
    valor.SetValor("V" + n);
    l.GetArticulo().GetDesgloses().Agregar(std::move(variante));
    return l;
  }
  int ActualizarLineas(TIBSQL& sql) {
    return lado.entrada ? entrada.ActualizarLineas(sql) : salida.ActualizarLineas(sql);
  }
  int32_t NumLineas() const { return lado.entrada ? entrada.GetNumLineas() : salida.GetNumLineas(); }
  TLineaAlmacen& Linea(int32_t i) const { return lado.entrada ? entrada.GetLinea(i) : salida.GetLinea(i); }
  // Held by reference, so the Lado must outlive the Doc; kSalida and kEntrada do, being namespace
  // constants.
  const Lado& lado;
  TSalidaAlmacen salida;
  TEntradaAlmacen entrada;
};

// Rows are written by SQL and read back as text, so a test compares what the database holds with
// what the line objects were asked to do. Each dependent row carries the position it was created
// at, which lets Estado show where it ended up after lines move.
class StockDocuments : public PruebaConBase {
 protected:
  // Stored line `n` of document 7/5 of type 10 on the side, with its text
  // "L<n>", a variant value, an Intrastat row, an e-invoice row (outgoing)
  // and references both ways with line n of order 7/9.
  void LineaGuardada(const Lado& l, int32_t n, int32_t numero = 5) {
    const std::string clave = "10, 7, " + std::to_string(numero) + ", " + std::to_string(n);
    const std::string es = std::string("'") + l.es + "'";
    t.Exec(std::string("INSERT INTO ") + l.lineas + " (TIPO_, SERIE_, NUMERO_, NUM_LIN, CONCEPTO) VALUES (" + clave +
           ", 'L" + std::to_string(n) + "')");
    t.Exec(std::string("INSERT INTO ") + l.valores +
           " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_)" + " VALUES (" + clave +
           ", 'CAFE', 'TALLA', 'V" + std::to_string(n) + "')");
    t.Exec("INSERT INTO INTST_DECLARACION (ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, REG_) VALUES (" + es + ", " + clave +
           ", " + std::to_string(n) + ")");
    // The e-invoice row is stored for the outgoing side alone; Estado likewise leaves out its f=
    // part for incoming documents.
    if (!l.entrada)
      t.Exec("INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, INFO_ADICIONAL) VALUES (" + clave +
             ", 'F" + std::to_string(n) + "')");
    // Forward reference: line n of this document points at line n of 9/7/9.
    t.Exec(std::string("INSERT INTO ") + l.referencias +
           " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) VALUES (" +
           clave + ", 9, 7, 9, " + std::to_string(n) + ", " + es + ", " + es + ")");
    // The reverse row, with line n of 9/7/9 pointing back at this document. Here this document's
    // key sits in the _REF columns, so renumbering a line has to update both halves of the table.
    t.Exec(
        std::string("INSERT INTO ") + l.referencias +
        " (TIPO_, SERIE_, NUMERO_, NUM_LIN, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES, ES_REF) VALUES (9, 7, 9, " +
        std::to_string(n) + ", " + clave + ", " + es + ", " + es + ")");
  }
  // What hangs on document 7/5 of type 10, line by line: "n:text" of the
  // lines and the line numbers of every dependent row, in order.
  std::string Estado(const Lado& l) {
    // The key is fixed to number 5, so rows stored by LineaGuardada under another number do not
    // show up here.
    const std::string doc = " WHERE TIPO_=10 AND SERIE_=7 AND NUMERO_=5";
    std::string r =
        Filas(std::string("SELECT NUM_LIN || ':' || CONCEPTO FROM ") + l.lineas + doc + " ORDER BY NUM_LIN");
    r += " v=" + Filas(std::string("SELECT NUM_LIN || VALOR_ FROM ") + l.valores + doc + " ORDER BY NUM_LIN");
    // The filter on ES is needed because the other side may hold Intrastat rows under the same
    // type, series and number.
    r += " i=" + Filas("SELECT NUM_LIN || '.' || REG_ FROM INTST_DECLARACION" + doc + " AND ES='" + l.es +
                       "' ORDER BY NUM_LIN");
    if (!l.entrada)
      r += " f=" + Filas("SELECT NUM_LIN || INFO_ADICIONAL FROM FACE_AMP_LIN_FAC" + doc + " ORDER BY NUM_LIN");
    r += " r=" +
         Filas(std::string("SELECT NUM_LIN || '>' || NUM_LIN_REF FROM ") + l.referencias + doc + " ORDER BY NUM_LIN");
    r += " o=" + Filas(std::string("SELECT NUM_LIN_REF || '<' || NUM_LIN FROM ") + l.referencias +
                       " WHERE TIPO_REF=10 AND SERIE_REF=7 AND NUMERO_REF=5 ORDER BY NUM_LIN_REF");
    return r;
  }
};

// The result is the first unused number at or after the start, so gaps are filled: from 5 with 5,
// 6 and 8 stored it is 7. For notes and receipts the start is the greater of the Sig and Ini
// counters. Numbers below the start do not count.
TEST_F(StockDocuments, NextFreeNumberStartsFromTheSeriesCounterOfTheType) {
  struct Case {
    const char* name;
    const Lado& lado;
    int32_t tipo;
    // The counter this case sets to `inicio`. It need not belong to `tipo`: type 23 ignores the
    // note counter's 50 and gets 1 with just 2 stored.
    TSerie::Contador contador;
    int32_t inicio;
    std::vector<int32_t> guardados;
    int32_t esperado;
  };
  const Case cases[] = {
      {"note: 5, 6, 8 stored from 5", kSalida, 10, TSerie::SigAlbaranVenta, 5, {5, 6, 8}, 7},
      {"note: only numbers below the start", kSalida, 10, TSerie::SigAlbaranVenta, 5, {1, 2}, 5},
      {"note: the greater of next and first", kSalida, 10, TSerie::IniAlbaranVenta, 20, {20}, 21},
      {"order", kSalida, 9, TSerie::SigPedidoVenta, 3, {3, 4}, 5},
      {"quotation", kSalida, 8, TSerie::SigPresupuestoVenta, 2, {}, 2},
      {"transfer", kSalida, 20, TSerie::SigParteTransferencia, 4, {4}, 5},
      {"another type starts from 1", kSalida, 23, TSerie::SigAlbaranVenta, 50, {2}, 1},
      {"a start of 0 with nothing stored", kSalida, 9, TSerie::SigPedidoVenta, 0, {}, 0},
      {"receipt: first number 100", kEntrada, 10, TSerie::IniAlbaranCompra, 100, {}, 100},
      {"purchase order", kEntrada, 9, TSerie::SigPedidoCompra, 6, {6, 7, 9}, 8},
      {"inventory", kEntrada, 21, TSerie::SigParteInventario, 2, {3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the numbers of the previous case, which would otherwise count as taken on the same
    // side.
    t.Exec(std::string("DELETE FROM ") + c.lado.cabecera + " WHERE SERIE_=7");
    for (int32_t n : c.guardados)
      t.Exec(std::string("INSERT INTO ") + c.lado.cabecera + " (TIPO_, SERIE_, " + c.lado.numero + ") VALUES (" +
             std::to_string(c.tipo) + ", 7, " + std::to_string(n) + ")");
    // The number begins at 0, so the GetNumero check below shows that the call also sets the
    // number on the document besides returning it.
    Doc d(c.lado, c.tipo, 0);
    TSerie& serie = *d.Documento().GetSerie();
    // A neutral 1 in the note and receipt counters keeps the one not under test from winning the
    // comparison: with first number 20 and next number 1 the start is 20. This must run before the
    // case's own counter is set, as that may be one of these four.
    for (auto k :
         {TSerie::SigAlbaranVenta, TSerie::IniAlbaranVenta, TSerie::SigAlbaranCompra, TSerie::IniAlbaranCompra})
      serie.SetContador(k, 1);
    serie.SetContador(c.contador, c.inicio);
    const int32_t n = c.lado.entrada ? d.entrada.SiguienteNumeroLibre(*q) : d.salida.SiguienteNumeroLibre(*q);
    EXPECT_EQ(n, c.esperado);
    EXPECT_EQ(d.Documento().GetNumero(), c.esperado);
  }
}

// Two transactions take the same free number; the key lets only one store
// it: once the first has committed, the other's insert fails and it can
// report that.
TEST_F(StockDocuments, TwoConnectionsOneNumberOneStoresTheOtherFails) {
  OtraConexion otra(t.path);
  const char* insertar = "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 7, :N)";

  // Both documents look for a number before either is stored, so neither search can see the
  // other's choice and both get the same one.
  TSalidaAlmacen a, b;
  for (TSalidaAlmacen* d : {&a, &b}) d->GetSerie()->SetSerie(7);
  const int32_t na = a.SiguienteNumeroLibre(*q);
  const int32_t nb = b.SiguienteNumeroLibre(otra.q);
  ASSERT_EQ(na, nb);
  ExecSQL(*s, {insertar}, {{"N", na}});
  // The first insert has to be committed before the second is tried, so that the second meets a
  // finished row with the same key and not one still pending in another transaction.
  t.tr.Commit();
  EXPECT_TRUE(ChocaConLaClave([&] { ExecSQL(otra.s, {insertar}, {{"N", nb}}); }));
  // Ends the transaction whose insert failed; the count then has to show the single row of the
  // first connection.
  otra.tr.Rollback();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM SALIDAALMACEN WHERE SERIE_=7"), "1");
}

// Lines stored at 0..3, line 1 removed from the list: rows 0..2 hold the old
// 0, 2 and 3 with everything keyed by them (the lines rewrite their rows and
// variant values, the references and Intrastat rows move); line 1's rows are
// gone.
TEST_F(StockDocuments, ActualizarLineasDeletesRemovedLinesAndMovesTheRest) {
  struct Case {
    const Lado& lado;
    // The stored positions of the lines left in the list, in list order; the index becomes the new
    // position. A stored position that is absent means its line was removed, and -1 is a new line.
    std::vector<int32_t> enMemoria;
    std::string esperado;
  };
  // In the swap case {-1, 3, 1}, rows 0 and 2 go, 3 moves to 1 and 1 moves to 2. Position 1 is
  // still taken by an old row when 3 wants it, so moving rows one by one straight to their targets
  // would collide or overwrite. The tags show the right outcome: "i=1.3|2.1".
  const Case cases[] = {
      {kSalida, {0, 2, 3}, "0:L0|1:L2|2:L3 v=0V0|1V2|2V3 i=0.0|1.2|2.3 f=0F0|1F2|2F3 r=0>0|1>2|2>3 o=0<0|1<2|2<3"},
      {kEntrada, {0, 2, 3}, "0:L0|1:L2|2:L3 v=0V0|1V2|2V3 i=0.0|1.2|2.3 r=0>0|1>2|2>3 o=0<0|1<2|2<3"},
      // A new line first and two stored ones swapped: nothing is lost on the way.
      {kSalida, {-1, 3, 1}, "0:nueva|1:L3|2:L1 v=1V3|2V1 i=1.3|2.1 f=1F3|2F1 r=1>3|2>1 o=1<3|2<1"},
      {kSalida, {}, " v= i= f= r= o="},
      // Without lines an incoming document keeps its Intrastat rows.
      {kEntrada, {}, " v= i=0.0|1.1|2.2|3.3 r= o="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lado.nombre) + " " + std::to_string(c.enMemoria.size()) + " lines");
    for (const char* tabla : {"LINEASALIDA", "LINEAENTRADA", "VAL_PROP_LIN_SAL", "VAL_PROP_LIN_ENT",
                              "INTST_DECLARACION", "FACE_AMP_LIN_FAC", "REFERENCIASSALIDA", "REFERENCIASENTRADA"})
      t.Exec(std::string("DELETE FROM ") + tabla + " WHERE SERIE_=7");
    // Four stored lines in each case, at 0 to 3, whatever the list in memory holds.
    for (int32_t n = 0; n < 4; ++n) LineaGuardada(c.lado, n);
    Doc d(c.lado);
    for (int32_t p : c.enMemoria) d.Guardada(p);
    // The result counts the lines in the list, new ones included, and not the rows deleted or
    // moved; an empty list gives 0.
    EXPECT_EQ(d.ActualizarLineas(*s), int(c.enMemoria.size()));
    EXPECT_EQ(Estado(c.lado), c.esperado);
    for (int32_t i = 0; i < d.NumLineas(); ++i) {
      // The objects are renumbered along with the rows, so a later call on the same document
      // starts from the right positions.
      EXPECT_EQ(d.Linea(i).NUM_LIN_ART, i);
      // Guardada gives its lines no warehouse; A01 is the one set on the document by the Doc
      // constructor.
      EXPECT_EQ(d.Linea(i).GetAlmacen().GetCodigo(), "A01");
    }
  }
}

// More lines than a value list of the database holds.
TEST_F(StockDocuments, ActualizarLineasWorksForAnyNumberOfLines) {
  // Rows 0 to 1500 are stored and 700 is left out of the list, so 1500 lines remain: 0 to 699 stay
  // and 701 to 1500 each move down by one.
  const int32_t n = 1501;
  auto lineas = t.Sql();
  // One statement is set up once and run with new parameter values for each row.
  SetSQL(*lineas, {"INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CONCEPTO) VALUES (10, 7, 5, :N, :C)"});
  for (int32_t i = 0; i < n; ++i) {
    BindParams(*lineas, {{"N", i}, {"C", std::string("L").append(std::to_string(i))}});
    ExecSQL(*lineas);
  }
  Doc d(kSalida);
  for (int32_t i = 0; i < n; ++i)
    if (i != 700) d.Anadir(i).SetConcepto(std::string("L").append(std::to_string(i)));
  EXPECT_EQ(d.ActualizarLineas(*s), n - 1);
  // A count of 1500 with lowest 0 and highest 1499 means there is neither a gap nor a leftover row
  // at 1500.
  EXPECT_EQ(Filas("SELECT COUNT(*) || '/' || MIN(NUM_LIN) || '/' || MAX(NUM_LIN) FROM LINEASALIDA WHERE SERIE_=7"),
            "1500/0/1499");
  // Checks both sides of the removed line and both ends: 699 has not moved, 700 now holds L701 and
  // 1499 holds L1500.
  EXPECT_EQ(
      Filas("SELECT CONCEPTO FROM LINEASALIDA WHERE SERIE_=7 AND NUM_LIN IN (0, 699, 700, 1499) ORDER BY NUM_LIN"),
      "L0|L699|L701|L1500");
}

// The lines go with the rows keyed by them: Intrastat rows of the side,
// variant values and e-invoice rows (a document stored again under the
// same number finds none of them).
TEST_F(StockDocuments, EliminarLineasTakesTheLinesAndTheRowsKeyedByThem) {
  for (const Lado* l : {&kSalida, &kEntrada}) {
    SCOPED_TRACE(l->nombre);
    for (int32_t n = 0; n < 2; ++n) LineaGuardada(*l, n);
    // The document has no lines in memory, so the two stored ones can be found just by the
    // document's key.
    Doc d(*l);
    // The 2 is the number of lines; the dependent rows removed with them are not added to it.
    EXPECT_EQ(l->entrada ? d.entrada.EliminarLineas(*s) : d.salida.EliminarLineas(*s), 2);
    // The last entry brings its own WHERE and a trailing AND, because the Intrastat table has to
    // be narrowed to the side; the others are bare table names.
    for (const std::string& tabla : {std::string(l->lineas), std::string(l->valores), std::string("FACE_AMP_LIN_FAC"),
                                     "INTST_DECLARACION WHERE ES='" + std::string(l->es) + "' AND"}) {
      SCOPED_TRACE(tabla);
      // Adds WHERE just for the bare names, so both forms end in a valid condition: "LINEASALIDA
      // WHERE SERIE_=7" and "INTST_DECLARACION WHERE ES='S' AND SERIE_=7".
      const std::string donde = tabla.find(" AND") == std::string::npos ? " WHERE" : "";
      EXPECT_EQ(Filas("SELECT COUNT(*) FROM " + tabla + donde + " SERIE_=7"), "0");
    }
  }
}

// Served and ordered states give the value shared by the lines, 2 when they differ and 0 without
// lines. The purchase state follows another order: 1 if some line is 1, otherwise 0 if some line
// is 0, otherwise 2. So {0, 1} gives 2 for served but 1 for purchase, and no lines give 0 and 2.
TEST_F(StockDocuments, StatesOverTheLines) {
  struct Case {
    const char* name;
    std::vector<int32_t> estados;
    // `servido` is expected from four calls, served and ordered on both sides, since the three
    // fields of a line get the same value below. `compra` is checked on the outgoing document.
    int servido, compra;
  };
  const Case cases[] = {
      {"no lines", {}, 0, 2},          {"all 0", {0, 0}, 0, 0}, {"all 1", {1, 1}, 1, 1},
      {"mixed 0 and 1", {0, 1}, 2, 1}, {"all 2", {2, 2}, 2, 2}, {"2 and 0, none 1", {2, 0}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc salida(kSalida), entrada(kEntrada);
    for (int32_t e : c.estados)
      for (Doc* d : {&salida, &entrada}) {
        TLineaAlmacen& l = d->Anadir(-1);
        l.SERVIDO = e;
        l.PEDIDO = e;
        l.COMPRADO = e;
      }
    EXPECT_EQ(salida.salida.GetEstadoServido(), c.servido);
    EXPECT_EQ(salida.salida.GetEstadoPedido(), c.servido);
    EXPECT_EQ(entrada.entrada.GetEstadoServido(), c.servido);
    EXPECT_EQ(entrada.entrada.GetEstadoPedido(), c.servido);
    EXPECT_EQ(salida.salida.GetEstadoCompra(), c.compra);
  }
}

TEST_F(StockDocuments, DescriptionsAndEmailFlag) {
  Doc salida(kSalida, 10, 123), entrada(kEntrada, 10, 31);
  salida.Documento().GetSerie()->SetSerie(1);
  entrada.Documento().GetSerie()->SetSerie(2);
  // The series is padded to 4 digits and the number to 7. The escapes are the two UTF-8 bytes of
  // the accented a; the n after them is not a hexadecimal digit, so it ends the escape.
  EXPECT_EQ(salida.salida.GetDescripcion(), "Albar\xC3\xA1n de Venta : 0001/0000123");
  EXPECT_EQ(entrada.entrada.GetDescripcion(), "Albar\xC3\xA1n de Compra : 0002/0000031");

  salida.salida.SetEnviadoEmail(1);
  // The result is the number of headers updated. Without a stored header it is 0 and no row is
  // created, so the plain INSERT that follows does not hit the key.
  EXPECT_EQ(salida.salida.GuardarEnviadoEmail(*s), 0);  // not stored
  t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (10, 1, 123)");
  EXPECT_EQ(salida.salida.GuardarEnviadoEmail(*s), 1);
  EXPECT_EQ(Filas("SELECT ENVIADO_EMAIL FROM SALIDAALMACEN WHERE SERIE_=1 AND NUMEROSALIDA_=123"), "S");
}

// The copy takes the source's lines as copies pointing at the copy.
TEST_F(StockDocuments, CopiarCopiesLinesAndLeavesWhatTheCopyKeeps) {
  Doc origen(kSalida, 9, 12);
  origen.salida.NOMCLI = "Ana";
  origen.salida.ANTICIPO = 30;
  origen.salida.OBSERVACIONES = "nota";
  TLineaAlmacen& l = origen.Anadir(0);
  l.CANT_SERVIDA = 5;
  l.DTO2 = 10;
  // The copy starts with another type and number, 10/1, to show that Copiar replaces them with the
  // source's 9/12.
  Doc copia(kSalida, 10, 1);
  copia.salida.ANTICIPO = 7;
  copia.salida.Copiar(origen.salida);
  EXPECT_EQ(copia.salida.GetTipo(), 9);
  EXPECT_EQ(copia.salida.GetNumero(), 12);
  EXPECT_EQ(copia.salida.NOMCLI, "Ana");
  EXPECT_EQ(copia.salida.OBSERVACIONES, "nota");
  EXPECT_EQ(copia.salida.ANTICIPO, 7);  // not copied
  ASSERT_EQ(copia.salida.GetNumLineas(), 1);
  // A different address means the line was duplicated, so changing or destroying one document does
  // not touch the other's line.
  EXPECT_NE(&copia.salida.GetLinea(0), &l);
  EXPECT_EQ(copia.salida.GetLinea(0).CANT_SERVIDA, 5);
  EXPECT_EQ(copia.salida.GetLinea(0).DTO2, 10);
  // The line must point at its new owner. A pointer still on the source would give the line the
  // wrong document key and would dangle once the source is gone.
  EXPECT_EQ(copia.salida.GetLinea(0).GetSalidaAlmacen(), &copia.salida);
  EXPECT_EQ(copia.salida.GetLinea(0).GetEntradaAlmacen(), nullptr);

  // Incoming documents keep more of their own data: the remarks, which the outgoing copy takes
  // from the source, and PORIMPESPECIAL stay as they were, while the lines are still copied.
  Doc compra(kEntrada, 10, 3), otra(kEntrada, 9, 4);
  compra.entrada.OBSERVACIONES = "propia";
  compra.entrada.PORIMPESPECIAL = 4;
  otra.entrada.PORIMPESPECIAL = 9;
  otra.Anadir(0);
  compra.entrada.Copiar(otra.entrada);
  EXPECT_EQ(compra.entrada.OBSERVACIONES, "propia");
  EXPECT_EQ(compra.entrada.PORIMPESPECIAL, 4);
  ASSERT_EQ(compra.entrada.GetNumLineas(), 1);
  EXPECT_EQ(compra.entrada.GetLinea(0).GetEntradaAlmacen(), &compra.entrada);
}

// A delivery-note line made from line 3 of order 7 and the order's line
// record each other, on every pair of sides.
TEST_F(StockDocuments, GuardarReferenciaWritesTheRowOfTheFirstLinesSide) {
  struct Case {
    // The side of the first line picks the table and fills ES; the other line's side fills ES_REF
    // alone. An outgoing note made from an incoming order therefore lands in REFERENCIASSALIDA
    // with "S E".
    const Lado& primera;
    const Lado& otra;
    const char* tabla;
    const char* fila;
  };
  const Case cases[] = {
      {kSalida, kSalida, "REFERENCIASSALIDA", "10/7/5/1>9/7/7/3 S S"},
      {kSalida, kEntrada, "REFERENCIASSALIDA", "10/7/5/1>9/7/7/3 S E"},
      {kEntrada, kEntrada, "REFERENCIASENTRADA", "10/7/5/1>9/7/7/3 E E"},
      {kEntrada, kSalida, "REFERENCIASENTRADA", "10/7/5/1>9/7/7/3 E S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.primera.nombre) + " to " + c.otra.nombre);
    t.Exec("DELETE FROM REFERENCIASSALIDA");
    t.Exec("DELETE FROM REFERENCIASENTRADA");
    Doc nota(c.primera, 10, 5), pedido(c.otra, 9, 7);
    TLineaAlmacen& nueva = nota.Anadir(1);
    TLineaAlmacen& fuente = pedido.Anadir(3);
    nueva.GuardarReferencia(*s, &nueva, &fuente);
    // With no source line there is nothing to refer to, and the call must add no row; the total of
    // 1 below covers this.
    nueva.GuardarReferencia(*s, &nueva, nullptr);
    EXPECT_EQ(Filas(std::string("SELECT TIPO_ || '/' || SERIE_ || '/' || NUMERO_ || '/' || NUM_LIN || '>' || ") +
                    "TIPO_REF || '/' || SERIE_REF || '/' || NUMERO_REF || '/' || NUM_LIN_REF || ' ' || ES || ' ' || " +
                    "ES_REF FROM " + c.tabla),
              c.fila);
    // Adds up both tables, so a row written to the wrong side would show as well. RDB$DATABASE is
    // Firebird's one-row system table, used to select a single computed value.
    EXPECT_EQ(Filas("SELECT (SELECT COUNT(*) FROM REFERENCIASSALIDA) + (SELECT COUNT(*) FROM REFERENCIASENTRADA) "
                    "FROM RDB$DATABASE"),
              "1");
  }
}

TEST_F(StockDocuments, StoredLineQuantitiesDiscountsAndReferences) {
  LineaGuardada(kSalida, 0);
  LineaGuardada(kEntrada, 0);
  // These values go to the outgoing line alone; the checks below start from 3 served and 1
  // ordered.
  t.Exec("UPDATE LINEASALIDA SET CANT_SERVIDA=3, CANT_PEDIDA=1, DTO=10, IMPDTO=2, DTO2=5, IMPORTEDTO=7, "
         "IMPORTETOTAL=63 WHERE SERIE_=7");
  Doc salida(kSalida), entrada(kEntrada);
  TLineaAlmacen& ls = salida.Anadir(0);
  TLineaAlmacen& le = entrada.Anadir(0);
  // Position 9 has no stored row, which gives the failing side of each load below.
  TLineaAlmacen& sinFila = salida.Anadir(9);

  EXPECT_TRUE(ls.Cargar(*q));
  EXPECT_FALSE(sinFila.Cargar(*q));
  // The load has to close the shared query even when it finds no row, since the next calls reuse
  // it.
  EXPECT_FALSE(q->Active());

  // The increments are added to the stored values and not to the object's: 3 + 2 and 1 + 4 both
  // give 5 in the row, while the object still reads 0.
  EXPECT_EQ(ls.IncrementarCantServida(*s, 2), 1);
  EXPECT_EQ(ls.IncrementarCantPedida(*s, 4), 1);
  EXPECT_EQ(ls.CANT_SERVIDA, 0);  // the object is left as it was
  EXPECT_EQ(Filas("SELECT CAST(CANT_SERVIDA AS INTEGER) || '/' || CAST(CANT_PEDIDA AS INTEGER) FROM LINEASALIDA "
                  "WHERE SERIE_=7"),
            "5/5");

  ls.COMPRADO = 1;
  // The quantity comes from the argument and the state from the object's COMPRADO, which is why it
  // is set just before. The row ends as "6/1".
  EXPECT_EQ(ls.ActualizarCompra(*s, 6), 1);
  EXPECT_EQ(Filas("SELECT CAST(CANT_COMPRADA AS INTEGER) || '/' || COMPRADO FROM LINEASALIDA WHERE SERIE_=7"), "6/1");
  // Purchase tracking applies to outgoing lines: an incoming one returns 0 and its row keeps 0.
  EXPECT_EQ(le.ActualizarCompra(*s, 6), 0);
  EXPECT_EQ(Filas("SELECT CANT_COMPRADA FROM LINEAENTRADA WHERE SERIE_=7"), "0");

  EXPECT_EQ(ls.CargarDescuentos(*q), 1);
  EXPECT_EQ(ls.DTO, 10);
  EXPECT_EQ(ls.DTO2, 5);
  EXPECT_EQ(ls.IMPORTETOTAL, 63);
  sinFila.SetDto(4);
  // When there is no row the discounts already on the object are left alone, so DTO stays 4 and is
  // not reset to 0.
  EXPECT_EQ(sinFila.CargarDescuentos(*q), 0);
  EXPECT_EQ(sinFila.DTO, 4);
  EXPECT_FALSE(q->Active());

  // An empty reference list leaves the stored references; a full one
  // rewrites them.
  ls.ActualizarReferencias(*s);
  // The filter on type 10 matters: LineaGuardada also stored the reverse row of type 9 in this
  // table, which would make the count 2.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM REFERENCIASSALIDA WHERE TIPO_=10 AND SERIE_=7"), "1");
  Doc pedido(kSalida, 9, 8);
  // This line serves as a key carrier: its position and its document give the 9/7/8/2 to refer to.
  // The document is held by plain pointer, so `pedido` must outlive its use.
  auto ref = std::make_unique<TLineaAlmacen>();
  ref->SetNumLin(2);
  ref->SetSalidaAlmacen(&pedido.salida);
  ls.GetReferencias().push_back(std::move(ref));
  ls.ActualizarReferencias(*s);
  // The single row, which pointed at 9/0, now reads 8/2: the old reference was replaced and not
  // joined by a second one.
  EXPECT_EQ(Filas("SELECT NUMERO_REF || '/' || NUM_LIN_REF FROM REFERENCIASSALIDA WHERE TIPO_=10 AND SERIE_=7"), "8/2");
  // The linked line is a pointer into the reference list, which owns it, so it is valid while that
  // entry stays in the list.
  EXPECT_EQ(ls.LineaVinculada, ls.GetReferencias().back().get());
}

TEST_F(StockDocuments, GuardarDatosFACeWritesOnlyLinesWithData) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*llenar)(TLineaAlmacen&);
    int filas;
    const char* fila;
  };
  // A date without a day part counts as empty: 0.5 is just noon, so it does not cause a row, and
  // 0.3 as period end is stored as null. A flag alone is enough for a row and is stored as S.
  const Case cases[] = {
      {"nothing", [](TLineaAlmacen&) {}, 0, ""},
      {"only a time of day", [](TLineaAlmacen& l) { l.FECHA_OPE_EMI = TDateTime(0.5); }, 0, ""},
      {"a reference and a date",
       [](TLineaAlmacen& l) {
         l.REF_OPE_EMI = "OP-1";
         l.FECHA_CONTRATO_REC = EncodeDate(2027, 5, 2);
       },
       1, "OP-1|2027-05-02|<null>|<null>|<null>"},
      {"a flag and a period end without a day",
       [](TLineaAlmacen& l) {
         l.indicar_num_alb = 1;
         l.PERIOD_INI = EncodeDate(2027, 1, 1);
         l.PERIOD_FIN = TDateTime(0.3);
       },
       1, "<null>|<null>|S|2027-01-01|<null>"},
  };
  Doc nota(kSalida);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM FACE_AMP_LIN_FAC");
    // Its old row must go even when the line has nothing to write. If it stayed, the first two
    // cases would read five nulls instead of an empty text.
    LineaGuardada(kSalida, 0);  // the stored row has data of its own
    TLineaAlmacen linea;
    linea.SetNumLin(0);
    // The line is not added to the document; the pointer alone supplies the type, series and
    // number of the row.
    linea.SetSalidaAlmacen(&nota.salida);
    c.llenar(linea);
    EXPECT_EQ(linea.GuardarDatosFACe(*s), c.filas);
    auto q2 = t.Query();
    std::string fila;
    OpenSQL(*q2, {"SELECT REF_OPE_EMI, FECHA_CONTRATO_REC, INDICAR_NUM_ALB, PERIOD_INI, PERIOD_FIN FROM "
                  "FACE_AMP_LIN_FAC"});
    // Reads the five columns of the first row without advancing; with no row Eof is true at once
    // and the text stays empty.
    for (int i = 0; !q2->Eof() && i < 5; ++i) {
      const TField& f = q2->Fields(i);
      // Columns 1, 3 and 4 are dates and are formatted explicitly, so the text does not depend on
      // how the library prints a date.
      const bool fecha = i == 1 || i >= 3;
      fila += std::string(i ? "|" : "") + (f.IsNull() ? "<null>"
                                           : fecha    ? FormatDateTime("yyyy-mm-dd", f.AsDateTime())
                                                      : f.AsString());
    }
    EXPECT_EQ(fila, c.fila);
    // Removes what LineaGuardada stored, as the next case inserts the same keys again. The
    // e-invoice table is cleared at the top of the loop.
    for (const char* tabla : {"LINEASALIDA", "VAL_PROP_LIN_SAL", "INTST_DECLARACION", "REFERENCIASSALIDA"})
      t.Exec(std::string("DELETE FROM ") + tabla + " WHERE SERIE_=7");
  }
  Doc compra(kEntrada);
  TLineaAlmacen deCompra;
  deCompra.SetEntradaAlmacen(&compra.entrada);
  deCompra.REF_OPE_EMI = "OP-2";
  // An incoming line writes nothing even though it has a reference filled in, so the data alone
  // does not decide; the side does too.
  EXPECT_EQ(deCompra.GuardarDatosFACe(*s), 0);
}

}  // namespace
