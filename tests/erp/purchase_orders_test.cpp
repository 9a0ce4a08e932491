// Purchase quotations and orders against a real embedded database: their
// own columns on insert and update, numbering, a refusal after the counter
// moved, an order made from a quotation (what remains of each line), the
// amount still to be received and the order's advance check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/posibleproveedor.h"
#include "erp/documents/propuestacompra.h"
#include "compras.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace {

// Documents are filled in memory by Preparar and Linea, stored through Insertar and Actualizar,
// and read back as text by Fila. Quotations are stored with TIPO_ 8 and orders with TIPO_ 9.
class PurchaseOrders : public PruebaCompras {
 protected:
  // Hands the line over to the document and returns a reference into it, so a test can set further
  // fields; the reference is good as long as the document keeps the line. The amount is 10 per
  // unit, so a quantity of 6 gives 60.
  static TLineaAlmacen& Linea(TEntradaAlmacen& d, double cantidad, double pedida = 0, int32_t pedido = 0) {
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->CANTIDAD = cantidad;
    linea->CANT_PEDIDA = pedida;
    linea->PEDIDO = pedido;
    linea->IMPORTETOTAL = cantidad * 10;
    return *d.AnadirLinea(std::move(linea));
  }
  // Filters by type alone, so the comparisons hold only while the table has one document of that
  // type. Tests that loop over cases empty the table first for this reason.
  std::string Fila(int tipo, const std::string& columnas) {
    return Filas("SELECT " + columnas + " FROM ENTRADAALMACEN WHERE TIPO_=" + std::to_string(tipo));
  }
};

TEST_F(PurchaseOrders, AQuotationStoresItsProspectAndItsOrderedState) {
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PP01', 'Frutas Norte')");
  struct Case {
    const char* name;
    const char* posible;
    int pedidas;  // lines of two ordered in full
    const char* alta;    // POSIBLEPROVEEDOR_|NOMPROVEEDOR|dates after the insert
    // PEDIDO is derived from the lines: 0 with none ordered, 2 with some, 1 with all. The state
    // set to 4 moves to 1 only when every line is ordered; with one of two it stays 4.
    const char* cambio;  // PEDIDO|ESTADOPROPUESTA after the update
    int16_t estado;      // the state held after the update
  } cases[] = {
      {"prospect, nothing ordered", "PP01", 0, "PP01|Frutas Norte|<null>|<null>", "0|4", 4},
      {"supplier only, one line ordered", "", 1, "|Suministros Hosteleros|<null>|<null>", "2|4", 4},
      {"both lines ordered", "", 2, "|Suministros Hosteleros|<null>|<null>", "1|1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM ENTRADAALMACEN");
    TPropuestaCompra propuesta;
    Preparar(propuesta);
    propuesta.GetPosibleProveedor().SetCodigo(c.posible);
    // The name is set in all cases, yet with an empty code the supplier's name is stored: the
    // prospect's code decides, not its name.
    propuesta.GetPosibleProveedor().Nombre = "Frutas Norte";
    propuesta.SetEstadoPropuesta(4);
    // Only the line's PEDIDO flag is set and its ordered quantity stays 0, so the state follows
    // the flags and not the quantities.
    Linea(propuesta, 1, 0, c.pedidas >= 1 ? 1 : 0);
    Linea(propuesta, 1, 0, c.pedidas >= 2 ? 1 : 0);
    ASSERT_EQ(propuesta.Insertar(*s), 1);
    EXPECT_EQ(Fila(8, "POSIBLEPROVEEDOR_||'|'||NOMPROVEEDOR||'|'||COALESCE(FECHARECEPCION,'<null>')||'|'||"
                      "COALESCE(FECHAVIGENCIA,'<null>')"),
              c.alta);
    ASSERT_EQ(propuesta.Actualizar(*s), 1);
    EXPECT_EQ(Fila(8, "PEDIDO||'|'||ESTADOPROPUESTA"), c.cambio);
    EXPECT_EQ(propuesta.GetEstadoPropuesta(), c.estado);
    EXPECT_TRUE(avisos.Messages().empty());
  }
}

TEST_F(PurchaseOrders, AQuotationTakesTheFirstFreeNumberAndARefusalAfterItRaises) {
  // Numbers 1, 2 and 4 leave 3 as the first gap.
  for (int n : {1, 2, 4})
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (8, 1, " + std::to_string(n) + ")");
  TPropuestaCompra propuesta;
  Preparar(propuesta);
  ASSERT_EQ(propuesta.Insertar(*s), 1);
  EXPECT_EQ(propuesta.GetNumero(), 3);
  // The counter is left one past the number taken, 3 + 1 = 4, although a row numbered 4 exists
  // already. Its value is therefore no promise of a free number.
  EXPECT_EQ(Filas("SELECT SIGPRESUPUESTOCOMPRA FROM SERIE WHERE SERIE_=1"), "4");

  // Neither supplier nor prospect: refused after the counter moved, so the
  // refusal is shown and raised for the caller to roll back.
  TPropuestaCompra sinProveedor;
  Preparar(sinProveedor);
  sinProveedor.GetProveedor().SetCodigo("");
  EXPECT_THROW(sinProveedor.Insertar(*s), Exception);
  ASSERT_EQ(avisos.Messages().size(), 1u);
  EXPECT_EQ(avisos.Messages()[0].text,
            "Save - Presupuesto de Compra: \n\n\xC2\xA1Indique un proveedor/posible proveedor!");

  // With its number given nothing was written: the refusal gives 0.
  avisos.Clear();
  sinProveedor.SetNumero(50);
  EXPECT_EQ(sinProveedor.Insertar(*s), 0);
  EXPECT_EQ(avisos.Messages().size(), 1u);

  // A warehouse that does not exist reaches the caller before anything.
  TPropuestaCompra sinAlmacen;
  Preparar(sinAlmacen);
  sinAlmacen.GetAlmacen().SetCodigo("ZZ");
  EXPECT_THROW(sinAlmacen.Insertar(*s), Exception);
  // The three rows put in by hand and the quotation numbered 3: none of the refused inserts left a
  // row.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM ENTRADAALMACEN WHERE TIPO_=8"), "4");
}

TEST_F(PurchaseOrders, AnOrderTakesWhatRemainsOfEachQuotationLine) {
  t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_) VALUES (8, 1, 3, 'PROV0001')");
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA) VALUES "
         "(8, 1, 3, 0, 'CAFE', 10, 4)");
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA, PEDIDO) "
         "VALUES (8, 1, 3, 1, 'CAFE', 5, 5, 1)");
  TPropuestaCompra propuesta;
  Preparar(propuesta, 3);
  // Half a day is added so that the time shows: the order must take the date alone, without the
  // noon.
  propuesta.SetFechaRecepcion(TDateTime(EncodeDate(2099, 5, 6).Val + 0.5));
  TLineaAlmacen& diez = Linea(propuesta, 10, 4);
  // Gives the line in memory the number of its stored row, NUM_LIN 0, whose ordered quantity is
  // checked further down.
  diez.NUM_LIN_ART = 0;
  TLineaAlmacen& cinco = Linea(propuesta, 5, 5, 1);
  cinco.NUM_LIN_ART = 1;

  TPedidoCompra pedido;
  // The first line has 10 - 4 = 6 left and becomes the order's line; the second has 5 - 5 = 0 left
  // and gives none.
  ASSERT_EQ(pedido.GenerarDesdePropuesta(&propuesta, *q), 1);
  ASSERT_EQ(pedido.GetNumLineas(), 1);
  EXPECT_DOUBLE_EQ(pedido.GetLinea(0).CANTIDAD, 6);
  EXPECT_DOUBLE_EQ(pedido.GetLinea(0).CANT_PEDIDA, 6);
  // The quotation's line is now ordered in full, in memory and stored.
  EXPECT_DOUBLE_EQ(diez.CANT_PEDIDA, 10);
  EXPECT_EQ(diez.PEDIDO, 1);
  EXPECT_EQ(Filas("SELECT CANT_PEDIDA FROM LINEAENTRADA WHERE NUM_LIN=0"), "10");
  EXPECT_EQ(pedido.GetFechaPrevRecepcion().Val, EncodeDate(2099, 5, 6).Val);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM REFERENCIASENTRADA"), "2");

  // Asked again, nothing remains to take.
  TPedidoCompra otro;
  // The result is 1 even though no line was taken, so a caller who needs lines must check their
  // count. It is 0 for a quotation marked as ordered and for a null one.
  EXPECT_EQ(otro.GenerarDesdePropuesta(&propuesta, *q), 1);
  EXPECT_EQ(otro.GetNumLineas(), 0);
  propuesta.SetPedido(1);
  EXPECT_EQ(otro.GenerarDesdePropuesta(&propuesta, *q), 0);
  EXPECT_EQ(otro.GenerarDesdePropuesta(nullptr, *q), 0);
}

TEST_F(PurchaseOrders, ThePendingAmountSkipsLinesWithoutQuantity) {
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 1, 4, 0, 10, 4, 100, 21, 0)");
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 1, 4, 1, 0, 0, 50, 0, 0)");
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
         "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 1, 4, 2, 2, 3, 20, 0, 0)");
  struct Case {
    const char* name;
    int32_t servido;
    double pendiente;
  } cases[] = {
      {"nothing served: the total", 0, 500},
      {"partly: what remains of each line", 2, 72.6},
      {"all served", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPedidoCompra pedido;
    // The number 4 ties the order to the line rows inserted above.
    Preparar(pedido, 4);
    pedido.SetTotal(500);
    pedido.SetServido(c.servido);
    EXPECT_NEAR(pedido.CalcularImportePendiente(*q), c.pendiente, 1e-9);
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(PurchaseOrders, AnOrderStoresItsStateOnceServed) {
  struct Case {
    const char* name;
    int servidas;         // of two lines
    // The insert stores the state as given, 3, and the update turns it into 1 once any line is
    // served. The real reception date, set in every case, is stored only if something was served.
    const char* alta;     // SERVIDO|ESTADOPEDIDO|FECHAREALRECEPCION set after the insert
    const char* cambio;   // the same after the update
  } cases[] = {
      {"nothing served", 0, "0|3|N", "0|3|N"},
      {"one line served", 1, "2|3|S", "2|1|S"},
      {"all served", 2, "1|3|S", "1|1|S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM ENTRADAALMACEN");
    TPedidoCompra pedido;
    Preparar(pedido);
    pedido.SetEstadoPedido(3);
    pedido.SetFechaRealRecepcion(EncodeDate(2026, 2, 2));
    Linea(pedido, 1).SERVIDO = c.servidas >= 1;
    Linea(pedido, 1).SERVIDO = c.servidas >= 2;
    ASSERT_EQ(pedido.Insertar(*s), 1);
    const char* columnas = "SERVIDO||'|'||ESTADOPEDIDO||'|'||IIF(FECHAREALRECEPCION IS NULL,'N','S')";
    EXPECT_EQ(Fila(9, columnas), c.alta);
    // No expected date was set on the order, and an unset date must be stored as NULL.
    EXPECT_EQ(Fila(9, "COALESCE(FECHAPREVRECEPCION,'<null>')"), "<null>");
    ASSERT_EQ(pedido.Actualizar(*s), 1);
    EXPECT_EQ(Fila(9, columnas), c.cambio);
  }
}

TEST_F(PurchaseOrders, AnOrdersAdvanceMayNotPassItsTotal) {
  struct Case {
    const char* name;
    // The advance is compared after rounding to cents: 100.004 becomes 100.00 and equals the
    // total, while 100.01 passes it.
    double anticipo;
    int filas;
  } cases[] = {
      {"equal once rounded", 100.004, 1},
      {"a cent above", 100.01, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    t.Exec("DELETE FROM ENTRADAALMACEN");
    TPedidoCompra pedido;
    // The order comes with its number given, and the refusal is expected as a result of 0 with a
    // notice rather than as an exception.
    Preparar(pedido, 3);
    pedido.ANTICIPOTOTAL = c.anticipo;
    pedido.SetTotal(100);
    EXPECT_EQ(pedido.Insertar(*s), c.filas);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ENTRADAALMACEN"), std::to_string(c.filas));
    if (c.filas == 0) {
      ASSERT_EQ(avisos.Messages().size(), 1u);
      EXPECT_EQ(avisos.Messages()[0].text, "El anticipo no puede superar el total del documento");
    }
  }
}

}  // namespace
