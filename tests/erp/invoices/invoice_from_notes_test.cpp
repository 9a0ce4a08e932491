// A sales invoice built from delivery notes: which notes may join, the
// totals over the held copies, marking the notes' rows, and the due dates
// and advances stored, loaded and deleted with the customer's balance. The
// seed holds customer 1 and series 1; documents here use numbers from 600.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/tipoventa.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/filas.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/vencimientofactura.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

// What a note brings to AnadirAlbaran.
struct Nota {
  bool venta;  // a TAlbaranVenta (else a plain outgoing document)
  int32_t cliente, serie, iva;
  const char* tipoVenta;
  bool facturada;
};

// Builds a type 10 note in memory and writes no row. The sale type is set through the derived
// pointer before it moves into the base one, so a plain document ignores tipoVenta.
std::unique_ptr<TSalidaAlmacen> HacerNota(const Nota& n, int32_t numero) {
  std::unique_ptr<TSalidaAlmacen> d;
  if (n.venta) {
    auto v = std::make_unique<TAlbaranVenta>();
    v->GetTipoVenta().Codigo = n.tipoVenta;
    v->GetTipoVenta().Descripcion = std::string("Tipo ") + n.tipoVenta;
    d = std::move(v);
  } else {
    d = std::make_unique<TSalidaAlmacen>();
  }
  d->SetTipo(10);
  d->SetNumero(numero);
  d->GetSerie()->SetSerie(n.serie);
  d->GetClienteSalida().SetCliente(n.cliente);
  d->GetIvaPortes().SetCodigo(n.iva);
  d->SetFacturado(n.facturada ? 1 : 0);
  return d;
}

// Document `tipo`/1/`numero` of customer 1.
void Identificar(TSalidaAlmacen& d, int32_t tipo, int32_t numero) {
  d.SetTipo(tipo);
  d.GetSerie()->SetSerie(1);
  d.SetNumero(numero);
  d.GetClienteSalida().SetCliente(1);
}

class InvoiceFromNotes : public PruebaConBase {};

// The first note is the same in all cases and is accepted. The second differs from it in at most
// the one property under test, except the plain document, which also has another sale type to show
// that it is not compared.
TEST_F(InvoiceFromNotes, AnadirAlbaranAcceptsOnlyMatchingNotes) {
  const Nota primera{true, 1, 1, 3, "A", false};
  struct Case {
    const char* nombre;
    Nota segunda;
    bool conSerie;
    int esperado;
  };
  const Case cases[] = {
      {"same customer, VAT, sale type and series", {true, 1, 1, 3, "A", false}, false, 1},
      {"another customer", {true, 2, 1, 3, "A", false}, false, 0},
      {"already invoiced", {true, 1, 1, 3, "A", true}, false, 0},
      {"another carriage VAT", {true, 1, 1, 4, "A", false}, false, 0},
      {"another sale type", {true, 1, 1, 3, "B", false}, false, 0},
      {"not a sales note: sale type not compared", {false, 1, 1, 3, "B", false}, false, 1},
      {"another series, none given", {true, 1, 2, 3, "A", false}, false, 0},
      {"another series, series given", {true, 1, 2, 3, "A", false}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    TFacturaSalidaAlmacen f;
    TSerie serie;
    // Neither note has series 9, so finding it on the invoice proves that it came from the
    // argument.
    serie.SetSerie(9);
    TSerie* dada = c.conSerie ? &serie : nullptr;
    auto a = HacerNota(primera, 601);
    auto b = HacerNota(c.segunda, 602);
    ASSERT_EQ(f.AnadirAlbaran(a.get(), *q, dada), 1);
    EXPECT_EQ(f.AnadirAlbaran(b.get(), *q, dada), c.esperado);
    EXPECT_EQ(f.GetAlbaranes().size(), size_t(1 + c.esperado));
    // Acceptance also changes the caller's note: it gets a pointer to the invoice and is marked
    // finished. A refused note must keep a null pointer and FINALIZADO 0.
    EXPECT_EQ(b->GetFacturaContenedora(), c.esperado ? &f : nullptr);
    EXPECT_EQ(b->FINALIZADO, c.esperado);
    // With a series given, the invoice takes that one; otherwise it takes the first note's. The
    // second note never changes it, accepted or not.
    EXPECT_EQ(f.GetSerie()->GetSerie(), c.conSerie ? 9 : 1);
    EXPECT_EQ(f.GetTipoVenta().Codigo, "A");
  }
}

TEST_F(InvoiceFromNotes, TheFirstNoteGivesTheInvoiceItsParties) {
  TFacturaSalidaAlmacen f;
  auto invoiced = HacerNota({true, 1, 1, 3, "A", true}, 600);
  EXPECT_EQ(f.AnadirAlbaran(invoiced.get(), *q), 0);  // refused even as the first note
  EXPECT_EQ(f.AnadirAlbaran(nullptr, *q), 0);
  EXPECT_TRUE(f.GetAlbaranes().empty());
  // The carriage VAT code is still -1, which shows that the two refused calls left the invoice's
  // header unset.
  EXPECT_EQ(f.GetIvaPortes().GetCodigo(), -1);

  auto nota = HacerNota({true, 7, 1, 3, "A", false}, 601);
  nota->GetClienteSalida().SetNombre("Cliente Siete");
  nota->GetVendedor().SetVendedor("0002");
  nota->SetAnticipo(12.5);
  nota->SetAnticipoTotal(20);
  auto linea = std::make_unique<TLineaAlmacen>();
  linea->IMPORTETOTAL = 4;
  nota->AnadirLinea(std::move(linea));
  // The invoice is marked as stored first, so the new and modified flags checked below show what
  // AnadirAlbaran did and not the state of a fresh object.
  f.MarcarGuardado();
  ASSERT_EQ(f.AnadirAlbaran(nota.get(), *q), 1);

  EXPECT_EQ(f.GetNuevo(), 1);
  EXPECT_EQ(f.GetModificado(), 1);
  EXPECT_EQ(f.GetClienteDocumento().GetCliente(), 7);
  EXPECT_EQ(f.NOMCLI, "Cliente Siete");
  EXPECT_EQ(f.GetVendedor().GetVendedor(), "0002");
  EXPECT_EQ(f.GetIvaPortes().GetCodigo(), 3);
  EXPECT_EQ(f.GetTipoVenta().Descripcion, "Tipo A");
  // The caller's note now reads as invoiced, and an invoiced note is refused, so the same object
  // cannot be added a second time.
  EXPECT_EQ(nota->GetFacturado(), 1);
  EXPECT_EQ(nota->FINALIZADO, 1);

  // The invoice holds a copy of its own, not the caller's note.
  TSalidaAlmacen& copia = *f.GetAlbaranes().front();
  EXPECT_NE(&copia, nota.get());
  EXPECT_EQ(copia.GetFacturaContenedora(), &f);
  EXPECT_EQ(copia.GetNumero(), 601);
  EXPECT_EQ(copia.GetNumLineas(), 1);
  EXPECT_DOUBLE_EQ(copia.ANTICIPO, 12.5);
  EXPECT_DOUBLE_EQ(copia.ANTICIPOTOTAL, 20);
  // Destroying the caller's note before reading the copy's line proves that the lines were copied
  // too. A shared line would be gone by now.
  nota.reset();
  EXPECT_DOUBLE_EQ(copia.GetLinea(0).IMPORTETOTAL, 4);

  // This destroys the held copies, so copia must not be used after it.
  f.LimpiarLineas();
  EXPECT_TRUE(f.GetAlbaranes().empty());
}

// ---------------------------------------------------------------- totals

struct LineaImportes {
  // All three are money amounts for the line, not rates: 21 here means 21.00 of VAT.
  double importe, iva, recargo;
};
struct NotaImportes {
  std::vector<LineaImportes> lineas;
  // pordto is a percentage, while importedto, portes and ivaportes are amounts.
  double pordto, importedto, portes, ivaportes;
};

// Adds one note per entry, numbered from 601. Returns void because ASSERT_EQ needs it; a failed
// assertion leaves this helper but not the test that called it.
void Cargar(TFacturaSalidaAlmacen& f, TIBQuery& q, const std::vector<NotaImportes>& notas) {
  int32_t numero = 600;
  for (const NotaImportes& n : notas) {
    // A local note is enough, because the invoice keeps its own copy and this one dies at the end
    // of the pass.
    TSalidaAlmacen d;
    Identificar(d, 10, ++numero);
    d.PORDTO = n.pordto;
    d.IMPORTEDTO = n.importedto;
    d.PORTES = n.portes;
    d.IVAPORTES = n.ivaportes;
    for (const LineaImportes& l : n.lineas) {
      auto linea = std::make_unique<TLineaAlmacen>();
      linea->IMPORTETOTAL = l.importe;
      linea->CUANTIAIVA = l.iva;
      linea->RECARGO = l.recargo;
      d.AnadirLinea(std::move(linea));
    }
    ASSERT_EQ(f.AnadirAlbaran(&d, q), 1);
  }
}

// Checks the sums over the held notes. Each note's percentage reduces its own base, VAT and
// surcharge before the notes are added together, while SUBTOTAL stays before that percentage.
TEST_F(InvoiceFromNotes, TotalsRoundEachLineAndApplyEachNotesDiscount) {
  struct Case {
    const char* nombre;
    std::vector<NotaImportes> notas;
    // base includes carriage and subtotal does not: lines of 50 with carriage of 10 give a base of
    // 60 and a subtotal of 50. An amount discount does the reverse, so 100 less 5 gives a subtotal
    // of 95 and a base still at 100.
    double base, iva, recargo, total, subtotal, portes;
  };
  // In the four-line case 10.126 becomes 10.13 and each 0.004 becomes 0, giving 10.13; adding
  // first would give 10.138 and so 10.14. In the last case half of 20 plus 30 makes a base of 40,
  // VAT is 2.1 + 6.3 = 8.4, surcharge is 0.52 + 1.56 = 2.08, and the total is 50.48.
  const Case cases[] = {
      {"two lines", {{{{10.126, 0, 0}, {0.004, 0, 0}}, 0, 0, 0, 0}}, 10.13, 0, 0, 10.13, 10.13, 0},
      {"each line to cents before adding",
       {{{{10.126, 0, 0}, {0.004, 0, 0}, {0.004, 0, 0}, {0.004, 0, 0}}, 0, 0, 0, 0}},
       10.13,
       0,
       0,
       10.13,
       10.13,
       0},
      {"note discount 10%", {{{{100, 21, 0}}, 10, 0, 0, 0}}, 90, 18.9, 0, 108.9, 100, 0},
      {"carriage", {{{{50, 10.5, 0}}, 0, 0, 10, 2.1}}, 60, 12.6, 0, 72.6, 50, 10},
      {"amount discount leaves the base", {{{{100, 21, 0}}, 0, 5, 0, 0}}, 100, 21, 0, 121, 95, 0},
      {"two notes, each its discount, surcharge",
       {{{{20, 4.2, 1.04}}, 50, 0, 0, 0}, {{{30, 6.3, 1.56}}, 0, 0, 0, 0}},
       40,
       8.4,
       2.08,
       50.48,
       50,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    TFacturaSalidaAlmacen f;
    Cargar(f, *q, c.notas);
    // These leftovers would show up in the checks below if the calculation started from the
    // invoice's old figures instead of clearing them.
    f.PORDTO = 7;  // the invoice's own figures are cleared
    f.BASE1 = 3;
    f.CalcularTotales(*q);
    // The expected decimals have no exact binary form, so the figures are compared within a
    // tolerance far smaller than a cent.
    EXPECT_NEAR(f.BASE, c.base, 1e-9);
    EXPECT_NEAR(f.CUANTIAIVA, c.iva, 1e-9);
    EXPECT_NEAR(f.CUANTIARECARGO, c.recargo, 1e-9);
    EXPECT_NEAR(f.GetTotal(), c.total, 1e-9);
    EXPECT_NEAR(f.SUBTOTAL, c.subtotal, 1e-9);
    EXPECT_NEAR(f.PORTES, c.portes, 1e-9);
    EXPECT_EQ(f.PORDTO, 0);
    EXPECT_EQ(f.BASE1, 0);
    // The parts add up to the total exactly.
    EXPECT_EQ(f.BASE + f.CUANTIAIVA + f.CUANTIARECARGO + f.GetImporteRecFinanciero(), f.GetTotal());
  }
}

// The rounding mode belongs to the whole thread. If CalcularTotales left it upward, unrelated
// floating-point arithmetic run later would come out differently.
TEST_F(InvoiceFromNotes, TotalsRoundUpwardAndGiveTheModeBack) {
  TFacturaSalidaAlmacen f;
  Cargar(f, *q, {{{{10, 2.1, 0}}, 0, 0, 0, 0}});
  int durante = -1;
  // The hook runs inside CalcularTotales, which makes it the place where the mode in force during
  // the calculation can be seen from outside.
  f.OnAntesCalcular = [&](TDocumento&) { durante = std::fegetround(); };
  f.CalcularTotales(*q);
  EXPECT_EQ(durante, FE_UPWARD);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);

  // Leaving by an exception must restore the mode as well, so the hook now throws while the upward
  // mode is set.
  f.OnAntesCalcular = [](TDocumento&) { throw std::runtime_error("antes"); };
  EXPECT_THROW(f.CalcularTotales(*q), std::runtime_error);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// ---------------------------------------------------------------- marking the notes

TEST_F(InvoiceFromNotes, MarcarAlbaranesFacturadosWritesTheInvoiceIntoEachNote) {
  for (uint8_t cobrada : {0, 1}) {
    SCOPED_TRACE(int(cobrada));
    // Each pass inserts notes 601 to 603 again, so it gets a fresh database. The statements must
    // come from this database and not from the fixture's.
    TestDb db;
    auto sql = db.Sql();
    auto query = db.Query();
    for (int dia : {1, 2, 3})
      db.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, COBRADO, FACTURADO, FECHA) VALUES (10, 1, " +
              std::to_string(600 + dia) + ", 'N', 'N', '2027-03-0" + std::to_string(dia) + " 10:00:00')");
    TFacturaSalidaAlmacen f;
    // With no notes held there is nothing to mark, and the call returns 0.
    EXPECT_EQ(f.MarcarAlbaranesFacturados(*sql), 0);
    for (int32_t numero : {601, 602}) {
      TSalidaAlmacen d;
      Identificar(d, 10, numero);
      // Note 601 is already collected and 602 is not, so the two show how a note's own state
      // combines with the invoice's.
      d.SetCobrado(numero == 601);
      // Matches the date in the stored row: 601 gives 1 March and 602 gives 2 March. The check
      // below expects FECHA to come through unchanged.
      d.SetFecha(EncodeDateTime(2027, 3, numero - 600, 10, 0, 0));
      ASSERT_EQ(f.AnadirAlbaran(&d, *query), 1);
    }
    f.SetNumero(42);
    f.SetCobrado(cobrada);
    f.SetFechaFactura(EncodeDateTime(2027, 4, 2, 12, 0, 0));
    EXPECT_EQ(f.MarcarAlbaranesFacturados(*sql), 2);
    // Note 602 ends as collected only when the invoice is. Note 601 stays 'S' even under an
    // uncollected invoice, and 603, which was never added, keeps its empty link and both 'N'
    // flags.
    const std::string segunda = cobrada ? "S" : "N";
    EXPECT_EQ(
        Unidas(::Filas(db, "SELECT NUMEROSALIDA_ || ' ' || COALESCE(SERIEFAC_ || '/' || NUMEROFAC_, '-') || ' ' || "
                           "COALESCE(CAST(FECHAFAC AS VARCHAR(24)), '-') || ' ' || FACTURADO || COBRADO || ' ' || "
                           "CAST(FECHA AS VARCHAR(24)) FROM SALIDAALMACEN WHERE NUMEROSALIDA_ > 600 ORDER BY 1"),
               "|"),
        "601 1/42 2027-04-02 12:00:00.0000 SS 2027-03-01 10:00:00.0000|"
        "602 1/42 2027-04-02 12:00:00.0000 S" +
            segunda +
            " 2027-03-02 10:00:00.0000|"
            "603 - - NN 2027-03-03 10:00:00.0000");
  }
}

// ---------------------------------------------------------------- due dates and advances

class InvoiceDueDates : public PruebaConBase {
 protected:
  // DEBE/HABER/SALDO of customer 1, to cents.
  std::string Cuenta() {
    // COALESCE reads a missing amount as 0, and the casts fix two decimals so that the text can
    // match what CuentaMas prints.
    return Filas("SELECT CAST(COALESCE(DEBE,0) AS NUMERIC(15,2)) || '/' || CAST(COALESCE(HABER,0) AS NUMERIC(15,2)) "
                 "|| '/' || CAST(COALESCE(SALDO,0) AS NUMERIC(15,2)) FROM CLIENTE WHERE CLIENTE_=1");
  }
  // What Cuenta() gives after adding these amounts to DEBE and HABER.
  std::string CuentaMas(double debe, double haber) {
    // Reads the balance as it stands now, so it has to be called before the writes whose effect it
    // predicts. With 150 and 70 the expected SALDO rises by 80.
    auto c = t.Query();
    OpenSQL(*c, {"SELECT COALESCE(DEBE,0), COALESCE(HABER,0) FROM CLIENTE WHERE CLIENTE_=1"});
    const double d = c->Fields(0).AsFloat() + debe, h = c->Fields(1).AsFloat() + haber;
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.2f/%.2f/%.2f", d, h, d - h);
    return texto;
  }
  // Invoice 1/`numero` of customer 1 with due dates of these amounts.
  std::unique_ptr<TFacturaSalidaAlmacen> Factura(int32_t numero, const std::vector<double>& importes) {
    // Due dates are numbered from 1 in list order, and the number is also the day of May 2027, so
    // importes can hold at most 31 amounts.
    auto f = std::make_unique<TFacturaSalidaAlmacen>();
    f->GetSerie()->SetSerie(1);
    f->SetNumero(numero);
    f->GetClienteDocumento().SetCliente(1);
    uint16_t n = 0;
    for (double importe : importes) {
      auto v = std::make_unique<TVencimientoCobro>();
      v->Importe = importe;
      v->Numero = ++n;
      v->SetFecha(EncodeDate(2027, 5, n));
      f->GetVencimientos().push_back(std::move(v));
    }
    return f;
  }
  std::string Vencimientos(int32_t numero) {
    // Gives one entry per due date, number=amount customer, in number order; a number skipped when
    // storing therefore shows as a gap.
    return Filas("SELECT C.NUMERO || '=' || CAST(V.IMPORTE AS NUMERIC(15,2)) || ' ' || C.CLIENTE_ FROM VENCIMIENTO V "
                 "JOIN VENCIMIENTOCOBRO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ WHERE C.SERIE_=1 AND C.FACTURA_=" +
                 std::to_string(numero) + " ORDER BY C.NUMERO");
  }
  // A stored advance of `importe` held by document `tipo`/1/`numero`.
  int32_t Anticipo(int32_t tipo, int32_t numero, double importe) {
    // Only the document's identity and one advance are filled in before the advance is saved. The
    // returned key is what the tests use to follow the advance through the other tables.
    TSalidaAlmacen d;
    Identificar(d, tipo, numero);
    d.GetAnticipos().push_back(std::make_unique<TVtoAnticipoCobro>());
    // The document owns the advance, so this reference is good only while d lives. The key is read
    // before the function returns.
    TVtoAnticipoCobro& a = *d.GetAnticipos().back();
    a.Importe = importe;
    a.SetFecha(EncodeDate(2027, 4, 1));
    a.SetConceptoCartera(1);
    d.GuardarAnticipos(*s);
    return a.GetVencimiento();
  }
  std::string Usado(int32_t vencimiento) {
    // The amount used is kept on the advance's movement number 2. Filas prints the bare number as
    // 30, whereas the amounts joined to text inside SQL come out as 30.00.
    return Filas("SELECT CAST(COALESCE(USADO,0) AS NUMERIC(15,2)) FROM MOVIMIENTOCARTERA WHERE NUMERO=2 AND "
                 "VENCIMIENTO_=" +
                 std::to_string(vencimiento));
  }
};

TEST_F(InvoiceDueDates, WithoutAdvancesEveryDueDateIsStoredAndOwed) {
  // The expected balance is worked out before anything is stored; afterwards it would count the
  // 150 twice.
  const std::string despues = CuentaMas(150, 0);
  // The middle due date of 0 is stored as well, which differs from an invoice with advances, where
  // amounts that are 0 to cents are left out.
  auto f = Factura(42, {100, 0, 50});
  EXPECT_EQ(f->InsertarVencimientos(*s, true), 3);
  EXPECT_EQ(Vencimientos(42), "1=100.00 1|2=0.00 1|3=50.00 1");
  EXPECT_EQ(Cuenta(), despues);

  // Only series and number are set, so the customer found on the loaded due dates comes from the
  // database.
  TFacturaSalidaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(42);
  ASSERT_EQ(leida.CargarVencimientos(*q), 3);
  EXPECT_DOUBLE_EQ(leida.GetVencimientos()[2]->Importe, 50);
  // A loaded due date points back at the invoice object that loaded it and must not be used once
  // that object is gone.
  EXPECT_EQ(leida.GetVencimientos()[2]->Factura, &leida);
  EXPECT_EQ(leida.GetVencimientos()[2]->GetCliente().GetCliente(), 1);

  // Without the customer update the balance stays.
  auto g = Factura(43, {10});
  EXPECT_EQ(g->InsertarVencimientos(*s, false), 1);
  EXPECT_EQ(Cuenta(), despues);
}

TEST_F(InvoiceDueDates, TwoInvoicesReadBeforeEitherBothCount) {
  const std::string despues = CuentaMas(140, 0);
  auto a = Factura(42, {100});
  auto b = Factura(43, {40});
  // Both customers hold the balance from before either save. If saving wrote that old balance plus
  // its own amount, the second would erase the first and leave +40. The expected +140 needs each
  // amount added to what the row holds at that moment.
  a->GetClienteDocumento().ConsultarSaldo(*q);
  b->GetClienteDocumento().ConsultarSaldo(*q);
  a->InsertarVencimientos(*s, true);
  b->InsertarVencimientos(*s, true);
  EXPECT_EQ(Cuenta(), despues);
}

TEST_F(InvoiceDueDates, AdvancesSettleTheLastDueDateOnceAndGoBackOnDelete) {
  for (int32_t n : {601, 602})
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FACTURADO) VALUES (10, 1, " +
           std::to_string(n) + ", 1, 'N')");
  // propio is held by delivery note 601 itself, pedido by document 9/1/700. The rows inserted
  // below split pedido into 15 for note 601 and 25 for note 602.
  const int32_t propio = Anticipo(10, 601, 30);
  const int32_t pedido = Anticipo(9, 700, 40);
  // The order's advance is used by both notes: it reaches the invoice twice.
  for (const char* uso : {"601, 15", "602, 25"})
    t.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
           "IMPORTE_REF, ES) VALUES (" +
           std::to_string(pedido) + ", 1, 700, 9, 10, 1, " + uso + ", 'S')");
  // Taken after the advances are stored, so it is the state that deleting the due dates has to
  // bring back.
  const std::string antes = Cuenta();
  // Due dates of 100 and 50 raise DEBE by 150, since 0.004 adds nothing in cents. The advances of
  // 30 and 40 raise HABER by 70.
  const std::string despues = CuentaMas(150, 70);

  auto f = Factura(42, {100, 0.004, 50});
  // Equals the two advances, 30 + 40, with the shared one counted once.
  f->SetAnticipoTotal(70);
  for (int32_t n : {601, 602}) {
    // These notes carry no advances in memory, so the ones applied below must have been read from
    // the database through each note's type, series and number.
    TSalidaAlmacen d;
    Identificar(d, 10, n);
    ASSERT_EQ(f->AnadirAlbaran(&d, *q), 1);
  }
  // Two of the three are stored. The dropped one does not renumber the rest, so the last due date
  // keeps number 3.
  EXPECT_EQ(f->InsertarVencimientos(*s, true), 2);
  EXPECT_EQ(Vencimientos(42), "1=100.00 1|3=50.00 1");  // 0.004 is 0 to cents
  EXPECT_EQ(Filas("SELECT TIPODOC_ || '/' || SERIE_ || '/' || NUMERODOC_ || '=' || CAST(IMPORTE_REF AS "
                  "NUMERIC(15,2)) || ' ' || COALESCE(TIPO_REF, '-') FROM REFERENCIASVTO WHERE SERIE_REF=1 AND "
                  "FACTURA_REF=42 AND ES='S' ORDER BY 1"),
            "10/1/601=30.00 -|9/1/700=15.00 -|9/1/700=25.00 -");
  EXPECT_EQ(Usado(propio), "30");
  EXPECT_EQ(Usado(pedido), "40");  // once, for both uses
  // Both payments go whole to due date 3, the last, although 30 + 40 is more than its 50. The
  // shared advance makes one movement of 40, not one of 15 and one of 25. Each movement names the
  // advance it came from in VTO_REF.
  EXPECT_EQ(Filas("SELECT M.VTO_REF || ' ' || CAST(M.HABER AS NUMERIC(15,2)) || ' ' || M.SUBTIPO FROM "
                  "MOVIMIENTOCARTERA M JOIN VENCIMIENTOCOBRO C ON C.VENCIMIENTO_=M.VENCIMIENTO_ WHERE C.FACTURA_=42 "
                  "AND C.NUMERO=3 AND M.NUMERO>1 ORDER BY M.HABER"),
            std::to_string(propio) + " 30.00 F|" + std::to_string(pedido) + " 40.00 F");
  EXPECT_EQ(Cuenta(), despues);

  TFacturaSalidaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(42);
  // This test stores due dates without storing the invoice, so the notes' rows are linked to 1/42
  // by hand for CargarAnticipos to find them.
  t.Exec("UPDATE SALIDAALMACEN SET SERIEFAC_=1, NUMEROFAC_=42 WHERE TIPO_=10 AND NUMEROSALIDA_ IN (601, 602)");
  // A refund entered afterwards on each advance does not repeat it.
  for (int32_t v : {propio, pedido})
    t.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO, DEBE) VALUES (" +
           std::to_string(v) + ", 3, '2026-03-10', 'C', 'Devoluci\xC3\xB3n', 5)");
  leida.CargarAnticipos(*q);
  // The note's own advance, then the order's as each invoiced note uses it.
  std::string cargados;
  // Each entry reads flag:type/number=amount, with flag 1 for the note's own advance. ImporteRef
  // is the part applied, so the shared advance shows as 15 and 25 and not as 40.
  for (const auto& a : leida.GetAnticipos())
    cargados += std::to_string(a->GetVencimiento() == propio) + ":" + std::to_string(a->Documento->GetTipo()) + "/" +
                std::to_string(a->Documento->GetNumero()) + "=" + std::to_string(int(a->ImporteRef)) + " ";
  EXPECT_EQ(cargados, "1:10/601=30 0:9/700=15 0:9/700=25 ");

  // Deleting returns the number of due dates removed, empties the list in memory, sets the used
  // amount of both advances back to 0 and undoes the customer's DEBE and HABER.
  EXPECT_EQ(f->EliminarVencimientos(*s), 2);
  EXPECT_TRUE(f->GetVencimientos().empty());
  EXPECT_EQ(Vencimientos(42), "");
  EXPECT_EQ(Usado(propio), "0");
  EXPECT_EQ(Usado(pedido), "0");
  EXPECT_EQ(Cuenta(), antes);
}

TEST_F(InvoiceDueDates, AdvancesWithoutDueDatesAreRefusedBeforeAnyWrite) {
  auto f = Factura(42, {});
  f->SetAnticipoTotal(10);
  try {
    f->InsertarVencimientos(*s, true);
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message pads the series to four digits and the number to seven, so 1/42 reads
    // 0001/0000042.
    EXPECT_STREQ(e.what(), "La factura 0001/0000042 aplica anticipos y no tiene vencimientos");
  }
  // The refusal has to come first, because rows already written would stay in the caller's open
  // transaction.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTOCOBRO WHERE SERIE_ = 1 AND FACTURA_ = 42"), "0");
}

}  // namespace
