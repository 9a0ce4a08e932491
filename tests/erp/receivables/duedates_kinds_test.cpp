// The due dates of invoices and tickets (customer, supplier and point of
// sale) against a real embedded hotel database, whose seed already holds the
// deposit VENCIMIENTO_ 1 with its two movements.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/movimientocartera.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturatpv.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"
#include "support/filas.h"
#include "support/testdb.h"

namespace {

// A function, not a constant: the date helpers are not ready during static
// initialisation.
TDateTime FechaVto() { return EncodeDate(2027, 3, 10); }

// The members are built in the order they are declared: q and s are made from t, so t has to stay
// first, and it is also destroyed after them. The documents belong to the fixture and therefore
// outlive the due dates a test creates on them.
class DueDateKinds : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
  // The tests read and count whole tables: of the seed's due dates only the
  // deposit (code 1) stays.
  void SetUp() override { t.ExecCommitted("DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ <> 1"); }

  // The caller's documents (a due date never owns these).
  TFacturaSalidaAlmacen venta;
  TFacturaEntradaAlmacen compra;
  TFacturaTPV facturaTPV;
  TTicket ticket;

  // The rows of a SELECT: columns joined by "|", rows by ";", NULL as "NULL".
  std::string Rows(const std::string& select) {
    // Each call replaces the SQL of the shared query q, so a test cannot keep a result of its own
    // open in q across a call to Rows or Count.
    SetSQL(*q, {select});
    q->Open();
    return Unidas(::Filas(*q, "NULL"), ";");
  }
  // The argument is simply appended to the SELECT, so it may carry a WHERE clause after the table
  // name.
  int Count(const std::string& table) { return std::stoi(Rows("SELECT COUNT(*) FROM " + table)); }

  // The concept is derived from the number, so instalment 2 reads "Vto 2" and the tests can tell
  // instalments apart by either.
  static void Fill(TVencimiento& v, double importe, uint16_t numero = 1) {
    v.Fecha = FechaVto();
    v.Concepto = "Vto " + std::to_string(numero);
    v.Importe = importe;
    v.Numero = numero;
  }
  // Series and number together identify the document. Passing 0 for both makes it one that has no
  // number yet.
  static void Document(TDocumento& d, int32_t serie, int32_t numero) {
    d.GetSerie()->SetSerie(serie);
    d.SetNumero(numero);
  }
  // A till document takes its series from the till of its shift, not from a series set on the
  // document itself. The arguments 3, 4, 44, 9 mean till 3, series 4, number 44 and customer 9.
  static void TillDocument(TDocumentoCaja& d, int32_t caja, int32_t serie, int32_t numero, int32_t cliente) {
    d.GetTurno().GetCaja().SetCodigo(caja);
    d.GetTurno().GetCaja().GetSerie().SetSerie(serie);
    d.SetNumero(numero);
    d.GetClienteDocumento().SetCliente(cliente);
  }
  // The due date keeps a plain pointer to the invoice, so changes made to the invoice before
  // Insertar reach the stored row. A null pointer gives a due date without invoice.
  std::unique_ptr<TVencimientoCobro> Cobro(int32_t cliente, TFacturaSalidaAlmacen* factura, double importe,
                                           uint16_t numero = 1) {
    auto v = std::make_unique<TVencimientoCobro>();
    v->GetCliente().SetCliente(cliente);
    v->Factura = factura;
    Fill(*v, importe, numero);
    return v;
  }
  std::unique_ptr<TVencimientoPago> Pago(const std::string& proveedor, TFacturaEntradaAlmacen* factura, double importe,
                                         uint16_t numero = 1) {
    auto v = std::make_unique<TVencimientoPago>();
    v->GetProveedor().SetCodigo(proveedor);
    v->Factura = factura;
    Fill(*v, importe, numero);
    return v;
  }
  // No pointer is assigned here as in Cobro and Pago: the invoice or ticket enters itself in the
  // due date through NombrarEnVencimiento. With both null the due date has no document, which
  // Insertar refuses.
  std::unique_ptr<TVencimientoTPV> TPV(TFacturaTPV* factura, TTicket* tk, double importe, uint16_t numero = 1) {
    auto v = std::make_unique<TVencimientoTPV>();
    if (factura) factura->NombrarEnVencimiento(*v);
    if (tk) tk->NombrarEnVencimiento(*v);
    Fill(*v, importe, numero);
    return v;
  }
  // A fresh object of the stored due date's class, looked up by its code.
  template <class V>
  std::unique_ptr<V> LookUp(const V& stored, int filas) {
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value; a failed
    // lookup still hands back the object. The expected count is a parameter since it is 2 for
    // point-of-sale due dates.
    auto v = std::make_unique<V>();
    v->Vencimiento = stored.Vencimiento;
    EXPECT_EQ(v->Consultar(*q), filas);
    return v;
  }
  void Movement(int32_t vencimiento, int32_t numero, const char* tipo, double debe, double haber, const char* subtipo) {
    // Goes straight to the table, so the movement is not in the due date's Movimientos list.
    // Methods tested with it must work from the stored rows.
    ExecSQL(*s,
            {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, DEBE, HABER, SUBTIPO)",
             "VALUES (:V, :N, '2027-03-11', :T, :D, :H, :S)"},
            {{"V", vencimiento}, {"N", numero}, {"T", tipo}, {"D", debe}, {"H", haber}, {"S", subtipo}});
  }
};

TEST_F(DueDateKinds, InsertWritesTheDueDateItsOpeningMovementAndItsKindRow) {
  // The documents get different series, numbers, tills and customers, so that a value written to
  // the wrong column shows in the row.
  Document(venta, 1, 15);
  Document(compra, 2, 30);
  TillDocument(facturaTPV, 3, 4, 44, 9);
  TillDocument(ticket, 5, 6, 77, 11);
  // Each case holds a function rather than a finished object, because the due date has to be built
  // after the rollback and after the invoice got its number back.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TVencimiento>()> crear;
    // Customer and point-of-sale due dates open on DEBE with type C, supplier ones on HABER with
    // type P.
    const char* movimiento;  // TIPO_|DEBE|HABER of NUMERO 1
    const char* select;      // the kind's row
    const char* fila;
  };
  const Case cases[] = {
      {"customer without invoice", [&] { return Cobro(7, nullptr, 100); }, "C|100|0",
       "SELECT CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO FROM VENCIMIENTOCOBRO", "7|NULL|NULL|1|N"},
      {"customer with invoice", [&] { return Cobro(7, &venta, 100); }, "C|100|0",
       "SELECT CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO FROM VENCIMIENTOCOBRO", "7|1|15|1|N"},
      {"customer with an unnumbered invoice",
       [&] {
         auto v = Cobro(7, &venta, 100);
         // Clears the number after the due date took the invoice. Insertar looks at the invoice as
         // it is when writing, and series and number 0 must become NULL, not a reference to
         // invoice 0.
         Document(venta, 0, 0);
         return v;
       },
       "C|100|0", "SELECT CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO FROM VENCIMIENTOCOBRO", "7|NULL|NULL|1|N"},
      {"supplier with invoice", [&] { return Pago("P01", &compra, 100); }, "P|0|100",
       "SELECT PROVEEDOR_, SERIE_, FACTURA_, NUMERO, PAGADO FROM VENCIMIENTOPAGO", "P01|2|30|1|N"},
      {"supplier without invoice", [&] { return Pago("P01", nullptr, 100); }, "P|0|100",
       "SELECT PROVEEDOR_, SERIE_, FACTURA_, NUMERO, PAGADO FROM VENCIMIENTOPAGO", "P01|NULL|NULL|1|N"},
      // The document's customer is stored, not the due date's own.
      {"point of sale with invoice",
       [&] {
         auto v = TPV(&facturaTPV, nullptr, 100);
         v->GetCliente().SetCliente(99);
         return v;
       },
       "C|100|0", "SELECT CLIENTE_, SERIE_, CAJA_, FACTURA_, TICKET_, NUMERO, COBRADO FROM VENCIMIENTOTPV",
       "9|4|3|44|NULL|1|N"},
      {"point of sale with ticket", [&] { return TPV(nullptr, &ticket, 100); }, "C|100|0",
       "SELECT CLIENTE_, SERIE_, CAJA_, FACTURA_, TICKET_, NUMERO, COBRADO FROM VENCIMIENTOTPV", "11|6|5|NULL|77|1|N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case, which frees its code: each case expects 2 again. The check is
    // there because a transaction need not be open at this point.
    if (t.tr.InTransaction()) t.tr.Rollback();
    // Gives the invoice back the number that the unnumbered case took away.
    Document(venta, 1, 15);
    std::unique_ptr<TVencimiento> v = c.crear();
    EXPECT_EQ(v->Insertar(*s), 1);
    EXPECT_EQ(v->Vencimiento, 2);  // the seed's deposit holds 1
    EXPECT_FALSE(v->GetNuevo());
    EXPECT_EQ(Rows("SELECT TIPO, IMPORTE, CONCEPTO FROM VENCIMIENTO WHERE VENCIMIENTO_=2"),
              std::string(1, v->GetTipo()) + "|100|Vto 1");
    // The opening movement takes the due date's own concept and date, 10 March 2027, not the day
    // of the insert.
    EXPECT_EQ(Rows("SELECT NUMERO, TIPO_, DEBE, HABER, CONCEPTO, FECHA FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=2"),
              std::string("1|") + c.movimiento + "|Vto 1|10/03/2027");
    EXPECT_EQ(Rows(c.select), c.fila);
    ASSERT_EQ(v->Movimientos.size(), 1u);
    // The movement in memory must point back to the due date that holds it.
    EXPECT_EQ(v->Movimientos[0]->Vencimiento, v.get());
  }
}

// Without either document there is no kind row to write: the due date must
// raise before it writes its VENCIMIENTO row and opening movement, so that a
// caller who commits anyway is not left with a due date of no kind.
TEST_F(DueDateKinds, PointOfSaleDueDateWithoutDocumentRaisesBeforeWriting) {
  auto v = TPV(nullptr, nullptr, 100);
  // A try block instead of EXPECT_THROW, because the message is checked as well: it has to say
  // that there is no ticket either.
  try {
    v->Insertar(*s);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("ni ticket"), std::string::npos) << e.what();
  }
  // What remains is the seed's deposit with its two movements. The object is unchanged too: it has
  // received neither a code nor an opening movement.
  EXPECT_EQ(Count("VENCIMIENTO"), 1);
  EXPECT_EQ(Count("MOVIMIENTOCARTERA"), 2);
  EXPECT_EQ(Count("VENCIMIENTOTPV"), 0);
  EXPECT_EQ(v->Vencimiento, 0);
  EXPECT_TRUE(v->Movimientos.empty());
}

TEST_F(DueDateKinds, NextInstalmentNumberIsTheFirstGapOfTheInvoice) {
  Document(venta, 1, 15);
  Document(compra, 1, 15);
  TillDocument(facturaTPV, 3, 1, 15, 9);
  TFacturaSalidaAlmacen otraVenta;
  Document(otraVenta, 1, 16);
  TFacturaEntradaAlmacen otraCompra;
  Document(otraCompra, 1, 16);
  TFacturaTPV otraCaja;  // same series and number on another till
  TillDocument(otraCaja, 4, 1, 15, 9);
  struct Case {
    const char* name;
    // The second argument picks the other invoice of the same kind. Number 0 is used for due dates
    // that only ask for the next number and are not inserted.
    std::function<std::unique_ptr<TVencimiento>(uint16_t numero, bool otra)> crear;
  };
  const Case cases[] = {
      {"customer", [&](uint16_t n, bool otra) { return Cobro(7, otra ? &otraVenta : &venta, 10, n); }},
      {"supplier", [&](uint16_t n, bool otra) { return Pago("P01", otra ? &otraCompra : &compra, 10, n); }},
      {"point of sale", [&](uint16_t n, bool otra) { return TPV(otra ? &otraCaja : &facturaTPV, nullptr, 10, n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (t.tr.InTransaction()) t.tr.Rollback();
    EXPECT_EQ(c.crear(0, false)->SiguienteNumeroLibre(*q), 1);
    // The object is gone at the end of the statement, so the next number can come only from the
    // stored rows.
    c.crear(1, false)->Insertar(*s);
    c.crear(3, false)->Insertar(*s);
    c.crear(2, true)->Insertar(*s);  // another invoice's instalment does not fill the gap
    // With 1 and 3 stored the first gap is 2, not the highest number plus one. Once 2 is filled,
    // the numbers 1 to 3 are taken and the answer is 4.
    EXPECT_EQ(c.crear(0, false)->SiguienteNumeroLibre(*q), 2);
    c.crear(2, false)->Insertar(*s);
    EXPECT_EQ(c.crear(0, false)->SiguienteNumeroLibre(*q), 4);
  }
}

// The number belongs to an invoice: without one there is nothing to number,
// and the due date says so instead of reading through a null pointer.
TEST_F(DueDateKinds, NextInstalmentNumberWithoutInvoiceRaises) {
  EXPECT_THROW(Cobro(7, nullptr, 10)->SiguienteNumeroLibre(*q), Exception);
  EXPECT_THROW(Pago("P01", nullptr, 10)->SiguienteNumeroLibre(*q), Exception);
  // The ticket has a series and a number and the call still raises: for a point-of-sale due date,
  // only an invoice gives instalments their numbers.
  Document(ticket, 1, 77);
  EXPECT_THROW(TPV(nullptr, &ticket, 10)->SiguienteNumeroLibre(*q), Exception);
}

TEST_F(DueDateKinds, CustomerLookupLoadsItsInvoiceCustomerAndCollectedFlag) {
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE) VALUES (7, 'Hotel Sol', '4300007')");
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, FECHACIERRE) VALUES (1, 15, 3, '2027-02-01 18:30:00')");
  Document(venta, 1, 15);
  auto stored = Cobro(7, &venta, 125.5, 2);
  stored->Referencia = "R-1";
  stored->Insertar(*s);
  // The collected letter is set after the insert and stored by GuardarCobrado on its own; its
  // result is the number of rows changed.
  stored->Cobrado = 'S';
  EXPECT_EQ(stored->GuardarCobrado(*s), 1);

  auto v = LookUp(*stored, 1);
  EXPECT_EQ(v->Cobrado, 'S');
  EXPECT_EQ(v->Importe, 125.5);
  EXPECT_EQ(v->Numero, 2);
  EXPECT_EQ(v->Concepto, "Vto 2");
  EXPECT_EQ(v->Referencia, "R-1");
  EXPECT_EQ(v->Fecha, FechaVto());
  EXPECT_EQ(v->GetCliente().GetCliente(), 7);
  EXPECT_EQ(v->GetCliente().GetNombre(), "Hotel Sol");
  EXPECT_EQ(v->GetCliente().GetCtaContable(), "4300007");
  EXPECT_FALSE(v->GetNuevo());
  ASSERT_NE(v->Factura, nullptr);
  // The lookup builds an invoice of its own from the stored row and owns it, unlike the pointer to
  // the fixture's invoice that Cobro sets.
  EXPECT_NE(v->Factura, &venta);
  EXPECT_TRUE(v->GetPropietarioFactura());
  EXPECT_EQ(v->Factura->GetNumero(), 15);
  EXPECT_EQ(v->Factura->GetSerie()->GetSerie(), 1);
  // FACTURA holds the closing time 18:30 as well, and the invoice date must be cut to the day.
  EXPECT_EQ(v->Factura->GetFechaFactura(), EncodeDate(2027, 2, 1));
  EXPECT_EQ(v->Factura->GetClienteDocumento().GetNombre(), "Hotel Sol");
  EXPECT_EQ(v->Factura->GetTurno().GetCaja().GetCodigo(), 3);

  // Looking it up again replaces the invoice it owns.
  ASSERT_EQ(v->Consultar(*q), 1);
  EXPECT_EQ(v->Factura->GetNumero(), 15);

  // A code that is not found gives 0 and leaves the object as it was: the concept stays, no
  // invoice is made and it still counts as new.
  TVencimientoCobro missing;
  missing.Vencimiento = 999;
  missing.Concepto = "kept";
  EXPECT_EQ(missing.Consultar(*q), 0);
  EXPECT_EQ(missing.Concepto, "kept");
  EXPECT_EQ(missing.Factura, nullptr);
  EXPECT_TRUE(missing.GetNuevo());
}

TEST_F(DueDateKinds, SupplierLookupLoadsItsInvoiceSupplierAndPaidFlag) {
  t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE, CTACON) VALUES ('P01', 'Lavandería Sur', '4000001')");
  t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, FECHA, REFERENCIA) VALUES (2, 30, '2027-02-03', 'F-30')");
  Document(compra, 2, 30);
  auto stored = Pago("P01", &compra, 80);
  stored->Insertar(*s);
  stored->Pagado = 'S';
  EXPECT_EQ(stored->GuardarPagado(*s), 1);

  auto v = LookUp(*stored, 1);
  EXPECT_EQ(v->Pagado, 'S');
  EXPECT_EQ(v->Importe, 80);
  EXPECT_EQ(v->GetProveedor().GetCodigo(), "P01");
  EXPECT_EQ(v->GetProveedor().GetNombre(), "Lavandería Sur");
  EXPECT_EQ(v->GetProveedor().GetCtaCon(), "4000001");
  ASSERT_NE(v->Factura, nullptr);
  EXPECT_TRUE(v->GetPropietarioFactura());
  EXPECT_EQ(v->Factura->GetNumero(), 30);
  EXPECT_EQ(v->Factura->GetSerie()->GetSerie(), 2);
  EXPECT_EQ(v->Factura->GetFechaFactura(), EncodeDate(2027, 2, 3));
  EXPECT_EQ(v->Factura->GetReferencia(), "F-30");
  // The FACTURACOMPRA row inserted above names no supplier, so the invoice must get code and name
  // from the due date's supplier.
  EXPECT_EQ(v->Factura->GetProveedor().GetCodigo(), "P01");
  EXPECT_EQ(v->Factura->GetProveedor().GetNombre(), "Lavandería Sur");
}

TEST_F(DueDateKinds, PointOfSaleLookupCountsBothHalvesOfTheUnionAndOwnsItsDocument) {
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, CTACONTABLE) VALUES (9, 'Bar Centro', '4300009')");
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_, FECHACIERRE) VALUES (4, 44, 3, '2027-02-05 21:00:00')");
  TillDocument(facturaTPV, 3, 4, 44, 9);
  TillDocument(ticket, 5, 6, 77, 9);
  auto conFactura = TPV(&facturaTPV, nullptr, 60);
  conFactura->Insertar(*s);
  conFactura->Cobrado = 'S';
  conFactura->GuardarCobrado(*s);
  auto conTicket = TPV(nullptr, &ticket, 30);
  conTicket->Insertar(*s);

  // One due date is read, yet the result is 2, because a row is counted for each half of the
  // union. A caller who compares the result with 1 would take a due date that was found for a
  // missing one.
  auto f = LookUp(*conFactura, 2);
  EXPECT_EQ(f->Cobrado, 'S');
  EXPECT_EQ(f->Importe, 60);
  EXPECT_EQ(f->GetCliente().GetCliente(), 9);
  EXPECT_EQ(f->GetCliente().GetNombre(), "Bar Centro");
  ASSERT_NE(f->FacturaTPV, nullptr);
  // A due date read back has either the invoice or the ticket; the other pointer must stay null,
  // as it tells the two apart.
  EXPECT_EQ(f->Ticket, nullptr);
  EXPECT_EQ(f->FacturaTPV->Numero, 44);
  EXPECT_EQ(f->FacturaTPV->Caja, 3);
  EXPECT_EQ(f->FacturaTPV->Serie, 4);
  // The time 21:00 of the stored closing is dropped here as well.
  EXPECT_EQ(f->FacturaTPV->FechaCierre, EncodeDate(2027, 2, 5));
  EXPECT_EQ(f->FacturaTPV->Cliente.GetCtaContable(), "4300009");

  auto tk = LookUp(*conTicket, 2);
  EXPECT_EQ(tk->Cobrado, 'N');
  EXPECT_EQ(tk->FacturaTPV, nullptr);
  ASSERT_NE(tk->Ticket, nullptr);
  EXPECT_EQ(tk->Ticket->Numero, 77);
  EXPECT_EQ(tk->Ticket->Caja, 5);
  EXPECT_EQ(tk->Ticket->Serie, 6);
}

TEST_F(DueDateKinds, DeleteRefusesCollectedThenInvoicedThenTheBasesCases) {
  Document(venta, 12, 345);
  Document(compra, 2, 30);
  TillDocument(facturaTPV, 3, 4, 44, 9);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TVencimiento>()> crear;
    // The caption shows which check refused: the kind's own checks name collection or payment,
    // while the base's check for remitted due dates has the plain caption. The texts pad with
    // zeros, the code and number to seven digits and the series to four, so series 12 and number
    // 345 give 0012/0000345.
    const char* caption;  // nullptr: deleted without a notice
    const char* text;
  };
  const Case cases[] = {
      {"collected with invoice",
       [&] {
         auto v = Cobro(7, &venta, 10);
         // This due date is both collected and invoiced, so the text proves that the collected
         // check comes first.
         v->Cobrado = 'S';
         return v;
       },
       "Eliminar vencimiento de cobro", "No se puede eliminar un vencimiento cobrado (0000002)"},
      {"open with invoice", [&] { return Cobro(7, &venta, 10); }, "Eliminar vencimiento de cobro",
       "No se puede eliminar el vencimiento 0000002.\r\nEstá asociado a la factura 0012/0000345"},
      {"remitted without invoice",
       [&] {
         auto v = Cobro(7, nullptr, 10);
         v->Remesado = true;
         return v;
       },
       "Eliminar vencimiento", "No se puede eliminar un vencimiento remesado (0000002)"},
      {"paid supplier with invoice",
       [&] {
         auto v = Pago("P01", &compra, 10);
         v->Pagado = 'S';
         return v;
       },
       "Eliminar vencimiento de pago", "No se puede eliminar un vencimiento pagado (0000002)"},
      {"open supplier with invoice", [&] { return Pago("P01", &compra, 10); }, "Eliminar vencimiento de pago",
       "No se puede eliminar el vencimiento 0000002.\r\nEstá asociado a la factura 0002/0000030"},
      {"open customer without invoice", [&] { return Cobro(7, nullptr, 10); }, nullptr, ""},
      {"collected point of sale",
       [&] {
         // Collected and invoiced at once, and still deleted without a notice: the two refusals of
         // customer and supplier due dates do not apply to this kind.
         auto v = TPV(&facturaTPV, nullptr, 10);
         v->Cobrado = 'S';
         return v;
       },
       nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (t.tr.InTransaction()) t.tr.Rollback();
    std::unique_ptr<TVencimiento> v = c.crear();
    v->Insertar(*s);
    // Set up after the insert, so that only notices from Eliminar are captured. The scope is
    // declared after the notifier and therefore ends before the notifier is destroyed.
    CapturingNotifier notifier;
    ScopedNotifier scope(notifier);
    const int borradas = v->Eliminar(*s);
    const auto shown = notifier.Messages();
    if (c.caption) {
      EXPECT_EQ(borradas, 0);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, c.caption);
      EXPECT_EQ(shown[0].text, c.text);
      EXPECT_EQ(shown[0].kind, MsgKind::Warning);
      // A refusal leaves everything in place: the deposit and the new due date, and the deposit's
      // two movements plus the opening one.
      EXPECT_EQ(Count("VENCIMIENTO"), 2);
      EXPECT_EQ(Count("MOVIMIENTOCARTERA"), 3);
    } else {
      EXPECT_EQ(borradas, 1);
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(Count("VENCIMIENTO"), 1);
      EXPECT_EQ(Count("MOVIMIENTOCARTERA"), 2);
      // The kind's row must go with the due date. The supplier table is not counted because no
      // supplier case here ends in a deletion.
      EXPECT_EQ(Count("VENCIMIENTOCOBRO") + Count("VENCIMIENTOTPV"), 0);
    }
  }
}

TEST_F(DueDateKinds, BalanceIsTheOpeningSideLessTheOtherRoundedToCents) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TVencimiento>()> crear;
    const char* tipo;
    // The settling amount goes on the side opposite the opening one: HABER for customer and point
    // of sale, DEBE for the supplier.
    double debe, haber;  // of a second movement; none when both are 0
    double saldo;
  };
  // Each side is rounded before the subtraction: 100.004 becomes 100.00 and 39.996 becomes 40.00,
  // which leaves 60. Rounding only the difference, 60.008, would give 60.01.
  const Case cases[] = {
      {"customer 100 less 40", [&] { return Cobro(7, nullptr, 100); }, "C", 0, 40, 60},
      {"supplier 100 less 40", [&] { return Pago("P01", nullptr, 100); }, "P", 40, 0, 60},
      {"point of sale 100 less 40", [&] { return TPV(nullptr, &ticket, 100); }, "C", 0, 40, 60},
      {"each sum rounded to cents", [&] { return Cobro(7, nullptr, 100.004); }, "C", 0, 39.996, 60},
      {"nothing settled", [&] { return Pago("P01", nullptr, 55.5); }, "P", 0, 0, 55.5},
  };
  Document(ticket, 1, 77);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (t.tr.InTransaction()) t.tr.Rollback();
    std::unique_ptr<TVencimiento> v = c.crear();
    v->Insertar(*s);
    // The due date object does not know of this movement, so the balance has to be read from the
    // table.
    if (c.debe || c.haber) Movement(v->Vencimiento, 2, c.tipo, c.debe, c.haber, "F");
    EXPECT_DOUBLE_EQ(v->CalcularSaldo(*q), c.saldo);
  }
  // A due date without movements has nothing open.
  TVencimientoCobro sin;
  sin.Vencimiento = 999;
  EXPECT_EQ(sin.CalcularSaldo(*q), 0);
}

TEST_F(DueDateKinds, DeletingMovementsKeepsTheOpeningOne) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TVencimiento>()> crear;
    const char* tipo;
    int borrados;
    const char* quedan;  // NUMERO of the movements left
  };
  Document(ticket, 1, 77);
  const Case cases[] = {
      {"customer", [&] { return Cobro(7, nullptr, 100); }, "C", 2, "1"},
      {"supplier", [&] { return Pago("P01", nullptr, 100); }, "P", 2, "1"},
      // Only the point-of-sale movements: the one an advance settled stays.
      {"point of sale", [&] { return TPV(nullptr, &ticket, 100); }, "C", 1, "1;3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (t.tr.InTransaction()) t.tr.Rollback();
    std::unique_ptr<TVencimiento> v = c.crear();
    v->Insertar(*s);
    // Two movements that differ in subtype, T and F. Customer and supplier due dates lose both,
    // while the point of sale loses the T one and keeps number 3.
    Movement(v->Vencimiento, 2, c.tipo, 0, 10, "T");
    Movement(v->Vencimiento, 3, c.tipo, 0, 10, "F");
    EXPECT_EQ(v->EliminarMovimientos(*s), c.borrados);
    EXPECT_EQ(Rows("SELECT NUMERO FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + std::to_string(v->Vencimiento) +
                   " ORDER BY NUMERO"),
              c.quedan);
    EXPECT_EQ(Count("MOVIMIENTOCARTERA WHERE VENCIMIENTO_=1"), 2);  // the deposit's are not touched
  }
}

// An advance that settles an invoice or ticket due date stores the kind's
// own paid letter in the kind's own table, and the point-of-sale rule for
// the settling movement's subtype comes before the invoice one.
TEST_F(DueDateKinds, AdvanceThatSettlesTheDueDateStoresItsPaidLetter) {
  TVencimientoCobro deposito;  // stands for the seed's deposit: only its code is read
  deposito.Vencimiento = 1;
  TMvtoCarteraCobro cobro;
  TMvtoCarteraPago pago;
  // The casts give both pointers the same base type, without which the braced list would have no
  // single element type.
  for (TMovimientoCartera* m : {static_cast<TMovimientoCartera*>(&cobro), static_cast<TMovimientoCartera*>(&pago)}) {
    // The movement refers to the deposit, whose code 1 is expected in VTO_REF of the settling
    // movement.
    m->Vencimiento = &deposito;
    m->Numero = 2;
    m->Fecha = EncodeDate(2027, 3, 12);
    m->Concepto = "Anticipo";
  }
  Document(ticket, 1, 77);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TVencimiento>()> crear;
    // A reference to one of the two movements above, which therefore must live as long as the
    // cases. Customer and point of sale share the collection one.
    const TMovimientoCartera& anticipo;
    const char* letra;    // the kind's paid letter as stored
    const char* primero;  // DEBE|HABER|SUBTIPO of the first settling movement
  };
  const Case cases[] = {
      {"customer", [&] { return Cobro(7, nullptr, 100); }, cobro, "SELECT COBRADO FROM VENCIMIENTOCOBRO", "0|40|F"},
      {"supplier", [&] { return Pago("P01", nullptr, 100); }, pago, "SELECT PAGADO FROM VENCIMIENTOPAGO", "40|0|F"},
      {"point of sale", [&] { return TPV(nullptr, &ticket, 100); }, cobro, "SELECT COBRADO FROM VENCIMIENTOTPV",
       "0|40|T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (t.tr.InTransaction()) t.tr.Rollback();
    std::unique_ptr<TVencimiento> v = c.crear();
    v->Insertar(*s);
    // Takes 40 of 100, so 60 stay open and the letter remains N. The second advance takes exactly
    // those 60 and turns the letter to S, both in the object and in the kind's table.
    v->AplicarAnticipo(*q, c.anticipo, 40);
    EXPECT_EQ(v->GetCobroPago(), 'N');
    EXPECT_EQ(Rows(c.letra), "N");
    v->AplicarAnticipo(*q, c.anticipo, 60);
    EXPECT_EQ(v->GetCobroPago(), 'S');
    EXPECT_EQ(Rows(c.letra), "S");
    // Number 1 is the opening movement, so number 2 is the one written by the first advance of 40.
    EXPECT_EQ(Rows("SELECT DEBE, HABER, SUBTIPO, VTO_REF FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=2 AND NUMERO=2"),
              std::string(c.primero) + "|1");
  }
}

TEST_F(DueDateKinds, CopyOwnsCopiesOfTheDocumentsButNotThePaidLetter) {
  TillDocument(facturaTPV, 3, 4, 44, 9);
  facturaTPV.GetClienteDocumento().SetNombre("Bar Centro");
  auto origen = TPV(&facturaTPV, nullptr, 60, 2);
  // The code is set by hand; nothing in this test is stored or read, so the copy is made purely in
  // memory.
  origen->Vencimiento = 12;
  origen->Estado = 'R';
  origen->Remesado = true;
  origen->Devuelto = true;
  origen->Cobrado = 'S';
  origen->SetCID("cid-1");
  origen->GetCliente().SetCliente(9);
  origen->GetCliente().SetNombre("Bar Centro");

  TVencimientoTPV copia;
  EXPECT_EQ(&copia.Copiar(*origen), &copia);
  EXPECT_EQ(copia.Vencimiento, 12);
  EXPECT_EQ(copia.Numero, 2);
  EXPECT_EQ(copia.Importe, 60);
  EXPECT_EQ(copia.Estado, 'R');
  EXPECT_TRUE(copia.Remesado);
  EXPECT_TRUE(copia.Devuelto);
  EXPECT_EQ(copia.GetCliente().GetNombre(), "Bar Centro");
  // The collected letter and the CID are left out of the copy, which keeps N and an empty text
  // although the source has S and "cid-1".
  EXPECT_EQ(copia.Cobrado, 'N');
  EXPECT_EQ(copia.GetCID(), "");
  // The copy's document outlives the original and is not changed by it.
  origen.reset();
  // Changes the fixture's invoice to 45 after the copy was made; the copy must still say 44.
  facturaTPV.SetNumero(45);
  ASSERT_NE(copia.FacturaTPV, nullptr);
  EXPECT_EQ(copia.Ticket, nullptr);
  EXPECT_EQ(copia.FacturaTPV->Numero, 44);
  EXPECT_EQ(copia.FacturaTPV->Caja, 3);
  EXPECT_EQ(copia.FacturaTPV->Serie, 4);
  EXPECT_EQ(copia.FacturaTPV->Cliente.GetNombre(), "Bar Centro");
}

}  // namespace
