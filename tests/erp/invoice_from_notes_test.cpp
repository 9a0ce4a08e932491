// A sales invoice built from delivery notes: which notes may join, the
// totals over the held copies, marking the notes' rows, and the due dates
// and advances stored, loaded and deleted with the customer's balance. The
// seed holds customer 1 and series 1; documents here use numbers from 600.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/tipoventa.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/receivables/vencimientocobro.h"
#include "erp/receivables/vtoanticipo.h"
#include "filas.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

// What a note brings to AnadirAlbaran.
struct Nota {
  bool venta;  // a TAlbaranVenta (else a plain outgoing document)
  // The code in `iva` goes to the note's carriage VAT, not to its lines.
  int32_t cliente, serie, iva;
  // Read only when `venta` is true; HacerNota drops it for a plain document.
  const char* tipoVenta;
  bool facturada;
};

// Builds a note of type 10 that the caller owns. The sale type and its description ("A" gives
// "Tipo A") are filled in while the pointer still has the derived type, before it moves into the
// base pointer. Nothing is written to the database.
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

class InvoiceFromNotes : public PruebaConBase {};

// Each case starts from a new invoice and two new notes, because a successful AnadirAlbaran also
// changes the note passed in. The first note must join; the second is the one under test.
TEST_F(InvoiceFromNotes, AnadirAlbaranAcceptsOnlyMatchingNotes) {
  const Nota primera{true, 1, 1, 3, "A", false};
  struct Case {
    const char* nombre;
    Nota segunda;
    bool conSerie;
    int esperado;
  };
  // `esperado` serves as the second call's return value, the number of notes it adds and the
  // FINALIZADO it leaves on the note.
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
    // Series 9 belongs to neither note (they use 1 and 2), so finding it on the invoice shows that
    // the given series wins over the notes' own.
    serie.SetSerie(9);
    TSerie* dada = c.conSerie ? &serie : nullptr;
    auto a = HacerNota(primera, 601);
    auto b = HacerNota(c.segunda, 602);
    ASSERT_EQ(f.AnadirAlbaran(a.get(), *q, dada), 1);
    EXPECT_EQ(f.AnadirAlbaran(b.get(), *q, dada), c.esperado);
    EXPECT_EQ(f.GetAlbaranes().size(), size_t(1 + c.esperado));
    // The caller's own note is linked to the invoice when it joins; a refused one stays unlinked
    // and not finalised.
    EXPECT_EQ(b->GetFacturaContenedora(), c.esperado ? &f : nullptr);
    EXPECT_EQ(b->FINALIZADO, c.esperado);
    // Without a given series the invoice takes the first note's, 1, and a refused second note
    // doesn't change it.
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
  // -1 is the code of an invoice that has taken no note yet: the two refused calls left nothing
  // behind.
  EXPECT_EQ(f.GetIvaPortes().GetCodigo(), -1);

  auto nota = HacerNota({true, 7, 1, 3, "A", false}, 601);
  nota->GetClienteSalida().SetNombre("Cliente Siete");
  nota->GetVendedor().SetVendedor("0002");
  nota->SetAnticipo(12.5);
  nota->SetAnticipoTotal(20);
  auto linea = std::make_unique<TLineaAlmacen>();
  linea->IMPORTETOTAL = 4;
  nota->AnadirLinea(std::move(linea));
  // Cleared first so that the 1 read back below can only come from AnadirAlbaran.
  f.SetNuevo(0);
  ASSERT_EQ(f.AnadirAlbaran(nota.get(), *q), 1);

  EXPECT_EQ(f.GetNuevo(), 1);
  EXPECT_EQ(f.GetModificado(), 1);
  EXPECT_EQ(f.GetClienteDocumento().GetCliente(), 7);
  EXPECT_EQ(f.NOMCLI, "Cliente Siete");
  EXPECT_EQ(f.GetVendedor().GetVendedor(), "0002");
  EXPECT_EQ(f.GetIvaPortes().GetCodigo(), 3);
  EXPECT_EQ(f.GetTipoVenta().Descripcion, "Tipo A");
  // Joining marks the caller's note as invoiced too, which would make a second attempt to add it
  // fail.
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
  // Destroying the caller's note before reading the line shows that the copy has lines of its own.
  // `copia` refers into the invoice, so it must not be used after LimpiarLineas.
  nota.reset();
  EXPECT_DOUBLE_EQ(copia.GetLinea(0).IMPORTETOTAL, 4);

  f.LimpiarLineas();
  EXPECT_TRUE(f.GetAlbaranes().empty());
}

// ---------------------------------------------------------------- totals

struct LineaImportes {
  // `iva` and `recargo` are amounts, not rates: 100 at 21% is written as {100, 21, 0}.
  double importe, iva, recargo;
};
struct NotaImportes {
  std::vector<LineaImportes> lineas;
  // `pordto` is a percentage, while `importedto`, `portes` and `ivaportes` are amounts.
  double pordto, importedto, portes, ivaportes;
};

// Adds one plain note per entry, numbered from 601. All share series, customer and carriage VAT,
// so they may join the same invoice. It returns void because ASSERT_EQ leaves the function without
// a value.
void Cargar(TFacturaSalidaAlmacen& f, TIBQuery& q, const std::vector<NotaImportes>& notas) {
  int32_t numero = 600;
  for (const NotaImportes& n : notas) {
    // A local is enough here, since the invoice keeps its own copy.
    TSalidaAlmacen d;
    d.SetTipo(10);
    d.SetNumero(++numero);
    d.GetSerie()->SetSerie(1);
    d.GetClienteSalida().SetCliente(1);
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

TEST_F(InvoiceFromNotes, TotalsRoundEachLineAndApplyEachNotesDiscount) {
  struct Case {
    const char* nombre;
    std::vector<NotaImportes> notas;
    double base, iva, recargo, total, subtotal, portes;
  };
  // In the second case the raw sum is 10.138, which would give 10.14; rounding each line first
  // gives 10.13 + 0 + 0 + 0 = 10.13. A percentage discount lowers base, VAT and surcharge but not
  // the subtotal: with two notes, base 20 × 50% + 30 = 40, VAT 2.1 + 6.3 = 8.4, surcharge 0.52 +
  // 1.56 = 2.08, total 50.48, subtotal 50.
  const Case cases[] = {
      {"two lines", {{{{10.126, 0, 0}, {0.004, 0, 0}}, 0, 0, 0, 0}}, 10.13, 0, 0, 10.13, 10.13, 0},
      {"each line to cents before adding",
       {{{{10.126, 0, 0}, {0.004, 0, 0}, {0.004, 0, 0}, {0.004, 0, 0}}, 0, 0, 0, 0}},
       10.13, 0, 0, 10.13, 10.13, 0},
      {"note discount 10%", {{{{100, 21, 0}}, 10, 0, 0, 0}}, 90, 18.9, 0, 108.9, 100, 0},
      {"carriage", {{{{50, 10.5, 0}}, 0, 0, 10, 2.1}}, 60, 12.6, 0, 72.6, 50, 10},
      {"amount discount leaves the base", {{{{100, 21, 0}}, 0, 5, 0, 0}}, 100, 21, 0, 121, 95, 0},
      {"two notes, each its discount, surcharge",
       {{{{20, 4.2, 1.04}}, 50, 0, 0, 0}, {{{30, 6.3, 1.56}}, 0, 0, 0, 0}},
       40, 8.4, 2.08, 50.48, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nombre);
    TFacturaSalidaAlmacen f;
    Cargar(f, *q, c.notas);
    f.PORDTO = 7;  // the invoice's own figures are cleared
    f.BASE1 = 3;
    f.CalcularTotales(*q);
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

// The rounding mode belongs to the thread, so one left upward would alter later floating-point
// results outside this calculation.
TEST_F(InvoiceFromNotes, TotalsRoundUpwardAndGiveTheModeBack) {
  TFacturaSalidaAlmacen f;
  Cargar(f, *q, {{{{10, 2.1, 0}}, 0, 0, 0, 0}});
  int durante = -1;
  // The hook runs inside CalcularTotales, which makes the mode in force there visible; -1 would
  // remain if it were never called.
  f.OnAntesCalcular = [&](TDocumento&) { durante = std::fegetround(); };
  f.CalcularTotales(*q);
  EXPECT_EQ(durante, FE_UPWARD);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);

  // An exception from the hook must restore the mode as well, not just a normal return.
  f.OnAntesCalcular = [](TDocumento&) { throw std::runtime_error("antes"); };
  EXPECT_THROW(f.CalcularTotales(*q), std::runtime_error);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// ---------------------------------------------------------------- marking the notes

TEST_F(InvoiceFromNotes, MarcarAlbaranesFacturadosWritesTheInvoiceIntoEachNote) {
  for (uint8_t cobrada : {0, 1}) {
    SCOPED_TRACE(int(cobrada));
    // Each pass needs its own database: the same three rows are inserted again, and the first pass
    // has already marked two of them.
    TestDb db;
    auto sql = db.Sql();
    auto query = db.Query();
    // Note 603 is never added to the invoice; it is there to show that other rows stay untouched.
    for (int dia : {1, 2, 3})
      db.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, COBRADO, FACTURADO, FECHA) VALUES (10, 1, " +
              std::to_string(600 + dia) + ", 'N', 'N', '2027-03-0" + std::to_string(dia) + " 10:00:00')");
    TFacturaSalidaAlmacen f;
    // With no notes held there is nothing to mark, and the count is 0.
    EXPECT_EQ(f.MarcarAlbaranesFacturados(*sql), 0);
    for (int32_t numero : {601, 602}) {
      TSalidaAlmacen d;
      d.SetTipo(10);
      d.GetSerie()->SetSerie(1);
      d.SetNumero(numero);
      d.GetClienteSalida().SetCliente(1);
      // The rows are inserted with COBRADO 'N', so the 'S' expected for 601 comes from this flag
      // even when the invoice itself is not collected.
      d.SetCobrado(numero == 601);
      d.SetFecha(EncodeDateTime(2027, 3, numero - 600, 10, 0, 0));
      ASSERT_EQ(f.AnadirAlbaran(&d, *query), 1);
    }
    f.SetNumero(42);
    f.SetCobrado(cobrada);
    f.SetFechaFactura(EncodeDateTime(2027, 4, 2, 12, 0, 0));
    EXPECT_EQ(f.MarcarAlbaranesFacturados(*sql), 2);
    // Note 602 is not collected by itself and becomes so only through a collected invoice.
    const std::string segunda = cobrada ? "S" : "N";
    // The `::` is needed because the fixture's own Filas hides the free function and would read
    // `t` instead of `db`. Series 1 in "1/42" came from the first note.
    EXPECT_EQ(::Filas(db,
                    "SELECT NUMEROSALIDA_ || ' ' || COALESCE(SERIEFAC_ || '/' || NUMEROFAC_, '-') || ' ' || "
                    "COALESCE(CAST(FECHAFAC AS VARCHAR(24)), '-') || ' ' || FACTURADO || COBRADO || ' ' || "
                    "CAST(FECHA AS VARCHAR(24)) FROM SALIDAALMACEN WHERE NUMEROSALIDA_ > 600 ORDER BY 1"),
              "601 1/42 2027-04-02 12:00:00.0000 SS 2027-03-01 10:00:00.0000|"
              "602 1/42 2027-04-02 12:00:00.0000 S" + segunda + " 2027-03-02 10:00:00.0000|"
              "603 - - NN 2027-03-03 10:00:00.0000");
  }
}

}  // namespace
