// Sales and corrective invoices against a real embedded database: the first
// free number of a series, the row and the notes written by insert and
// update, a refused delete that changes nothing, a delete that releases the
// notes and the FACe header, the cash-basis flag, loaders that read only the
// columns a row has, and the corrective invoice's link and collected state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/avisos.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/filas.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/facturasalidarectificativa.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/masters/banco.h"
#include "erp/masters/cuentabancaria.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

// Starts each test without sales documents or invoices, which lets the queries below read whole
// tables and compare exact text. NotaGuardada writes a note's row and Retener puts the matching
// object into an invoice; a test needs both for the invoice to mark a real row.
class FacturaVenta : public PruebaConBase {
 protected:
  void SetUp() override {
    SinDocumentosDeVenta(t);
    // Rows that refer to others go first: a VENCIMIENTOCOBRO row names both a due date and an
    // invoice, so it is deleted before either.
    for (const char* tabla : {"FACE_AMP_CABE_FAC", "VENCIMIENTOCOBRO", "VENCIMIENTO", "FACTURA"})
      t.ExecCommitted(std::string("DELETE FROM ") + tabla);
  }
  // A delivery note row of series 1, collected or not.
  void NotaGuardada(int32_t numero, bool cobrada) {
    // The invoice link and FACTURADO are left to the table, and Notas() shows such a row as 0/0/N.
    t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, FECHA, COBRADO) VALUES (10, 1, " +
           std::to_string(numero) + ", 1, '2026-03-04 10:00:00', '" + (cobrada ? "S" : "N") + "')");
  }
  // The note as the invoice holds it.
  static void Retener(TFacturaSalidaAlmacen& f, int32_t numero, bool cobrada) {
    // Pushes straight into the invoice's list, so AnadirAlbaran's matching rules and copying do
    // not apply. The invoice owns the note from here on.
    auto a = std::make_unique<TAlbaranVenta>();
    a->GetSerie()->SetSerie(1);
    a->SetNumero(numero);
    a->SetCobrado(cobrada);
    // The same date and time as the row NotaGuardada writes, so the object agrees with what is
    // stored.
    a->SetFecha(EncodeDate(2026, 3, 4) + EncodeTime(10, 0, 0, 0));
    f.GetAlbaranes().push_back(std::move(a));
  }
  // The type parameter lets corrective invoices use the same builder and keep their own type,
  // which SetRectificada needs.
  template <class F = TFacturaSalidaAlmacen>
  static std::unique_ptr<F> Factura(int32_t numero) {
    auto f = std::make_unique<F>();
    f->GetSerie()->SetSerie(1);
    f->SetNumero(numero);
    f->GetClienteDocumento().SetCliente(1);
    f->GetClienteDocumento().NOMBRE = "Cliente habitual";
    f->SetFechaFactura(EncodeDate(2026, 3, 5) + EncodeTime(12, 30, 0, 0));
    return f;
  }
  // "number:invoice series/number/FACTURADO" of every note, in number order.
  std::string Notas() {
    // A note without a link would make the whole text NULL in SQL, so missing series and numbers
    // are read as 0.
    return Filas(
        "SELECT NUMEROSALIDA_ || ':' || COALESCE(SERIEFAC_, 0) || '/' || COALESCE(NUMEROFAC_, 0) || '/' || FACTURADO "
        "FROM SALIDAALMACEN ORDER BY NUMEROSALIDA_");
  }
  // One due date takes two rows under the same code: the amount and the remitted flag in
  // VENCIMIENTO, the invoice and the collected flag in VENCIMIENTOCOBRO.
  void VencimientoGuardado(int32_t codigo, int32_t factura, const char* cobrado, const char* remesado) {
    t.Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE, REMESADO) VALUES (" + std::to_string(codigo) +
           ", 'C', 100, '" + remesado + "')");
    t.Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO) VALUES (" +
           std::to_string(codigo) + ", 1, 1, " + std::to_string(factura) + ", 1, '" + cobrado + "')");
  }
  // Collects the messages shown to the user. Tests that loop over cases clear it on each pass so
  // that they see just their own.
  Avisos avisos;
};

// The search begins at the larger of the series start and the counter, then takes the first number
// not in use. With start 100, counter 50 and invoice 100 stored, it begins at 100 and gives 101.
TEST_F(FacturaVenta, NextNumberIsTheFirstFreeOneFromTheSeriesStart) {
  struct Case {
    const char* name;
    std::vector<int32_t> usados;
    int32_t inicio, siguiente, esperado;
  } cases[] = {
      {"gap above the start", {100, 101, 103}, 100, 0, 102},
      {"the counter above the start is taken as it is", {100, 101, 103}, 100, 104, 104},
      {"numbers below the start do not count", {5, 6}, 100, 0, 100},
      {"a counter below the start gives way to it", {100}, 100, 50, 101},
      {"no invoice yet", {}, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM FACTURA");
    for (int32_t n : c.usados) t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (1, " + std::to_string(n) + ")");
    // Another series' numbers never count.
    t.Exec("INSERT INTO FACTURA (SERIE_, FACTURA_) VALUES (2, " + std::to_string(c.esperado) + ")");
    TFacturaSalidaAlmacen f;
    f.GetSerie()->SetSerie(1);
    f.GetSerie()->SetContador(TSerie::IniFacturaVenta, c.inicio);
    f.GetSerie()->SetContador(TSerie::SiguienteFactura, c.siguiente);
    // The number is both returned and set on the invoice, so a caller can go straight on to
    // insert.
    EXPECT_EQ(f.SiguienteNumero(*q), c.esperado);
    EXPECT_EQ(f.GetNumero(), c.esperado);
  }
}

// Two connections find the same number; the key lets one store it, the
// other's insert reports the conflict to its caller.
TEST_F(FacturaVenta, TwoConnectionsOneNumberOneCommitsTheOtherReports) {
  // A second connection to the same database file, with its own transaction and statements, stands
  // for another user working at the same time.
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction trOtra(otra);
  TIBQuery qOtra(otra, trOtra);
  TIBSQL sOtra(otra, trOtra);
  auto a = Factura(0), b = Factura(0);
  const int32_t na = a->SiguienteNumero(*q);
  // Looking up a number reserves nothing, so both invoices get the same one. The rest of the test
  // depends on that.
  ASSERT_EQ(b->SiguienteNumero(qOtra), na);
  ASSERT_EQ(a->Insertar(*s), 1);
  // Committing before the other insert means that b meets a duplicate that is already final, not a
  // row still pending in an open transaction.
  t.tr.Commit();
  bool conflicto = false;
  try {
    b->Insertar(sOtra);
  } catch (const EIBError& e) {
    // The error is caught here, so the conflict must leave Insertar as an exception and not as a
    // return value of 0.
    conflicto = e.IsKeyOrLockConflict();
  }
  EXPECT_TRUE(conflicto);
  trOtra.Rollback();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM FACTURA WHERE SERIE_ = 1"), "1");
}

TEST_F(FacturaVenta, InsertWritesTheRowAndMarksTheNotes) {
  NotaGuardada(1, true);
  NotaGuardada(2, false);
  // Note 3 is stored but never held, so it must come out unmarked.
  NotaGuardada(3, false);
  auto f = Factura(42);
  Retener(*f, 1, true);
  Retener(*f, 2, false);
  f->GetVendedor().SetVendedor("");
  f->SetIdTerminal("   ");
  f->SetTotal(121);
  EXPECT_EQ(f->Insertar(*s), 1);
  EXPECT_FALSE(f->GetNuevo());
  // One of the two held notes is not collected, which is enough to make the whole invoice
  // uncollected.
  EXPECT_FALSE(f->GetCobrado());
  // The text starts with the number of held notes and the collected flag, and each '-' stands for
  // a column stored as NULL. FECHA_APERTURA comes out at midnight although the invoice date has
  // 12:30, so the time is dropped there.
  EXPECT_EQ(Filas("SELECT NUMLINEAS || COBRADO || COALESCE(VENDEDOR_, '-') || COALESCE(NUMEROCONT_, '-') || "
                  "COALESCE(ID_TERMINAL, '-') || TIPO_FACTURA || CAST(PORRETENCION AS INTEGER) || ' ' || "
                  "CAST(IMPORTETOTAL AS NUMERIC(9, 2)) || ' ' || FECHA_APERTURA FROM FACTURA"),
            "2N---20 121.00 2026-03-05 00:00:00.0000");
  EXPECT_EQ(Notas(), "1:1/42/S|2:1/42/S|3:0/0/N");
  EXPECT_EQ(f->GetDescripcion(), "Factura de Venta : 0001/0000042");
}

TEST_F(FacturaVenta, InsertWithoutNotesIsCollected) {
  auto f = Factura(42);
  EXPECT_EQ(f->Insertar(*s), 1);
  // With no notes there is none left uncollected, so the flag is 'S' with 0 lines. The corrective
  // invoice test relies on the same result.
  EXPECT_EQ(Filas("SELECT NUMLINEAS || COBRADO FROM FACTURA"), "0S");
}

// Advances are applied to due dates: without any, nothing may be written.
TEST_F(FacturaVenta, InsertWithAdvancesAndNoDueDatesRaisesBeforeWriting) {
  NotaGuardada(1, true);
  auto f = Factura(42);
  Retener(*f, 1, true);
  // The advance total alone triggers the refusal; no advance is stored or held here.
  f->SetAnticipoTotal(50);
  try {
    f->Insertar(*s);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "La factura 0001/0000042 aplica anticipos y no tiene vencimientos");
  }
  // The check has to run ahead of both writes, the invoice row and the marks on its notes, or one
  // of these two queries would show a change.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURA"), "0");
  EXPECT_EQ(Notas(), "1:0/0/N");
}

// Insert marks note 1, then the invoice swaps it for note 2 before the update. Note 1 must be
// released although the invoice no longer holds it, and note 2 marked.
TEST_F(FacturaVenta, UpdateMarksTheHeldNotesAgain) {
  struct Case {
    const char* name;
    bool conVencimiento;
    const char* cobrado;
  } cases[] = {
      {"without due dates the collected flag is written", false, "S"},
      {"with a due date the stored flag stays", true, "N"},
  };
  int32_t numero = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Invoices stay between the cases, so each case takes a new number, 41 and then 42.
    ++numero;
    t.Exec("DELETE FROM SALIDAALMACEN");
    NotaGuardada(1, false);
    NotaGuardada(2, true);
    auto f = Factura(numero);
    Retener(*f, 1, false);
    ASSERT_EQ(f->Insertar(*s), 1);
    // Forgets note 1 in memory only. Its row still names the invoice, and that link is what is
    // left to find it by.
    f->LimpiarLineas();
    Retener(*f, 2, true);
    f->SetCobrado(1);
    // A due date in memory is enough to keep the flag from being written. The stored 'N' then
    // remains from the insert, when uncollected note 1 was held.
    if (c.conVencimiento) f->GetVencimientos().push_back(std::make_unique<TVencimientoCobro>());
    EXPECT_EQ(f->Actualizar(*s), 1);
    EXPECT_EQ(Notas(), "1:0/0/N|2:1/" + std::to_string(numero) + "/S");
    EXPECT_EQ(Filas("SELECT COBRADO FROM FACTURA WHERE FACTURA_ = " + std::to_string(numero)), c.cobrado);
  }
}

// A collected or remitted due date refuses the delete with the invoice named
// 0001/0000042, and nothing changes: row, notes, FACe header, due dates.
TEST_F(FacturaVenta, RefusedDeleteChangesNothing) {
  struct Case {
    const char* name;
    const char* cobrado;
    const char* remesado;
  } cases[] = {{"collected", "S", "N"}, {"remitted", "N", "S"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused delete leaves all its rows behind, so each case clears them before using number 42
    // again.
    for (const char* tabla : {"FACE_AMP_CABE_FAC", "VENCIMIENTOCOBRO", "VENCIMIENTO", "FACTURA", "SALIDAALMACEN"})
      t.Exec(std::string("DELETE FROM ") + tabla);
    avisos.Clear();
    NotaGuardada(1, true);
    auto f = Factura(42);
    Retener(*f, 1, true);
    // One filled FACe field makes the insert write a header row, which gives the check below a
    // header that could be lost.
    f->SetLiteralLegal("Exenta");
    ASSERT_EQ(f->Insertar(*s), 1);
    // Added after the insert, straight into the tables: the invoice object holds no due dates, so
    // the refusal must come from the stored flags.
    VencimientoGuardado(7, 42, c.cobrado, c.remesado);
    // The refusal is a return value of 0 plus one message to the user, not an exception.
    EXPECT_EQ(f->Eliminar(*s), 0);
    ASSERT_EQ(avisos.Messages().size(), 1u);
    EXPECT_EQ(avisos.Messages()[0].text,
              "No se puede eliminar la factura 0001/0000042 ya que tiene vencimientos cobrados y/o remesados");
    EXPECT_EQ(avisos.Messages()[0].caption, "Eliminar factura");
    // Joins three counts into one text: a single invoice, a single header and a single due date
    // give 111.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURA") + Filas("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC") +
                  Filas("SELECT COUNT(*) FROM VENCIMIENTOCOBRO"),
              "111");
    EXPECT_EQ(Notas(), "1:1/42/S");
  }
}

// The notes kept go back to uninvoiced and the FACe header goes; a direct
// invoice asks about its note, and No keeps it; a corrective invoice deletes
// its notes.
TEST_F(FacturaVenta, DeleteReleasesTheNotesAndTheFaceHeader) {
  struct Case {
    const char* name;
    int32_t directa;
    bool rectificativa;
    const char* pregunta;
    const char* notas;
  } cases[] = {
      {"sales invoice", 0, false, "", "1:0/0/N|2:0/0/N"},
      {"direct invoice answered No", 1, false,
       "\xC2\xBF"
       "Eliminar albar\xC3\xA1n asociado?",
       "1:0/0/N|2:0/0/N"},
      {"corrective invoice", 0, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM SALIDAALMACEN");
    t.Exec("DELETE FROM FACTURA");
    avisos.Clear();
    NotaGuardada(1, true);
    NotaGuardada(2, true);
    std::unique_ptr<TFacturaSalidaAlmacen> f;
    if (c.rectificativa) {
      // The corrective invoice is refused unless the invoice it rectifies is stored, so invoice 7
      // goes in first. The object passed to SetRectificada is a second one that names the same
      // row.
      ASSERT_EQ(Factura(7)->Insertar(*s), 1);
      auto r = Factura<TFacturaSalidaRectificativa>(42);
      r->SetRectificada(Factura(7));
      f = std::move(r);
    } else {
      f = Factura(42);
    }
    Retener(*f, 1, true);
    Retener(*f, 2, true);
    f->SetFDirecta(c.directa);
    // Any FACe field would do; it makes the insert write the header whose removal is checked.
    f->SetOpCodigo("OP1");
    ASSERT_EQ(f->Insertar(*s), 1);
    ASSERT_EQ(Filas("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC"), "1");
    EXPECT_EQ(f->Eliminar(*s), 1);
    EXPECT_EQ(avisos.Textos(), c.pregunta);
    EXPECT_EQ(Notas(), c.notas);
    // Restricted to number 42 because in the corrective case the rectified invoice 7 rightly stays
    // in the table.
    EXPECT_EQ(
        Filas("SELECT COUNT(*) FROM FACTURA WHERE FACTURA_ = 42") + Filas("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC"),
        "00");
    // The notes held in memory lose the invoice number in all the cases, including the one where
    // their rows are deleted.
    for (auto& a : f->GetAlbaranes()) EXPECT_EQ(a->NUMEROFAC_, 0);
  }
}

TEST_F(FacturaVenta, FaceHeaderRoundTripsAndAnEmptyOneLeavesNoRow) {
  auto f = Factura(42);
  // The column keeps just the day, so 9:00 is lost and the value reads back as 1 February at
  // midnight.
  f->SetFechaOperacion(EncodeDate(2026, 2, 1) + EncodeTime(9, 0, 0, 0));
  f->SetPeriodoFacIni(EncodeDate(2026, 1, 1));
  f->SetLiteralLegal("Operaci\xC3\xB3n exenta");
  // The letters in the second half do not exist in Latin-1, so a conversion to that set would not
  // survive the round trip. The literal is split before the d because d is a hexadecimal digit and
  // would otherwise be read as part of the preceding escape.
  f->SetSubvenDesc("Subvenci\xC3\xB3n \xE2\x82\xAC \xC5\x81\xC3\xB3"
                   "d\xC5\xBA");
  f->SetSubvenImp(12.5);
  ASSERT_EQ(f->Insertar(*s), 1);
  EXPECT_EQ(Filas("SELECT FECHA_OPERACION || '|' || COALESCE(PERIODO_FAC_FIN, '-') || '|' || COALESCE(OP_CODIGO, '-') "
                  "FROM FACE_AMP_CABE_FAC"),
            "2026-02-01|-|-");
  auto leida = Factura(42);
  ASSERT_EQ(leida->Cargar(*q), 1);
  EXPECT_EQ(leida->SUBVEN_DESC, f->SUBVEN_DESC);
  EXPECT_EQ(leida->LITERAL_LEGAL, f->LITERAL_LEGAL);
  EXPECT_DOUBLE_EQ(leida->SUBVEN_IMP, 12.5);
  EXPECT_DOUBLE_EQ(leida->FECHA_OPERACION.Val, EncodeDate(2026, 2, 1).Val);
  EXPECT_DOUBLE_EQ(leida->PERIODO_FAC_INI.Val, EncodeDate(2026, 1, 1).Val);

  // Has the same series and number but no FACe data. Saving it must delete the row stored above
  // and return 0, so that old header data cannot outlive its fields.
  TFacturaSalidaAlmacen vacia;
  vacia.GetSerie()->SetSerie(1);
  vacia.SetNumero(42);
  EXPECT_EQ(vacia.GuardarDatosFace(*s), 0);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACE_AMP_CABE_FAC"), "0");
}

// An empty flag is stored as NULL (never a NUL byte) and reads back empty.
TEST_F(FacturaVenta, CashBasisFlagRoundTrips) {
  struct Case {
    char valor;
    const char* guardado;
  } cases[] = {{'N', "N"}, {'S', "S"}, {'\0', "<null>"}};
  int32_t numero = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.guardado);
    auto f = Factura(++numero);
    f->SetCriterioCaja(c.valor);
    ASSERT_EQ(f->Insertar(*s), 1);
    // Filas prints a NULL column as <null>, which keeps it apart from a stored character.
    EXPECT_EQ(Filas("SELECT CRITERIOCAJA FROM FACTURA WHERE FACTURA_ = " + std::to_string(numero)), c.guardado);
    auto leida = Factura(numero);
    // Starts from a value that no case stores, so a NULL column must actively clear the field;
    // skipping it would leave 'X'.
    leida->SetCriterioCaja('X');
    ASSERT_EQ(leida->Cargar(*q), 1);
    EXPECT_EQ(leida->CRITERIOCAJA, c.valor);
  }
}

TEST_F(FacturaVenta, LoadReadsTheHeaderAndTheInvoicedDocuments) {
  NotaGuardada(1, true);
  // A document of another type, which the invoice does not hold when it is inserted. It is linked
  // by hand afterwards to show that loading goes by the link columns and not by type.
  t.Exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_) VALUES (20, 1, 5, 1)");
  // The invoice is given only bank, branch and account numbers, so the IBAN checked below can only
  // come from this row.
  t.Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_, DC, IBAN) VALUES (2100, 1, 123456789, 45, "
         "'ES7621000001450123456789')");
  auto f = Factura(42);
  Retener(*f, 1, true);
  f->SetReferencia("R-1");
  f->SetObservaciones("Entrega parcial");
  f->GetBanco().SetEntidad(2100);
  f->GetBanco().SetSucursal(1);
  f->GetCuentaBancaria().SetCuenta(123456789);
  f->GetClienteDocumento().NIF = "12345678Z";
  ASSERT_EQ(f->Insertar(*s), 1);
  t.Exec("UPDATE SALIDAALMACEN SET SERIEFAC_ = 1, NUMEROFAC_ = 42 WHERE TIPO_ = 20");

  auto leida = Factura(42);
  ASSERT_EQ(leida->Cargar(*q), 1);
  EXPECT_EQ(leida->REFERENCIA, "R-1");
  // What SetObservaciones stored comes back in ObservacionesFactura.
  EXPECT_EQ(leida->ObservacionesFactura, "Entrega parcial");
  EXPECT_EQ(leida->GetClienteDocumento().NIF, "12345678Z");
  EXPECT_EQ(leida->GetClienteDocumento().NOMBRE, "Cliente habitual");
  EXPECT_EQ(leida->GetCuentaBancaria().GetCuenta(), 123456789);
  EXPECT_EQ(leida->GetCuentaBancaria().GetIban(), "ES7621000001450123456789");
  EXPECT_DOUBLE_EQ(leida->GetFechaFactura().Val, f->GetFechaFactura().Val);
  EXPECT_FALSE(leida->GetNuevo());
  auto& notas = leida->GetAlbaranes();
  ASSERT_EQ(notas.size(), 2u);
  // Loading picks the class by document type: the type 10 row becomes a TAlbaranVenta and the type
  // 20 row does not.
  EXPECT_NE(dynamic_cast<TAlbaranVenta*>(notas[0].get()), nullptr);
  EXPECT_EQ(dynamic_cast<TAlbaranVenta*>(notas[1].get()), nullptr);
  EXPECT_EQ(notas[1]->GetTipo(), 20);
  // The loaded documents point back at the invoice that holds them, as they do after
  // AnadirAlbaran.
  for (auto& a : notas) EXPECT_EQ(a->GetFacturaContenedora(), leida.get());
  EXPECT_EQ(notas[0]->GetClienteSalida().GetCliente(), 1);

  auto ausente = Factura(43);
  // A number with no row gives 0 and no exception.
  EXPECT_EQ(ausente->Cargar(*q), 0);
}

// A row without the optional columns leaves their fields as they were.
TEST_F(FacturaVenta, NarrowRowLeavesOptionalFieldsAlone) {
  ASSERT_EQ(Factura(42)->Insertar(*s), 1);
  auto f = Factura(42);
  // These four values differ from what the stored invoice holds, so any attempt to fill them from
  // the row would show.
  f->SetFDirecta(3);
  f->CID = "c-1";
  f->SetTicketBaiId(9);
  f->GetBanco().SetEntidad(77);
  // The row has four columns, so CargarDeDataSet must check that a column exists before reading
  // it. NOMCLI is among them, and the last check shows that the columns present are still read.
  OpenSQL(*q, {"SELECT SERIE_, FACTURA_, CLIENTE_, NOMCLI FROM FACTURA WHERE FACTURA_ = 42"});
  f->CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(f->GetFDirecta(), 3);
  EXPECT_EQ(f->CID, "c-1");
  EXPECT_EQ(f->GetTicketBaiId(), 9);
  EXPECT_EQ(f->GetBanco().GetEntidad(), 77);
  EXPECT_EQ(f->NOMCLI, "Cliente habitual");
}

// The record of the row's TICKETBAI_ID is loaded; without one the invoice
// drops the record it held.
TEST_F(FacturaVenta, LoadTakesTheTicketBaiRecordOfTheRow) {
  t.Exec("INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (5, 'FT', 1, 42, 'TBAI-42')");
  struct Case {
    int32_t numero, id;
    const char* idTBai;  // nullptr: no record
  } cases[] = {{42, 5, "TBAI-42"}, {43, 0, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numero);
    auto f = Factura(c.numero);
    f->SetTicketBaiId(c.id);
    ASSERT_EQ(f->Insertar(*s), 1);
    auto leida = Factura(c.numero);
    // The invoice starts with a record of its own, 99. Row 42 must replace it with record 5, and
    // row 43, which has no record, must drop it.
    leida->CrearTicketBai(99);
    ASSERT_EQ(leida->Cargar(*q), 1);
    if (!c.idTBai) {
      EXPECT_EQ(leida->GetTicketBai(), nullptr);
      continue;
    }
    ASSERT_NE(leida->GetTicketBai(), nullptr);
    EXPECT_EQ(leida->GetTicketBai()->IdTBai, c.idTBai);
  }
}

// ---------------------------------------------------------------- corrective invoices

TEST_F(FacturaVenta, CorrectiveInvoiceIsRefusedWithoutItsRectifiedInvoice) {
  // conObjeto separates two ways of having no rectified invoice: an object whose row was never
  // stored, and no object at all. Both must give the same message.
  struct Case {
    const char* name;
    bool conObjeto;
    bool actualizar;
    const char* titulo;
  } cases[] = {
      {"insert, rectified invoice has no row", true, false, "Guardar Factura Rectificativa"},
      {"insert, no rectified invoice at all", false, false, "Guardar Factura Rectificativa"},
      {"update, rectified invoice has no row", true, true, "Actualizar Factura Rectificativa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    auto r = Factura<TFacturaSalidaRectificativa>(50);
    // Factura(7) exists in memory alone here; nothing inserts it.
    if (c.conObjeto) r->SetRectificada(Factura(7));
    // The refusal returns 0 and shows a message, and the caption differs between insert and
    // update, so it tells which of the two refused.
    EXPECT_EQ(c.actualizar ? r->Actualizar(*s) : r->Insertar(*s), 0);
    ASSERT_EQ(avisos.Messages().size(), 1u);
    EXPECT_EQ(avisos.Messages()[0].text, "\xC2\xA1La factura a rectificar no existe!");
    EXPECT_EQ(avisos.Messages()[0].caption, c.titulo);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM FACTURA"), "0");
  }
}

// Invoice 7 is stored without notes and so counts as collected, while the corrective invoice's own
// note is not. The flag that gets stored therefore shows which of the two was followed.
TEST_F(FacturaVenta, CorrectiveInvoiceTakesTheRectifiedCollectedFlagWithoutDueDates) {
  struct Case {
    const char* name;
    bool conVencimiento;
    const char* cobrado;
  } cases[] = {{"no due dates: the rectified invoice's", false, "S"}, {"one due date: its own notes'", true, "N"}};
  int32_t numero = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM FACTURA");
    t.Exec("DELETE FROM SALIDAALMACEN");
    ASSERT_EQ(Factura(7)->Insertar(*s), 1);
    NotaGuardada(1, false);
    auto r = Factura<TFacturaSalidaRectificativa>(++numero);
    Retener(*r, 1, false);
    r->SetRectificada(Factura(7));
    // A single due date in memory switches the source of the flag to the invoice's own notes,
    // which gives 'N'.
    if (c.conVencimiento) r->GetVencimientos().push_back(std::make_unique<TVencimientoCobro>());
    EXPECT_EQ(r->Insertar(*s), 1);
    EXPECT_EQ(Filas("SELECT SERIEFRA_RECTIFICADA_ || '/' || NUMFRA_RECTIFICADA_ || COBRADO FROM FACTURA WHERE "
                    "FACTURA_ = " +
                    std::to_string(numero)),
              std::string("1/7") + c.cobrado);
  }
}

// Loading names the rectified invoice (a new object each time); an invoice
// that two corrective invoices rectify loads with the join's two rows.
TEST_F(FacturaVenta, CorrectiveLinksLoadBothWays) {
  ASSERT_EQ(Factura(7)->Insertar(*s), 1);
  for (int32_t n : {51, 52}) {
    // Both corrective invoices point at number 7, which makes the join return two rows when 7
    // itself is loaded below.
    auto r = Factura<TFacturaSalidaRectificativa>(n);
    r->SetRectificada(Factura(7));
    ASSERT_EQ(r->Insertar(*s), 1);
  }
  auto r = Factura<TFacturaSalidaRectificativa>(51);
  ASSERT_EQ(r->Cargar(*q), 1);
  // The corrective invoice owns this object. The second load puts another in its place, so primera
  // must not be used after that and the pointer is fetched again.
  TFacturaSalidaAlmacen* primera = r->GetRectificada();
  ASSERT_NE(primera, nullptr);
  EXPECT_EQ(primera->GetNumero(), 7);
  EXPECT_EQ(r->GetEsRectificativa(), 1);
  ASSERT_EQ(r->Cargar(*q), 1);
  EXPECT_EQ(r->GetRectificada()->GetNumero(), 7);

  auto original = Factura(7);
  // The return value counts the rows read, so callers must treat any value above 0 as found and
  // not test for 1.
  EXPECT_EQ(original->Cargar(*q), 2);
  // On a sales invoice GetRectificada is a flag saying that it has been rectified; on a corrective
  // one it returns the invoice being rectified.
  EXPECT_EQ(original->GetRectificada(), 1);
  EXPECT_EQ(original->GetEsRectificativa(), 0);
}

// The seed's invoices of series 9 load as stored: the sales invoice with its
// note, rectified by the corrective one.
class FacturaSembrada : public PruebaConBase {};

// Reads invoices that the test did not write itself, so it checks the loaders on their own, apart
// from what Insertar stores.
TEST_F(FacturaSembrada, SeededSalesInvoicesLoad) {
  TFacturaSalidaAlmacen f;
  f.GetSerie()->SetSerie(9);
  f.SetNumero(1);
  ASSERT_EQ(f.Cargar(*q), 1);
  EXPECT_EQ(f.GetRectificada(), 1);
  EXPECT_DOUBLE_EQ(f.GetTotal(), 121);
  ASSERT_EQ(f.GetAlbaranes().size(), 1u);
  // The note's own total comes back as well, equal to the invoice's because it is the only note.
  EXPECT_DOUBLE_EQ(f.GetAlbaranes()[0]->GetTotal(), 121);

  TFacturaSalidaRectificativa r;
  r.GetSerie()->SetSerie(9);
  r.SetNumero(2);
  ASSERT_EQ(r.Cargar(*q), 1);
  ASSERT_NE(r.GetRectificada(), nullptr);
  EXPECT_EQ(r.GetRectificada()->GetNumero(), 1);
  // The corrective invoice carries the whole amount with a minus sign, so the two invoices
  // together come to 0.
  EXPECT_DOUBLE_EQ(r.GetTotal(), -121);
}

}  // namespace
