// Document series and their next-number counters, against real embedded
// databases (two attachments for the races).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "foundation/geografia.h"
#include "foundation/serie.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// Reads the row straight from the table, so a check on it doesn't depend on how TSerie loads or
// caches its counters. The column name is spliced in because SQL can't bind an identifier; the
// series code is bound. A missing row gives -1, which no counter in these tests holds. The query
// runs in t's transaction and leaves it open, so a caller that needs a new one must end it first.
int StoredCounter(TestDb& t, int serie, const char* column) {
  auto q = t.Query();
  q->SQL.Add(std::string("SELECT ") + column + " FROM SERIE WHERE SERIE_ = :S");
  q->ParamByName("S").SetInteger(serie);
  q->Open();
  return q->IsEmpty() ? -1 : q->Fields(0).AsInteger();
}

// A series with a distinct value in every field.
void Fill(TSerie& s, int code) {
  s.SetSerie(code);
  s.SetPrefijo("P-");
  s.SetSufijo("-S");
  s.SetRectificativa(true);
  s.SetRetenciones(true);
  s.SetDescripcion("Serie de prueba");
  s.SetNif("B12345678");
  s.SetNombreFiscal("Hotel Prueba S.L.");
  s.SetNombreComercial("Hotel Prueba");
  s.SetDireccion("Calle Real 3");
  s.SetPoblacion("Le\xC3\xB3n");
  s.SetProvinciaTexto("Le\xC3\xB3n");
  s.SetCPostal("24001");
  s.SetEmail("a@b.example");
  s.SetWww("www.b.example");
  s.SetTelefono1("987000001");
  s.SetTelefono2("987000002");
  s.SetFax("987000003");
  s.SetCtaConVentas("700");
  s.SetCtaConIvaRep("477");
  s.SetCtaConRetenciones("473");
  s.SetCtaConCompras("600");
  s.SetCtaConIvaSop("472");
  s.SetCtaConRetenCompras("4751");
  s.SetRegMercantil("Tomo 1, folio 2");
  // Each counter gets its own value, 100 for index 0, 101 for index 1 and so on, so two columns
  // swapped between the insert and the load show up as a mismatch. None equals 1, the value a
  // cleared series has.
  for (int i = 0; i < TSerie::NumContadores; ++i) s.SetContador(TSerie::Contador(i), 100 + i);
  for (int i = 0; i < TSerie::NumInformes; ++i) {
    s.SetFormato(TSerie::Informe(i), "fmt" + std::to_string(i));
    s.SetImpresora(TSerie::Informe(i), "prn" + std::to_string(i));
  }
  s.SetTasas(true);
  s.SetImpEspeciales(true);
  s.SetEan13("EAN");
  s.GetProvincia().SetCodigo(24);
  // Province, country and municipality are nested objects changed in place through the getters.
  // Only the municipality also gets a name here, and it is the only one whose name
  // ExpectSameSeries compares.
  s.GetPais().SetCodigo(724);
  s.SetKelvarone(true);
  s.SetIdDispositivo("DEV-1");
  s.SetRetSobreTotal(true);
  // A character rather than a flag, and different from the 'N' of a cleared series, so a load that
  // skipped the column would be noticed.
  s.SetCriterioCaja('S');
  s.SetTextoRGPD("Sus datos ser\xC3\xA1n tratados...");
  s.SetRopo("ROPO-9");
  s.SetConRecargo(true);
  s.GetMunicipio().SetCodigo(24089);
  s.GetMunicipio().SetNombre("Le\xC3\xB3n");
}

// Uses EXPECT throughout, so one run lists every differing field instead of stopping at the first.
// Pass withCashMovements as false when one side was inserted and the other loaded, because the
// insert does not store that counter.
void ExpectSameSeries(const TSerie& a, const TSerie& b, bool withCashMovements) {
  EXPECT_EQ(a.GetSerie(), b.GetSerie());
  EXPECT_EQ(a.GetPrefijo(), b.GetPrefijo());
  EXPECT_EQ(a.GetSufijo(), b.GetSufijo());
  EXPECT_EQ(a.GetRectificativa(), b.GetRectificativa());
  EXPECT_EQ(a.GetRetenciones(), b.GetRetenciones());
  EXPECT_EQ(a.GetDescripcion(), b.GetDescripcion());
  EXPECT_EQ(a.GetNif(), b.GetNif());
  EXPECT_EQ(a.GetNombreFiscal(), b.GetNombreFiscal());
  EXPECT_EQ(a.GetNombreComercial(), b.GetNombreComercial());
  EXPECT_EQ(a.GetDireccion(), b.GetDireccion());
  EXPECT_EQ(a.GetPoblacion(), b.GetPoblacion());
  EXPECT_EQ(a.GetProvinciaTexto(), b.GetProvinciaTexto());
  EXPECT_EQ(a.GetCPostal(), b.GetCPostal());
  EXPECT_EQ(a.GetEmail(), b.GetEmail());
  EXPECT_EQ(a.GetWww(), b.GetWww());
  EXPECT_EQ(a.GetTelefono1(), b.GetTelefono1());
  EXPECT_EQ(a.GetTelefono2(), b.GetTelefono2());
  EXPECT_EQ(a.GetFax(), b.GetFax());
  EXPECT_EQ(a.GetCtaConVentas(), b.GetCtaConVentas());
  EXPECT_EQ(a.GetCtaConIvaRep(), b.GetCtaConIvaRep());
  EXPECT_EQ(a.GetCtaConRetenciones(), b.GetCtaConRetenciones());
  EXPECT_EQ(a.GetCtaConCompras(), b.GetCtaConCompras());
  EXPECT_EQ(a.GetCtaConIvaSop(), b.GetCtaConIvaSop());
  EXPECT_EQ(a.GetCtaConRetenCompras(), b.GetCtaConRetenCompras());
  EXPECT_EQ(a.GetRegMercantil(), b.GetRegMercantil());
  for (int i = 0; i < TSerie::NumContadores; ++i) {
    // After an insert the object in memory still holds the value from Fill while the row holds 1,
    // so comparing the two would fail for a reason the caller already expects.
    if (!withCashMovements && i == TSerie::SigMovimientoCaja) continue;
    EXPECT_EQ(a.GetContador(TSerie::Contador(i)), b.GetContador(TSerie::Contador(i)))
        << TSerie::ColumnaContador(TSerie::Contador(i));
  }
  for (int i = 0; i < TSerie::NumInformes; ++i) {
    EXPECT_EQ(a.GetFormato(TSerie::Informe(i)), b.GetFormato(TSerie::Informe(i))) << i;
    EXPECT_EQ(a.GetImpresora(TSerie::Informe(i)), b.GetImpresora(TSerie::Informe(i))) << i;
  }
  EXPECT_EQ(a.GetTasas(), b.GetTasas());
  EXPECT_EQ(a.GetImpEspeciales(), b.GetImpEspeciales());
  EXPECT_EQ(a.GetEan13(), b.GetEan13());
  EXPECT_EQ(a.GetProvincia().GetCodigo(), b.GetProvincia().GetCodigo());
  EXPECT_EQ(a.GetPais().GetCodigo(), b.GetPais().GetCodigo());
  EXPECT_EQ(a.GetKelvarone(), b.GetKelvarone());
  EXPECT_EQ(a.GetIdDispositivo(), b.GetIdDispositivo());
  EXPECT_EQ(a.GetRetSobreTotal(), b.GetRetSobreTotal());
  EXPECT_EQ(a.GetCriterioCaja(), b.GetCriterioCaja());
  EXPECT_EQ(a.GetTextoRGPD(), b.GetTextoRGPD());
  EXPECT_EQ(a.GetRopo(), b.GetRopo());
  EXPECT_EQ(a.GetConRecargo(), b.GetConRecargo());
  EXPECT_EQ(a.GetMunicipio().GetCodigo(), b.GetMunicipio().GetCodigo());
  EXPECT_EQ(a.GetMunicipio().GetNombre(), b.GetMunicipio().GetNombre());
}

// ---------------------------------------------------------------- series

class FoundationSerie : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each one has its own TestDb and may change
  // the seeded series 1 without restoring it.
  TestDb t;
};

// Values are set first so that Limpiar has something to undo; checking a newly built object would
// pass even if Limpiar did nothing.
TEST_F(FoundationSerie, FreshSeriesDefaults) {
  TSerie s;
  s.SetSerie(9);
  s.SetContador(TSerie::SigReservaHotel, 40);
  s.SetRopo("x");
  s.Limpiar();
  // A counter holds the next number to give, so a series without documents starts at 1 and not at
  // 0.
  for (int i = 0; i < TSerie::NumContadores; ++i) EXPECT_EQ(s.GetContador(TSerie::Contador(i)), 1) << i;
  EXPECT_EQ(s.GetCriterioCaja(), 'N');
  EXPECT_EQ(s.GetRopo(), "");
  EXPECT_EQ(s.GetSerie(), 0);
  EXPECT_EQ(s.GetNuevo(), 1);
  // The key of a cleared series is the integer 0, not a null variant, so callers can't detect a
  // new series by testing the key for null.
  EXPECT_EQ(s.GetClave().kind(), Variant::Kind::Int);
}

TEST_F(FoundationSerie, InsertThenLoadKeepsEveryField) {
  auto q = t.Query();
  auto sql = t.Sql();
  TSerie s;
  Fill(s, 7);
  EXPECT_EQ(s.Insertar(*sql), 1);
  EXPECT_EQ(s.GetNuevo(), 0);
  EXPECT_EQ(StoredCounter(t, 7, "SIGMOVIMIENTOCAJA"), 1);  // only its own writer stores it

  TSerie l;
  l.SetSerie(7);
  ASSERT_EQ(l.Consultar(*q), 1);
  ExpectSameSeries(s, l, /*withCashMovements=*/false);
  EXPECT_EQ(l.GetCargado(), 1);

  TSerie c;
  c.Copiar(s);
  // Copiar works from object to object, without the row in between, so here the cash counter must
  // match as well.
  ExpectSameSeries(s, c, true);
}

TEST_F(FoundationSerie, UpdateUnchangedWritesBackWhatWasReadButTheCashCounter) {
  auto q = t.Query();
  auto sql = t.Sql();
  t.Exec(
      "UPDATE SERIE SET SIGMOVIMIENTOCAJA = 77, FMTRECIBO = 'recibo.fr3', ROPO = 'R1', CONRECARGO = 'S' WHERE SERIE_ = 1");
  TSerie s;
  s.SetSerie(1);
  ASSERT_EQ(s.Consultar(*q), 1);
  // The object now says 3 and the row 77. If Actualizar included this column, the row would end at
  // 3; finding 77 shows that a series loaded earlier can't overwrite a cash counter advanced
  // since.
  s.SetContador(TSerie::SigMovimientoCaja, 3);
  EXPECT_EQ(s.Actualizar(*sql), 1);
  EXPECT_EQ(StoredCounter(t, 1, "SIGMOVIMIENTOCAJA"), 77);

  TSerie l;
  l.SetSerie(1);
  ASSERT_EQ(l.Consultar(*q), 1);
  // Puts the object back in line with the row, so the full comparison can include the cash
  // counter.
  s.SetContador(TSerie::SigMovimientoCaja, 77);
  ExpectSameSeries(s, l, true);
  EXPECT_EQ(l.GetFormato(TSerie::Recibo), "recibo.fr3");
  EXPECT_EQ(l.GetProvinciaTexto(), "Madrid");  // the row's text is written back
}

// Lower-case "s" and "Y" must read as false just like "N": the comparison is exact and ignores
// neither case nor other common spellings of yes.
TEST_F(FoundationSerie, OnlyCapitalSIsTrue) {
  auto q = t.Query();
  for (const char* v : {"s", "Y", "N"}) {
    t.Exec(std::string("UPDATE SERIE SET RECTIFICATIVA = '") + v + "', CONRECARGO = '" + v + "' WHERE SERIE_ = 1");
    TSerie s;
    s.SetSerie(1);
    ASSERT_EQ(s.Consultar(*q), 1);
    EXPECT_FALSE(s.GetRectificativa()) << v;
    EXPECT_FALSE(s.GetConRecargo()) << v;
  }
  t.Exec("UPDATE SERIE SET RECTIFICATIVA = 'S', CRITERIOCAJA = NULL WHERE SERIE_ = 1");
  TSerie s;
  s.SetSerie(1);
  ASSERT_EQ(s.Consultar(*q), 1);
  EXPECT_TRUE(s.GetRectificativa());
  // A null column replaces the 'N' of a new object with a zero character, so code that tests this
  // field meets three cases: 'S', 'N' and '\0'.
  EXPECT_EQ(s.GetCriterioCaja(), '\0');
}

TEST_F(FoundationSerie, OlderSchemaRowSkipsTheRestOfTheSecondStretch) {
  // The delivery-note counter is stored as 30 although the query below does not select it. Finding
  // 1 in the object then proves that the column was skipped, since a read would have given 30.
  t.Exec("UPDATE SERIE SET SIGUIENTEFACTURA = 12, SIGALBARANVENTA = 30, FMTALBARANVENTA = 'alb.fr3', "
         "ROPO = 'R', CRITERIOCAJA = 'S' WHERE SERIE_ = 1");
  auto q = t.Query();
  // The columns of an older schema: no purchase accounts and counters.
  q->SQL.Add(
      "SELECT SERIE_, RECTIFICATIVA, DESCRIPCION, NIF, NOMBRE_FISCAL, NOMBRE_COMERCIAL, DIRECCION, POBLACION, PROVINCIA, "
      "CPOSTAL, TELEFONO1, TELEFONO2, FAX, EMAIL, WWW, CTACON_VENTAS, CTACON_IVA_REP, CTACON_RETENCIONES, "
      "SIGUIENTETICKET, SIGUIENTEFACTURA, ");
  std::string cols;
  // The bound is inclusive, so the format and printer columns of UdsClienteArticulo are selected
  // too. Each pair ends in a comma because the fixed list added next continues the same SELECT.
  for (int i = 0; i <= TSerie::UdsClienteArticulo; ++i)
    cols += TSerie::ColumnaFormato(TSerie::Informe(i)) + ", " + TSerie::ColumnaImpresora(TSerie::Informe(i)) + ", ";
  q->SQL.Add(
      cols +
      "FMTRECIBO, FMTPAGARE, PRINTERFMTRECIBO, PRINTERFMTPAGARE, ROPO, CRITERIOCAJA FROM SERIE WHERE SERIE_ = 1");
  q->Open();
  TSerie s;
  s.CargarDeDataSet(*q);
  EXPECT_EQ(s.GetSerie(), 1);
  EXPECT_EQ(s.GetContador(TSerie::SiguienteFactura), 12);
  EXPECT_EQ(s.GetContador(TSerie::SigAlbaranVenta), 1);  // not read
  EXPECT_EQ(s.GetFormato(TSerie::AlbaranVenta), "alb.fr3");
  EXPECT_EQ(s.GetRopo(), "R");
  EXPECT_EQ(s.GetCriterioCaja(), 'S');
  q->Close();

  // Without CRITERIOCAJA the row cannot be read.
  q->SQL.Clear();
  // SQL is a list of lines and Add appends to it, so without the Clear above this text would
  // follow the previous SELECT and the statement would not parse.
  q->SQL.Add("SELECT SERIE_, RECTIFICATIVA, DESCRIPCION, NIF, NOMBRE_FISCAL, NOMBRE_COMERCIAL, DIRECCION, POBLACION, "
             "PROVINCIA, CPOSTAL, TELEFONO1, TELEFONO2, FAX, EMAIL, WWW, CTACON_VENTAS, CTACON_IVA_REP, "
             "CTACON_RETENCIONES, SIGUIENTETICKET, SIGUIENTEFACTURA FROM SERIE WHERE SERIE_ = 1");
  q->Open();
  TSerie x;
  EXPECT_THROW(x.CargarDeDataSet(*q), Exception);
}

TEST_F(FoundationSerie, ZeroProvinceAndMunicipalityAreNull) {
  auto q = t.Query();
  auto sql = t.Sql();
  TSerie s;
  s.SetSerie(8);
  s.GetProvincia().SetCodigo(0);
  s.GetPais().SetCodigo(0);
  s.GetMunicipio().SetCodigo(0);
  // The name is set while the code is 0. The MUNICIPIO column must still be null, so the stored
  // name depends on the code and not on the text in the object.
  s.GetMunicipio().SetNombre("ignorado");
  ASSERT_EQ(s.Insertar(*sql), 1);
  q->SQL.Add("SELECT PROVINCIA_, PAIS_, MUNICIPIO_, MUNICIPIO FROM SERIE WHERE SERIE_ = 8");
  q->Open();
  for (const char* col : {"PROVINCIA_", "PAIS_", "MUNICIPIO_", "MUNICIPIO"})
    EXPECT_TRUE(q->FieldByName(col).IsNull()) << col;
}

// A failed look-up must not clear anything first: the description and the nested country,
// including its name, keep what the caller had put there.
TEST_F(FoundationSerie, UnknownCodeLeavesTheObjectAndItsCountry) {
  auto q = t.Query();
  TSerie s;
  s.SetSerie(404);
  s.SetDescripcion("previa");
  s.GetPais().SetCodigo(250);
  s.GetPais().SetNombre("Francia");
  EXPECT_EQ(s.Consultar(*q), 0);
  EXPECT_EQ(s.GetDescripcion(), "previa");
  EXPECT_EQ(s.GetPais().GetCodigo(), 250);
  EXPECT_EQ(s.GetPais().GetNombre(), "Francia");
}

TEST_F(FoundationSerie, FailedInsertIsShownAndReturnsZero) {
  CapturingNotifier notifier;
  ScopedNotifier scope(notifier);
  auto sql = t.Sql();
  TSerie s;
  s.SetSerie(1);  // already seeded
  // Called before the insert so that the GetNuevo check afterwards does not merely see the
  // untouched state of a new object.
  s.MarcarGuardado();
  EXPECT_EQ(s.Insertar(*sql), 0);
  EXPECT_EQ(s.GetNuevo(), 1);  // still not stored
  auto shown = notifier.Messages();
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 is a starts-with test. Only the fixed heading is compared, because the
  // text after it may vary with the database error.
  EXPECT_EQ(shown[0].text.rfind("Save - Series de facturaci\xC3\xB3n: \n\n", 0), 0u) << shown[0].text;
  EXPECT_EQ(shown[0].kind, MsgKind::Error);
}

// ---------------------------------------------------------------- counters

class FoundationContadores : public ::testing::Test {
 protected:
  TestDb t;
};

TEST_F(FoundationContadores, EachWriterStoresExactlyItsValue) {
  struct Writer {
    // A pointer to member lets one loop drive all the writers, which therefore must share this
    // signature: the statement to use and the new value, with the number of updated rows as
    // result.
    int32_t (TSerie::*fn)(TIBSQL&, int32_t);
    TSerie::Contador contador;
  };
  const Writer writers[] = {
      {&TSerie::ActualizarSiguienteFactura, TSerie::SiguienteFactura},
      {&TSerie::ActualizarSiguienteFacturaCompra, TSerie::SigFacturaCompra},
      {&TSerie::ActualizarSiguienteAlbaranVenta, TSerie::SigAlbaranVenta},
      {&TSerie::ActualizarSiguienteAlbaranCompra, TSerie::SigAlbaranCompra},
      {&TSerie::ActualizarSiguientePedidoCompra, TSerie::SigPedidoCompra},
      {&TSerie::ActualizarSiguienteMovimientoCaja, TSerie::SigMovimientoCaja},
      {&TSerie::ActualizarSiguientePedidoVenta, TSerie::SigPedidoVenta},
      {&TSerie::ActualizarSiguientePresupuestoVenta, TSerie::SigPresupuestoVenta},
      {&TSerie::ActualizarSiguientePresupuestoCompra, TSerie::SigPresupuestoCompra},
      {&TSerie::ActualizarSiguienteReservaHotel, TSerie::SigReservaHotel},
  };
  t.Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tres')");
  auto q = t.Query();
  auto sql = t.Sql();
  // Rises by one per writer, from 15 for the first to 24 for the last, so a value left by an
  // earlier writer can't satisfy a later check.
  int valor = 15;
  for (const Writer& w : writers) {
    SCOPED_TRACE(TSerie::ColumnaContador(w.contador));
    TSerie s;
    s.SetSerie(3);
    ASSERT_EQ(s.Consultar(*q), 1);
    // One call changes both places, the row and the object's own counter, and the two checks below
    // read each separately.
    EXPECT_EQ((s.*w.fn)(*sql, valor), 1);
    EXPECT_EQ(s.GetContador(w.contador), valor);
    EXPECT_EQ(StoredCounter(t, 3, TSerie::ColumnaContador(w.contador)), valor);
    // A document numbered through the writer takes the counter minus 1.
    EXPECT_EQ(s.GetContador(w.contador) - 1, valor - 1);

    // An unknown series updates nothing and keeps the object's counter.
    TSerie otra;
    // No row has this code, so the update matches nothing and returns 0. The counter must stay at
    // 5: the object takes the new value only when a row took it, otherwise memory would run ahead
    // of the database.
    otra.SetSerie(999);
    otra.SetContador(w.contador, 5);
    EXPECT_EQ((otra.*w.fn)(*sql, valor + 1), 0);
    EXPECT_EQ(otra.GetContador(w.contador), 5);
    ++valor;
  }
  // Other series are untouched.
  EXPECT_EQ(StoredCounter(t, 1, "SIGRESERVAHOTEL"), 1);
}

TEST_F(FoundationContadores, InicializarContadoresTouchesOnlyMemory) {
  t.Exec("UPDATE SERIE SET SIGRESERVAHOTEL = 20 WHERE SERIE_ = 1");
  auto q = t.Query();
  TSerie s;
  s.SetSerie(1);
  ASSERT_EQ(s.Consultar(*q), 1);
  EXPECT_EQ(s.GetSigReservaHotel(), 20);
  s.InicializarContadores();
  EXPECT_EQ(s.GetSigReservaHotel(), 1);
  // The row keeps 20 because the reset issues no update; only the object went back to 1.
  EXPECT_EQ(StoredCounter(t, 1, "SIGRESERVAHOTEL"), 20);
}

// Numbers an invoice the way documents do: read the series, take its counter
// as the number, insert the document row and advance the counter, all in the
// transaction of `sql`. Returns the number given.
int NumerarFactura(TIBQuery& q, TIBSQL& sql) {
  TSerie s;
  s.SetSerie(1);
  // Stops before numbering when the series is missing; otherwise the number would come from the
  // default counter of an empty object.
  if (s.Consultar(q) != 1) throw Exception("serie 1 no encontrada");
  const int numero = s.GetContador(TSerie::SiguienteFactura);
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, :N)");
  sql.ParamByName("N").SetInteger(numero);
  sql.ExecQuery();
  sql.Close();
  // Anything but one updated row raises, so the caller can roll back the invoice inserted above
  // instead of committing it with a counter that still offers the same number.
  if (s.ActualizarSiguienteFactura(sql, numero + 1) != 1) throw Exception("contador no actualizado");
  // With a stored counter of 1, the invoice gets 1, the counter becomes 2 and 2 - 1 returns the
  // number given.
  return s.GetContador(TSerie::SiguienteFactura) - 1;
}

int CountInvoices(TestDb& t) {
  auto q = t.Query();
  q->SQL.Add("SELECT COUNT(*) FROM FACTURA WHERE SERIE_ = 1");
  q->Open();
  return q->Fields(0).AsInteger();
}

TEST_F(FoundationContadores, NumberAndCounterCommitOrRollBackTogether) {
  auto q = t.Query();
  auto sql = t.Sql();
  EXPECT_EQ(NumerarFactura(*q, *sql), 1);
  t.tr.Rollback();
  EXPECT_EQ(StoredCounter(t, 1, "SIGUIENTEFACTURA"), 1);
  EXPECT_EQ(CountInvoices(t), 0);

  // The rollback undid the invoice and the counter together, so number 1 is given again and the
  // sequence has no gap. Had only the counter survived, this call would return 2.
  EXPECT_EQ(NumerarFactura(*q, *sql), 1);
  t.tr.Commit();
  EXPECT_EQ(StoredCounter(t, 1, "SIGUIENTEFACTURA"), 2);
  EXPECT_EQ(NumerarFactura(*q, *sql), 2);
  t.tr.Commit();
  EXPECT_EQ(CountInvoices(t), 2);
}

// Two attachments number an invoice of the same series at the same time: the
// second one waits for the first; once the first commits, the second fails
// (update conflict or duplicate key) instead of committing the same number.
TEST_F(FoundationContadores, RacingTransactionsNeverCommitTheSameNumber) {
  // A second attachment to the same database file, with its own transaction, stands for another
  // workstation. It stays open through all three modes, so each mode must leave tr2 ended.
  TIBDatabase db2;
  db2.DatabaseName = t.path;
  db2.Open();
  TIBTransaction tr2(db2);

  // How the second transaction numbers its invoice.
  enum Modo { StaleReadRowFirst, StaleReadCounterFirst, ReadsWhileFirstIsOpen };
  for (Modo modo : {StaleReadRowFirst, StaleReadCounterFirst, ReadsWhileFirstIsOpen}) {
    SCOPED_TRACE(modo);
    const bool secondReadsFirst = modo != ReadsWhileFirstIsOpen;
    auto q1 = t.Query();
    auto s1 = t.Sql();
    TIBQuery q2(db2, tr2);
    TIBSQL s2(db2, tr2);
    const int before = StoredCounter(t, 1, "SIGUIENTEFACTURA");
    t.tr.Commit();  // the read above started it

    TSerie leida2;
    leida2.SetSerie(1);
    if (secondReadsFirst) {
      // This read leaves tr2 open, so in these two modes the second transaction began before the
      // first one wrote, and its object keeps the old counter whatever the first commits.
      ASSERT_EQ(leida2.Consultar(q2), 1);  // stale read in the second transaction
    }

    const int n1 = NumerarFactura(*q1, *s1);  // first transaction, still open
    EXPECT_EQ(n1, before);

    // Written by the thread and read by the test. n2 is set before the commit, so it may hold a
    // number even when the commit then fails; it only means something while failed is false.
    std::atomic<bool> failed{false};
    std::atomic<long> code{0};
    std::atomic<int> n2{-1};
    // No ASSERT may stand between here and the join: it would return early and destroy a joinable
    // std::thread, which ends the process.
    std::thread other([&] {
      try {
        if (secondReadsFirst) {
          // Number from the stale series read: the same number as the first.
          const int numero = leida2.GetContador(TSerie::SiguienteFactura);
          auto insertRow = [&] {
            s2.Close();
            s2.SQL.Clear();
            s2.SQL.Add("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, :N)");
            s2.ParamByName("N").SetInteger(numero);
            s2.ExecQuery();
            s2.Close();
          };
          // The order decides where the two transactions collide: first on the invoice with the
          // same number, or first on the series row whose counter both advance. Both orders must
          // stop the second one.
          if (modo == StaleReadRowFirst) insertRow();
          leida2.ActualizarSiguienteFactura(s2, numero + 1);
          if (modo == StaleReadCounterFirst) insertRow();
          n2 = numero;
        } else {
          // Here the series is read inside the thread, after the first transaction has written.
          // Whether that read comes before or after the first commit depends on timing, so this
          // mode may fail or succeed.
          n2 = NumerarFactura(q2, s2);
        }
        tr2.Commit();
      } catch (const EIBError& e) {
        failed = true;
        code = e.IBErrorCode;
        // Ends the failed transaction so that the next mode starts tr2 afresh.
        tr2.Rollback();
      }
    });
    // Gives the thread time to reach the rows the first transaction holds and wait there; the
    // commit that follows releases it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.tr.Commit();
    // Must come before the results are read and before the next mode uses tr2 again, since the
    // thread works on it by reference.
    other.join();

    // In the two stale modes both sides use the same number, so a second commit would make n2
    // equal n1 and fail the check below.
    if (!failed) {
      // Only possible when the second transaction started after the first
      // committed: it then saw the first number and took the next one.
      EXPECT_NE(n2.load(), n1);
    } else {
      // Several codes are accepted because the error depends on which statement meets the first
      // transaction's work, and when.
      EXPECT_TRUE(code == 335544665 || code == 335544336 || code == 335544345 || code == 335544451) << code;
    }
    // Every committed invoice has its own number, and the counter is past them.
    auto q = t.Query();
    // The two counts are equal only if no number repeats. Invoices pile up over the modes:
    // starting at counter 1, the first two leave numbers 1 and 2 and counter 3; the third adds 3,
    // and also 4 if the second transaction succeeds, for a counter of 4 or 5.
    q->SQL.Add("SELECT COUNT(*), COUNT(DISTINCT FACTURA_), MAX(FACTURA_) FROM FACTURA WHERE SERIE_ = 1");
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), q->Fields(1).AsInteger());
    const int maxNumber = q->Fields(2).AsInteger();
    q->Close();
    EXPECT_EQ(StoredCounter(t, 1, "SIGUIENTEFACTURA"), maxNumber + 1);
    t.tr.Commit();
  }
}

}  // namespace
