// Point-of-sale invoices against a real embedded database: numbering in the
// till's series, the row with its lines, payment split, due date and
// TicketBAI record stored and read back, the due date rebuilt from CUENTA
// with the customer's balance, the refused and the plain delete, totals,
// set menus, extras and variants read back, an empty entry of the line list
// skipped, a cancelling line that names a line not read, and the stock a
// line moves.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/menutpv.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/documents/lineaventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/filas.h"
#include "erp/invoices/facturatpv.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "erp/tpv.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

// A till invoice is built in memory, stored, and then checked both through raw SQL and through a
// second object loaded by key. The helpers keep these two sides apart: Factura and Linea fill an
// object without touching the database, while Leida, Debe and Vencimientos look at what was
// stored. Tests that loop over cases share one database, so they either reset the rows themselves
// or depend on each case restoring what it changed.
class FacturaTPV : public PruebaConBase {
 protected:
  // Invoice `numero` of till 1, series 2 (shift 3, warehouse A01), seller
  // 0001 and customer 1, closed on 2 May 2026, with one line of two soft
  // drinks at 2.50 plus 10% VAT.
  std::unique_ptr<TFacturaTPV> Factura(int32_t numero = 15) {
    auto f = std::make_unique<TFacturaTPV>();
    f->SetNumero(numero);
    TCaja& caja = f->GetTurno().GetCaja();
    caja.SetCodigo(1);
    caja.GetSerie().SetSerie(2);
    caja.GetAlmacen().SetCodigo("A01");
    f->GetTurno().SetCodigo(3);
    f->GetTurno().SetFechaApertura(EncodeDateTime(2026, 5, 2, 8, 0, 0));
    f->GetVendedor().SetVendedor("0001");
    f->GetVendedor().SetNombre("Recepci\xC3\xB3n");
    TCliente& cliente = f->GetClienteDocumento();
    cliente.SetCliente(1);
    cliente.SetNombre("Cliente habitual");
    cliente.SetApellido1("Uno");
    cliente.SetApellido2("Dos");
    cliente.SetNif("12345678Z");
    f->FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
    Linea(*f, "REFRESCO", 2, 2.5);
    return f;
  }
  // Base and total are both quantity times price, and the VAT is a tenth of that: 2 at 2.50 gives
  // 5, 5 and 0.50. Tests that check totals overwrite these amounts afterwards. The returned
  // reference points to a line the invoice owns, so it dies with the invoice or when its lines are
  // cleared.
  TLineaVenta& Linea(TFacturaTPV& f, const char* articulo, double cantidad, double precio) {
    TLineaVenta* l = &f.AgregarLinea(std::make_unique<TLineaVenta>());
    // The line keeps a plain pointer back to its invoice, which therefore must stay at the same
    // address; holding the invoice in a unique_ptr ensures that even when the pointer is moved.
    l->Propietario = &f;
    l->GetArticulo().SetCodigo(articulo);
    l->SetConcepto(articulo);
    l->SetCantidad(cantidad);
    l->SetPrecio(precio);
    l->SetBase(cantidad * precio);
    l->SetPorIva(10);
    l->SetCuantiaIva(cantidad * precio / 10);
    l->SetImporteTotal(cantidad * precio);
    return *l;
  }
  // An item of payment method `codigo` (as stored) in the invoice's split.
  void Pago(TFacturaTPV& f, int32_t codigo, double importe) { AnadirPago(f, *q, codigo, importe); }
  // A fresh invoice object of the same key, loaded.
  std::unique_ptr<TFacturaTPV> Leida(int32_t numero = 15) {
    // Just the key is filled in, so whatever else a test finds in the object was put there by
    // Cargar or by default.
    auto f = std::make_unique<TFacturaTPV>();
    f->SetNumero(numero);
    f->GetTurno().GetCaja().SetCodigo(1);
    f->GetTurno().GetCaja().GetSerie().SetSerie(2);
    // ASSERT_EQ would not compile here, because it returns without a value from a function that
    // must return one.
    EXPECT_EQ(f->Cargar(*q), 1);
    return f;
  }
  // COALESCE turns a NULL balance into 0, as std::stod needs a number to parse.
  double Debe() { return std::stod(Filas("SELECT COALESCE(DEBE, 0) FROM CLIENTE WHERE CLIENTE_ = 1")); }
  // Gives amount, concept and customer of the due dates tied to invoice 15, for example 25:Vto.
  // Fac TPV: 001/0002/0000015:1, or an empty text when there are none.
  std::string Vencimientos() {
    return Filas(
        "SELECT CAST(V.IMPORTE AS INTEGER) || ':' || V.CONCEPTO || ':' || T.CLIENTE_ FROM VENCIMIENTO V JOIN VENCIMIENTOTPV T ON "
        "T.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE T.SERIE_ = 2 AND T.CAJA_ = 1 AND T.FACTURA_ = 15 ORDER BY T.NUMERO");
  }
  Avisos avisos;
};

TEST_F(FacturaTPV, NumbersFromOneOverTheTillSeries) {
  // The lowest free number from 1 up is expected: with 0, 1 and 3 taken it is 2, and with 1, 2 and
  // 3 taken it is 4. A stored 0 does not count as a start, so 0 alone gives 1.
  struct Caso {
    const char* nombre;
    std::vector<int32_t> numeros;
    int32_t siguiente;
  } casos[] = {{"none", {}, 1}, {"0 only", {0}, 1}, {"gap after 0", {0, 1, 3}, 2}, {"no gap", {1, 2, 3}, 4}};
  // Another series' invoices take no number of this one.
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_) VALUES (3, 1, 1)");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM FACTURA WHERE SERIE_ = 2");
    for (int32_t n : c.numeros)
      t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_, CAJA_) VALUES (2, " + std::to_string(n) + ", 1)");
    // Starting from 99 shows that SiguienteNumero also sets the number on the invoice, besides
    // returning it.
    auto f = Factura(99);
    EXPECT_EQ(f->SiguienteNumero(*q), c.siguiente);
    EXPECT_EQ(f->GetNumero(), c.siguiente);
  }
}

TEST_F(FacturaTPV, StoresAndReadsBackRowLinesSplitDueDateAndRecord) {
  const double debe = Debe();
  t.Exec("INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (777, 'FT', 2, 15, 'TBAI-1')");
  auto f = Factura();
  // Three quarters of a day is 18:00 with no date part. The query on the NULL columns below
  // includes HORAIMPCUENTA, so such a value must be stored as NULL.
  f->HORAIMPCUENTA = TDateTime(0.75);  // a time only
  f->CONTADO = 10;
  f->TARJETA = 15;
  f->CUENTA = 25;
  f->SetTicketBaiId(777);
  Pago(*f, 1, 10);
  Pago(*f, 2, 15);
  // The due date exists only in memory until Insertar stores it and adds its 25 to the customer's
  // balance.
  f->CrearVencimiento(f->CUENTA);
  EXPECT_EQ(f->Insertar(*s), 1);
  EXPECT_FALSE(f->GetNuevo());

  EXPECT_EQ(
      Filas(
          "SELECT CAST(OTRASFP AS INTEGER) || ':' || CAJA_ || ':' || TURNO || ':' || ALMACEN_ || ':' || NUMLINEAS || ':' || "
          "APELLIDOSCLI || ':' || TIPO_FACTURA || ':' || VALIDADO FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"),
      "25:1:3:A01:1:Uno Dos:1:N");
  // No table position, loyalty card or printing date: NULL.
  EXPECT_EQ(Filas("SELECT COALESCE(LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, "
                  "HORAIMPCUENTA, ID_TERMINAL, ID) FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"),
            "<null>");
  // Split entries are numbered from 0 in the order they were added. Method 1 carries an accounting
  // code and method 2 has none, shown as a dash.
  EXPECT_EQ(
      Filas(
          "SELECT NUMERO || ':' || FORMAPAGO_ || ':' || CAST(IMPORTE AS INTEGER) || ':' || COALESCE(CTACONTABLEFP, '-') "
          "FROM FACTURA_FP WHERE SERIE_ = 2 AND FACTURA_ = 15 ORDER BY NUMERO"),
      "0:1:10:5700000000|1:2:15:-");
  EXPECT_EQ(Vencimientos(), "25:Vto. Fac TPV: 001/0002/0000015:1");
  EXPECT_DOUBLE_EQ(Debe(), debe + 25);

  auto leida = Leida();
  EXPECT_EQ(leida->GetTurno().GetCodigo(), 3);
  EXPECT_EQ(leida->GetTurno().GetCaja().GetAlmacen().GetCodigo(), "A01");
  EXPECT_EQ(leida->GetVendedor().GetNombre(), "Recepci\xC3\xB3n");
  EXPECT_EQ(leida->GetClienteDocumento().NIF, "12345678Z");
  EXPECT_EQ(leida->GetLocalizador().GetCodigo(), "");
  EXPECT_DOUBLE_EQ(leida->CUENTA, 25);
  EXPECT_DOUBLE_EQ(leida->TARJETA, 15);
  ASSERT_EQ(leida->GetLineas().size(), 1u);
  EXPECT_EQ(leida->GetLinea(0)->GetArticulo().GetCodigo(), "REFRESCO");
  EXPECT_DOUBLE_EQ(leida->GetLinea(0)->CANTIDAD, 2);
  // The two payments of 10 and 15 add up to the 25 checked next.
  ASSERT_EQ(leida->GetFormasPago()->GetNumElementos(), 2);
  EXPECT_DOUBLE_EQ(leida->GetFormasPago()->GetTotal(), 25);
  // The assertion must stop the test here, since the next line dereferences the pointer.
  ASSERT_NE(leida->GetVencimiento(), nullptr);
  EXPECT_DOUBLE_EQ(leida->GetVencimiento()->Importe, 25);
  ASSERT_NE(leida->GetTicketBai(), nullptr);
  EXPECT_EQ(leida->GetTicketBai()->IdTBai, "TBAI-1");
  EXPECT_TRUE(leida->GetNuevo());  // a load leaves the flags

  // A key with no row makes Cargar return 0 and leaves the payment split empty, without an
  // exception.
  auto ausente = std::make_unique<TFacturaTPV>();
  ausente->SetNumero(16);
  ausente->GetTurno().GetCaja().GetSerie().SetSerie(2);
  EXPECT_EQ(ausente->Cargar(*q), 0);
  EXPECT_EQ(ausente->GetFormasPago()->GetNumElementos(), 0);
}

TEST_F(FacturaTPV, ReadsTheSeededInvoiceOfTill9) {
  TFacturaTPV f;
  f.SetNumero(101);
  // The till is left unset, so the 9 checked below has to come from the stored row.
  f.GetTurno().GetCaja().GetSerie().SetSerie(9);
  ASSERT_EQ(f.Cargar(*q), 1);
  EXPECT_EQ(f.GetTurno().GetCaja().GetCodigo(), 9);
  ASSERT_EQ(f.GetLineas().size(), 1u);
  EXPECT_DOUBLE_EQ(f.GetLinea(0)->BASE, 5);
  ASSERT_EQ(f.GetFormasPago()->GetNumElementos(), 2);
  EXPECT_DOUBLE_EQ(f.GetFormasPago()->GetTotal(), 5.5);
  EXPECT_EQ(f.GetVencimiento(), nullptr);
  ASSERT_NE(f.GetTicketBai(), nullptr);
  EXPECT_EQ(f.GetTicketBai()->IdTBai, "TBAI-9-1");
}

// The balance is compared with the starting one plus the current CUENTA, not a running sum. Going
// from 25 to 30 must therefore add 5, and going to 0 must remove the due date and its whole
// amount.
TEST_F(FacturaTPV, UpdateRebuildsTheDueDateFromCuentaAndTheBalanceFollows) {
  const double debe = Debe();
  auto f = Factura();
  ASSERT_EQ(f->Insertar(*s), 1);
  struct Paso {
    double cuenta;
    const char* vencimientos;
  } pasos[] = {{25, "25:Vto. Fac TPV: 001/0002/0000015:1"}, {30, "30:Vto. Fac TPV: 001/0002/0000015:1"}, {0, ""}};
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.cuenta);
    f->CUENTA = p.cuenta;
    EXPECT_EQ(f->Actualizar(*s), 1);
    EXPECT_EQ(Vencimientos(), p.vencimientos);
    EXPECT_DOUBLE_EQ(Debe(), debe + p.cuenta);
  }
}

// The single-column updates: the TicketBAI id only on the invoice's own till,
// the cash, change and remarks, and e-mail flag on the number and series.
TEST_F(FacturaTPV, SingleColumnUpdatesFindTheirRow) {
  ASSERT_EQ(Factura()->Insertar(*s), 1);
  // The second case uses the same number and series from till 2. Its TicketBAI update must touch
  // no row, while the others still find theirs.
  struct Caso {
    const char* nombre;
    int32_t caja;
    int filasTicketBai, filasColumna;
  } casos[] = {{"own till", 1, 1, 1}, {"another till", 2, 0, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto f = Factura();
    f->GetTurno().GetCaja().SetCodigo(c.caja);
    // The id differs by till, 41 for the first case and 42 for the second. The final query reads
    // 41, which proves that the second case did not overwrite it.
    f->SetTicketBaiId(40 + c.caja);
    f->CONTADO = 7.5;
    f->CAMBIO = 2.5;
    f->OBSERVACIONES = "Mesa 4";
    f->SetEnviadoEmail(1);
    EXPECT_EQ(f->GuardarTicketBaiId(*s), c.filasTicketBai);
    EXPECT_EQ(f->GuardarContado(*s), c.filasColumna);
    EXPECT_EQ(f->GuardarCambio(*s), c.filasColumna);
    EXPECT_EQ(f->GuardarEnviadoEmail(*s), c.filasColumna);
  }
  // Multiplying by 10 keeps one decimal through the integer cast, so 7.5 reads as 75 and 2.5 as
  // 25. The e-mail flag set as 1 is stored as S.
  EXPECT_EQ(Filas("SELECT TICKETBAI_ID || ':' || CAST(CONTADO * 10 AS INTEGER) || ':' || CAST(CAMBIO * 10 AS INTEGER) "
                  "|| ':' || OBSERVACIONES || ':' || ENVIADO_EMAIL FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"),
            "41:75:25:Mesa 4:S");
}

TEST_F(FacturaTPV, AnEmptyEntryOfTheLineListIsSkippedWhenStoring) {
  struct Caso {
    const char* nombre;
    size_t hueco;  // where the empty entry stands among the three
  } casos[] = {{"first", 0}, {"between", 1}, {"last", 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM LINEAFACTURA");
    t.Exec("DELETE FROM FACTURA WHERE SERIE_ = 2");
    auto f = Factura();
    Linea(*f, "CAMISETA", 1, 15);
    auto& lineas = f->GetLineas();
    // The list holds two real lines, so positions 0, 1 and 2 put the null before, between and
    // after them; position 2 is the end of the vector, where inserting is still valid.
    lineas.insert(lineas.begin() + std::ptrdiff_t(c.hueco), nullptr);
    ASSERT_EQ(f->Insertar(*s), 1);
    // Line numbers must run 0, 1 without a gap wherever the null stands. The same query is
    // repeated after Actualizar, which meets the null again because it is still in the list.
    const std::string guardadas =
        "SELECT NUM_LIN || ':' || TRIM(ARTICULO_) FROM LINEAFACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15 ORDER BY NUM_LIN";
    EXPECT_EQ(Filas(guardadas), "0:REFRESCO|1:CAMISETA");
    // The row counts the lines, not the entries.
    EXPECT_EQ(Filas("SELECT NUMLINEAS FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"), "2");
    EXPECT_EQ(f->Actualizar(*s), 1);
    EXPECT_EQ(Filas(guardadas), "0:REFRESCO|1:CAMISETA");
    EXPECT_EQ(Leida()->GetLineas().size(), 2u);
  }
}

TEST_F(FacturaTPV, TwoInvoicesOfOneCustomerReadBeforeEitherKeepBothAmounts) {
  const double debe = Debe();
  // Both invoices hold their own copy of the customer, made before either is stored. If each
  // insert wrote its own copy plus its amount, the second would leave only 15 more instead of 10 +
  // 15 = 25.
  auto a = Factura(15), b = Factura(16);
  a->CrearVencimiento(10);
  b->CrearVencimiento(15);
  ASSERT_EQ(a->Insertar(*s), 1);
  ASSERT_EQ(b->Insertar(*s), 1);
  EXPECT_DOUBLE_EQ(Debe(), debe + 25);
  // The second invoice's copy must also show the first one's 10 once it has been stored.
  EXPECT_DOUBLE_EQ(b->GetClienteDocumento().DEBE, debe + 25);
}

TEST_F(FacturaTPV, DeleteIsRefusedWhileADueDateIsCollectedOrRemitted) {
  struct Caso {
    const char* nombre;
    // Null means that nothing happens to the due date, and then the delete must go through.
    const char* cambio;  // what happens to the due date first
    int filas;
    const char* aviso;
  } casos[] = {
      {"remitted", "UPDATE VENCIMIENTO SET REMESADO = 'S'", 0,
       "No se puede eliminar la factura 0002/0000015 ya que tiene vencimientos cobrados y/o remesados"},
      {"collected",
       "INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, HABER) SELECT VENCIMIENTO_, 2, 25 FROM "
       "VENCIMIENTOTPV",
       0, "No se puede eliminar la factura 0002/0000015 ya que tiene vencimientos cobrados y/o remesados"},
      {"open", nullptr, 1, ""},
  };
  const double debe = Debe();
  // Refused deletes leave their rows and the raised balance behind, so each pass clears both
  // before storing invoice 15 again. Without this the next insert would meet the same key.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM VENCIMIENTO");
    t.Exec("DELETE FROM FACTURA_FP");
    t.Exec("DELETE FROM LINEAFACTURA");
    t.Exec("DELETE FROM FACTURA WHERE SERIE_ = 2");
    t.Exec("UPDATE CLIENTE SET DEBE = " + std::to_string(debe) + " WHERE CLIENTE_ = 1");
    // Notices from the previous case would otherwise mix with the text compared below.
    avisos.Clear();
    auto f = Factura();
    Pago(*f, 1, 25);
    f->CrearVencimiento(25);
    ASSERT_EQ(f->Insertar(*s), 1);
    if (c.cambio) t.Exec(c.cambio);
    EXPECT_EQ(f->Eliminar(*s), c.filas);
    EXPECT_EQ(avisos.Textos(), c.aviso);
    // A refusal must leave all four tables as they were, with one row in each, and a successful
    // delete must empty all four for this invoice. A mixture would mean a half-deleted invoice.
    const std::string queda = c.filas ? "0" : "1";
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"), queda);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURA_FP WHERE SERIE_ = 2 AND FACTURA_ = 15"), queda);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM LINEAFACTURA WHERE SERIE_ = 2 AND FACTURA_ = 15"), queda);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE SERIE_ = 2 AND FACTURA_ = 15"), queda);
    if (c.filas) {
      // Deleting an open due date of 25 takes the same 25 back off the customer.
      EXPECT_DOUBLE_EQ(Debe(), debe);
    }
  }
}

TEST_F(FacturaTPV, TotalsTakeTheCustomerDiscountOrTheGroupedTickets) {
  // With a 10% discount, a base of 100 loses 10 and becomes 90, the VAT is 21% of 90 = 18.9, and
  // the total is 108.9. A grouped ticket of base 90 and discount 10 leads to the same amounts.
  // When the lines add up to 0, the percentage is expected to be 0 while the amounts still come
  // from the ticket.
  struct Caso {
    const char* nombre;
    double dto;
    double lineaBase;              // one line of that base at 21% VAT
    double ticketBase, ticketDto;  // a grouped ticket, when its base is not 0
    double porDto, importeDto, base, iva, total;
  } casos[] = {
      {"customer discount 10", 10, 100, 0, 0, 10, 10, 90, 18.9, 108.9},
      {"no discount", 0, 100, 0, 0, 0, 0, 100, 21, 121},
      {"grouped ticket with discount", 0, 100, 90, 10, 10, 10, 90, 18.9, 108.9},
      {"grouped ticket, lines adding up to 0", 0, 0, 90, 10, 0, 10, 90, 18.9, 108.9},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto f = Factura();
    // Factura already adds a soft drink line, which would distort the totals.
    f->LimpiarLineas();
    TLineaVenta& l = Linea(*f, "REFRESCO", 1, c.lineaBase);
    l.SetCuantiaIva(c.lineaBase * 0.21);
    l.SetImporteTotal(c.lineaBase * 1.21);
    f->GetClienteDocumento().DTO = c.dto;
    f->BONIFICACION = 0.9;
    // The invoice's list receives the address of this object, so it has to be alive when
    // CalcularTotales runs.
    TFacturaTPV ticket;
    if (c.ticketBase != 0) {
      ticket.SUBTOTAL = c.ticketBase;
      ticket.CUANTIAIVA = c.ticketBase * 0.21;
      ticket.IMPORTEDTO = c.ticketDto;
      f->GetTicketsAgrupados().push_back(&ticket);
    }
    f->CalcularTotales(*q);
    // The rounding mode is state of the whole thread. A calculation that changed it and did not
    // put it back would alter later arithmetic elsewhere.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_NEAR(f->PORDTO, c.porDto, 1e-9);
    EXPECT_NEAR(f->IMPORTEDTO, c.importeDto, 1e-9);
    EXPECT_NEAR(f->SUBTOTAL, c.base, 1e-9);
    EXPECT_NEAR(f->CUANTIAIVA, c.iva, 1e-9);
    EXPECT_NEAR(f->GetTotal(), c.total, 1e-9);
    // The allowance of 0.9 lowers the amount to pay but not the total: 108.9 stays as total and
    // 108 is due.
    EXPECT_NEAR(f->APAGAR, c.total - 0.9, 1e-9);
  }
}

// The invoice made from a ticket totals what the ticket totals, to the last
// bit: both round half away from zero in the ordinary direction.
TEST_F(FacturaTPV, TheSameSaleTotalsAlikeOnTheTicketAndOnItsInvoice) {
  // 1.005 and 0.285 have no exact binary form and are held slightly below those values, so they
  // round to 1.00 and 0.28. The last two rows would be 4.785 and 3.915 in exact decimals, and the
  // lower cent is expected there too.
  struct Caso {
    const char* nombre;
    double precio, iva, dto;
    double total;  // on both
  } casos[] = {
      {"1.005 without VAT", 1.005, 0, 0, 1.00},
      {"0.285 without VAT", 0.285, 0, 0, 0.28},
      {"4.35 with 10% VAT", 4.35, 10, 0, 4.78},
      {"4.35 with a 10% discount", 4.35, 0, 10, 3.91},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = TicketDePrueba();
    ticket->GetClienteDocumento().DTO = c.dto;
    TLineaVenta* l = &ticket->AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = ticket.get();
    l->GetArticulo().SetCodigo("REFRESCO");
    // The ticket works out its VAT from the article's rate, while the invoice line below is given
    // finished amounts.
    l->GetArticulo().GetIvaVenta().SetIva(c.iva);
    l->SetCantidad(1);
    l->SetPrecio(c.precio);
    // This has to run before the copy below, which takes the line amounts as the ticket leaves
    // them.
    ticket->CalcularTotales(*q);

    auto f = Factura();
    f->LimpiarLineas();
    TLineaVenta& copia = Linea(*f, "REFRESCO", 1, c.precio);
    // These three setters replace the amounts that Linea derived with its fixed 10% VAT.
    copia.SetBase(l->BASE);
    copia.SetCuantiaIva(l->CUANTIAIVA);
    copia.SetImporteTotal(l->IMPORTETOTAL);
    f->GetClienteDocumento().DTO = c.dto;
    f->CalcularTotales(*q);
    // Plain EXPECT_EQ on doubles is intended: a tolerance would hide a difference in the last bit
    // between the two documents.
    EXPECT_EQ(ticket->GetTotal(), c.total);
    EXPECT_EQ(f->GetTotal(), ticket->GetTotal());
    EXPECT_EQ(f->CUANTIAIVA, ticket->CUANTIAIVA);
    EXPECT_EQ(f->SUBTOTAL, ticket->SUBTOTAL);
    EXPECT_EQ(f->IMPORTEDTO, ticket->IMPORTEDTO);
    EXPECT_EQ(f->APAGAR, ticket->APAGAR);
  }
}

// A plain line with two extras, a set menu of two groups (ENSALADA with an
// extra and SOPA; PESCADO) and a T-shirt in one of its variants, stored and
// read back.
TEST_F(FacturaTPV, ReadsBackSetMenusExtrasAndVariants) {
  auto f = Factura();
  TArticulo& refresco = f->GetLinea(0)->GetArticulo();
  for (const char* extra : {"ENSALADA", "SOPA"}) {
    TExtraArticulo& e = refresco.NuevoExtraArticulo();
    e.GetArticulo()->SetCodigo(extra);
    e.GetArticulo()->SetNombre(extra);
    // Two extras at 0.5 each make the 1.0 expected in ImporteExtras after loading.
    e.Incremento = 0.5;
  }
  TLineaVenta& menu = Linea(*f, "MENUDIA", 2, 15);
  menu.Menu = std::make_unique<TMenuTPV>();
  const std::vector<std::vector<const char*>> grupos = {{"ENSALADA", "SOPA"}, {"PESCADO"}};
  for (size_t g = 0; g < grupos.size(); ++g) {
    TGrupo& grupo = menu.Menu->NuevoGrupo();
    grupo.SetDescripcion(g == 0 ? "Primeros" : "Segundos");
    for (const char* codigo : grupos[g]) grupo.NuevoArticulo().SetCodigo(codigo);
  }
  // An extra can be a bare comment with no article. It comes back through GetExtraArticulo like
  // the others, with the comment as its description.
  menu.Menu->GetGrupo(0).GetArticulo(0).NuevoExtraComentario().Comentario = "Sin sal";
  TLineaVenta& camiseta = Linea(*f, "CAMISETA", 1, 15);
  // The variants come from the database, so the article must be looked up before one of them can
  // be selected.
  camiseta.GetArticulo().ConsultarPorCodigoONombre(*q, true);
  TConjuntoDesgloses& variantes = camiseta.GetArticulo().GetDesgloses();
  ASSERT_EQ(variantes.GetNumElementos(), 4);
  variantes.GetElemento(2)->Seleccionado = true;  // blue, M
  ASSERT_EQ(f->Insertar(*s), 1);
  ASSERT_EQ(f->Actualizar(*s), 1);  // the lines and their property values written again

  auto leida = Leida();
  ASSERT_EQ(leida->GetLineas().size(), 3u);
  const TArticulo& r = leida->GetLinea(0)->GetArticulo();
  ASSERT_EQ(r.GetNumExtras(), 2);
  EXPECT_EQ(r.GetExtraArticulo(1).GetArticulo()->GetCodigo(), "SOPA");
  EXPECT_DOUBLE_EQ(r.ImporteExtras, 1.0);
  const TLineaVenta& m = *leida->GetLinea(1);
  // The test fills in Menu but never sets EsMenu, so the flag has to come from loading.
  ASSERT_TRUE(m.EsMenu);
  ASSERT_EQ(m.Menu->GetNumGrupos(), 2);
  EXPECT_EQ(m.Menu->GetGrupo(0).GetNumArticulos(), 2);
  EXPECT_EQ(m.Menu->GetGrupo(1).GetNumArticulos(), 1);
  EXPECT_EQ(m.Menu->GetGrupo(1).OrdGrupo, 1);
  EXPECT_EQ(m.Menu->GetGrupo(1).GetArticulo(0).GetCodigo(), "PESCADO");
  EXPECT_DOUBLE_EQ(m.Menu->GetGrupo(0).GetArticulo(1).CantidadElegida, 1);
  ASSERT_EQ(m.Menu->GetGrupo(0).GetArticulo(0).GetNumExtras(), 1);
  EXPECT_EQ(m.Menu->GetGrupo(0).GetArticulo(0).GetExtraArticulo(0).GetDescripcion(), "Sin sal");
  const TDesglose* elegida = leida->GetLinea(2)->GetArticulo().GetDesgloses().GetSeleccionado();
  ASSERT_NE(elegida, nullptr);
  EXPECT_EQ(elegida->Desglose, variantes.GetElemento(2)->Desglose);
}

TEST_F(FacturaTPV, ACancellingLineMustNameALineReadBeforeIt) {
  struct Caso {
    const char* nombre;
    int32_t anulada;
    const char* error;  // "" when it loads
  } casos[] = {
      {"cancels the first line", 0, ""},
      {"cancels itself", 1, "anula la l\xC3\xADnea 1"},
      {"cancels a line beyond", 7, "anula la l\xC3\xADnea 7"},
  };
  auto f = Factura();
  Linea(*f, "REFRESCO", -2, 2.5);
  ASSERT_EQ(f->Insertar(*s), 1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("UPDATE LINEAFACTURA SET NUM_LIN_ANULADA = " + std::to_string(c.anulada) +
           " WHERE SERIE_ = 2 AND FACTURA_ = 15 AND NUM_LIN = 1");
    // Leida is not used because it expects every load to succeed.
    auto leida = std::make_unique<TFacturaTPV>();
    leida->SetNumero(15);
    leida->GetTurno().GetCaja().GetSerie().SetSerie(2);
    if (*c.error) {
      try {
        leida->Cargar(*q);
        // Reaching this point means that no exception was thrown, which would otherwise pass
        // unnoticed.
        ADD_FAILURE() << "loaded";
      } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
      }
    } else {
      EXPECT_EQ(leida->Cargar(*q), 1);
      // The link must be to the very object in the invoice's own list, not to an equal copy.
      EXPECT_EQ(leida->GetLinea(1)->LineaAnulada, leida->GetLinea(0));
    }
  }
}

// Stock of warehouse A01: a plain line of factor 6 by units or by boxes, and
// a set menu whose dishes are taken by their whole chosen quantity whatever
// the line's; reverting puts back what applying took.
TEST_F(FacturaTPV, StockMovesLinesAndEachDishOnce) {
  // By units the plain line takes 2 × 6 = 12, leaving 88; by boxes it takes 2, leaving 98. Dishes
  // have a chosen quantity of 1, so a menu of 5 still takes 1 of each and leaves 99. A negative
  // menu quantity only turns the direction, giving 101 and not 102.
  struct Caso {
    const char* nombre;
    double cantidadMenu;
    bool porCajas;
    const char* tras;  // REFRESCO:ENSALADA:PESCADO stock after applying
  } casos[] = {
      {"menu of 1, units", 1, false, "88:99:99"},
      {"menu of 5, boxes", 5, true, "98:99:99"},
      {"returned menu", -2, false, "88:101:101"},
  };
  // These rows are created once, before the loop, so each case relies on the previous one having
  // brought the stock back to 100.
  for (const char* articulo : {"REFRESCO", "ENSALADA", "PESCADO"})
    t.Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + articulo + "', 'A01', 100)");
  // The CASE fixes the order of the three figures, since sorting by article code would put
  // ENSALADA first.
  const std::string stock =
      "SELECT LIST(CAST(STOCK AS INTEGER), ':') FROM (SELECT STOCK FROM ARTALMACEN WHERE ALMACEN_ = 'A01' AND "
      "ARTICULO_ IN ('REFRESCO', 'ENSALADA', 'PESCADO') ORDER BY CASE ARTICULO_ WHEN 'REFRESCO' THEN 0 WHEN "
      "'ENSALADA' THEN 1 ELSE 2 END)";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto f = Factura();
    TArticulo& refresco = f->GetLinea(0)->GetArticulo();
    refresco.SetFactor(6);
    refresco.SetAfectaStock(true);
    refresco.GetMagnitud().SetPorCajas(c.porCajas);
    TLineaVenta& menu = Linea(*f, "MENUDIA", c.cantidadMenu, 15);
    menu.Menu = std::make_unique<TMenuTPV>();
    for (const char* plato : {"ENSALADA", "PESCADO"}) {
      TArticulo& a = menu.Menu->NuevoGrupo().NuevoArticulo();
      a.SetCodigo(plato);
      a.SetAfectaStock(true);
      a.CantidadElegida = 1;
    }
    f->AplicarStock(*s);
    EXPECT_EQ(Filas(stock), c.tras);
    // Reverting runs on the same unchanged invoice, so it must undo exactly the same movements,
    // including those of a returned menu.
    f->RevertirStock(*s);
    EXPECT_EQ(Filas(stock), "100:100:100");
  }
}

}  // namespace
