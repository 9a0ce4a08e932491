// The document base: save sequence, captured signature, TicketBAI id and
// loyalty points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/tarjetafidelizacion.h"
#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/documento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/invoices/facturadirectaentrada.h"
#include "erp/invoices/facturadirectasalida.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/ticket.h"
#include "foundation/serie.h"
#include "platform/picture.h"
#include "support/testdb.h"

namespace {

// Records the calls of the save sequence.
class TDocumentoPrueba : public TDocumento {
 public:
  // Holds the call names in order, so a test can compare the whole sequence at once and catch a
  // missing, repeated or misplaced step.
  std::vector<std::string> llamadas;
  // Null until CalcularTotales runs. Only the address is kept, to be compared with the test's own
  // transaction.
  const TIBTransaction* trTotales = nullptr;

  int Eliminar(TIBSQL&) override { return 0; }
  int Actualizar(TIBSQL&) override {
    llamadas.push_back("Actualizar");
    return 1;
  }
  // Clearing Nuevo is what sends the next Guardar to Actualizar. Without it, a second save of the
  // same object would insert again.
  int Insertar(TIBSQL&) override {
    llamadas.push_back("Insertar");
    Nuevo = 0;
    return 1;
  }
  int Cargar(TIBQuery&) override { return 0; }
  void LimpiarLineas() override {}
  void CalcularTotales(TIBQuery& q) override {
    llamadas.push_back("CalcularTotales");
    trTotales = &q.Transaction();
  }
  std::string GetDescripcion() override { return "prueba"; }
};

// Guardar receives only a statement, yet CalcularTotales needs a query. The address check proves
// that this query runs in the statement's transaction, so the totals can see rows that the same
// save has not committed yet.
TEST(FoundationDocumento, GuardarComputesTotalsThenInsertsOrUpdates) {
  TestDb t;
  auto sql = t.Sql();
  TDocumentoPrueba d;
  EXPECT_EQ(d.GetNuevo(), 1);
  EXPECT_EQ(d.GetCobrado(), 1);
  d.Guardar(*sql);
  EXPECT_EQ(d.llamadas, (std::vector<std::string>{"CalcularTotales", "Insertar"}));
  EXPECT_EQ(d.trTotales, &t.tr);  // the totals read in the statement's transaction

  // Emptied so that the second comparison covers the second save alone. Nuevo is 0 by now, so the
  // same call takes the update branch.
  d.llamadas.clear();
  d.Guardar(*sql);
  EXPECT_EQ(d.llamadas, (std::vector<std::string>{"CalcularTotales", "Actualizar"}));
}

// The class name is not taken from the runtime type: the test subclass does not override
// GetNombreClase and still answers "TDocumento", while TTicket gives its own name.
TEST(FoundationDocumento, DefaultsAndOwnedSeries) {
  TDocumentoPrueba d;
  ASSERT_NE(d.GetSerie(), nullptr);
  d.GetSerie()->SetSerie(3);
  EXPECT_EQ(d.GetSerie()->GetSerie(), 3);
  EXPECT_EQ(d.GetNombreClase(), "TDocumento");
  EXPECT_EQ(d.GetFirma(), nullptr);
  TAlbaranVenta a;
  EXPECT_EQ(a.GetTipo(), 10);
  TTicket tk;
  EXPECT_EQ(tk.GetTipo(), 13);
  EXPECT_EQ(tk.GetEsFactura(), 1);
  EXPECT_EQ(tk.GetNombreClase(), "TTicket");
}

// ---------------------------------------------------------------- signature

class FoundationFirma : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is committed at once because the database makes new tables usable by other
    // statements only after the commit.
    t.Exec("CREATE TABLE FIRMA_PRUEBA (ID INTEGER NOT NULL PRIMARY KEY, FIRMA BLOB, FECHAFIRMA TIMESTAMP)");
    t.tr.Commit();
  }
  // GuardarFirma only fills the two named parameters. The SQL text must be in place before it, and
  // ExecQuery has to follow it for anything to be stored.
  void Store(TDocumento& d, int id) {
    auto sql = t.Sql();
    sql->SQL.Add("INSERT INTO FIRMA_PRUEBA (ID, FIRMA, FECHAFIRMA) VALUES (:ID, :FIRMA, :FECHAFIRMA)");
    sql->ParamByName("ID").SetInteger(id);
    d.GuardarFirma(*sql, "FIRMA", "FECHAFIRMA");
    sql->ExecQuery();
  }
  // The query comes back open on the requested row, as CargarFirma reads from the current row. The
  // caller owns it and must drop it before the fixture's database goes away.
  std::unique_ptr<TIBQuery> Load(int id) {
    auto q = t.Query();
    q->SQL.Add("SELECT FIRMA, FECHAFIRMA FROM FIRMA_PRUEBA WHERE ID = :ID");
    q->ParamByName("ID").SetInteger(id);
    q->Open();
    return q;
  }
  TestDb t;
};

// The length is given because the data holds NUL bytes: 8 signature bytes, 4 length bytes and the
// 4 letters of IHDR make 16. Built from the bare literal, the string would end at the first NUL,
// after 8 bytes.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

TEST_F(FoundationFirma, PictureAndDateRoundTrip) {
  TDocumentoPrueba d;
  auto pic = std::make_unique<TPicture>();
  pic->Assign(kPng, TPicture::Format::Png);
  d.SetFirma(std::move(pic));
  d.SetFechaFirma(EncodeDateTime(2024, 5, 6, 7, 8, 9));
  Store(d, 1);

  TDocumentoPrueba l;
  auto q = Load(1);
  l.CargarFirma(*q, "FIRMA", "FECHAFIRMA");
  ASSERT_NE(l.GetFirma(), nullptr);
  EXPECT_EQ(l.GetFirma()->Bytes(), kPng);
  EXPECT_EQ(l.GetFirma()->GetFormat(), TPicture::Format::Png);
  EXPECT_DOUBLE_EQ(l.GetFechaFirma().Val, EncodeDateTime(2024, 5, 6, 7, 8, 9).Val);
}

TEST_F(FoundationFirma, NoPictureAndZeroDateAreNull) {
  TDocumentoPrueba d;
  Store(d, 2);
  auto q = Load(2);
  EXPECT_TRUE(q->FieldByName("FIRMA").IsNull());
  EXPECT_TRUE(q->FieldByName("FECHAFIRMA").IsNull());

  // A NULL picture takes the document's picture away; a NULL date keeps its date.
  TDocumentoPrueba l;
  // The document starts with both a picture and a date, so the load has something to remove and
  // something to keep.
  auto pic = std::make_unique<TPicture>();
  pic->Assign(kPng, TPicture::Format::Png);
  l.SetFirma(std::move(pic));
  l.SetFechaFirma(45000);
  l.CargarFirma(*q, "FIRMA", "FECHAFIRMA");
  EXPECT_EQ(l.GetFirma(), nullptr);
  EXPECT_DOUBLE_EQ(l.GetFechaFirma().Val, 45000);

  // Columns the dataset lacks are skipped.
  l.CargarFirma(*q, "NO_FIRMA", "NO_FECHA");
  // The picture was already gone, so the date is what shows that the missing columns changed
  // nothing.
  EXPECT_DOUBLE_EQ(l.GetFechaFirma().Val, 45000);
}

TEST(FoundationDocumento, LimpiarFirmaOfADirectInvoiceClearsItsInvoice) {
  TFacturaDirectaSalida venta;
  TFacturaDirectaEntrada compra;
  for (TFacturaDirecta* f : {static_cast<TFacturaDirecta*>(&venta), static_cast<TFacturaDirecta*>(&compra)}) {
    SCOPED_TRACE(f->GetNombreClase());
    // A direct invoice and the invoice inside it each hold a signature of their own. Both are
    // filled first, so that clearing just one of them would fail the checks below.
    for (TDocumento* d : {static_cast<TDocumento*>(f), &f->GetFacturaDocumento()}) {
      d->SetFirma(std::make_unique<TPicture>());
      d->SetFechaFirma(45000);
    }
    f->LimpiarFirma();
    EXPECT_EQ(f->GetFirma(), nullptr);
    EXPECT_EQ(f->GetFechaFirma().Val, 0.0);
    EXPECT_EQ(f->GetFacturaDocumento().GetFirma(), nullptr);
    EXPECT_EQ(f->GetFacturaDocumento().GetFechaFirma().Val, 0.0);
  }
}

// ---------------------------------------------------------------- TicketBAI id

TEST(FoundationDocumento, TicketBaiIdGoesToTheInvoiceRow) {
  // Number 5 exists in two series and also in the purchase table, so a write that ignored the
  // series or chose the wrong table would show up in another row.
  TestDb t;
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, 5)");
  t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (2, 5)");
  t.Exec("INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_) VALUES (1, 5)");
  auto sql = t.Sql();
  auto q = t.Query();
  // Returns -1 for a NULL id, which keeps "never written" apart from a stored value. The one query
  // serves each read, hence the Clear before Add, which would otherwise append to the previous
  // text, and the Close at the end.
  auto stored = [&](const char* sqlText) {
    q->SQL.Clear();
    q->SQL.Add(sqlText);
    q->Open();
    int v = q->Fields(0).IsNull() ? -1 : q->Fields(0).AsInteger();
    q->Close();
    return v;
  };

  // Plain and direct invoices, each by its own series and number 5.
  TFacturaSalidaAlmacen venta;
  TFacturaDirectaEntrada compra;
  TFacturaDirectaSalida directa;
  const char* kSerie1 = "SELECT TICKETBAI_ID FROM FACTURA WHERE SERIE_ = 1 AND FACTURA_ = 5";
  const char* kSerie2 = "SELECT TICKETBAI_ID FROM FACTURA WHERE SERIE_ = 2 AND FACTURA_ = 5";
  struct Case {
    // A reference, so the table works on the documents declared above instead of copying them.
    TDocumento& factura;
    int32_t serie, id;
    const char* lectura;
    const char* otra;  // the row of another invoice, as it stands after the write
    int otroValor;
  };
  // The order of the cases matters. The first two expect series 2 to be still NULL, and the third
  // expects series 1 to hold the 321 written by the first.
  const Case cases[] = {
      {venta, 1, 321, kSerie1, kSerie2, -1},
      {compra, 1, 654, "SELECT TICKETBAI_ID FROM FACTURACOMPRA WHERE SERIEFAC_ = 1 AND FACTURA_ = 5", kSerie2, -1},
      {directa, 2, 987, kSerie2, kSerie1, 321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factura.GetNombreClase());
    c.factura.GetSerie()->SetSerie(c.serie);
    c.factura.SetNumero(5);
    c.factura.SetTicketBaiId(c.id);
    EXPECT_EQ(c.factura.GuardarTicketBaiId(*sql), 1);
    EXPECT_EQ(stored(c.lectura), c.id);
    EXPECT_EQ(stored(c.otra), c.otroValor);
  }

  // A delivery note stores nothing and runs no statement.
  TAlbaranVenta albaran;
  albaran.SetTicketBaiId(1);
  // A harmless statement serves as a marker: if the delivery note had prepared SQL of its own,
  // this text would have been replaced or extended.
  sql->SQL.Clear();
  sql->SQL.Add("SELECT 1 FROM RDB$DATABASE");
  EXPECT_EQ(albaran.GuardarTicketBaiId(*sql), 0);
  ASSERT_EQ(sql->SQL.Count(), 1);
  EXPECT_EQ(sql->SQL[0], "SELECT 1 FROM RDB$DATABASE");
}

// ---------------------------------------------------------------- loyalty points

struct Linea {
  const char* articulo;
  double importe;  // spread over amount, VAT and surcharges
  const char* subfamilia = "";
  const char* marca = "";
};

struct PuntosCase {
  const char* name;
  // When true, the line amounts are added up and the card type's step applies to the sum. When
  // false, each line looks up its own rule and counts its own steps.
  bool todos;      // all-articles mode
  double porPaso;  // amount per step of the card type
  int puntosPorPaso;
  // Compared with the total rounded to cents: 49.996 becomes 50.00 and reaches a minimum of 50,
  // while 49.99 does not.
  double minimo;  // minimum sale
  double total;   // document total
  std::vector<Linea> lineas;
  int esperados;
};

// Only whole steps count. In all-articles mode 12.5 + 7.5 = 20 gives 2 steps of 10, where line by
// line it would give 1; 26 over 5 gives 5 steps of 3 points, 15. The sum is rounded too, since
// 49.996 earns 5 points and not 4. In RulesPerLine, 12 over 5 gives 2 steps of 2 points, 3.4 over
// 1 gives 3, and 25 over the card type's 10 gives 2, so 9 in all.
const PuntosCase kPuntos[] = {
    {"AllArticlesOneStep", true, 10, 1, 0, 19.99, {{"A1", 19.99}}, 1},
    {"AllArticlesSumsLinesAndSkipsFideLine", true, 10, 1, 0, 40, {{"A1", 12.5}, {"A2", 7.5}, {"^FIDE", 50}}, 2},
    {"AllArticlesThreePointsAStep", true, 5, 3, 0, 26, {{"A1", 26}}, 15},
    {"MinimumSaleReachedAfterRounding", true, 10, 1, 50, 49.996, {{"A1", 49.996}}, 5},
    {"BelowMinimumSaleEarnsNothing", true, 10, 1, 50, 49.99, {{"A1", 49.99}}, 0},
    {"NoAmountPerStepEarnsNothing", true, 0, 1, 0, 100, {{"A1", 100}}, 0},
    // Rules: article A1 2 points per 5 (with a window), brand M1 1 per 1,
    // subfamily S1 0 points (falls back to the card type's step), nothing for A9.
    {"RulesPerLine",
     false,
     10,
     1,
     0,
     100,
     {{"A1", 12.0, "S9", "M9"}, {"A5", 3.4, "", "M1"}, {"A6", 25.0, "S1", ""}, {"A9", 80.0}, {"^FIDE", 80.0}},
     2 * 2 + 3 + 2},
};

class FoundationPuntos : public ::testing::TestWithParam<PuntosCase> {};

TEST_P(FoundationPuntos, DeliveryNote) {
  const PuntosCase& c = GetParam();
  TestDb t;
  // The step used is the one set on the card type object below, not this row's: the case with 3
  // points per 5 expects 15 for 26, where 1 per 10 would give 2.
  t.Exec("INSERT INTO FIDE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM) VALUES (7, 1, 10)");
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_INICIO, FIDE_TT_FIN, "
         "FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) VALUES (7, 'A1', '2024-01-01', '2024-12-31', 2, 5)");
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_MARCA_, FIDE_TT_PTOS_ACUM, "
         "FIDE_TT_IMP_ACUM) VALUES (7, 'M1', 1, 1)");
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_SUBFAMILIA_, FIDE_TT_PTOS_ACUM, "
         "FIDE_TT_IMP_ACUM) VALUES (7, 'S1', 0, 4)");
  auto q = t.Query();

  TTarjetaFidelizacion tarjeta;
  auto& tipo = tarjeta.GetTipoTarjeta();
  tipo.FIDE_TT_TIPO_ = 7;
  tipo.FIDE_TT_TODOS_ART = c.todos;
  tipo.FIDE_TT_IMPORTE_ACUM = c.porPaso;
  tipo.FIDE_TT_PUNTOS_ACUM = c.puntosPorPaso;
  tipo.FIDE_TT_IMP_MIN_VENTA = c.minimo;

  TAlbaranVenta albaran;
  // Must lie inside the 2024 window of the A1 rule, or that line would lose its 4 points in
  // RulesPerLine.
  albaran.SetFecha(EncodeDate(2024, 6, 1));
  albaran.SetTotal(c.total);
  // Starting at 7 instead of 0 shows that the earned points are added to what the document already
  // has.
  albaran.SetMovimientoPuntos(7);
  for (const Linea& l : c.lineas) {
    // The document takes ownership of the line. The returned pointer is used to fill it in place.
    auto* linea = albaran.AnadirLinea(std::make_unique<TLineaAlmacen>());
    linea->GetArticulo().SetCodigo(l.articulo);
    linea->GetArticulo().GetSubFamilia().SetCodigo(l.subfamilia);
    linea->GetArticulo().SetCodigoMarca(l.marca);
    // Every amount of the line counts.
    linea->IMPORTETOTAL = l.importe * 0.6;
    linea->CUANTIAIVA = l.importe * 0.2;
    linea->IMPIVA_TASAS = l.importe * 0.1;
    linea->RECARGO = l.importe * 0.05;
    linea->IMPRECARGO_TASAS = l.importe * 0.05;
  }
  // The return value is 0 even when points are earned; the result is read from
  // GetMovimientoPuntos. The query must also be left closed for its next user.
  EXPECT_EQ(albaran.CalcularPuntosFidelizacion(*q, tarjeta), 0);
  EXPECT_EQ(albaran.GetMovimientoPuntos(), 7 + c.esperados);
  EXPECT_FALSE(q->Active());
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, FoundationPuntos, ::testing::ValuesIn(kPuntos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoundationPuntosRegla, WindowAndRankDecideTheRule) {
  TestDb t;
  // For article A1: a brand rule inside its window outranks the article rule
  // without a window; outside the window the article rule applies.
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_PTOS_ACUM, "
         "FIDE_TT_IMP_ACUM) VALUES (7, 'A1', 4, 1)");
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, "
         "FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) VALUES (7, 'M1', '2024-06-01', '2024-06-30', 9, 1)");
  // Belongs to card type 8. Its 99 points would surface if the lookup ignored the type.
  t.Exec("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_PTOS_ACUM, "
         "FIDE_TT_IMP_ACUM) VALUES (8, 'A1', 99, 1)");
  auto q = t.Query();
  TTipoTarjetaFidelizacion tipo;
  tipo.FIDE_TT_TIPO_ = 7;

  auto dentro = tipo.BuscarDetalleAplicable(*q, "A1", "", "M1", EncodeDateTime(2024, 6, 15, 12, 0, 0));
  ASSERT_NE(dentro, nullptr);
  EXPECT_EQ(dentro->FIDE_TT_PTOS_ACUM, 9);
  // One day after the window ends, so the brand rule drops out and the article rule's 4 points
  // apply.
  auto fuera = tipo.BuscarDetalleAplicable(*q, "A1", "", "M1", EncodeDate(2024, 7, 1));
  ASSERT_NE(fuera, nullptr);
  EXPECT_EQ(fuera->FIDE_TT_PTOS_ACUM, 4);
  // Neither rule of type 7 names A2 and no brand is passed, so the lookup gives null, which
  // callers must check before reading points.
  EXPECT_EQ(tipo.BuscarDetalleAplicable(*q, "A2", "", "", EncodeDate(2024, 7, 1)), nullptr);
  EXPECT_FALSE(q->Active());
}

TEST(FoundationPuntosRegla, TicketsAndOtherDocumentsEarnNothing) {
  TestDb t;
  auto q = t.Query();
  TTarjetaFidelizacion tarjeta;
  tarjeta.GetTipoTarjeta().FIDE_TT_TODOS_ART = true;
  tarjeta.GetTipoTarjeta().FIDE_TT_IMPORTE_ACUM = 1;
  tarjeta.GetTipoTarjeta().FIDE_TT_PUNTOS_ACUM = 1;
  TTicket ticket;
  ticket.SetTotal(100);
  TFacturaTPV tpv;
  tpv.SetTotal(100);
  // The test subclass does not override the points calculation, so this covers what the base class
  // does by default.
  TDocumentoPrueba otro;
  otro.SetTotal(100);
  for (TDocumento* d :
       {static_cast<TDocumento*>(&ticket), static_cast<TDocumento*>(&tpv), static_cast<TDocumento*>(&otro)}) {
    EXPECT_EQ(d->CalcularPuntosFidelizacion(*q, tarjeta), 0);
    EXPECT_EQ(d->GetMovimientoPuntos(), 0);
  }
}

}  // namespace
