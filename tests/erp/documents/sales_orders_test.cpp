// Customer orders and sales quotations against a real embedded database:
// numbering from the series, the customer-or-prospect rule, refusals that
// write nothing against failures after the counter write, the order's and
// the quotation's own columns, the pending amount of an order, and deleting
// an order with its references on both sides.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "customers/posiblecliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/avisos.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocliente.h"
#include "erp/documents/presupuesto.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/filas.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

// Fixture for the sales document tests. A test builds its document with Documento, runs it through
// the base class's t, s and q, and then compares the stored rows, read back as one joined string,
// with a literal. User notices collect in avisos, and Textos gives them for comparison, so an
// empty text means nothing was shown.
class PedidosPresupuestos : public PruebaConBase {
 protected:
  // Several tests count or list whole tables, such as COUNT(*) of SALIDAALMACEN expected to be 0
  // after a refusal, so sales documents left from elsewhere would break them.
  void SetUp() override { SinDocumentosDeVenta(t); }
  // With numero 0 the document has no number yet and Insertar draws one from the series; any other
  // value is kept as given. Passing cliente 0 leaves the document without a customer, which the
  // refusal cases need.
  template <class D>
  std::unique_ptr<D> Documento(int32_t numero = 0, int32_t cliente = 1) {
    auto d = std::make_unique<D>();
    d->GetSerie()->SetSerie(1);
    d->SetNumero(numero);
    d->GetCliente()->SetCliente(cliente);
    d->GetAlmacen().SetCodigo("A01");
    return d;
  }
  std::string Textos() const { return avisos.Textos(); }
  // Notices pile up across the cases of a loop, so a loop that compares them clears this first.
  Avisos avisos;
};

// Numbers 1, 2 and 4 are taken and the counter starts at 1, so the quotation gets 3. The counter
// is then left at 4, one past the number used, even though 4 is taken: free numbers are looked for
// when a number is drawn, not when the counter is stored.
TEST_F(PedidosPresupuestos, QuotationTakesTheFirstFreeNumber) {
  t.Exec("UPDATE SERIE SET SIGPRESUPUESTOVENTA = 1 WHERE SERIE_ = 1");
  for (int n : {1, 2, 4})
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (8, 1, " + std::to_string(n) + ")");
  auto p = Documento<TPresupuesto>();
  t.Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (3, 'P')");
  p->GetPosibleCliente().SetCodigo(3);
  p->SetEstadoPresupuesto(2);
  EXPECT_EQ(p->Insertar(*s), 1);
  EXPECT_EQ(p->GetNumero(), 3);
  EXPECT_EQ(Filas("SELECT SIGPRESUPUESTOVENTA FROM SERIE WHERE SERIE_ = 1"), "4");
  // Concatenating a NULL makes the whole SQL string NULL, so both dates go through COALESCE. Dates
  // that were not set are stored as NULL, and a quotation without lines has PEDIDO 0.
  EXPECT_EQ(Filas("SELECT COALESCE(FECHAVIGENCIA,'NULL')||'|'||COALESCE(FECHAENTREGA,'NULL')||'|'||ESTADOPRESUPUESTO||"
                  "'|'||PEDIDO||'|'||POSIBLECLIENTE_||'|'||FINALIZADO FROM SALIDAALMACEN WHERE TIPO_ = 8 AND "
                  "NUMEROSALIDA_ = 3"),
            "NULL|NULL|2|0|3|N");
  // The series is padded to four digits and the number to seven.
  EXPECT_EQ(p->GetDescripcion(), "Presupuesto de Venta : 0001/0000003");
  EXPECT_EQ(Textos(), "");
}

// A quotation refused once its counter was written is raised, so that the
// caller's rollback takes the counter back; a missing warehouse is raised
// before anything is written.
TEST_F(PedidosPresupuestos, QuotationRefusalsAfterTheCounterRaise) {
  // The value before the first case serves twice: the counter must differ from it inside the
  // transaction if it was written, and equal it again after the rollback.
  const std::string contador = Filas("SELECT SIGPRESUPUESTOVENTA FROM SERIE WHERE SERIE_ = 1");
  struct Case {
    const char* name;
    const char* almacen;
    int32_t cliente;
    // The opening exclamation mark is spelt as its two UTF-8 bytes. Where the next word begins
    // with E the literal is split, because E is a hex digit and would be read as part of the
    // escape.
    const char* aviso;
    bool contadorEscrito;
  } cases[] = {
      {"no customer nor prospect", "A01", 0,
       "Save - Presupuesto de Venta: \n\n\xC2\xA1Indique un cliente/posible cliente!", true},
      {"unknown customer", "A01", 999,
       "Save - Presupuesto de Venta: \n\n\xC2\xA1"
       "El cliente indicado no existe!",
       true},
      {"unknown warehouse", "ZZZ", 1, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    auto p = Documento<TPresupuesto>(0, c.cliente);
    p->GetAlmacen().SetCodigo(c.almacen);
    EXPECT_THROW(p->Insertar(*s), Exception);
    EXPECT_EQ(Textos(), c.aviso);
    // Read before the rollback, in the same transaction, since only there can the counter write
    // still be seen.
    EXPECT_EQ(Filas("SELECT SIGPRESUPUESTOVENTA FROM SERIE WHERE SERIE_ = 1") != contador, c.contadorEscrito);
    // Stands in for the caller's rollback, and also gives the next case the same starting counter.
    t.tr.Rollback();
    EXPECT_EQ(Filas("SELECT SIGPRESUPUESTOVENTA FROM SERIE WHERE SERIE_ = 1"), contador);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM SALIDAALMACEN"), "0");
  }
}

// These orders have no number either, yet a refusal comes back as 0 with its notice instead of
// being raised as for a quotation, and no row is left.
TEST_F(PedidosPresupuestos, OrderRefusalsWriteNothing) {
  struct Case {
    const char* name;
    int32_t cliente, posible;
    double anticipo;
    const char* aviso;
  } cases[] = {
      {"no customer nor prospect", 0, 0, 0, "Save - Pedido de Venta: \n\n\xC2\xA1Indique un cliente/posible cliente!"},
      {"unknown prospect", 0, 44, 0,
       "Save - Pedido de Venta: \n\n\xC2\xA1"
       "El posible cliente indicado no existe!"},
      {"advance over the total", 1, 0, 100.01, "El anticipo no puede superar el total del documento"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    auto o = Documento<TPedidoCliente>(0, c.cliente);
    o->GetPosibleCliente().SetCodigo(c.posible);
    // The total is 100 in all three cases, so an advance of 0 passes and lets the customer checks
    // decide, while 100.01 is one cent too much.
    o->ANTICIPOTOTAL = c.anticipo;
    o->SetTotal(100);
    EXPECT_EQ(o->Insertar(*s), 0);
    EXPECT_EQ(Textos(), c.aviso);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM SALIDAALMACEN"), "0");
  }
}

// An order that is not served keeps the actual delivery date of its row;
// the expected one is stored, NULL when 0.
TEST_F(PedidosPresupuestos, OrderStoresItsDatesAndStates) {
  auto o = Documento<TPedidoCliente>(45);
  o->SetFechaPrevEntrega(EncodeDate(2026, 5, 6));
  // Set on purpose although the order is not served: the row must still show NULL for it.
  o->FECHAREALENTREGA = EncodeDate(2026, 5, 7);
  o->SetEstadoPedido(3);
  EXPECT_EQ(o->Insertar(*s), 1);
  const std::string fila =
      "SELECT COALESCE(CAST(FECHAPREVENTREGA AS DATE),'NULL')||'|'||COALESCE(FECHAREALENTREGA,'NULL')||'|'||"
      "ESTADOPEDIDO||'|'||SERVIDO||'|'||COMPRADO||'|'||POSIBLECLIENTE_ FROM SALIDAALMACEN WHERE TIPO_ = 9";
  EXPECT_EQ(Filas(fila), "2026-05-06|NULL|3|0|2|0");
  // A zero date must clear the stored one, not leave 2026-05-06 in the row.
  o->SetFechaPrevEntrega(0);
  EXPECT_EQ(o->Actualizar(*s), 1);
  EXPECT_EQ(Filas(fila), "NULL|NULL|3|0|2|0");
  EXPECT_EQ(o->GetDescripcion(), "Pedido de Venta : 0001/0000045");

  // A fresh object holding only series and number, so the states checked below can only come from
  // the row.
  TPedidoCliente leido;
  leido.GetSerie()->SetSerie(1);
  leido.SetNumero(45);
  ASSERT_EQ(leido.Cargar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(leido.GetEstadoPedido(), 3);
  EXPECT_EQ(leido.GetComprado(), 2);
}

// The served state picks the method: 0 gives the document total, 1 gives 0 without regard to the
// lines, and 2 adds up what remains of each line. For 10 ordered and 4 served at 100 plus 21 tax,
// that is 121 * 6 / 10 = 72.6.
TEST_F(PedidosPresupuestos, PendingAmountOfAnOrder) {
  struct Linea {
    double cantidad, servida, importe, iva;
  };
  struct Case {
    const char* name;
    int32_t servido;
    std::vector<Linea> lineas;
    double pendiente;
  } cases[] = {
      {"nothing served: the total", 0, {{10, 0, 100, 21}}, 121},
      {"partly served", 2, {{10, 4, 100, 21}}, 72.6},
      {"partly, every line served in full", 2, {{10, 10, 100, 21}}, 0},
      {"a line of quantity 0 has nothing pending", 2, {{0, -2, 50, 0}, {10, 4, 100, 21}}, 72.6},
      {"all served", 1, {{10, 4, 100, 21}}, 0},
  };
  t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_) VALUES (9, 1, 1)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines of the previous case would add to the sum, and their numbers, which restart at 0,
    // would be used twice.
    t.Exec("DELETE FROM LINEASALIDA");
    int n = 0;
    for (const Linea& l : c.lineas)
      t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CANTIDAD, CANT_SERVIDA, IMPORTETOTAL, "
             "IMPORTEIVA, IMPORTERECARGO) VALUES (9, 1, 1, " +
             std::to_string(n++) + ", " + std::to_string(l.cantidad) + ", " + std::to_string(l.servida) + ", " +
             std::to_string(l.importe) + ", " + std::to_string(l.iva) + ", 0)");
    TPedidoCliente o;
    o.GetSerie()->SetSerie(1);
    o.SetNumero(1);
    o.SetServido(c.servido);
    o.SetTotal(121);
    const double p = o.CalcularImportePendiente(*q);
    // The line of quantity 0 with -2 served would give 2 / 0 if its share were worked out by
    // division, so the result must be finite as well as near the expected amount.
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_NEAR(p, c.pendiente, 1e-9);
  }
}

TEST_F(PedidosPresupuestos, DeletingAnOrderTakesItsReferencesBothWays) {
  auto o = Documento<TPedidoCliente>(7);
  ASSERT_EQ(o->Insertar(*s), 1);
  t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN) VALUES (9, 1, 7, 0)");
  const char* referencias[] = {
      "(9, 1, 7, 0, 'S', 8, 1, 3, 0, 'S')",   // from the order to a quotation
      "(10, 1, 2, 0, 'S', 9, 1, 7, 0, 'S')",  // from a note to the order
      "(10, 1, 2, 1, 'S', 9, 1, 8, 0, 'S')",  // another order's: stays
  };
  // The same three links go into both tables, so the deletion has to clean each of them with the
  // order as source and as target.
  for (const char* tabla : {"REFERENCIASSALIDA", "REFERENCIASENTRADA"})
    for (const char* r : referencias)
      t.Exec(std::string("INSERT INTO ") + tabla +
             " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ES, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ES_REF) VALUES " +
             r);
  EXPECT_EQ(o->Eliminar(*s), 1);
  // RDB$DATABASE has a single row, which lets one query return both counts and both lists. The 8
  // left in each list is the link to the other order.
  EXPECT_EQ(Filas("SELECT (SELECT COUNT(*) FROM SALIDAALMACEN)||'|'||(SELECT COUNT(*) FROM LINEASALIDA)||'|'||"
                  "(SELECT LIST(NUMERO_REF) FROM REFERENCIASSALIDA)||'|'||(SELECT LIST(NUMERO_REF) FROM "
                  "REFERENCIASENTRADA) FROM RDB$DATABASE"),
            "0|0|8|8");
}

// An order line of a quotation line of 10 already ordered for 4 is of 6; the
// quotation line ends fully ordered, in memory and in its row.
TEST_F(PedidosPresupuestos, OrderFromAQuotationTakesWhatIsLeft) {
  auto p = Documento<TPresupuesto>(12);
  ASSERT_EQ(p->Insertar(*s), 1);
  // The row and the line in memory must agree on number and quantities, because the order updates
  // both.
  t.Exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, CANT_PEDIDA, PEDIDO) "
         "VALUES (8, 1, 12, 0, 'CAFE', 10, 4, 2)");
  auto l = std::make_unique<TLineaAlmacen>();
  l->GetArticulo().SetCodigo("CAFE");
  l->CANTIDAD = 10;
  l->CANT_PEDIDA = 4;
  l->PEDIDO = 2;
  l->SetNumLin(0);
  l->SetSalidaAlmacen(p.get());
  l->Propietario = p.get();
  // The line now belongs to the quotation, so the returned reference is the way to watch it
  // change.
  TLineaAlmacen& q8 = *p->AnadirLinea(std::move(l));
  // Noon is added to show that the order takes over the date without its time.
  p->FECHAENTREGA = EncodeDate(2099, 1, 2) + TDateTime(0.5);

  TPedidoCliente o;
  EXPECT_EQ(o.GenerarDesdePresupuesto(p.get(), *q), 1);
  ASSERT_EQ(o.GetNumLineas(), 1);
  // 10 - 4 leaves 6 for the order's line, which counts as ordered in full itself. The quotation's
  // line goes to 4 + 6 = 10 and its PEDIDO from 2 to 1.
  EXPECT_EQ(o.GetLinea(0).CANTIDAD, 6);
  EXPECT_EQ(o.GetLinea(0).CANT_PEDIDA, 6);
  EXPECT_EQ(q8.CANT_PEDIDA, 10);
  EXPECT_EQ(q8.PEDIDO, 1);
  EXPECT_EQ(o.FECHAPREVENTREGA.Val, EncodeDate(2099, 1, 2).Val);
  // The quotation was not saved again after its insert, so generating the order must have written
  // this row itself.
  EXPECT_EQ(Filas("SELECT CAST(CANT_PEDIDA AS INTEGER) FROM LINEASALIDA WHERE TIPO_ = 8"), "10");

  // Taken in full now: a second order gets nothing but the delivery date.
  p->SetPedido(1);
  TPedidoCliente otro;
  EXPECT_EQ(otro.GenerarDesdePresupuesto(p.get(), *q), 0);
  EXPECT_EQ(otro.GetNumLineas(), 0);
  EXPECT_EQ(otro.FECHAPREVENTREGA.Val, EncodeDate(2099, 1, 2).Val);
}

// The actual delivery date is stored only while the order is served.
TEST_F(PedidosPresupuestos, ActualDeliveryOnlyWhenServed) {
  // The order's SERVIDO follows from its lines: none served gives 0, some give 2, all give 1. With
  // 2 or 1 the update stores the date and ESTADOPEDIDO becomes 1.
  struct Case {
    const char* name;
    std::vector<int32_t> servidos;
    const char* esperado;  // SERVIDO|FECHAREALENTREGA|ESTADOPEDIDO after an update
  } cases[] = {
      {"none served", {0, 0}, "0|NULL|0"},
      {"partly served", {1, 0}, "2|2026-06-01|1"},
      {"all served", {1, 1}, "1|2026-06-01|1"},
  };
  // Orders of earlier cases stay in the table, so each case takes its own number, from 61 on, and
  // the query selects by it.
  int32_t numero = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = Documento<TPedidoCliente>(++numero);
    for (int32_t servido : c.servidos) {
      auto l = std::make_unique<TLineaAlmacen>();
      l->SERVIDO = servido;
      l->SetSalidaAlmacen(o.get());
      o->AnadirLinea(std::move(l));
    }
    o->FECHAREALENTREGA = EncodeDate(2026, 6, 1);
    ASSERT_EQ(o->Insertar(*s), 1);
    EXPECT_EQ(o->Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT SERVIDO || '|' || COALESCE(CAST(FECHAREALENTREGA AS DATE), 'NULL') || '|' || ESTADOPEDIDO "
                    "FROM SALIDAALMACEN WHERE TIPO_ = 9 AND NUMEROSALIDA_ = " +
                    std::to_string(numero)),
              c.esperado);
  }
}

// An order's own advance is stored with it, read back on load, stored once
// more by an update and removed with the order.
TEST_F(PedidosPresupuestos, OrderKeepsItsAdvance) {
  auto o = Documento<TPedidoCliente>(33);
  o->GetAnticipos().push_back(std::make_unique<TVtoAnticipoCobro>());
  // Refers into the first order, which is destroyed when o is replaced in the loop below; it must
  // not be used after that.
  TVtoAnticipoCobro& a = *o->GetAnticipos().back();
  a.Importe = 25;
  a.SetFecha(EncodeDate(2026, 5, 1));
  a.SetConceptoCartera(1);
  // The join needs both the link row and its due date row, so losing either one shows as an empty
  // result, and a duplicate as a second entry.
  const std::string anticipos =
      "SELECT CAST(V.IMPORTE AS INTEGER) || '|' || V.CONCEPTO FROM VTOANTICOBRO A JOIN VENCIMIENTO V ON "
      "V.VENCIMIENTO_ = A.VENCIMIENTO_ WHERE A.TIPO_ = 9 AND A.SERIE_ = 1 AND A.NUMEROSALIDA_ = 33";
  struct Paso {
    const char* name;
    bool actualizar;
  } pasos[] = {{"inserted", false}, {"updated", true}};
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.actualizar ? o->Actualizar(*s) : o->Insertar(*s), 1);
    EXPECT_EQ(Filas(anticipos), "25|Anticipo Pedido 0001/0000033");
    // Reloading into a new object checks what was stored, and makes the second step update an
    // advance that was read from the database, which must not store it twice.
    o = Documento<TPedidoCliente>(33);
    ASSERT_EQ(o->Cargar(*q), 1);
    q->Close();
    ASSERT_EQ(o->GetAnticipos().size(), 1u);
    EXPECT_EQ(o->GetAnticipos()[0]->Importe, 25);
    // A loaded advance must point to the order that loaded it, not to the one it was first created
    // in.
    EXPECT_EQ(o->GetAnticipos()[0]->Documento, o.get());
  }
  EXPECT_EQ(o->Eliminar(*s), 1);
  EXPECT_EQ(Filas(anticipos), "");
}

}  // namespace
