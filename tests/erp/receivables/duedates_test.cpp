// Due dates and portfolio movements against real embedded databases: the
// common due-date operations through a minimal kind of each letter, and the
// movements' numbering, SUBTIPO, seller and refusal rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/vendedor.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/vencimiento.h"
#include "erp/masters/conceptocartera.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// A due date of any kind letter with the customer or supplier opening
// movement; its paid letter is kept in memory only.
class Vto final : public TVencimiento {
 public:
  // Passes the kind letter through unchanged, so one class stands for an invoice, an advance or a
  // point-of-sale due date. The letter is what the shared code under test branches on.
  explicit Vto(char tipo) : TVencimiento(kSinFicha, tipo) {}
  void Limpiar() override {}
  int Consultar(TIBQuery&) override { return 0; }
  int32_t SiguienteNumeroLibre(TIBQuery&) override { return 0; }
  // Kinds 'P' and 'B' give a supplier movement with the amount on Haber; any other letter, 'A' and
  // 'T' included, gives a customer movement with it on Debe. The number is fixed at 1 because this
  // movement opens the due date, so settlements start at 2.
  std::unique_ptr<TMovimientoCartera> CrearMovimientoInicial() override {
    const bool proveedor = GetTipo() == 'P' || GetTipo() == 'B';
    std::unique_ptr<TMovimientoCartera> m;
    if (proveedor) m = std::make_unique<TMvtoCarteraPago>();
    else m = std::make_unique<TMvtoCarteraCobro>();
    m->Fecha = Fecha;
    m->Concepto = Concepto;
    m->Numero = 1;
    (proveedor ? m->Haber : m->Debe) = Importe;
    // The movement keeps a plain pointer back to this object, so the due date must stay at the
    // same address for as long as the movement uses it.
    m->Vencimiento = this;
    return m;
  }
  // Returns 0 whatever is stored. The settled checks below expect both true and false, so they
  // cannot rest on this value.
  double CalcularSaldo(TIBQuery&) override { return 0; }
  int EliminarMovimientos(TIBSQL&) override { return 0; }
  char GetCobroPago() const override { return pagado; }
  // Public so that a test can preset the letter, as the delete refusals do, or read what the base
  // class set through SetCobroPago.
  char pagado = 'N';
  int guardados = 0;  // times the paid letter was stored

 protected:
  // Counts the call and writes nothing. Together with SetCobroPago this lets a test tell a change
  // of the letter in memory from a request to store it.
  void GuardarCobroPago(TIBSQL&) override { ++guardados; }
  void SetCobroPago(char v) override { pagado = v; }
};

class DueDates : public ::testing::Test {
 protected:
  // Must stay declared before q and s: members are built in declaration order and destroyed in
  // reverse, so both statements are created from a live database and go before it does.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // The tests count on known free codes, for example that the first insert takes code 1, so no
  // earlier rows may remain.
  void SetUp() override { t.Exec("DELETE FROM VENCIMIENTO"); }

  // Writes the row by SQL and bypasses Insertar, so there is no opening movement and no
  // renumbering. The stored kind is 'C' even when the test then handles the code through a Vto of
  // another letter.
  void StoreVto(int32_t codigo, const char* remesado = "N", const char* contabilizado = "N") {
    ExecSQL(*s,
            {"INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE, REMESADO, CONTABILIZADO)",
             "VALUES (:V, 'C', '2027-01-01', 10, :R, :K)"},
            {{"V", codigo}, {"R", remesado}, {"K", contabilizado}});
  }
  // The tipo argument is the side of the movement, 'C' for customer or 'P' for supplier, and not
  // the kind of the due date. Callers store the due date first.
  void StoreMov(int32_t vto, int32_t numero, double debe, double haber, const char* tipo = "C") {
    ExecSQL(*s,
            {"INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, FECHA)",
             "VALUES (:V, :N, :T, :D, :H, '2027-01-01')"},
            {{"V", vto}, {"N", numero}, {"T", tipo}, {"D", debe}, {"H", haber}});
  }
  // One column of a stored row as text ("NULL" for NULL, "none" without row).
  std::string Col(const std::string& tabla, const std::string& columna, int32_t vto, int32_t numero = 0) {
    // Number 0 means the lookup goes by due date alone, as for VENCIMIENTO itself. The column text
    // is pasted into the SELECT, so a test may pass a whole expression such as several columns
    // joined with ||; the key values are bound as parameters.
    if (numero)
      OpenSQL(*q, {"SELECT " + columna + " AS X FROM " + tabla + " WHERE VENCIMIENTO_=:V AND NUMERO=:N"},
              {{"V", vto}, {"N", numero}});
    else OpenSQL(*q, {"SELECT " + columna + " AS X FROM " + tabla + " WHERE VENCIMIENTO_=:V"}, {{"V", vto}});
    std::string r = "none";
    if (!q->Eof()) r = q->Fields(0).IsNull() ? "NULL" : q->Fields(0).AsString();
    // The query is shared by the whole fixture, so it is closed once the text has been copied out
    // and the next helper can open it again.
    q->Close();
    return r;
  }
  // Reads the first field without testing Eof, so it suits only statements that return a row in
  // every case, as SELECT COUNT(*) does.
  int Count(const std::string& sql) {
    OpenSQL(*q, {sql});
    const int n = q->Fields(0).AsInteger();
    q->Close();
    return n;
  }
};

TEST_F(DueDates, NextFreeCodeIsTheFirstGapOfEveryKind) {
  struct Case {
    const char* name;
    std::vector<int32_t> codigos;
    int32_t siguiente;
  };
  const Case cases[] = {
      {"empty", {}, 1},
      {"gap at 3", {1, 2, 4}, 3},
      {"no gap", {1, 2, 3}, 4},
      {"gap at 1", {2, 3}, 1},
      // The walk counts rows, not values: a code below 1 still moves it on.
      {"values below 1 still advance", {-1, 0, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own set of codes; rows left from the one before would fill the gaps it
    // expects.
    t.Exec("DELETE FROM VENCIMIENTO");
    for (int32_t v : c.codigos) StoreVto(v);
    // The rows are stored as kind 'C', yet an advance of kind 'A' or 'B' gets the same answer:
    // codes are shared by all kinds. With 1, 2 and 4 stored, each of the three is offered 3.
    for (char tipo : {'C', 'A', 'B'}) {
      Vto vto(tipo);
      EXPECT_EQ(vto.SiguienteCodigoLibre(*q).AsInteger(), c.siguiente);
    }
  }
}

TEST_F(DueDates, InsertKeepsAFreeCodeAndRenumbersAZeroOrTakenOne) {
  struct Case {
    const char* name;
    int32_t codigo;
    int32_t guardado;
  };
  const Case cases[] = {
      {"zero takes the first gap", 0, 2},
      {"taken code takes the first gap", 3, 2},
      {"free code stays", 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM VENCIMIENTO");
    // Codes 1 and 3 leave 2 as the first gap. Code 0 and the taken 3 both become 2, while 77 is
    // free and stays, although a lower code is available.
    StoreVto(1);
    StoreVto(3);
    Vto vto('A');
    vto.Vencimiento = c.codigo;
    vto.Fecha = EncodeDate(2027, 3, 5);
    vto.Concepto = "Depósito";
    vto.Importe = 120.5;
    EXPECT_EQ(vto.Insertar(*s), 1);
    // Insertar writes the final code back into the object, so a caller must read Vencimiento again
    // after the insert and not rely on the code it asked for.
    EXPECT_EQ(vto.Vencimiento, c.guardado);
    EXPECT_EQ(Col("VENCIMIENTO", "TIPO", c.guardado), "A");
    EXPECT_EQ(Col("VENCIMIENTO", "IMPORTE", c.guardado), "120.5");
    // In SQL one NULL makes the whole concatenation NULL, so "NNNN" shows both that the four flags
    // are off and that none of them was left empty.
    EXPECT_EQ(Col("VENCIMIENTO", "ESTADO || REMESADO || CONTABILIZADO || DEVUELTO", c.guardado), "NNNN");
    // No seller was set, and that is stored as NULL rather than as an empty code.
    EXPECT_EQ(Col("VENCIMIENTO", "VENDEDOR_", c.guardado), "NULL");
    EXPECT_FALSE(vto.GetNuevo());
  }
}

TEST_F(DueDates, InsertLeavesExactlyOneOpeningMovement) {
  StoreVto(5);
  StoreMov(5, 1, 10, 0);
  StoreMov(5, 2, 0, 10);
  Vto vto('C');
  vto.Vencimiento = 5;
  // The object now holds two movements in memory. They outlive the delete below, so Insertar has
  // to replace the list: appending the opening movement would leave three where one is expected.
  ASSERT_EQ(vto.CargarMovimientos(*q), 2);
  t.Exec("DELETE FROM VENCIMIENTO");  // loaded, deleted, written again
  vto.Importe = 80;
  vto.GetVendedor().SetVendedor("7");
  ASSERT_EQ(vto.Insertar(*s), 1);
  EXPECT_EQ(vto.Vencimiento, 5);
  ASSERT_EQ(vto.Movimientos.size(), 1u);
  EXPECT_EQ(vto.Movimientos[0]->Numero, 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=5"), 1);
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "DEBE", 5, 1), "80");
  // The opening movement has no seller of its own: it stores the due date's.
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "VENDEDOR_", 5, 1), "7");
  EXPECT_EQ(Col("VENCIMIENTO", "VENDEDOR_", 5), "7");
}

// A code another transaction inserted and has not committed yet is invisible
// to the gap walk; the key refuses the second row and Insertar moves on.
TEST_F(DueDates, InsertRetriesACodeAnotherTransactionHolds) {
  // Ends the fixture's transaction so that the emptied table is committed. The two transactions
  // below read committed rows only and would otherwise not see the delete made in SetUp.
  t.tr.Commit();
  // A second connection to the same database file, so that the competing insert belongs to a
  // transaction independent of the one under test.
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction trOtra(otra);
  trOtra.Params.Add("read_committed");
  trOtra.Params.Add("rec_version");
  trOtra.Params.Add("nowait");
  TIBSQL sOtra(otra, trOtra);
  Vto primero('A');
  primero.Importe = 1;
  ASSERT_EQ(primero.Insertar(sOtra), 1);
  EXPECT_EQ(primero.Vencimiento, 1);

  TIBTransaction tr(t.db);
  tr.Params.Add("read_committed");
  tr.Params.Add("rec_version");
  // With nowait a conflict is reported at once. Waiting would never end here, because the
  // transaction holding code 1 is committed further down by this same thread.
  tr.Params.Add("nowait");
  TIBSQL sql(t.db, tr);
  Vto segundo('A');
  segundo.Importe = 2;
  // The walk sees an empty table and offers 1, the key refuses it because of the uncommitted row,
  // and the next attempt stores 2. The call still reports one row.
  ASSERT_EQ(segundo.Insertar(sql), 1);
  EXPECT_EQ(segundo.Vencimiento, 2);
  trOtra.Commit();
  tr.Commit();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM VENCIMIENTO"), 2);
  // Each of the two due dates wrote its own opening movement, including the one whose first
  // attempt was refused.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE NUMERO=1"), 2);
}

TEST_F(DueDates, UpdateNeverWritesRemitted) {
  StoreVto(4, "S");
  Vto vto('C');
  vto.Vencimiento = 4;
  // The row says remitted and the object says not remitted. The update must leave the column
  // alone, so a stale object cannot clear the flag.
  vto.Remesado = false;
  vto.Concepto = "cambiado";
  vto.Contabilizado = true;
  EXPECT_EQ(vto.Actualizar(*s), 1);
  // The first S is the stored flag that survived, the second is the posted flag written by the
  // update, and the rest is the new concept.
  EXPECT_EQ(Col("VENCIMIENTO", "REMESADO || CONTABILIZADO || CONCEPTO", 4), "SScambiado");
}

TEST_F(DueDates, DeleteRefusesRemittedThenPostedDueDates) {
  struct Case {
    const char* name;
    bool remesado, contabilizado;
    int filas;
    const char* aviso;
  };
  // With both flags set only the remitted notice appears, so that check comes first and ends the
  // delete. The code in the text is padded to seven digits: 9 gives 0000009.
  const Case cases[] = {
      {"remitted and posted", true, true, 0, "No se puede eliminar un vencimiento remesado (0000009)"},
      {"posted", false, true, 0, "No se puede eliminar un vencimiento contabilizado (0000009)"},
      {"neither", false, false, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM VENCIMIENTO");
    StoreVto(9);
    StoreMov(9, 1, 10, 0);
    CapturingNotifier avisos;
    // Declared after avisos so that it is destroyed before it. Both are created anew for each
    // case, which keeps the message count from carrying over.
    ScopedNotifier instalado(avisos);
    Vto vto('C');
    vto.Vencimiento = 9;
    // The flags are set only on the object, while the stored row has both at N. The refusal
    // therefore comes from what the object holds, and a caller must have loaded it first.
    vto.Remesado = c.remesado;
    vto.Contabilizado = c.contabilizado;
    EXPECT_EQ(vto.Eliminar(*s), c.filas);
    const auto shown = avisos.Messages();
    if (c.aviso) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.aviso);
      EXPECT_EQ(shown[0].caption, "Eliminar vencimiento");
      EXPECT_EQ(Count("SELECT COUNT(*) FROM MOVIMIENTOCARTERA"), 1);
    } else {
      EXPECT_TRUE(shown.empty());
      // The movements go with their due date.
      EXPECT_EQ(Count("SELECT COUNT(*) FROM MOVIMIENTOCARTERA"), 0);
    }
  }
}

TEST_F(DueDates, SettledWhenSumsAgreeToTwoDecimals) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> movimientos;
    bool saldado;
  };
  // The sums are compared after rounding: 99.999 becomes 100.00 and settles, 99.99 is a cent short
  // and does not. Without movements both sums would agree at zero, yet the due date counts as
  // unsettled.
  const Case cases[] = {
      {"no movements", {}, false},
      {"100.00 against 99.999", {{100, 0}, {0, 99.999}}, true},
      {"100 against 99.99", {{100, 0}, {0, 99.99}}, false},
      {"several settlements", {{100, 0}, {0, 60}, {0, 40}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM VENCIMIENTO");
    StoreVto(3);
    int n = 1;
    for (auto [debe, haber] : c.movimientos) StoreMov(3, n++, debe, haber);
    Vto vto('C');
    // Only the code is set and no movements are loaded, so the sums must come from the stored
    // rows.
    vto.Vencimiento = 3;
    EXPECT_EQ(vto.EstaSaldado(*q), c.saldado);
  }
}

TEST_F(DueDates, LoadedMovementsCarryTheirConceptAndSide) {
  t.Exec("DELETE FROM CONCEPTOCARTERA");
  // Code 4 exists once per side with opposite entries, so a concept is identified by code and side
  // together. A lookup by code alone could return the supplier's row.
  t.Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (4, 'C', 'Cobro', 'H')");
  t.Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (4, 'P', 'Pago', 'D')");
  StoreVto(2);
  // Stored in the order 2, 1 so that the expected order 1, 2 has to come from the load and not
  // from the order of insertion.
  StoreMov(2, 2, 0, 30);
  StoreMov(2, 1, 30, 0);
  // Only movement 2 gets a concept. Movement 1 has none and must still be loaded, which is why the
  // count below is 2.
  t.Exec("UPDATE MOVIMIENTOCARTERA SET CONCEPTO_=4, VENDEDOR_='3', CONTRAPARTIDA='570' WHERE NUMERO=2");
  Vto vto('C');
  vto.Vencimiento = 2;
  ASSERT_EQ(vto.CargarMovimientos(*q), 2);
  ASSERT_EQ(vto.Movimientos.size(), 2u);
  const TMovimientoCartera& m2 = *vto.Movimientos[1];
  EXPECT_EQ(vto.Movimientos[0]->Numero, 1);
  EXPECT_EQ(m2.Numero, 2);
  EXPECT_EQ(m2.GetTipo(), 'C');
  EXPECT_EQ(m2.Vencimiento, &vto);
  EXPECT_EQ(m2.GetCodigoConcepto(), 4);
  // The concept of the movement's own side, not the supplier's.
  EXPECT_EQ(m2.GetConceptoCartera()->GetDescripcionConcepto(), "Cobro");
  EXPECT_EQ(m2.GetConceptoCartera()->GetPartida(), 'H');
  EXPECT_EQ(m2.Contrapartida, "570");
  EXPECT_EQ(m2.GetCodigoVendedor(), "3");
  EXPECT_EQ(m2.Haber, 30);
}

TEST_F(DueDates, LoadingTakesTheCollectionMovementsSellerWhenGiven) {
  StoreVto(6);
  t.Exec("UPDATE VENCIMIENTO SET VENDEDOR_='1', CID='ext-6' WHERE VENCIMIENTO_=6");
  struct Case {
    const char* name;
    const char* select;
    const char* vendedor;
  };
  // The presence of the MOV_VENDEDOR_ column decides, not its value. Without it the due date's
  // seller "1" is used; with it the movement's seller wins, and a NULL there gives an empty seller
  // instead of falling back to "1".
  const Case cases[] = {
      {"own seller", "SELECT V.* FROM VENCIMIENTO V", "1"},
      {"collection movement's seller", "SELECT V.*, '2' AS MOV_VENDEDOR_ FROM VENCIMIENTO V", "2"},
      {"collection movement without seller", "SELECT V.*, CAST(NULL AS VARCHAR(4)) AS MOV_VENDEDOR_ FROM VENCIMIENTO V",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSQL(*q, {c.select});
    Vto vto('A');
    // Reads the row the query stands on, so the query has to be open here and may be closed
    // afterwards.
    vto.CargarDeDataSet(*q);
    q->Close();
    EXPECT_EQ(vto.Vencimiento, 6);
    EXPECT_EQ(vto.GetCodigoVendedor(), c.vendedor);
    EXPECT_EQ(vto.GetCID(), "ext-6");
  }
}

TEST_F(DueDates, UsedAmountFiltersByDocumentThenInvoice) {
  StoreVto(8);
  auto ref = [&](int32_t serie, int32_t tipo, int32_t doc, int32_t factura, double importe, const char* es) {
    ExecSQL(*s,
            {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_REF, TIPO_REF, NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES)",
             "VALUES (8, :S, :T, :D, :F, :I, :E)"},
            {{"S", serie}, {"T", tipo}, {"D", doc}, {"F", factura}, {"I", importe}, {"E", es}});
  };
  // The five rows differ so that each filter excludes something: another document, an invoice
  // without document, the purchase side and another series.
  ref(1, 10, 5, 0, 30, "S");
  ref(1, 10, 6, 0, 5, "S");
  ref(1, 0, 0, 12, 20, "S");
  ref(1, 10, 5, 0, 100, "E");
  ref(2, 10, 5, 0, 100, "S");
  struct Case {
    const char* name;
    int32_t tipo, serie, doc, factura;
    char es;
    double usado;
  };
  // A zero document or invoice does not filter. Document 5 gives 30, invoice 12 gives 20, and
  // series 1 on side S gives 30 + 5 + 20 = 55. Series 3 has no rows, and the result is then 0.
  const Case cases[] = {
      {"one document", 10, 1, 5, 0, 'S', 30},
      {"one invoice", 0, 1, 0, 12, 'S', 20},
      {"the whole series and side", 0, 1, 0, 0, 'S', 55},
      {"purchase side", 0, 1, 0, 0, 'E', 100},
      {"nothing used", 0, 3, 0, 0, 'S', 0},
  };
  Vto vto('A');
  vto.Vencimiento = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(vto.CalcularImporteUsado(*q, c.tipo, c.serie, c.doc, c.factura, c.es), c.usado);
  }
}

TEST_F(DueDates, ApplyingAnAdvanceSettlesAndMarksTheDueDate) {
  StoreVto(20);  // the advance
  StoreMov(20, 1, 50, 0);
  Vto anticipo('A');
  anticipo.Vencimiento = 20;
  // The collection exists only in memory. Applying it copies its concept, text and counterpart to
  // the invoice's movement, and its due date and number, 20 and 2, become the reference back to
  // the advance.
  TMvtoCarteraCobro cobro;
  cobro.Vencimiento = &anticipo;
  cobro.Numero = 2;
  cobro.Fecha = EncodeDate(2027, 2, 1);
  cobro.Concepto = "Cobro anticipo";
  cobro.Contrapartida = "4380000000";
  cobro.GetConceptoCartera()->SetConcepto(1);

  struct Case {
    const char* name;
    double importe;
    char pagado;
  };
  // These cases build on each other and cannot be reordered: 30 of 100 leaves the invoice open,
  // and the next 70 brings the total to 100 and sets the letter to S.
  const Case cases[] = {{"partly", 30, 'N'}, {"the rest", 70, 'S'}};
  Vto factura('C');
  factura.Importe = 100;
  ASSERT_EQ(factura.Insertar(*s), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    factura.AplicarAnticipo(*q, cobro, c.importe);
    EXPECT_EQ(factura.pagado, c.pagado);
    // The letter is stored just once, when the invoice becomes settled; the partial application
    // does not store it.
    EXPECT_EQ(factura.guardados, c.pagado == 'S' ? 1 : 0);
  }
  // The opening movement from Insertar plus one for each application, numbered 2 and 3 in the
  // checks that follow.
  ASSERT_EQ(factura.Movimientos.size(), 3u);
  const int32_t v = factura.Vencimiento;
  // The amount lands on HABER, opposite the opening movement's DEBE, with subtype F. The casts to
  // INTEGER keep decimals out of the compared text.
  EXPECT_EQ(Col("MOVIMIENTOCARTERA",
                "CAST(HABER AS INTEGER) || '|' || CAST(DEBE AS INTEGER) || '|' || SUBTIPO || '|' || CONCEPTO_", v, 2),
            "30|0|F|1");
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "VTO_REF || '|' || NUM_REF || '|' || CONTRAPARTIDA || '|' || CONCEPTO", v, 3),
            "20|2|4380000000|Cobro anticipo");
}

TEST_F(DueDates, AdvancesStoreNoPaidFlag) {
  Vto anticipo('A');
  TMvtoCarteraCobro origen;
  origen.Vencimiento = &anticipo;
  for (char tipo : {'A', 'B'}) {
    SCOPED_TRACE(tipo);
    Vto vto(tipo);
    vto.Importe = 10;
    ASSERT_EQ(vto.Insertar(*s), 1);
    // The amount applied equals the whole due date, the case in which an invoice stores its
    // letter. For kinds 'A' and 'B' the count must stay at 0.
    vto.AplicarAnticipo(*q, origen, 10);
    EXPECT_EQ(vto.guardados, 0);
  }
  Vto vacio('C');
  vacio.AplicarAnticipo(*q, origen, 10);  // no movement held: nothing happens
  EXPECT_TRUE(vacio.Movimientos.empty());
}

// ---- movements ----

class Movements : public DueDates {};

TEST_F(Movements, NextNumberIsTheFirstGapWithinTheDueDate) {
  struct Case {
    const char* name;
    std::vector<int32_t> numeros;
    int32_t siguiente;
  };
  const Case cases[] = {{"opening only", {1}, 2}, {"1 and 2", {1, 2}, 3}, {"1 and 3", {1, 3}, 2}, {"none", {}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM VENCIMIENTO");
    StoreVto(1);
    StoreVto(2);
    // Stored on the supplier side but queried through a customer movement: both sides of a due
    // date share one numbering, so a number used by either is taken.
    for (int32_t n : c.numeros) StoreMov(1, n, 1, 0, "P");
    StoreMov(2, 2, 1, 0);  // another due date's numbers do not count
    Vto vto('C');
    vto.Vencimiento = 1;
    TMvtoCarteraCobro m;
    m.Vencimiento = &vto;
    EXPECT_EQ(m.SiguienteNumeroLibre(*q), c.siguiente);
  }
}

TEST_F(Movements, SubtypeFollowsTheDueDateKindFirst) {
  struct Case {
    const char* name;
    bool proveedor;
    char tipoVencimiento, propio;
    const char* guardado;
  };
  // The order of precedence is T for a point-of-sale due date, then A for an advance, then the
  // movement's own F. An advance counts only when sides match, customer with 'A' or supplier with
  // 'B', and an own letter such as X is stored as NULL.
  const Case cases[] = {
      {"point of sale", false, 'T', '\0', "T"},
      {"point of sale over F", false, 'T', 'F', "T"},
      {"customer advance", false, 'A', 'F', "A"},
      {"supplier advance", true, 'B', '\0', "A"},
      {"invoice settlement", false, 'C', 'F', "F"},
      {"supplier invoice settlement", true, 'P', 'F', "F"},
      {"plain invoice movement", false, 'C', 'X', "NULL"},
      {"customer side on a supplier advance", false, 'B', '\0', "NULL"},
  };
  // Every case gets a fresh due date code, so movement number 2 can be used each time without
  // clearing the tables.
  int32_t v = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreVto(v);
    Vto vto(c.tipoVencimiento);
    vto.Vencimiento = v;
    std::unique_ptr<TMovimientoCartera> m;
    if (c.proveedor) m = std::make_unique<TMvtoCarteraPago>();
    else m = std::make_unique<TMvtoCarteraCobro>();
    // The link has to be set before Insertar, since both the stored code and the subtype rule
    // depend on the due date.
    m->Vencimiento = &vto;
    m->Numero = 2;
    m->Subtipo = c.propio;
    ASSERT_EQ(m->Insertar(*s), 1);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", "SUBTIPO", v, 2), c.guardado);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", "TIPO_", v, 2), c.proveedor ? "P" : "C");
    // An update applies the same rule.
    ASSERT_EQ(m->Actualizar(*s), 1);
    EXPECT_EQ(Col("MOVIMIENTOCARTERA", "SUBTIPO", v, 2), c.guardado);
    ++v;
  }
}

// An insert without a seller of its own stores the due date's; an update
// writes the movement's own seller and, without one, keeps the stored one.
TEST_F(Movements, AnUpdateKeepsTheStoredSellerUnlessTheMovementNamesOne) {
  StoreVto(3);
  Vto vto('C');
  vto.Vencimiento = 3;
  vto.GetVendedor().SetVendedor("7");
  TMvtoCarteraCobro m;
  m.Vencimiento = &vto;
  m.Numero = 2;
  ASSERT_EQ(m.Insertar(*s), 1);
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "VENDEDOR_", 3, 2), "7");
  ASSERT_EQ(m.Actualizar(*s), 1);
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "VENDEDOR_", 3, 2), "7");
  m.GetVendedor().SetVendedor("5");
  ASSERT_EQ(m.Actualizar(*s), 1);
  EXPECT_EQ(Col("MOVIMIENTOCARTERA", "VENDEDOR_", 3, 2), "5");
}

TEST_F(Movements, OptionalColumnsAreStoredAsNull) {
  StoreVto(3);
  Vto vto('C');
  vto.Vencimiento = 3;
  TMvtoCarteraCobro m;
  m.Vencimiento = &vto;
  m.Numero = 2;
  m.VtoRef = 0;
  m.NumRef = -1;
  ASSERT_EQ(m.Insertar(*s), 1);
  // Each NULL is replaced by -1 or a dash, because a single NULL would blank the whole
  // concatenation. The expected text is -1 for the concept, a dash for the counterpart, five more
  // -1, then N and 0. VtoRef was 0 and reads back as -1, so it was stored as NULL.
  EXPECT_EQ(Col("MOVIMIENTOCARTERA",
                "COALESCE(CONCEPTO_, -1) || COALESCE(CONTRAPARTIDA, '-') || COALESCE(VTO_REF, -1) || "
                "COALESCE(NUM_REF, -1) || COALESCE(SERIE_MOV_, -1) || COALESCE(MOVIMIENTOCAJA_, -1) || "
                "COALESCE(REMESA_, -1) || CONTABILIZADO || CAST(USADO AS INTEGER)",
                3, 2),
            "-1--1-1-1-1-1N0");
}

TEST_F(Movements, AmountGoesToTheConceptsSide) {
  struct Case {
    const char* name;
    std::unique_ptr<TMovimientoCartera> m;
    char partida;
    double debe, haber;
  };
  // The side comes from the concept's letter, D for Debe. Without a letter the class decides,
  // Haber for a customer movement and Debe for a supplier one. An unknown letter or the plain base
  // class leaves both amounts at 0, with no error. The array is not const because SetImporte
  // changes the movements.
  Case cases[] = {
      {"customer concept never loaded", std::make_unique<TMvtoCarteraCobro>(), '\0', 0, 25},
      {"supplier concept never loaded", std::make_unique<TMvtoCarteraPago>(), '\0', 25, 0},
      {"customer concept on DEBE", std::make_unique<TMvtoCarteraCobro>(), 'D', 25, 0},
      {"unknown side", std::make_unique<TMvtoCarteraCobro>(), 'X', 0, 0},
      {"plain movement", std::make_unique<TMovimientoCartera>(), '\0', 0, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A zero letter skips the call, so the concept stays as it was constructed instead of having
    // an empty side assigned.
    if (c.partida) c.m->GetConceptoCartera()->SetPartida(c.partida);
    c.m->SetImporte(25);
    EXPECT_EQ(c.m->Debe, c.debe);
    EXPECT_EQ(c.m->Haber, c.haber);
  }
}

TEST_F(Movements, DeleteRefusals) {
  struct Case {
    const char* name;
    char tipoVencimiento, pagado;
    bool remesado;
    int numero;
    int32_t concepto;
    bool contabilizado;
    const char* aviso;
  };
  // A collected or paid due date protects its opening movement but not a later one with a concept,
  // and a point-of-sale due date is exempt. The wording, cobrado or pagado, follows the due date's
  // kind, although the movement here is a customer one each time. A posted movement is refused
  // even with a concept.
  const Case cases[] = {
      {"opening movement of a collected due date", 'C', 'S', false, 1, 0, false,
       "No se puede eliminar un movimiento de un vencimiento cobrado (0000011)"},
      {"opening movement of a paid due date", 'P', 'S', false, 1, 0, false,
       "No se puede eliminar un movimiento de un vencimiento pagado (0000011)"},
      {"second movement of a collected due date", 'C', 'S', false, 2, 1, false, nullptr},
      {"collected point-of-sale due date", 'T', 'S', false, 1, 0, false, nullptr},
      {"remitted, no concept", 'C', 'N', true, 1, 0, false,
       "No se puede eliminar un movimiento de un vencimiento remesado (0000011)"},
      {"remitted, with concept", 'C', 'N', true, 2, 1, false, nullptr},
      {"posted", 'C', 'N', false, 2, 1, true, "No se puede eliminar un movimiento contabilizado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM VENCIMIENTO");
    StoreVto(11);
    StoreMov(11, c.numero, 5, 0);
    CapturingNotifier avisos;
    ScopedNotifier instalado(avisos);
    Vto vto(c.tipoVencimiento);
    vto.Vencimiento = 11;
    vto.pagado = c.pagado;
    vto.Remesado = c.remesado;
    TMvtoCarteraCobro m;
    m.Vencimiento = &vto;
    m.Numero = uint16_t(c.numero);
    m.GetConceptoCartera()->SetConcepto(c.concepto);
    m.Contabilizado = c.contabilizado;
    // The notice doubles as the expected outcome: a null one means the row is deleted, any other
    // means nothing is.
    EXPECT_EQ(m.Eliminar(*s), c.aviso ? 0 : 1);
    const auto shown = avisos.Messages();
    if (c.aviso) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, c.aviso);
      EXPECT_EQ(shown[0].caption, "Eliminar movimiento");
    } else {
      EXPECT_TRUE(shown.empty());
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MOVIMIENTOCARTERA"), c.aviso ? 1 : 0);
  }
}

TEST_F(Movements, LookupLoadsTheRowOfItsSide) {
  StoreVto(12);
  StoreMov(12, 2, 0, 15);
  t.Exec("UPDATE MOVIMIENTOCARTERA SET CONCEPTO='Cobro', REMESA_=4, MOVIMIENTOCAJA_=9 WHERE VENCIMIENTO_=12");
  t.Exec("INSERT INTO MOVIMIENTOCAJA (SERIE_, MOVIMIENTO_, CONCEPTO_) VALUES (1, 9, 1)");
  Vto vto('C');
  vto.Vencimiento = 12;
  TMvtoCarteraCobro cobro;
  cobro.Vencimiento = &vto;
  cobro.Numero = 2;
  // Due date, number and side together select the row, and the result is the number of rows found.
  ASSERT_EQ(cobro.Consultar(*q), 1);
  EXPECT_EQ(cobro.Concepto, "Cobro");
  EXPECT_EQ(cobro.Haber, 15);
  EXPECT_EQ(cobro.Remesa, 4);
  TMvtoCarteraPago pago;
  pago.Vencimiento = &vto;
  pago.Numero = 2;
  // Same due date and number, but the stored row belongs to the customer side. The lookup returns
  // 0 and the text stays empty, so callers must check the result before using the fields.
  EXPECT_EQ(pago.Consultar(*q), 0);
  EXPECT_EQ(pago.Concepto, "");
}

TEST_F(Movements, ClearingKeepsTheDueDateAndSeller) {
  Vto vto('C');
  TMvtoCarteraCobro m;
  m.Vencimiento = &vto;
  m.GetVendedor().SetVendedor("2");
  m.Numero = 3;
  m.Haber = 4;
  m.Subtipo = 'F';
  m.GetConceptoCartera()->SetConcepto(6);
  // Resets what belongs to one movement, such as number, amount, subtype and concept. The link and
  // the seller stay, so the object can be filled again for the same due date without being
  // attached anew.
  m.Limpiar();
  EXPECT_EQ(m.Vencimiento, &vto);
  EXPECT_EQ(m.GetCodigoVendedor(), "2");
  EXPECT_EQ(m.Numero, 0);
  EXPECT_EQ(m.Haber, 0);
  EXPECT_EQ(m.Subtipo, '\0');
  EXPECT_EQ(m.GetCodigoConcepto(), 0);
  EXPECT_FALSE(m.GetNuevo());
}

}  // namespace
