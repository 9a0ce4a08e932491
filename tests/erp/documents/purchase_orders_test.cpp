// Purchase quotations and orders against a real embedded database: their
// own columns on insert and update, numbering, a refusal after the counter
// moved, an order made from a quotation (what remains of each line), the
// amount still to be received, the order's advance check, orders made line
// by line from quotations and from sales lines, deleting an order with its
// links, and a receipt's orders (served state, source lists).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compras.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/propuestacompra.h"
#include "foundation/serie.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace {

class PurchaseOrders : public PruebaCompras {
 protected:
  static TLineaAlmacen& Linea(TEntradaAlmacen& d, double cantidad, double pedida = 0, int32_t pedido = 0) {
    auto linea = std::make_unique<TLineaAlmacen>();
    linea->CANTIDAD = cantidad;
    linea->CANT_PEDIDA = pedida;
    linea->PEDIDO = pedido;
    linea->IMPORTETOTAL = cantidad * 10;
    return *d.AnadirLinea(std::move(linea));
  }
  std::string Fila(int tipo, const std::string& columnas) {
    return Filas("SELECT " + columnas + " FROM ENTRADAALMACEN WHERE TIPO_=" + std::to_string(tipo));
  }
};

TEST_F(PurchaseOrders, AQuotationStoresItsProspectAndItsOrderedState) {
  t.Exec("INSERT INTO POSIBLEPROVEEDOR (POSIBLEPROVEEDOR_, NOMBRE) VALUES ('PP01', 'Frutas Norte')");
  struct Case {
    const char* name;
    const char* posible;
    int pedidas;         // lines of two ordered in full
    const char* alta;    // POSIBLEPROVEEDOR_|NOMPROVEEDOR|dates after the insert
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
    t.Exec("DELETE FROM LINEAENTRADA");
    TPropuestaCompra propuesta;
    Preparar(propuesta);
    propuesta.GetPosibleProveedor().SetCodigo(c.posible);
    propuesta.GetPosibleProveedor().Nombre = "Frutas Norte";
    propuesta.SetEstadoPropuesta(4);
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
  for (int n : {1, 2, 4})
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_) VALUES (8, 1, " + std::to_string(n) + ")");
  TPropuestaCompra propuesta;
  Preparar(propuesta);
  ASSERT_EQ(propuesta.Insertar(*s), 1);
  EXPECT_EQ(propuesta.GetNumero(), 3);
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
  propuesta.SetFechaRecepcion(TDateTime(EncodeDate(2099, 5, 6).Val + 0.5));
  TLineaAlmacen& diez = Linea(propuesta, 10, 4);
  diez.NUM_LIN_ART = 0;
  TLineaAlmacen& cinco = Linea(propuesta, 5, 5, 1);
  cinco.NUM_LIN_ART = 1;

  TPedidoCompra pedido;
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
    int servidas;        // of two lines
    const char* alta;    // SERVIDO|ESTADOPEDIDO|FECHAREALRECEPCION set after the insert
    const char* cambio;  // the same after the update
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
    EXPECT_EQ(Fila(9, "COALESCE(FECHAPREVRECEPCION,'<null>')"), "<null>");
    ASSERT_EQ(pedido.Actualizar(*s), 1);
    EXPECT_EQ(Fila(9, columnas), c.cambio);
  }
}

TEST_F(PurchaseOrders, AnOrdersAdvanceMayNotPassItsTotal) {
  struct Case {
    const char* name;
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

// One line of a quotation at a time: each taken line is ordered on the
// quotation's line (in memory and stored) and linked both ways; a line
// ordered already, another supplier's line once the order has lines, or no
// line at all add nothing.
TEST_F(PurchaseOrders, AnOrderTakesSingleQuotationLines) {
  t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('PROV0002', 'Otro proveedor')");
  for (int numero : {3, 4})
    t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA) VALUES "
           "(8, 1, " +
           std::to_string(numero) + ", 0, 'CAFE', 10, 0)");
  TPropuestaCompra propuesta, otra;
  Preparar(propuesta, 3);
  propuesta.SetPorDto(5);
  Preparar(otra, 4);
  otra.GetProveedor().SetCodigo("PROV0002");
  TLineaAlmacen& linea = Linea(propuesta, 10);
  linea.NUM_LIN_ART = 0;
  TLineaAlmacen& pedida = Linea(propuesta, 2, 2, 1);
  TLineaAlmacen& ajena = Linea(otra, 10);
  ajena.NUM_LIN_ART = 0;

  TPedidoCompra pedido;
  struct Paso {
    const char* name;
    TLineaAlmacen* linea;
    double cantidad;
    int resultado;
    int lineas;           // lines of the order after the step
    const char* pedidas;  // stored CANT_PEDIDA of quotation 3 and 4
  } pasos[] = {
      {"first line starts the order", &linea, 4, 1, 1, "4|0"},
      {"same quotation again", &linea, 3, 1, 2, "7|0"},
      {"line ordered already", &pedida, 1, 0, 2, "7|0"},
      {"another supplier's line", &ajena, 1, 0, 2, "7|0"},
      {"no line", nullptr, 1, 0, 2, "7|0"},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(pedido.AnadirLineaPropuesta(p.linea, *q, p.cantidad), p.resultado);
    EXPECT_EQ(pedido.GetNumLineas(), p.lineas);
    EXPECT_EQ(Filas("SELECT LIST(CAST(CANT_PEDIDA AS INTEGER), '|') FROM (SELECT CANT_PEDIDA FROM LINEAENTRADA "
                    "WHERE TIPO_ = 8 ORDER BY NUMERO_)"),
              p.pedidas);
  }
  EXPECT_DOUBLE_EQ(linea.CANT_PEDIDA, 7);
  EXPECT_EQ(pedido.GetProveedor().GetCodigo(), "PROV0001");
  EXPECT_DOUBLE_EQ(pedido.PORDTO, 5);
  EXPECT_DOUBLE_EQ(pedido.GetLinea(1).CANTIDAD, 3);
  EXPECT_DOUBLE_EQ(pedido.GetLinea(1).CANT_PEDIDA, 3);
  // Two taken lines, each linked both ways.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM REFERENCIASENTRADA"), "4");
}

// A sales line bought from its article's usual supplier: at the article's
// cost price, without the sale's discounts, the sales line marked bought
// (stored); a line of another usual supplier does not join the order.
TEST_F(PurchaseOrders, AnOrderBuysSalesLinesFromTheUsualSupplier) {
  t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('PROV0002', 'Otro proveedor')");
  t.Exec("DELETE FROM LINEASALIDA");
  t.Exec(
      "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD) VALUES (9, 1, 5, 0, 'CAFE', 6)");
  TAlbaranVenta venta;
  venta.GetSerie()->SetSerie(1);
  venta.SetNumero(5);
  venta.SetTipo(9);
  venta.GetAlmacen().SetCodigo("A01");
  auto nueva = [&](const char* proveedor, int32_t numLin) -> TLineaAlmacen& {
    auto l = std::make_unique<TLineaAlmacen>();
    l->SetNumLin(numLin);
    l->GetArticulo().SetCodigo("CAFE");
    l->GetArticulo().GetProveedor().SetCodigo(proveedor);
    l->GetArticulo().preciocoste = 1.5;
    l->PRECIO = 3;
    l->CANTIDAD = 6;
    l->DTO = 10;
    l->IMPDTO = 1.8;
    l->SERVIDO = l->PEDIDO = 1;
    return *venta.AnadirLinea(std::move(l));
  };
  TLineaAlmacen& propia = nueva("PROV0001", 0);
  TLineaAlmacen& ajena = nueva("PROV0002", 1);

  TPedidoCompra pedido;
  struct Paso {
    const char* name;
    TLineaAlmacen* linea;
    int resultado, lineas;
  } pasos[] = {{"usual supplier", &propia, 1, 1}, {"another usual supplier", &ajena, 0, 1}, {"no line", nullptr, 0, 1}};
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(pedido.AnadirLineaVenta(p.linea, *q, *s, 4), p.resultado);
    EXPECT_EQ(pedido.GetNumLineas(), p.lineas);
  }
  EXPECT_EQ(pedido.GetProveedor().GetCodigo(), "PROV0001");
  const TLineaAlmacen& l = pedido.GetLinea(0);
  EXPECT_DOUBLE_EQ(l.PRECIO, 1.5);
  EXPECT_DOUBLE_EQ(l.CANTIDAD, 4);
  EXPECT_EQ(l.DTO + l.IMPDTO, 0);
  EXPECT_EQ(l.SERVIDO + l.PEDIDO, 0);
  EXPECT_EQ(propia.COMPRADO, 1);
  EXPECT_EQ(ajena.COMPRADO, 0);
  EXPECT_EQ(Filas("SELECT COMPRADO || '|' || CAST(CANT_COMPRADA AS INTEGER) FROM LINEASALIDA"), "1|4");
}

// Deleting an order takes its lines and every link of its lines on both
// sides; another document's links stay.
TEST_F(PurchaseOrders, DeletingAnOrderTakesItsLinesAndLinks) {
  t.Exec("DELETE FROM REFERENCIASSALIDA");
  for (int n : {5, 6}) {
    const std::string k = "9, 1, " + std::to_string(n);
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_) VALUES (" + k + ", 'PROV0001')");
    t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD) VALUES (" + k +
           ", 0, 'CAFE', 1)");
  }
  const char* enlaces[] = {
      // the order's line made from a quotation's line, and back
      "REFERENCIASENTRADA VALUES (9, 1, 5, 0, 8, 1, 3, 0, 'E', 'E')",
      "REFERENCIASENTRADA VALUES (8, 1, 3, 0, 9, 1, 5, 0, 'E', 'E')",
      // a sales order's line bought through it, and back
      "REFERENCIASSALIDA VALUES (9, 1, 7, 0, 9, 1, 5, 0, 'S', 'E')",
      "REFERENCIASSALIDA VALUES (9, 1, 5, 0, 9, 1, 7, 0, 'E', 'S')",
      // kept: the other order's link, and a sales order of the same key's
      "REFERENCIASENTRADA VALUES (9, 1, 6, 0, 8, 1, 3, 0, 'E', 'E')",
      "REFERENCIASSALIDA VALUES (9, 1, 5, 0, 10, 1, 2, 0, 'S', 'S')",
  };
  for (const char* e : enlaces) t.Exec(std::string("INSERT INTO ") + e);
  TPedidoCompra pedido;
  Preparar(pedido, 5);
  pedido.SetTipo(9);
  pedido.Eliminar(*s);
  EXPECT_EQ(Filas("SELECT LIST(NUMEROENTRADA_) FROM ENTRADAALMACEN"), "6");
  EXPECT_EQ(Filas("SELECT LIST(NUMERO_) FROM LINEAENTRADA"), "6");
  EXPECT_EQ(Filas("SELECT LIST(NUMERO_ || '>' || NUMERO_REF) FROM REFERENCIASENTRADA"), "6>3");
  EXPECT_EQ(Filas("SELECT LIST(ES || NUMERO_ || '>' || NUMERO_REF) FROM REFERENCIASSALIDA"), "S5>2");
}

// A receipt stores each order's served state from its lines; it lists the
// orders, respectively the quotations, its lines come from, once each.
TEST_F(PurchaseOrders, AReceiptStoresItsOrdersServedStateAndListsItsSources) {
  struct Pedido {
    int32_t numero;
    const char* servidas;  // SERVIDO of each line
    const char* estado;    // stored SERVIDO afterwards
  } pedidos[] = {{5, "1,1", "1"}, {6, "1,0", "2"}, {7, "0", "0"}};
  for (const Pedido& p : pedidos) {
    const std::string k = "9, 1, " + std::to_string(p.numero);
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, SERVIDO) VALUES (" + k +
           ", 'PROV0001', 'A01', 0)");
    int lin = 0;
    for (const char* c = p.servidas; *c; ++c)
      if (*c != ',')
        t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, SERVIDO) VALUES (" + k +
               ", " + std::to_string(lin++) + ", 'CAFE', 1, " + *c + ")");
  }
  TAlbaranCompra nota;
  Preparar(nota, 11);
  std::vector<std::unique_ptr<TEntradaAlmacen>> lista;
  for (const Pedido& p : pedidos) {
    lista.push_back(std::make_unique<TPedidoCompra>());
    lista.back()->GetSerie()->SetSerie(1);
    lista.back()->SetNumero(p.numero);
  }
  nota.ActualizarServidoPedidos(*s, lista);
  for (const Pedido& p : pedidos) {
    SCOPED_TRACE(p.numero);
    EXPECT_EQ(
        Filas("SELECT SERVIDO FROM ENTRADAALMACEN WHERE TIPO_ = 9 AND NUMEROENTRADA_ = " + std::to_string(p.numero)),
        p.estado);
  }

  // Lines 0 and 1 from order 5, line 2 from order 6 and from quotation 3.
  for (const char* r : {"0, 9, 1, 5, 0", "1, 9, 1, 5, 1", "2, 9, 1, 6, 0", "2, 8, 1, 3, 0"})
    t.Exec(std::string("INSERT INTO REFERENCIASENTRADA VALUES (10, 1, 11, ") + r + ", 'E', 'E')");
  struct Fuente {
    const char* name;
    int filas;
    const char* documentos;  // type/number of each listed document
  } fuentes[] = {{"orders", 3, "9/5 9/6"}, {"quotations", 3, "8/3"}};
  for (const Fuente& f : fuentes) {
    SCOPED_TRACE(f.name);
    std::vector<std::unique_ptr<TEntradaAlmacen>> fuentesLeidas;
    const bool ordenes = std::string(f.name) == "orders";
    EXPECT_EQ(ordenes ? nota.CargarDocumentosReferenciados(*s, fuentesLeidas)
                      : nota.CargarPropuestasReferenciadas(*s, fuentesLeidas),
              f.filas);
    std::string r;
    for (const auto& d : fuentesLeidas)
      r.append(r.empty() ? "" : " ").append(std::to_string(d->GetTipo()) + "/" + std::to_string(d->GetNumero()));
    EXPECT_EQ(r, f.documentos);
  }
}
