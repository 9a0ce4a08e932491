// Customer and supplier portfolios loaded from real embedded databases. The
// rows are written with plain INSERTs so that only the loaders are under
// test. The hotel seed holds one reservation deposit (due date 1, customer
// 0, type 40, collection movement 2 with USADO 0) and the advance of its
// customer order (due date 7001, customer 1, the same movement): they show
// up in every portfolio without owner.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/cartera.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/invoices/facturatpv.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "support/testdb.h"

namespace {

std::string Fecha(TDateTime d) { return FormatDateTime("yyyy-mm-dd hh:nn", d, InvariantFormat()); }

// One word per movement: the due date's kind letter and code, the
// movement's number and, after '#', the due date's instalment number.
std::string Lista(const TCartera& c) {
  std::string r;
  for (int32_t i = 0; i < c.GetNumMovimientos(); ++i) {
    const TMovimientoCartera& m = c.GetMovimiento(i);
    const TVencimiento& v = *m.Vencimiento;
    if (!r.empty()) r += ' ';
    r += std::string(1, v.GetTipo()) + std::to_string(v.Vencimiento) + "." + std::to_string(m.Numero) + "#" +
         std::to_string(v.Numero);
  }
  return r;
}

// Series/number and customer of a sales invoice.
std::string Factura(TFacturaSalidaAlmacen& f) {
  return std::to_string(f.GetSerie()->GetSerie()) + "/" + std::to_string(f.GetNumero()) + " c" +
         std::to_string(f.GetClienteDocumento().GetCliente());
}

// The invoice of a customer due date and what hangs from it.
std::string DescribirFactura(const TVencimientoCobro& v) {
  if (!v.Factura) return "none";
  EXPECT_TRUE(v.GetPropietarioFactura());
  std::string r;
  if (auto* rect = dynamic_cast<TFacturaSalidaRectificativa*>(v.Factura)) {
    r = "corrective " + Factura(*rect);
    if (rect->GetRectificada()) r += " of " + Factura(*rect->GetRectificada());
  } else {
    r = "invoice " + Factura(*v.Factura);
  }
  if (v.Factura->GetRectificativa()) r += " corrected by " + Factura(*v.Factura->GetRectificativa());
  return r + " on " + Fecha(v.Factura->GetFechaFactura());
}

// Number, till, series, customer and shift opening of a point-of-sale document.
std::string DocumentoTPV(const char* clase, const TVencimientoTPV::TOrigen& d) {
  return std::string(clase) + " " + std::to_string(d.Numero) + " till " + std::to_string(d.Caja) + " series " +
         std::to_string(d.Serie) + " c" + std::to_string(d.Cliente.GetCliente()) + " opened " + Fecha(d.FechaApertura);
}

class Portfolios : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // A due date of kind `tipo` with its opening movement NUMERO 1 on the
  // side `lado` ('C' or 'P').
  void Vencimiento(int32_t vto, const char* tipo, double importe, const char* lado) {
    ExecSQL(*s,
            {"INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE, TIPOPAGO, CONTABILIZADO)",
             "VALUES (:V, :T, '2027-01-10', 'vto', :I, 'RE', 'N')"},
            {{"V", vto}, {"T", tipo}, {"I", importe}});
    Movimiento(vto, 1, lado, importe, 0, SqlNull);
  }
  template <class Usado>
  void Movimiento(int32_t vto, int32_t numero, const char* lado, double debe, double haber, Usado usado) {
    ExecSQL(*s,
            {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER,",
             " CONTABILIZADO, USADO) VALUES (:V, :N, '2027-01-11', :T, 1, 'mov', :D, :H, 'N', :U)"},
            {{"V", vto}, {"N", numero}, {"T", lado}, {"D", debe}, {"H", haber}, {"U", usado}});
  }
  void Cobro(int32_t vto, int32_t cliente, int32_t serie, int32_t factura, int32_t plazo, const char* cobrado) {
    Vencimiento(vto, "C", 100, "C");
    ExecSQL(*s,
            {"INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO)",
             "VALUES (:V, :C, :S, :F, :N, :K)"},
            {{"V", vto}, {"C", cliente}, {"S", serie}, {"F", factura}, {"N", plazo}, {"K", cobrado}});
  }
  void FacturaVenta(int32_t serie, int32_t factura, const char* apertura) {
    ExecSQL(*s, {"INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA) VALUES (:S, :F, :A)"},
            {{"S", serie}, {"F", factura}, {"A", apertura}});
  }
  // A customer advance with its collection movement NUMERO 2 (HABER 20).
  template <class Usado>
  void Anticipo(int32_t vto, int32_t cliente, int32_t tipoDoc, int32_t numDoc, Usado usado) {
    Vencimiento(vto, "A", 20, "C");
    Movimiento(vto, 2, "C", 0, 20, usado);
    ExecSQL(*s,
            {"INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO)",
             "VALUES (:V, :C, 1, :D, :T, 1)"},
            {{"V", vto}, {"C", cliente}, {"D", numDoc}, {"T", tipoDoc}});
  }
  void TPV(int32_t vto, int32_t cliente, const char* factura, const char* ticket) {
    Vencimiento(vto, "T", 15, "C");
    t.Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, TICKET_, NUMERO, COBRADO) "
           "VALUES (" +
           std::to_string(vto) + ", " + std::to_string(cliente) + ", 1, 3, " + factura + ", " + ticket + ", 1, 'N')");
  }

  // Customer 7: invoices 1/101 and 1/102 of two instalments each (due
  // dates 11 to 14, 12 collected; 13 partly collected by a second
  // movement); advances 31 (delivery note 1/501, USADO NULL), 32 (a
  // reservation's, fully used) and 33 (a reservation's, partly used);
  // point-of-sale due dates 41 (ticket 77), 42 (no document) and 43
  // (point-of-sale invoice 104). Customer 8: invoice due date 21 and
  // point-of-sale due date 44.
  void Clientes() {
    t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (7, 'Ana')");
    t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (8, 'Bea')");
    FacturaVenta(1, 101, "2027-02-01 10:00");
    FacturaVenta(1, 102, "2027-02-02 11:00");
    FacturaVenta(1, 103, "2027-02-03 12:00");
    Cobro(11, 7, 1, 101, 1, "N");
    Cobro(12, 7, 1, 101, 2, "S");
    Cobro(13, 7, 1, 102, 1, "N");
    Movimiento(13, 2, "C", 0, 40, SqlNull);
    Cobro(14, 7, 1, 102, 2, "N");
    Cobro(21, 8, 1, 103, 1, "N");
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA) VALUES (10, 1, 501, 7, "
           "'2027-01-20')");
    Anticipo(31, 7, 10, 501, SqlNull);
    Anticipo(32, 7, 40, 1002, 20.0);
    Anticipo(33, 7, 40, 1003, 5.0);
    t.Exec("INSERT INTO TICKET (CAJA_, SERIE_, TICKET_, CLIENTE_, FECHA_APERTURA) VALUES (3, 1, 77, 7, "
           "'2027-03-01 08:00')");
    t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, FECHA_APERTURA) VALUES (1, 104, 3, '2027-03-02 09:00')");
    TPV(41, 7, "NULL", "77");
    TPV(42, 7, "NULL", "NULL");
    TPV(43, 7, "104", "NULL");
    TPV(44, 8, "NULL", "NULL");
  }

  // Supplier 'P1': purchase invoice 1/601 (due date 51, instalment 2);
  // advance 61 of goods receipt 1/701 and advance 62 of purchase order
  // 1/702 whose movement after the opening one is of the customer side.
  // Supplier 'P2': due date 52 without invoice.
  void Proveedores() {
    t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Prov Uno')");
    t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P2', 'Prov Dos')");
    t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, FECHA) VALUES (1, 601, '2027-04-01')");
    const char* pagos[] = {"(51, 'P1', 1, 601, 2)", "(52, 'P2', 1, NULL, 1)"};
    for (int32_t i = 0; i < 2; ++i) {
      Vencimiento(51 + i, "P", 70, "P");
      t.Exec(std::string("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO) VALUES ") +
             pagos[i]);
    }
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FECHA) VALUES (10, 1, 701, 'P1', "
           "'2027-04-10')");
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, FECHA) VALUES (9, 1, 702, 'P1', "
           "'2027-04-11')");
    const char* anticipos[] = {"(61, 'P1', 1, 701, 10, 1)", "(62, 'P1', 1, 702, 9, 1)"};
    const char* lados[] = {"P", "C"};
    for (int32_t i = 0; i < 2; ++i) {
      Vencimiento(61 + i, "B", 30, "P");
      Movimiento(61 + i, 2, lados[i], 30, 0, SqlNull);
      t.Exec(std::string("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) "
                         "VALUES ") +
             anticipos[i]);
    }
  }

  const TVencimiento& VencimientoDe(const TCartera& c, int32_t vto) {
    for (int32_t i = 0; i < c.GetNumMovimientos(); ++i)
      if (c.GetMovimiento(i).Vencimiento->Vencimiento == vto) return *c.GetMovimiento(i).Vencimiento;
    throw std::runtime_error("due date " + std::to_string(vto) + " not listed");
  }
};

// The pending-only filter follows the customer filter when there is one and
// opens the WHERE clause when there is none; advances and point-of-sale due
// dates follow the invoice ones. Each due date keeps its instalment number,
// not its movement's.
TEST_F(Portfolios, CustomerPortfolioListsInvoiceDueDatesThenAdvancesThenPointOfSale) {
  Clientes();
  TCliente ana;
  ana.SetCliente(7);
  TCarteraCobros deAna(ana);
  TCarteraCobros todos;  // no owner: every customer
  struct Case {
    const char* name;
    TCarteraCobros& cartera;
    bool soloPendientes;
    int filas;
    const char* lista;
  };
  const Case cases[] = {
      {"customer, pending only", deAna, true, 4,
       "C11.1#1 C13.1#1 C13.2#1 C14.1#2 A31.2#1 A32.2#1 A33.2#1 T41.1#1 T42.1#1 T43.1#1"},
      {"customer, all", deAna, false, 5,
       "C11.1#1 C12.1#2 C13.1#1 C13.2#1 C14.1#2 A31.2#1 A32.2#1 A33.2#1 T41.1#1 T42.1#1 T43.1#1"},
      {"every customer, pending only", todos, true, 5,
       "C11.1#1 C13.1#1 C13.2#1 C14.1#2 C21.1#1 A1.2#1 A31.2#1 A32.2#1 A33.2#1 A7001.2#1 T41.1#1 T42.1#1 T43.1#1 "
       "T44.1#1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading twice replaces the list instead of doubling it.
    for (int vez = 0; vez < 2; ++vez) {
      EXPECT_EQ(c.cartera.CargarMovimientos(*q, c.soloPendientes), c.filas);
      EXPECT_EQ(Lista(c.cartera), c.lista);
    }
    EXPECT_FALSE(q->Active());
  }

  // What the invoice due dates take from their row.
  const auto& doce = dynamic_cast<const TVencimientoCobro&>(VencimientoDe(deAna, 12));
  EXPECT_EQ(doce.Cobrado, 'S');
  EXPECT_EQ(doce.GetCliente().GetCliente(), 7);
  EXPECT_EQ(doce.Importe, 100);
  EXPECT_EQ(doce.TipoPago, "RE");
  EXPECT_FALSE(doce.Contabilizado);
  EXPECT_EQ(dynamic_cast<const TVencimientoCobro&>(VencimientoDe(deAna, 11)).Cobrado, 'N');

  deAna.Limpiar();
  EXPECT_EQ(deAna.GetNumMovimientos(), 0);
}

// A corrective invoice hangs the invoice it corrects; an invoice corrected
// later hangs its corrective one; both are owned by their due date.
TEST_F(Portfolios, InvoicesHangTheirCorrectiveOrRectifiedInvoice) {
  Clientes();
  t.Exec("INSERT INTO SERIE (SERIE_, RECTIFICATIVA) VALUES (2, 'S')");
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, SERIEFRA_RECTIFICADA_, NUMFRA_RECTIFICADA_) "
         "VALUES (2, 201, '2027-02-05 09:30', 1, 101)");
  Cobro(15, 7, 2, 201, 1, "N");
  Cobro(16, 7, 1, 0, 1, "N");
  t.Exec("UPDATE VENCIMIENTOCOBRO SET FACTURA_=NULL WHERE VENCIMIENTO_=16");
  TCliente ana;
  ana.SetCliente(7);
  TCarteraCobros deAna(ana);
  ASSERT_EQ(deAna.CargarMovimientos(*q, false), 7);
  struct Case {
    int32_t vto;
    const char* factura;
  };
  const Case cases[] = {
      {11, "invoice 1/101 c7 corrected by 2/201 c7 on 2027-02-01 10:00"},
      {13, "invoice 1/102 c7 on 2027-02-02 11:00"},
      {15, "corrective 2/201 c7 of 1/101 c7 on 2027-02-05 09:30"},
      {16, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vto);
    EXPECT_EQ(DescribirFactura(dynamic_cast<const TVencimientoCobro&>(VencimientoDe(deAna, c.vto))), c.factura);
  }
}

TEST_F(Portfolios, PointOfSaleDueDatesOwnTheirInvoiceOrTicket) {
  Clientes();
  TCliente ana;
  ana.SetCliente(7);
  TCarteraCobros cartera(ana);
  EXPECT_EQ(cartera.CargarVencimientosTPV(*q), 3);
  EXPECT_EQ(Lista(cartera), "T41.1#1 T42.1#1 T43.1#1");
  struct Case {
    int32_t vto;
    const char* documento;
  };
  const Case cases[] = {
      {41, "ticket 77 till 3 series 1 c7 opened 2027-03-01 08:00"},
      {42, "none"},
      {43, "invoice 104 till 3 series 1 c7 opened 2027-03-02 09:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vto);
    const auto& v = dynamic_cast<const TVencimientoTPV&>(VencimientoDe(cartera, c.vto));
    EXPECT_EQ(v.GetCliente().GetCliente(), 7);
    EXPECT_EQ(v.Cobrado, 'N');
    std::string d = "none";
    if (v.FacturaTPV) d = DocumentoTPV("invoice", *v.FacturaTPV);
    if (v.Ticket) d = (v.FacturaTPV ? d + " and " : std::string()) + DocumentoTPV("ticket", *v.Ticket);
    EXPECT_EQ(d, c.documento);
  }
  // Appends: the list is not cleared first.
  EXPECT_EQ(cartera.CargarVencimientosTPV(*q), 3);
  EXPECT_EQ(cartera.GetNumMovimientos(), 6);
}

// Only what is not fully used: a collection movement with USADO NULL has
// used nothing yet and is listed. A delivery note's advance owns the
// delivery note built for it; a reservation's gets no document.
TEST_F(Portfolios, CustomerAdvancesNotFullyUsedAndTheirDocuments) {
  Clientes();
  TCliente ana;
  ana.SetCliente(7);
  TCarteraCobros cartera(ana);
  EXPECT_EQ(cartera.CargarAnticipos(*q, true), 2);
  EXPECT_EQ(Lista(cartera), "A31.2#1 A33.2#1");

  const auto& albaran = dynamic_cast<const TVtoAnticipoCobro&>(VencimientoDe(cartera, 31));
  ASSERT_NE(albaran.Documento, nullptr);
  EXPECT_EQ(albaran.Documento->GetTipo(), 10);
  EXPECT_EQ(albaran.Documento->GetNumero(), 501);
  EXPECT_EQ(albaran.Documento->GetSerie()->GetSerie(), 1);
  EXPECT_EQ(albaran.Documento->GetClienteSalida().GetCliente(), 7);
  EXPECT_EQ(Fecha(albaran.Documento->GetFecha()), "2027-01-20 00:00");
  EXPECT_EQ(albaran.GetCliente().GetCliente(), 7);
  EXPECT_EQ(albaran.Importe, 20);

  const auto& reserva = dynamic_cast<const TVtoAnticipoCobro&>(VencimientoDe(cartera, 33));
  EXPECT_EQ(reserva.Documento, nullptr);

  EXPECT_EQ(cartera.CargarAnticipos(*q, false), 3);
  EXPECT_EQ(Lista(cartera), "A31.2#1 A33.2#1 A31.2#1 A32.2#1 A33.2#1");
}

// Purchase invoices own their invoice; a supplier advance whose later
// movement is of the customer side is counted and skipped; a payables
// portfolio has no point-of-sale due dates.
TEST_F(Portfolios, SupplierPortfolioListsPurchaseInvoicesAndAdvances) {
  Clientes();
  Proveedores();
  TProveedor p1;
  p1.SetCodigo("P1");
  TCarteraPagos cartera(p1);
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_EQ(cartera.CargarMovimientos(*q, true), 1);
    EXPECT_EQ(Lista(cartera), "P51.1#2 B61.2#1");
  }

  const auto& pago = dynamic_cast<const TVencimientoPago&>(VencimientoDe(cartera, 51));
  EXPECT_EQ(pago.GetProveedor().GetCodigo(), "P1");
  EXPECT_EQ(pago.Pagado, 'N');
  EXPECT_EQ(pago.Importe, 70);
  ASSERT_NE(pago.Factura, nullptr);
  EXPECT_TRUE(pago.GetPropietarioFactura());
  EXPECT_EQ(pago.Factura->GetNumero(), 601);
  EXPECT_EQ(pago.Factura->GetSerie()->GetSerie(), 1);
  EXPECT_EQ(pago.Factura->GetProveedor().GetCodigo(), "P1");
  EXPECT_EQ(Fecha(pago.Factura->GetFechaFactura()), "2027-04-01 00:00");

  const auto& anticipo = dynamic_cast<const TVtoAnticipoPago&>(VencimientoDe(cartera, 61));
  EXPECT_EQ(anticipo.GetProveedor().GetCodigo(), "P1");
  EXPECT_EQ(anticipo.GetProveedor().GetNombre(), "Prov Uno");
  ASSERT_NE(anticipo.Documento, nullptr);
  EXPECT_EQ(anticipo.Documento->GetNumero(), 701);
  EXPECT_EQ(anticipo.Documento->GetSerie()->GetSerie(), 1);
  EXPECT_EQ(anticipo.Documento->GetProveedor().GetCodigo(), "P1");
  EXPECT_EQ(Fecha(anticipo.Documento->GetFecha()), "2027-04-10 00:00");

  EXPECT_EQ(cartera.CargarAnticipos(*q, true), 2);
  EXPECT_EQ(Lista(cartera), "P51.1#2 B61.2#1 B61.2#1");
  EXPECT_EQ(cartera.CargarVencimientosTPV(*q), 0);
  EXPECT_EQ(cartera.GetNumMovimientos(), 3);

  TCarteraPagos todos;
  EXPECT_EQ(todos.CargarMovimientos(*q, false), 2);
  EXPECT_EQ(Lista(todos), "P51.1#2 P52.1#1 B61.2#1");
  EXPECT_EQ(dynamic_cast<const TVencimientoPago&>(VencimientoDe(todos, 52)).Factura, nullptr);
}

}  // namespace
