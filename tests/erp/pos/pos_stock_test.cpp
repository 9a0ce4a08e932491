// The stock a ticket moves in its till's warehouse (articles by units or
// boxes, variants, extras, kits, set-menu dishes) and puts back, and the
// amount it charges to the customer's account as a point-of-sale due date
// with the customer's balance, against a real embedded database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/menutpv.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/receivables/vencimientocobro.h"
#include "erp/tpv.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"

namespace {

class StockTicket : public PruebaConBase {
 protected:
  void SetUp() override {
    for (const char* a : {"REFRESCO", "ENSALADA", "SOPA", "PESCADO", "CAFE", "PACKBIEN", "COMBIENS", "MENUDIA"})
      t.Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + a + "', 'A01', 100)");
    t.Exec("UPDATE ARTICULO SET AFECTA_STOCK = 'S'");
  }
  // Ticket 57 (or `numero`) for customer 1, closed on 2 May 2026.
  std::unique_ptr<TTicket> Ticket(int32_t numero = 57) {
    auto k = TicketDePrueba(numero);
    k->GetClienteDocumento().SetCliente(1);
    k->FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
    return k;
  }
  TLineaVenta& Linea(TTicket& k, const char* articulo, double cantidad) {
    TLineaVenta* l = &k.AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = &k;
    l->GetArticulo().SetCodigo(articulo);
    l->GetArticulo().SetAfectaStock(true);
    l->SetCantidad(cantidad);
    return *l;
  }
  double Stock(const char* articulo) {
    return std::stod(
        Filas(std::string("SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'A01' AND ARTICULO_ = '") + articulo + "'"));
  }
  // Every stock row of the warehouse, variants' included.
  std::string Existencias() { return Filas(kExistenciasA01); }
};

// Units times the factor, or boxes as they are; the STOCK flag is neither
// read nor changed.
TEST_F(StockTicket, AnArticleMovesItsUnitsTimesTheFactorOrItsBoxes) {
  struct Caso {
    const char* nombre;
    bool porCajas;
    uint8_t flag;
    double tras;
  } casos[] = {{"units", false, 0, 82}, {"boxes", true, 1, 97}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto k = Ticket();
    TArticulo& a = Linea(*k, "REFRESCO", 3).GetArticulo();
    a.SetFactor(6);
    a.GetMagnitud().SetPorCajas(c.porCajas);
    k->SetStock(c.flag);
    int eventos = 0;
    k->OnCambio = [&](TDocumento&) { ++eventos; };
    k->AplicarStock(*s);
    EXPECT_DOUBLE_EQ(Stock("REFRESCO"), c.tras);
    k->RevertirStock(*s);
    EXPECT_DOUBLE_EQ(Stock("REFRESCO"), 100);
    EXPECT_EQ(k->GetStock(), c.flag);
    EXPECT_EQ(eventos, 2);
  }
}

// A dish moves its chosen quantity truncated toward zero with the line's
// sign, whatever the line's quantity; a line of quantity 0 too, and
// reverting puts back exactly what applying took.
TEST_F(StockTicket, MenuDishesMoveTheirWholeQuantityWithTheLinesSign) {
  struct Caso {
    const char* nombre;
    double linea, plato, factor;
    double tras;  // PESCADO after applying
  } casos[] = {{"2.7 dishes", 1, 2.7, 1, 98}, {"returned", -1, 2.7, 1, 102}, {"three menus", 3, 2.7, 1, 98},
               {"factor 2", 1, 2.7, 2, 96},   {"line of 0", 0, 2.7, 1, 98},  {"-2.7 dishes", 1, -2.7, 1, 102}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto k = Ticket();
    TLineaVenta& l = Linea(*k, "MENUDIA", c.linea);
    l.GetArticulo().SetAfectaStock(false);
    l.Menu = std::make_unique<TMenuTPV>();
    TArticulo& plato = l.Menu->NuevoGrupo().NuevoArticulo();
    plato.SetCodigo("PESCADO");
    plato.SetAfectaStock(true);
    plato.SetFactor(c.factor);
    plato.CantidadElegida = c.plato;
    k->AplicarStock(*s);
    EXPECT_DOUBLE_EQ(Stock("PESCADO"), c.tras);
    k->RevertirStock(*s);
    EXPECT_DOUBLE_EQ(Stock("PESCADO"), 100);
  }
}

// Lines read back with a variant, a pack, a combination, a set menu with a
// dish extra and an article extra: applying moves every kind of row and
// reverting restores every one.
TEST_F(StockTicket, RevertingRestoresEveryStockRowApplyingMoved) {
  const std::string cols = "ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, FACTORV";
  const std::string menu = "CODIGOMENU, GRUPO, PARTEDEMENU, ESEXTRA, ARTICULO_, CONCEPTO, CANTIDAD, FACTORV";
  const std::string extra = "ESEXTRA, NUM_LIN_REF, ARTICULO_, CONCEPTO, INCEXTRA, FACTORV, GRUPOEXTRA_";
  auto fila = [&](int n, const std::string& columnas, const std::string& valores) {
    FilaDeLinea(t, n, columnas, valores);
  };
  fila(0, cols, "'CAMISETA', 'Camiseta', 2, 15, 1");
  ValorDeLinea(t, 0, "COLOR", "A");
  ValorDeLinea(t, 0, "TALLA", "M");
  fila(1, cols, "'PACKBIEN', 'Pack', 1, 20, 1");
  fila(2, cols + ", COMBINADO_", "'COMBIENS', 'Combinado', 2, 9.5, 1, 'COMBIENS'");
  fila(3, cols + ", CODIGOMENU", "'MENUDIA', 'Menu', 1, 15, 1, 'MENUDIA'");
  fila(4, menu, "'MENUDIA', 'Primeros', 'S', 0, 'SOPA', 'Sopa', 1, 1");
  fila(5, menu + ", NUM_LIN_REF", "'MENUDIA', 'Primeros', 'S', 1, 'CAFE', 'Cafe', 1, 1, 4");
  fila(6, cols, "'REFRESCO', 'Refresco', 3, 2.5, 1");
  fila(7, extra, "1, 6, 'CAFE', 'Cafe', 0.5, 1, 'CAFE'");
  auto k = Ticket();
  k->CargarLineas(*q);
  ASSERT_EQ(k->GetLineas().size(), 5u);
  ASSERT_NE(k->GetLinea(0)->GetArticulo().GetDesgloses().GetSeleccionado(), nullptr);
  ASSERT_TRUE(k->GetLinea(1)->EsKit);
  ASSERT_TRUE(k->GetLinea(2)->EsKit);
  const std::string antes = Existencias();
  k->AplicarStock(*s);
  EXPECT_EQ(Filas("SELECT CAST(STOCK AS INTEGER) FROM DESG_ALMACEN WHERE ALMACEN_ = 'A01' AND DESGLOSE_ = 3"), "8");
  // The pack's salad and two drinks, the combination's two of each, three
  // drinks sold alone; the soup of the menu; a coffee on the soup, three on
  // the drinks.
  EXPECT_DOUBLE_EQ(Stock("ENSALADA"), 97);
  EXPECT_DOUBLE_EQ(Stock("REFRESCO"), 93);
  EXPECT_DOUBLE_EQ(Stock("SOPA"), 99);
  EXPECT_DOUBLE_EQ(Stock("CAFE"), 96);
  EXPECT_NE(Existencias(), antes);
  k->RevertirStock(*s);
  EXPECT_EQ(Existencias(), antes);
}

// ---------------------------------------------------------------- on account

class CuentaTicket : public StockTicket {
 protected:
  void SetUp() override { t.Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 30, SALDO = 70 WHERE CLIENTE_ = 1"); }
  std::string Cliente(int32_t codigo = 1) {
    return Filas("SELECT CAST(DEBE AS INTEGER) || '/' || CAST(HABER AS INTEGER) || '/' || CAST(SALDO AS INTEGER) FROM "
                 "CLIENTE WHERE CLIENTE_ = " +
                 std::to_string(codigo));
  }
  std::string Vencimientos() {
    return Filas(
        "SELECT CAST(V.IMPORTE AS INTEGER) || ':' || V.CONCEPTO || ':' || T.CLIENTE_ || ':' || T.NUMERO || ':' || "
        "V.FECHA FROM VENCIMIENTO V JOIN VENCIMIENTOTPV T ON T.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE T.CAJA_ = 2 AND "
        "T.SERIE_ = 1 AND T.TICKET_ = 57");
  }
  // What an update of the ticket does with its due date.
  void Rehacer(TTicket& k, double cuenta) {
    k.EliminarVencimientos(*s);
    if (cuenta == 0) return;
    k.CrearVencimiento(cuenta);
    EXPECT_EQ(k.GuardarVencimiento(*s), 1);
  }
};

TEST_F(CuentaTicket, TheAmountOnAccountBecomesADueDateAndMovesTheBalance) {
  struct Paso {
    double cuenta;
    const char* vencimientos;
    const char* cliente;
  } pasos[] = {
      {50, "50:Vto. Ticket: 002/0001/0000057:1:1:2026-05-02", "150/30/120"},
      {50, "50:Vto. Ticket: 002/0001/0000057:1:1:2026-05-02", "150/30/120"},
      {20, "20:Vto. Ticket: 002/0001/0000057:1:1:2026-05-02", "120/30/90"},
      {0, "", "100/30/70"},
  };
  auto k = Ticket();
  ASSERT_EQ(k->GetClienteDocumento().Consultar(*q), 1);
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.cuenta);
    Rehacer(*k, p.cuenta);
    EXPECT_EQ(Vencimientos(), p.vencimientos);
    EXPECT_EQ(Cliente(), p.cliente);
    if (p.cuenta != 0) {
      EXPECT_DOUBLE_EQ(k->GetClienteDocumento().DEBE, 100 + p.cuenta);
    }

    auto leido = Ticket();
    EXPECT_EQ(leido->CargarVencimientos(*q), p.cuenta != 0 ? 1 : 0);
    EXPECT_FALSE(q->Active());
    if (p.cuenta == 0) {
      EXPECT_EQ(leido->GetVencimiento(), nullptr);
      continue;
    }
    ASSERT_NE(leido->GetVencimiento(), nullptr);
    EXPECT_DOUBLE_EQ(leido->GetVencimiento()->Importe, p.cuenta);
    EXPECT_EQ(leido->GetVencimiento()->Concepto, "Vto. Ticket: 002/0001/0000057");
    EXPECT_EQ(leido->GetVencimiento()->GetCliente().GetCliente(), 1);
    ASSERT_NE(leido->GetVencimiento()->Ticket, nullptr);
    EXPECT_EQ(leido->GetVencimiento()->Ticket->Numero, 57);
  }
}

// Without a due date nothing is stored, and removing none leaves every
// customer alone (customer 0 included, whatever its stored balance).
TEST_F(CuentaTicket, WithoutADueDateNothingIsStoredAndNoCustomerMoves) {
  t.Exec("UPDATE OR INSERT INTO CLIENTE (CLIENTE_, NOMBRE, DEBE, HABER, SALDO) VALUES (0, 'Contado', 5, 1, 99) "
         "MATCHING (CLIENTE_)");
  auto k = Ticket();
  EXPECT_EQ(k->CargarVencimientos(*q), 0);
  EXPECT_EQ(k->GetVencimiento(), nullptr);
  EXPECT_EQ(k->GuardarVencimiento(*s), 0);
  k->EliminarVencimientos(*s);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTOTPV"), "0");
  EXPECT_EQ(Cliente(0), "5/1/99");
  EXPECT_EQ(Cliente(1), "100/30/70");
}

// Each ticket adds its amount to the stored balance, not to the one it read.
TEST_F(CuentaTicket, TwoTicketsOfOneCustomerReadBeforeEitherKeepBothAmounts) {
  auto a = Ticket(57), b = Ticket(58);
  for (TTicket* k : {a.get(), b.get()}) ASSERT_EQ(k->GetClienteDocumento().Consultar(*q), 1);
  a->CrearVencimiento(10);
  b->CrearVencimiento(15);
  EXPECT_EQ(a->GuardarVencimiento(*s), 1);
  EXPECT_EQ(b->GuardarVencimiento(*s), 1);
  EXPECT_EQ(Cliente(), "125/30/95");
  EXPECT_DOUBLE_EQ(b->GetClienteDocumento().DEBE, 125);
  a->EliminarVencimientos(*s);
  EXPECT_EQ(Cliente(), "115/30/85");
}

}  // namespace
