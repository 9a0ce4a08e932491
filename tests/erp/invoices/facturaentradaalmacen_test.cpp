// Purchase invoices against a real embedded database: numbering from the
// series, attaching goods receipts, the totals under the supplier's tax
// rules, storing and loading the row, due dates with the supplier's balance,
// the advances of receipts and orders applied once, deleting (refused,
// asking about a direct invoice's receipts, giving everything back), and a
// receipt invoiced and deleted again from end to end. The seed holds
// supplier PROV0001, series 1, article CAFE and payment concept 1.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/proveedor.h"
#include "erp/avisos.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/ticketbai.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/filas.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/masters/banco.h"
#include "erp/masters/cuentabancaria.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/stringlist.h"

namespace {

// Shares one database across its tests through the helpers t, q and s: rows are planted with plain
// SQL, the invoice code runs over q and s, and results are read back as text with Filas. Helpers
// write only what a test needs, so a column missing from an INSERT keeps the table's default.
class InvoicePurchase : public PruebaConBase {
 protected:
  // Holds the messages and questions the invoice code raises. SetUp does not empty it, so a test
  // that loops over cases must call Clear itself before counting messages.
  Avisos avisos;

  // Tests with several cases also call this by hand at the start of each case, so it has to bring
  // back the full starting state and not rely on a fresh fixture.
  void SetUp() override {
    for (const char* tabla :
         {"REFERENCIASVTO", "VENCIMIENTO", "LINEAENTRADA", "REFERENCIASENTRADA", "ENTRADAALMACEN", "FACTURACOMPRA"})
      t.Exec(std::string("DELETE FROM ") + tabla);
    // The balance is HABER minus DEBE, here 20 - 10 = 10. Every expected Saldo string builds on
    // these three figures, so changing them means recalculating those strings.
    t.Exec("UPDATE PROVEEDOR SET DEBE=10, HABER=20, SALDO=10 WHERE PROVEEDOR_='PROV0001'");
  }

  // A stored goods receipt of series 1 with one line per amount (VAT 21%).
  void Recepcion(int numero, const std::vector<double>& importes, bool pagado = false,
                 const std::string& proveedor = "PROV0001", int codIvaPortes = -1, int tipo = 10) {
    // FACTURADO, SERIEFAC_ and FACTURA_ are left out, so a new receipt counts as not invoiced and
    // Recepciones shows it as N/0/0.
    t.Exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, FECHA, PAGADO, "
           "CODIVAPORTES) VALUES (" +
           std::to_string(tipo) + ", 1, " + std::to_string(numero) + ", '" + proveedor +
           "', 'A01', '2027-02-24 08:15', '" + (pagado ? "S" : "N") + "', " + std::to_string(codIvaPortes) + ")");
    // Lines are numbered from 0. std::to_string prints six decimals, so an amount such as 10.006
    // reaches the table with its third decimal, which the rounding test depends on; its VAT is
    // stored unrounded as 2.101260.
    for (size_t i = 0; i < importes.size(); ++i)
      t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, "
             "IMPORTETOTAL, IMPORTEIVA) VALUES (" +
             std::to_string(tipo) + ", 1, " + std::to_string(numero) + ", " + std::to_string(i) +
             ", 'CAFE', 'Caf\xC3\xA9', 1, " + std::to_string(importes[i]) + ", " + std::to_string(importes[i] * 0.21) +
             ")");
  }
  std::unique_ptr<TAlbaranCompra> Leida(int numero) {
    auto nota = std::make_unique<TAlbaranCompra>();
    nota->GetSerie()->SetSerie(1);
    nota->SetNumero(numero);
    nota->Cargar(*q);
    return nota;
  }
  // An invoice over the stored receipts, numbered from its series.
  std::unique_ptr<TFacturaEntradaAlmacen> Factura(const std::vector<int>& recepciones) {
    // Nothing is stored here. The number is only the next free one at this moment, so two calls in
    // a row, with no invoice stored between them, give the same number.
    auto f = std::make_unique<TFacturaEntradaAlmacen>();
    // The receipt from Leida is a temporary that dies with this statement, so the invoice must not
    // hold on to the pointer it is given.
    for (int n : recepciones) EXPECT_EQ(f->AnadirAlbaran(Leida(n).get(), *q), 1);
    f->GetSerie()->SetSerie(1);
    // Consultar comes before SiguienteNumero because the search for a number starts from the
    // series' counters, which are read from its row here.
    f->GetSerie()->Consultar(*q);
    f->SiguienteNumero(*q);
    return f;
  }
  // Appends a due date to the invoice in memory; it reaches the database when the invoice is
  // stored. The reference stays good while more are appended, because the vector holds pointers
  // and only those move when it grows.
  static TVencimientoPago& Vencimiento(TFacturaEntradaAlmacen& f, double importe) {
    f.GetVencimientos().push_back(std::make_unique<TVencimientoPago>());
    TVencimientoPago& v = *f.GetVencimientos().back();
    v.Importe = importe;
    // The size is taken after the push, so the numbers run 1, 2, 3 in the order of the calls.
    v.Numero = uint16_t(f.GetVencimientos().size());
    v.SetFecha(EncodeDate(2027, 6, 1));
    return v;
  }
  // A supplier advance of `importe` held by stored document tipo/1/numero,
  // with its payment movement; its code.
  int32_t Anticipo(int tipo, int numero, double importe) {
    // This document is only a carrier for the advance and is not stored itself. The row it names
    // by type, series and number has to be planted separately with Recepcion.
    TEntradaAlmacen titular;
    titular.SetTipo(tipo);
    titular.GetSerie()->SetSerie(1);
    titular.SetNumero(numero);
    titular.GetProveedor().SetCodigo("PROV0001");
    titular.GetAnticipos().push_back(std::make_unique<TVtoAnticipoPago>());
    TVtoAnticipoPago& a = *titular.GetAnticipos().back();
    a.Importe = importe;
    a.SetFecha(EncodeDate(2027, 5, 1));
    a.SetConceptoCartera(1);
    titular.GuardarAnticipos(*s);
    // The code is read after GuardarAnticipos, since storing the advance is what gives it one.
    return a.GetVencimiento();
  }
  // Returns DEBE/HABER/SALDO; the casts fix two decimals, so the start state reads
  // 10.00/20.00/10.00 and can be compared as text.
  std::string Saldo() {
    return Filas("SELECT CAST(DEBE AS NUMERIC(18,2)) || '/' || CAST(HABER AS NUMERIC(18,2)) || '/' || "
                 "CAST(SALDO AS NUMERIC(18,2)) FROM PROVEEDOR WHERE PROVEEDOR_='PROV0001'");
  }
  // The amount used is kept on the advance's payment movement, which is number 2. A NULL there
  // reads as 0, so an advance never touched and one fully given back look alike.
  std::string Usado(int32_t anticipo) {
    return Filas("SELECT CAST(COALESCE(USADO, 0) AS INTEGER) FROM MOVIMIENTOCARTERA WHERE NUMERO=2 AND "
                 "VENCIMIENTO_=" +
                 std::to_string(anticipo));
  }
  // One entry per receipt as number:invoiced/series/invoice/paid, joined by a bar. For example
  // 1:S/1/42/N is receipt 1, invoiced by 1/42 and not paid.
  std::string Recepciones() {
    return Filas("SELECT NUMEROENTRADA_ || ':' || FACTURADO || '/' || COALESCE(SERIEFAC_, 0) || '/' || "
                 "COALESCE(FACTURA_, 0) || '/' || PAGADO FROM ENTRADAALMACEN ORDER BY NUMEROENTRADA_");
  }
};

// The search starts at the larger counter and climbs to the first free number. In the first case
// max(0, 100) = 100, then 100 and 101 are taken, so 102. In the second it starts at 104 and the
// gap at 102 is not used. In the last max(5, 1) = 5, then 5 and 6 are taken, so 7.
TEST_F(InvoicePurchase, NumbersFromTheLargerOfNextAndFirstUpToTheFirstGap) {
  struct Case {
    const char* name;
    int sig, ini;
    std::vector<int> stored;
    int number;
  } cases[] = {
      {"first 100, rows 100, 101, 103", 0, 100, {100, 101, 103}, 102},
      {"next 104 does not look below", 104, 100, {100, 101, 103}, 104},
      {"nothing at or above the start", 1, 7, {1, 2}, 7},
      {"next above first, taken", 5, 1, {5, 6}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM FACTURACOMPRA");
    for (int n : c.stored)
      t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (1, " + std::to_string(n) + ")");
    // The expected number is already taken in series 2, so a search that forgot to filter by
    // series would skip it and fail.
    t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (2, " + std::to_string(c.number) + ")");
    TFacturaEntradaAlmacen f;
    f.GetSerie()->SetSerie(1);
    f.GetSerie()->SetContador(TSerie::SigFacturaCompra, c.sig);
    f.GetSerie()->SetContador(TSerie::IniFacturaCompra, c.ini);
    EXPECT_EQ(f.SiguienteNumero(*q), c.number);
    EXPECT_EQ(f.GetNumero(), c.number);
  }
}

// Two transactions take the same free number: once the first has committed,
// the key refuses the second's row and its insert reports it.
TEST_F(InvoicePurchase, TwoConnectionsOneNumberOneStoresTheOtherReports) {
  // Commits the emptied tables so the second connection, which has its own transaction, starts
  // from the same state and arrives at the same number.
  t.tr.Commit();
  OtraConexion otra(t.path);
  TFacturaEntradaAlmacen a, b;
  for (TFacturaEntradaAlmacen* f : {&a, &b}) f->GetSerie()->SetSerie(1);
  ASSERT_EQ(a.SiguienteNumero(*q), b.SiguienteNumero(otra.q));
  EXPECT_EQ(a.Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_TRUE(ChocaConLaClave([&] { b.Insertar(otra.s); }));
  otra.tr.Rollback();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM FACTURACOMPRA"), "1");
}

TEST_F(InvoicePurchase, AttachingAReceiptChecksSeriesSupplierAndCarriageVat) {
  t.Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('PROV0002', 'Otro')");
  t.Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (2, 'Otra')");
  Recepcion(1, {10}, false, "PROV0001", 1);
  struct Case {
    const char* name;
    const char* otra;  // the second receipt's row: series, supplier, carriage VAT, invoiced
    int result;
  } cases[] = {
      {"same series, supplier and VAT", "1, 'PROV0001', 1, 'N'", 1},
      {"another supplier", "1, 'PROV0002', 1, 'N'", 0},
      {"another series", "2, 'PROV0001', 1, 'N'", 0},
      {"another carriage VAT", "1, 'PROV0001', 2, 'N'", 0},
      {"already invoiced", "1, 'PROV0001', 1, 'S'", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the second receipt is replaced for each case; receipt 1 stays as the one that fixes the
    // invoice's series, supplier and carriage VAT.
    t.Exec("DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_=2");
    t.Exec(std::string("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, PROVEEDOR_, CODIVAPORTES, FACTURADO, "
                       "NUMEROENTRADA_, ALMACEN_) VALUES (10, ") +
           c.otra + ", 2, 'A01')");
    // Taken before the invoice exists, so its date can be held between this moment and the Now()
    // read after attaching.
    const double antes = Now().Val;
    auto f = Factura({1});
    auto segunda = std::make_unique<TAlbaranCompra>();
    // The series is the first character of the row text, which works only while the cases use
    // one-digit series.
    segunda->GetSerie()->SetSerie(c.otra[0] - '0');
    segunda->SetNumero(2);
    segunda->Cargar(*q);
    EXPECT_EQ(f->AnadirAlbaran(segunda.get(), *q), c.result);
    EXPECT_EQ(f->GetAlbaranes().size(), 1u + c.result);
    // An accepted receipt is changed too: it points to its invoice and is marked FINALIZADO. A
    // refused one must keep neither mark, and the invoice must still hold just the first receipt.
    EXPECT_EQ(segunda->GetFacturaContenedora(), c.result ? f.get() : nullptr);
    EXPECT_EQ(segunda->FINALIZADO, c.result);
    // Dated when the first receipt came, not at that receipt's (later) date.
    EXPECT_GE(f->GetFechaFactura().Val, antes);
    EXPECT_LE(f->GetFechaFactura().Val, Now().Val);
  }
  // With a single receipt attached, the supplier's name and the carriage VAT code can only have
  // come through that receipt.
  auto f = Factura({1});
  EXPECT_EQ(f->GetProveedor().GetNombre(), "Suministros Hosteleros");
  EXPECT_EQ(f->NOMPROVEEDOR, "Suministros Hosteleros");
  EXPECT_EQ(f->GetIvaPortes().GetCodigo(), 1);
  EXPECT_EQ(f->AnadirAlbaran(nullptr, *q), 0);
}

// Amounts round to the nearest cent: 10.006 gives 10.01 and 20.004 gives 20.00, so the base is
// 30.01; the VAT of 2.10126 and 4.20084 gives 2.10 + 4.20 = 6.30, and the total 36.31. Rounding
// both amounts up would give 30.02. In the other two cases the VAT drops out and the total equals
// the base.
TEST_F(InvoicePurchase, TotalsRoundEachLineAndFollowTheSuppliersTaxRules) {
  struct Case {
    const char* name;
    const char* cee;
    const char* tipoOper;
    double base, iva, total;
  } cases[] = {
      {"plain supplier", "N", "01", 30.01, 6.30, 36.31},
      {"intra-community supplier", "S", "01", 30.01, 0, 30.01},
      {"operation type 04", "N", "04", 30.01, 0, 30.01},
  };
  Recepcion(1, {10.006, 20.004});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The supplier row changes before the invoice is built, so that anything read from it while
    // attaching the receipt already follows this case's rules.
    t.Exec(std::string("UPDATE PROVEEDOR SET CEE='") + c.cee + "', TIPOOPER='" + c.tipoOper +
           "' WHERE PROVEEDOR_='PROV0001'");
    auto f = Factura({1});
    f->CalcularTotales(*q);
    EXPECT_DOUBLE_EQ(f->GetTotalBase(), c.base);
    EXPECT_DOUBLE_EQ(f->TOTALIVA, c.iva);
    EXPECT_DOUBLE_EQ(f->GetTotal(), c.total);
    // The rounding mode belongs to the whole thread, so a calculation that left it changed would
    // alter the arithmetic of everything run afterwards.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  }
  // The rounding mode comes back also when a callback raises.
  auto f = Factura({1});
  // The callback runs in the middle of the calculation, so it sees the upward mode in force. That
  // proves there is something to restore when the exception leaves CalcularTotales.
  f->OnAntesCalcular = [](TDocumento&) {
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    throw std::runtime_error("callback");
  };
  EXPECT_THROW(f->CalcularTotales(*q), std::runtime_error);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// Stored and loaded back: the header, the receipts marked with the invoice
// (each keeping its own paid flag when the invoice is not paid), an empty
// cash-basis letter stored as NULL, a zero bank account as NULL.
TEST_F(InvoicePurchase, StoresMarksTheReceiptsAndLoadsBack) {
  Recepcion(1, {10}, true);
  Recepcion(2, {20}, false);
  auto f = Factura({1, 2});
  f->SetReferencia("FRA-2027/77");
  f->SetFechaFactura(EncodeDateTime(2027, 3, 1, 9, 30, 0));
  f->GetXmlEFactura().SetText("<Facturae/>");
  f->Guardar(*s);
  const int32_t numero = f->GetNumero();
  EXPECT_EQ(Recepciones(), "1:S/1/" + std::to_string(numero) + "/S|2:S/1/" + std::to_string(numero) + "/N");
  // Read as PAGADO N, NUMLINEAS 2, CRITERIOCAJA N, CUENTA_PAGO NULL shown as -1, and FDIRECTA 0.
  EXPECT_EQ(Filas("SELECT PAGADO || NUMLINEAS || CRITERIOCAJA || COALESCE(CUENTA_PAGO, -1) || FDIRECTA FROM "
                  "FACTURACOMPRA"),
            "N2N-10");
  // The account number is larger than a 32-bit integer can hold (2147483647), so it comes back
  // whole only if it is read and kept in 64 bits.
  t.Exec("UPDATE FACTURACOMPRA SET CRITERIOCAJA=NULL, CUENTA_PAGO=12345678901");

  TFacturaEntradaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(numero);
  ASSERT_EQ(leida.Cargar(*q), 1);
  EXPECT_EQ(leida.GetReferencia(), "FRA-2027/77");
  EXPECT_EQ(leida.GetFechaFactura().Val, f->GetFechaFactura().Val);
  EXPECT_DOUBLE_EQ(leida.GetTotal(), f->GetTotal());
  EXPECT_EQ(leida.GetProveedor().GetNombre(), "Suministros Hosteleros");
  EXPECT_EQ(leida.GetXmlEFactura().Text(), f->GetXmlEFactura().Text());
  EXPECT_EQ(leida.GetCriterioCaja(), '\0');
  EXPECT_EQ(leida.GetCuentaBancaria().GetCuenta(), 12345678901);
  EXPECT_EQ(leida.GetCobrado(), 0);
  ASSERT_EQ(leida.GetAlbaranes().size(), 2u);
  // Loading must create the receipts as TAlbaranCompra, not as a more general document, and bring
  // their lines with them.
  EXPECT_NE(dynamic_cast<TAlbaranCompra*>(leida.GetAlbaranes()[1].get()), nullptr);
  EXPECT_EQ(leida.GetAlbaranes()[1]->GetNumLineas(), 1);
  EXPECT_EQ(leida.GetNuevo(), 0);
  EXPECT_EQ(leida.GetTicketBai(), nullptr);

  // Stored again: the empty letter stays NULL, never a NUL byte.
  leida.Actualizar(*s);
  EXPECT_EQ(Filas("SELECT COALESCE(CRITERIOCAJA, 'null') FROM FACTURACOMPRA"), "null");

  // A number with no row makes Cargar return 0 and leaves the invoice without receipts, so callers
  // can tell absence by the result alone.
  TFacturaEntradaAlmacen ninguna;
  ninguna.GetSerie()->SetSerie(1);
  ninguna.SetNumero(numero + 1);
  EXPECT_EQ(ninguna.Cargar(*q), 0);
  EXPECT_TRUE(ninguna.GetAlbaranes().empty());
}

// The TicketBAI record comes with the invoice when its id is set.
TEST_F(InvoicePurchase, TheTicketBaiRecordLoadsWithItsId) {
  t.Exec("INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (5, 'FC', 1, 1, 'TBAI-5')");
  TFacturaEntradaAlmacen f;
  f.GetSerie()->SetSerie(1);
  f.SetNumero(1);
  f.Insertar(*s);
  struct Case {
    int id;
    const char* idTBai;  // nullptr: no record
  } cases[] = {{0, nullptr}, {5, "TBAI-5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    t.Exec("UPDATE FACTURACOMPRA SET TICKETBAI_ID=" + std::to_string(c.id));
    TFacturaEntradaAlmacen leida;
    leida.GetSerie()->SetSerie(1);
    leida.SetNumero(1);
    EXPECT_EQ(leida.Cargar(*q), 1);
    EXPECT_EQ(leida.GetTicketBaiId(), c.id);
    // An ASSERT, because the next check dereferences the record. Id 0 stands for no record and
    // must leave the pointer null.
    ASSERT_EQ(leida.GetTicketBai() != nullptr, c.idTBai != nullptr);
    if (c.idTBai) {
      EXPECT_EQ(leida.GetTicketBai()->IdTBai, c.idTBai);
    }
  }
}

// The seed's purchase invoice of series 9 loads.
TEST(InvoicePurchaseSeed, TheSeededInvoiceLoads) {
  TestDb t;
  auto q = t.Query();
  TFacturaEntradaAlmacen f;
  f.GetSerie()->SetSerie(9);
  f.SetNumero(1);
  ASSERT_EQ(f.Cargar(*q), 1);
  EXPECT_EQ(f.GetReferencia(), "FRA-2027-118");
  EXPECT_EQ(f.GetProveedor().GetNombre(), "Suministros Hosteleros");
  EXPECT_DOUBLE_EQ(f.GetTotal(), 7.26);
}

// The update writes PAGADO only while no due date and no advance decide it,
// and leaves exactly the held receipts invoiced.
TEST_F(InvoicePurchase, UpdateRewritesPaidOnlyWithoutDueDatesOrAdvances) {
  struct Case {
    const char* name;
    bool vencimiento;
    double anticipo;
    const char* pagado;
  } cases[] = {
      {"neither", false, 0, "S"},
      {"a due date", true, 0, "N"},
      {"advances", false, 5, "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Recepcion(1, {10});
    Recepcion(2, {20});
    auto f = Factura({1, 2});
    // Inserted while unpaid and without advances, so the row starts with PAGADO N and an S can
    // only come from the later Actualizar. The order also matters because Insertar refuses an
    // invoice with advances and no due dates.
    f->Insertar(*s);
    f->SetCobrado(1);
    if (c.vencimiento) Vencimiento(*f, 10);
    f->SetAnticipoTotal(c.anticipo);
    // Receipt 2 leaves the invoice in memory only. Actualizar has to notice and release its stored
    // row, hence 1S and 2N.
    f->GetAlbaranes().pop_back();
    EXPECT_EQ(f->Actualizar(*s), 1);
    EXPECT_EQ(Filas("SELECT PAGADO FROM FACTURACOMPRA"), c.pagado);
    EXPECT_EQ(Filas("SELECT NUMEROENTRADA_ || FACTURADO FROM ENTRADAALMACEN ORDER BY 1"), "1S|2N");
  }
}

// The three due dates add 100 + 50 + 25 = 175 to HABER: 20 + 175 = 195, and 195 - 10 leaves a
// balance of 185. The supplier object held by the invoice has to follow the stored row.
TEST_F(InvoicePurchase, DueDatesAreLinkedAndAddedToTheSuppliersBalance) {
  Recepcion(1, {175});
  auto f = Factura({1});
  for (double importe : {100.0, 50.0, 25.0}) Vencimiento(*f, importe);
  f->Guardar(*s);
  EXPECT_EQ(Filas("SELECT P.PROVEEDOR_ || '/' || P.SERIE_ || '/' || P.FACTURA_ || '/' || CAST(V.IMPORTE AS INTEGER) "
                  "FROM VENCIMIENTOPAGO P JOIN VENCIMIENTO V ON V.VENCIMIENTO_=P.VENCIMIENTO_ ORDER BY P.NUMERO"),
            "PROV0001/1/" + std::to_string(f->GetNumero()) + "/100|PROV0001/1/" + std::to_string(f->GetNumero()) +
                "/50|PROV0001/1/" + std::to_string(f->GetNumero()) + "/25");
  EXPECT_EQ(Saldo(), "10.00/195.00/185.00");
  EXPECT_DOUBLE_EQ(f->GetProveedor().GetSaldo(), 185);

  TFacturaEntradaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(f->GetNumero());
  leida.Cargar(*q);
  ASSERT_EQ(leida.GetVencimientos().size(), 3u);
  EXPECT_DOUBLE_EQ(leida.GetVencimientos()[1]->Importe, 50);
  // Each loaded due date points back to the invoice that loaded it, so that invoice must outlive
  // them.
  EXPECT_EQ(leida.GetVencimientos()[1]->Factura, &leida);
}

// Two invoices of one supplier from objects read before either was stored:
// the balance keeps both.
TEST_F(InvoicePurchase, TwoInvoicesFromObjectsReadBeforeEitherKeepBothAmounts) {
  Recepcion(1, {100});
  Recepcion(2, {50});
  auto a = Factura({1});
  auto b = Factura({2});
  // Neither invoice is stored yet, so both were given the same number and the second has to be
  // moved by hand.
  b->SetNumero(a->GetNumero() + 1);
  Vencimiento(*a, 100);
  Vencimiento(*b, 50);
  a->Guardar(*s);
  b->Guardar(*s);
  EXPECT_EQ(Saldo(), "10.00/170.00/160.00");
}

TEST_F(InvoicePurchase, AdvancesWithoutADueDateAreRefusedBeforeAnyWrite) {
  Recepcion(1, {100});
  auto f = Factura({1});
  // A fixed number makes the message predictable: the series is padded to four digits and the
  // number to seven.
  f->SetNumero(42);
  f->SetAnticipoTotal(30);
  try {
    f->Insertar(*s);
    ADD_FAILURE() << "not refused";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "La factura 0001/0000042 aplica anticipos y no tiene vencimientos");
  }
  // No invoice row and an unmarked receipt show that the refusal comes before the first write, so
  // the caller has nothing to undo.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURACOMPRA"), "0");
  EXPECT_EQ(Recepciones(), "1:N/0/0/N");
}

// The receipt's own advance (30) and an order's advance that two receipts
// each used 10 of: the last due date is stored first and settled, a due date
// of nothing once rounded is left out, the order's advance is applied once
// with what both receipts used; deleting gives everything back.
TEST_F(InvoicePurchase, AdvancesAreAppliedOnceToTheLastDueDateAndGivenBackOnDelete) {
  Recepcion(1, {100});
  Recepcion(2, {100});
  // Document 7 is of type 9 and plays the order; its advance reaches the invoice only through the
  // two references below.
  Recepcion(7, {0}, false, "PROV0001", -1, 9);
  const int32_t propio = Anticipo(10, 1, 30);
  const int32_t delPedido = Anticipo(9, 7, 50);
  for (int nota : {1, 2})
    t.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
           "IMPORTE_REF, ES) VALUES (" +
           std::to_string(delPedido) + ", 1, 7, 9, 10, 1, " + std::to_string(nota) + ", 10, 'E')");
  const std::string saldoAntes = Saldo();
  auto f = Factura({1, 2});
  // The 30 of receipt 1's own advance plus 10 used by each receipt from the order's advance: 30 +
  // 20 = 50.
  f->SetAnticipoTotal(50);
  Vencimiento(*f, 0.004);
  Vencimiento(*f, 40);
  Vencimiento(*f, 60);
  f->Guardar(*s);

  // 60 (the last) first, then 40; 0.004 not at all.
  EXPECT_EQ(Filas("SELECT CAST(V.IMPORTE AS INTEGER) || ':' || P.PAGADO FROM VENCIMIENTOPAGO P JOIN VENCIMIENTO V "
                  "ON V.VENCIMIENTO_=P.VENCIMIENTO_ ORDER BY V.VENCIMIENTO_"),
            "60:N|40:N");
  EXPECT_EQ(Usado(propio), "30");
  EXPECT_EQ(Usado(delPedido), "20");
  // One movement per advance, not per receipt: the two uses of 10 are joined into a single 20
  // beside the 30.
  EXPECT_EQ(Filas("SELECT CAST(M.DEBE AS INTEGER) FROM MOVIMIENTOCARTERA M JOIN VENCIMIENTOPAGO P ON "
                  "P.VENCIMIENTO_=M.VENCIMIENTO_ WHERE M.NUMERO > 1 ORDER BY M.DEBE"),
            "20|30");
  // HABER is 20 + 60 + 40 = 120 and DEBE is 10 + 50 = 60, which leaves 60.
  EXPECT_EQ(Saldo(), "60.00/120.00/60.00");

  TFacturaEntradaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(f->GetNumero());
  // A refund entered afterwards on each advance does not repeat it.
  for (int32_t v : {propio, delPedido})
    t.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO, HABER) VALUES (" +
           std::to_string(v) + ", 3, '2026-03-10', 'P', 'Devoluci\xC3\xB3n', 5)");
  leida.Cargar(*q);
  // Two advances were stored but three entries come back, so one is listed twice. Entry 0 is the
  // receipt's own and entry 2 is held by the order.
  ASSERT_EQ(leida.GetAnticipos().size(), 3u);
  EXPECT_EQ(leida.GetAnticipos()[0]->GetVencimiento(), propio);
  ASSERT_NE(leida.GetAnticipos()[0]->Documento, nullptr);
  EXPECT_EQ(leida.GetAnticipos()[0]->Documento->GetNumero(), 1);
  EXPECT_EQ(leida.GetAnticipos()[2]->Documento->GetTipo(), 9);

  // Deletes through the loaded invoice, so everything given back is worked out from what the
  // database holds.
  EXPECT_EQ(leida.Eliminar(*s), 1);
  EXPECT_EQ(Usado(propio), "0");
  EXPECT_EQ(Usado(delPedido), "0");
  EXPECT_EQ(Saldo(), saldoAntes);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTOPAGO"), "0");
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM REFERENCIASVTO WHERE FACTURA_REF IS NOT NULL"), "0");
  // The two references left are those planted for the receipts. They tie the receipts to the
  // order's advance and must survive the invoice.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM REFERENCIASVTO"), "2");
  EXPECT_EQ(Recepciones(), "1:N/0/0/N|2:N/0/0/N|7:N/0/0/N");
}

TEST_F(InvoicePurchase, DeleteIsRefusedWithAPaidOrRemittedDueDate) {
  struct Case {
    const char* name;
    const char* marcar;
  } cases[] = {
      {"paid", "UPDATE VENCIMIENTOPAGO SET PAGADO='S'"},
      {"remitted", "UPDATE VENCIMIENTO SET REMESADO='S'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    avisos.Clear();
    Recepcion(1, {100});
    auto f = Factura({1});
    f->SetNumero(42);
    Vencimiento(*f, 100);
    f->Guardar(*s);
    // The mark is written by SQL after the invoice was stored and its object knows nothing of it,
    // so Eliminar has to look at the stored due dates.
    t.Exec(c.marcar);
    EXPECT_EQ(f->Eliminar(*s), 0);
    EXPECT_EQ(avisos.Textos(),
              "No se puede eliminar la factura 0001/0000042 ya que tiene vencimientos pagados y/o remesados");
    // Two counts joined as text: 11 means one invoice and one due date, both still there.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURACOMPRA") + Filas("SELECT COUNT(*) FROM VENCIMIENTOPAGO"), "11");
    EXPECT_EQ(Recepciones(), "1:S/1/42/N");
  }
}

// A direct invoice asks whether its receipts go too: the notifier's No
// releases them, Yes deletes them with their stock.
TEST_F(InvoicePurchase, DeletingADirectInvoiceAsksAboutItsReceipts) {
  struct Case {
    int respuesta;
    // An empty text means no receipt rows remain. The mrNone case shows that an answer other than
    // Yes keeps the receipt and only frees it.
    const char* recepciones;
  } cases[] = {{mrNone, "1:N/0/0/N"}, {mrYes, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.respuesta);
    SetUp();
    avisos.Clear();
    avisos.notificador.SetAnswer(c.respuesta);
    Recepcion(1, {100});
    auto f = Factura({1});
    f->SetFDirecta(1);
    f->Guardar(*s);
    EXPECT_EQ(f->Eliminar(*s), 1);
    ASSERT_EQ(avisos.Messages().size(), 1u);
    EXPECT_EQ(avisos.Messages()[0].text, "\xC2\xBF"
                                         "Eliminar albar\xC3\xA1n asociado?");
    EXPECT_EQ(avisos.Messages()[0].caption, "Eliminar factura directa");
    EXPECT_EQ(Recepciones(), c.recepciones);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURACOMPRA"), "0");
  }
}

// A goods receipt stored as the suite stores it, invoiced with the series
// counter moved on, loaded back and deleted: the receipt is free again and
// the supplier's balance is what it was.
TEST_F(InvoicePurchase, EndToEndReceiptInvoiceDelete) {
  const std::string saldoAntes = Saldo();
  TAlbaranCompra nota;
  nota.GetSerie()->SetSerie(1);
  nota.GetProveedor().SetCodigo("PROV0001");
  nota.GetAlmacen().SetCodigo("A01");
  nota.Guardar(*s);
  // No number was set on the receipt, so Guardar must have assigned one; the rest of the test
  // relies on it.
  ASSERT_GT(nota.GetNumero(), 0);
  // Its line, written by SQL.
  t.Exec("INSERT INTO LINEAENTRADA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CONCEPTO, CANTIDAD, PRECIO, "
         "IMPORTETOTAL, IMPORTEIVA) VALUES (10, 1, " +
         std::to_string(nota.GetNumero()) + ", 0, 'CAFE', 'Caf\xC3\xA9', 10, 1.5, 15, 3.15)");

  TFacturaEntradaAlmacen f;
  ASSERT_EQ(f.AnadirAlbaran(Leida(nota.GetNumero()).get(), *q), 1);
  // The series is never set on this invoice: it comes from the attached receipt, which therefore
  // has to be added before the counters are read.
  f.GetSerie()->Consultar(*q);
  const int32_t n = f.SiguienteNumero(*q);
  f.GetSerie()->ActualizarSiguienteFacturaCompra(*s, n + 1);
  f.CalcularTotales(*q);
  // The line is 10 units at 1.5 = 15, plus 21% VAT of 3.15, giving 18.15.
  EXPECT_DOUBLE_EQ(f.GetTotal(), 18.15);
  Vencimiento(f, f.GetTotal());
  f.Guardar(*s);
  EXPECT_EQ(Filas("SELECT SIGFACTURACOMPRA FROM SERIE WHERE SERIE_=1"), std::to_string(n + 1));
  EXPECT_EQ(Filas("SELECT FACTURADO FROM ENTRADAALMACEN"), "S");
  EXPECT_NE(Saldo(), saldoAntes);

  TFacturaEntradaAlmacen leida;
  leida.GetSerie()->SetSerie(1);
  leida.SetNumero(n);
  ASSERT_EQ(leida.Cargar(*q), 1);
  EXPECT_DOUBLE_EQ(leida.GetTotal(), f.GetTotal());
  EXPECT_EQ(leida.GetDescripcion(),
            "Factura de Compra : 0001/" + std::string(7 - std::to_string(n).size(), '0') + std::to_string(n));
  EXPECT_EQ(leida.Eliminar(*s), 1);
  EXPECT_EQ(Filas("SELECT FACTURADO || COALESCE(FACTURA_, 0) FROM ENTRADAALMACEN"), "N0");
  EXPECT_EQ(Saldo(), saldoAntes);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURACOMPRA") + Filas("SELECT COUNT(*) FROM VENCIMIENTO"), "00");
}

}  // namespace
