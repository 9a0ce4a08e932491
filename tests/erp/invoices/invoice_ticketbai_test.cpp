// The stored TicketBAI record (insert, read by id or by document) and the
// document that owns it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "erp/documents/albaranventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/filas.h"
#include "platform/picture.h"
#include "support/testdb.h"

namespace {

// Checks a TicketBAI record against a test database: what an insert writes and puts back into the
// object, how reading by id or by document fills it, and how a delivery note holds one. The
// fixture adds nothing to its base, which supplies the database t, the statement s for writes and
// the query q for reads. Expected values come from raw SQL or from a second object filled by a
// read, so a value that stayed in the first object cannot pass for a stored one.
class TicketBai : public PruebaConBase {};

// 300 characters of which every third is two bytes long.
std::string TextoLargo() {
  // The result is 100 two-byte and 200 one-byte characters, 400 bytes in all. A cut at 254 bytes
  // would keep just 190 characters, so counting bytes instead of characters shows up.
  std::string texto;
  for (int i = 0; i < 300; ++i) texto += (i % 3 == 0) ? "\xC3\xB1" : "x";
  return texto;
}

TEST_F(TicketBai, InsertCutsTextsStampsNowAndTakesTheRowsId) {
  // The insert takes the next generator value, so starting from 40 makes the new row 41.
  t.ExecCommitted("SET GENERATOR GEN_TICKETBAI_ID TO 40");
  TTicketBai tb;
  tb.FechaTicketBai = TDateTime(1000);
  tb.TipoDoc = "FT";
  tb.Serie = 2;
  tb.Numero = 15;
  tb.FechaDoc = TDateTime(46000.5);
  tb.SignatureValue = TextoLargo();
  // This text does not fill the QR column, which stays NULL until a picture is given through
  // SetQR.
  tb.QRData = "https://tbai.example/qr?id=1";
  tb.IdTBai = "TBAI-12345678Z-151224-ABC";
  const TDateTime antes = Now();
  EXPECT_EQ(tb.Insertar(*s), 1);
  EXPECT_EQ(tb.Id, 41);
  EXPECT_EQ(tb.GetNuevo(), 0);
  EXPECT_EQ(Filas("SELECT CHAR_LENGTH(SIGNATURE_VALUE) FROM TICKETBAI WHERE TICKETBAI_ID = 41"), "254");
  // substr counts bytes: 84 groups of 4 bytes plus 3 more are 339 bytes, which hold 84 * 3 + 2 =
  // 254 characters.
  EXPECT_EQ(Filas("SELECT SIGNATURE_VALUE FROM TICKETBAI WHERE TICKETBAI_ID = 41"),
            TextoLargo().substr(0, 84 * 4 + 3));  // 84 × "ñxx", then "ñx"
  EXPECT_EQ(Filas("SELECT IIF(QR IS NULL, 'sin QR', 'QR') FROM TICKETBAI WHERE TICKETBAI_ID = 41"), "sin QR");

  TTicketBai leido;
  leido.Id = 41;
  EXPECT_EQ(leido.Consultar(*q), 1);
  // Dates count in days, so 1.0 / 86400 allows one second for fractions lost in storage.
  EXPECT_GE(leido.FechaTicketBai.Val, antes.Val - 1.0 / 86400);  // now, not the field's day 1000
  EXPECT_EQ(leido.IdTBai, "TBAI-12345678Z-151224-ABC");
  EXPECT_DOUBLE_EQ(leido.FechaDoc.Val, 46000.5);
  EXPECT_EQ(leido.GetQR(), nullptr);
  EXPECT_TRUE(q->Active() == false);
}

// A stored record stands as it was written: the update and the delete run
// nothing and give 0, whatever the object holds by then.
TEST_F(TicketBai, StoredRecordsAreNeverChangedNorDeleted) {
  TTicketBai tb;
  tb.TipoDoc = "FT";
  tb.Serie = 2;
  tb.Numero = 15;
  tb.IdTBai = "TBAI-1";
  ASSERT_EQ(tb.Insertar(*s), 1);
  const std::string fila =
      "SELECT TIPO_DOC, SERIE_, NUMERO_, IDTBAI FROM TICKETBAI WHERE TICKETBAI_ID = " + std::to_string(tb.Id);
  // The object now differs from its row, so an update that did run would show in the text read
  // back.
  tb.TipoDoc = "TI";
  tb.Numero = 16;
  tb.IdTBai = "TBAI-2";
  struct Case {
    const char* name;
    int (TTicketBai::*operacion)(TIBSQL&);
  };
  const Case cases[] = {{"update", &TTicketBai::Actualizar}, {"delete", &TTicketBai::Eliminar}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((tb.*c.operacion)(*s), 0);
    EXPECT_EQ(Filas(fila), "FT|2|15|TBAI-1");
  }
}

TEST_F(TicketBai, TheIdIsTheNewRowsWhileAnotherAttachmentInserts) {
  TIBDatabase otra;
  otra.DatabaseName = t.path;
  otra.Open();
  TIBTransaction trOtra(otra);
  TIBSQL sqlOtra(otra, trOtra);
  trOtra.StartTransaction();
  TTicketBai nuestro, ajeno;
  nuestro.TipoDoc = "FT";
  ajeno.TipoDoc = "TI";
  // This row stays uncommitted during our insert. An id worked out from visible rows, or from a
  // generator read apart from the insert, could belong to a TI row or to none.
  ajeno.Insertar(sqlOtra);  // takes a generator value our insert does not see
  nuestro.Insertar(*s);
  ajeno.Insertar(sqlOtra);
  trOtra.Commit();
  EXPECT_EQ(Filas("SELECT TIPO_DOC FROM TICKETBAI WHERE TICKETBAI_ID = " + std::to_string(nuestro.Id)), "FT");
}

TEST_F(TicketBai, QrPictureRoundTrips) {
  // The length is explicit: 8 signature bytes plus the 7 of "-datos-". What follows the signature
  // is no image data, so the bytes must come back exactly as given.
  const std::string png("\x89PNG\r\n\x1a\n-datos-", 15);
  TTicketBai tb;
  auto qr = std::make_unique<TPicture>();
  qr->Assign(png, TPicture::Format::Png);
  tb.SetQR(std::move(qr));
  tb.Insertar(*s);
  TTicketBai leido;
  leido.Id = tb.Id;
  ASSERT_EQ(leido.Consultar(*q), 1);
  ASSERT_NE(leido.GetQR(), nullptr);
  EXPECT_EQ(leido.GetQR()->Bytes(), png);
  EXPECT_EQ(leido.GetQR()->GetFormat(), TPicture::Format::Png);
}

TEST_F(TicketBai, FindsTheRecordOfTheDocumentKindSeriesAndNumber) {
  // Row 8 differs from row 7 in kind alone and from row 9 in number alone, so a search that
  // ignored either part could return the wrong text.
  for (const char* sql : {
           "INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (7, 'TI', 2, 15, 'ticket')",
           "INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (8, 'FT', 2, 15, 'factura')",
           "INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (9, 'FT', 2, 16, 'otra')",
       })
    t.Exec(sql);
  struct Caso {
    const char* tipo;
    int serie, numero, filas;
    // Series 3 has no row: the search gives 0 and the object keeps "antes".
    const char* idtbai;
  } casos[] = {{"FT", 2, 15, 1, "factura"}, {"TI", 2, 15, 1, "ticket"}, {"FT", 3, 15, 0, "antes"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.serie) + "/" + std::to_string(c.numero));
    TTicketBai tb;
    tb.TipoDoc = c.tipo;
    tb.Serie = c.serie;
    tb.Numero = c.numero;
    tb.IdTBai = "antes";
    EXPECT_EQ(tb.BuscarPorDocumento(*q), c.filas);
    EXPECT_EQ(tb.IdTBai, c.idtbai);
    EXPECT_FALSE(q->Active());
  }
  TTicketBai ninguno;
  ninguno.Id = 99;
  ninguno.IdTBai = "antes";
  EXPECT_EQ(ninguno.Consultar(*q), 0);
  EXPECT_EQ(ninguno.IdTBai, "antes");
}

TEST_F(TicketBai, ClearKeepsTheSendingDateAndTheValidation) {
  TTicketBai tb;
  tb.Id = 5;
  tb.IdTBai = "x";
  tb.EstadoEnvio = "enviado";
  tb.FechaEnvio = TDateTime(45000);
  tb.FechaValidacion = TDateTime(45001);
  tb.ResultadoValidacion = "correcto";
  // Even an empty picture makes GetQR non-null, so the null after Limpiar shows that it was
  // dropped.
  tb.SetQR(std::make_unique<TPicture>());
  tb.Limpiar();
  EXPECT_EQ(tb.Id, 0);
  EXPECT_EQ(tb.IdTBai, "");
  EXPECT_EQ(tb.EstadoEnvio, "");
  EXPECT_EQ(tb.GetQR(), nullptr);
  EXPECT_DOUBLE_EQ(tb.FechaEnvio.Val, 45000);
  EXPECT_DOUBLE_EQ(tb.FechaValidacion.Val, 45001);
  EXPECT_EQ(tb.ResultadoValidacion, "correcto");
}

TEST_F(TicketBai, ADocumentOwnsTheRecordItMakes) {
  TAlbaranVenta albaran;
  EXPECT_EQ(albaran.GetTicketBai(), nullptr);
  // CrearTicketBai returns the record the document holds, so the kind is set in place and 12
  // becomes its id.
  albaran.CrearTicketBai(12).TipoDoc = "TI";
  ASSERT_NE(albaran.GetTicketBai(), nullptr);
  EXPECT_EQ(albaran.GetTicketBai()->Id, 12);
  albaran.SetTicketBai(nullptr);
  EXPECT_EQ(albaran.GetTicketBai(), nullptr);
}

}  // namespace
