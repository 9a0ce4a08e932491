// Payment methods and a customer's invoices over HTTPS on the real server
// class, as text lists and JSON, on both schema generations.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using payment_test::Path;
using Strings = std::vector<std::string>;

// Seeded payment methods: 1 "Efectivo", 2 "Tarjeta de crédito", 5
// "Transferencia -- SEPA" offered; 3 paid in instalments and 6 for other
// amounts, not offered.
TEST(PaymentMethodListV4Test, OnlyOfferedMethodsAndTheJsonSplitsAtTheFirstSeparator) {
  ApiServer api(schema::Kind::HotelV4);
  // The third description holds "--" itself, so a reader of a text line can cut it at the first
  // separator and no further. Comparing the whole list also proves that 3 and 6 are left out.
  EXPECT_EQ(Lines(api.Get("GetFormasPago")),
            (Strings{"1--Efectivo", "2--Tarjeta de crédito", "5--Transferencia -- SEPA"}));
  EXPECT_EQ(ResultText(api.Get("GetFormasPagoJSON")), R"({"FORMAS_PAGO":[{"FORMA_PAGO":"1","DESCRIPCION":"Efectivo"},)"
                                                      R"({"FORMA_PAGO":"2","DESCRIPCION":"Tarjeta de crédito"},)"
                                                      R"({"FORMA_PAGO":"5","DESCRIPCION":"Transferencia -- SEPA"}]})");
}

// Seeded: customer 1 (card 4111111111111111, account 2100/418/0200051332)
// with invoice 98 (two lines) and invoice 99 (a fee, one line, no card of
// its own: the text form shows the customer's card, the JSON the invoice's).
class InvoiceListV4Test : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture anew for each test, so this seeding runs once per test and no
  // test depends on what another did.
  ApiServer api{schema::Kind::HotelV4, [](TestDb& db) {
                  // An invoice without lines, of a customer without province or country on file.
                  db.ExecCommitted("UPDATE CLIENTE SET PROVINCIA_=NULL, PAIS_=NULL, NTARJETA='5500000000000004' "
                                   "WHERE CLIENTE_=2");
                  // No line rows go with invoice 97, and its discount, deposit, rate and number of
                  // persons are not given: both forms must show these four as 0.
                  db.ExecCommitted("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_, TIPO, FECHA, CLIENTE_, NTARJETA, "
                                   "FORMAPAGO_, BASE, IVA, IMPORTETOTAL, PAGADO) VALUES ('1', 97, 'R', '2024-05-01', "
                                   "2, '5500000000000004', 1, 10, 1, 11, 'S')");
                }};
};

TEST_F(InvoiceListV4Test, TextFormJoinsHeaderAndBracketedLinesWithTheCardMasked) {
  // The first "[" follows the header with no "--" between them, and an empty field still keeps its
  // separators, as the landline does between "España" and "600111222". Invoice 98 adds up: 2 x 90
  // + 2 x 10 = 200, plus 10 % VAT = 220. In a line the amount after the price is the VAT rate, not
  // money.
  EXPECT_EQ(
      Lines(api.Get("GetFacturasCliente/1")),
      (Strings{"1--98--1--12345678Z--Ana--Ruiz--Gómez--Calle Mayor 3--Madrid--28013--Madrid--España----600111222"
               "--2100--418--0200051332--2024-06-15--************1111----2--1--200,00--20,00--0,00--220,00--50,00"
               "--N--2"
               "[0--Habitación Doble en Alojamiento y desayuno desde 20/06/2024 hasta 22/06/2024--2--90,00--10,00"
               "--0,00--180,00--]"
               "[1--Supletorio--2--10,00--10,00--0,00--20,00--Cama plegable]",
               "1--99--1--12345678Z--Ana--Ruiz--Gómez--Calle Mayor 3--Madrid--28013--Madrid--España----600111222"
               "--2100--418--0200051332--2024-06-18--************1111----1--1--27,27--2,73--0,00--30,00--0,00--N--0"
               "[0--Gastos de anulación de la reserva 0000007--1--27,27--10,00--0,00--27,27--]"}));
  // Eight empty fields, from the second surname to the mobile, make nine separators in a row, so
  // later fields keep their position. Missing bank and branch numbers read as 0, the missing
  // account as empty text.
  EXPECT_EQ(
      Lines(api.Get("GetFacturasCliente/2")),
      Strings{"1--97--2--X1234567L--Luc--Martin------------------0--0----2024-05-01--************0004----1--0--10,00"
              "--1,00--0,00--11,00--0,00--S--0"});
  // A customer without invoices gets an empty list, not an error.
  EXPECT_EQ(Lines(api.Get("GetFacturasCliente/3")), Strings{});
}

TEST_F(InvoiceListV4Test, JsonFormOneArrayPerInvoiceHeaderFirst) {
  // Compared as raw text, because parsing would lose both the order of the keys and the escaped
  // slashes of the date. The date is day first here, while the text form gives 2024-05-01. An
  // invoice without lines is an array holding just its header.
  EXPECT_EQ(ResultText(api.Get("GetFacturasClienteJSON/2")),
            R"({"FACTURAS":[[{"SERIE":"1","NUMERO":97,"CLIENTE":2,"DNI_CLIENTE":"X1234567L","NOMBRE_CLIENTE":"Luc",)"
            R"("APELLIDO_1_CLIENTE":"Martin","APELLIDO_2_CLIENTE":"","DIRECCION_CLIENTE":"","POBLACION_CLIENTE":"",)"
            R"("CODIGO_POSTAL_CLIENTE":"","PROVINCIA_CLIENTE":"","PAIS_CLIENTE":"","TF_FIJO_CLIENTE":"",)"
            R"("TF_MOVIL_CLIENTE":"","ENTIDAD_CLIENTE":0,"SUCURSAL_CLIENTE":0,"CUENTA_CLIENTE":"",)"
            R"("FECHA_FACTURA":"01\/05\/2024","TARJETA":"************0004","BONO":"","FORMA_PAGO":1,"TARIFA":0,)"
            R"("PRECIO_BASE":10,"IMPORTE_IVA":1,"IMPORTE_TOTAL":11,"PORC_DESCUENTO":0,"ANTICIPO":0,)"
            R"("FACTURA_PAGADA":"S","NUMERO_PERSONAS":0}]]})");
  EXPECT_EQ(ResultText(api.Get("GetFacturasClienteJSON/3")), R"({"FACTURAS":[]})");

  const auto facturas = nlohmann::json::parse(ResultText(api.Get("GetFacturasClienteJSON/1"))).at("FACTURAS");
  ASSERT_EQ(facturas.size(), 2u);
  // The header takes index 0, so line n of the invoice stands at index n + 1: three elements for
  // the two lines of invoice 98.
  ASSERT_EQ(facturas[0].size(), 3u);
  EXPECT_EQ(facturas[0][0].at("TARJETA"), "************1111");
  EXPECT_EQ(facturas[0][0].at("ANTICIPO"), 50);
  // dump() writes the keys in alphabetical order, whatever order the server sent, so the expected
  // text is sorted too. Comparing the whole object also catches a key added or lost.
  EXPECT_EQ(facturas[0][2].dump(), R"({"COMENTARIO_LINEA":"Cama plegable","CONCEPTO":"Supletorio",)"
                                   R"("NUMERO_LINEA":1,"PORC_DESCUENTO":0,"PORC_IVA":10,"PRECIO":10,"SUBTOTAL":20,)"
                                   R"("UNIDADES":2})");
  // The fee of 30 includes 10 % VAT: 30 / 1.1 = 27.27 to the cent. The comparison is exact, so a
  // price sent with more decimals would fail.
  EXPECT_EQ(facturas[1][1].at("PRECIO"), 27.27);
}

// The business-object schema: invoice 7 of series 1 with the lines of the
// delivery note it invoices.
TEST(InvoiceListV5Test, BothFormsReadTheInvoicesAndDeliveryNoteLines) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted(
        "UPDATE CLIENTE SET NIF='11111111H', NOMBREPILA='Eva', APELLIDO1='Sanz', APELLIDO2='Gil', "
        "DIRECCION='Sol 1', POBLACION='Toledo', CPOSTAL='45001', TLFFIJO='925000000', TLFMOVIL='600000000', "
        "ENTIDAD=2100, SUCURSAL=1234, CUENTA_=20012345678, PROVINCIA_=NULL, PAIS_=NULL, "
        "NUM_TJTA_CREDITO='4000001234564242' WHERE CLIENTE_=1");
    // The header's base of 100 differs from the single line's base of 10, which shows that the
    // amounts listed are the stored ones and not a sum of the lines.
    db.ExecCommitted("INSERT INTO FACTURA (SERIE_, FACTURA_, FECHA_APERTURA, CLIENTE_, BASE, CUANTIAIVA, IMPORTEDTO, "
                     "IMPORTETOTAL, ANTICIPOTOTAL, COBRADO) VALUES (1, 7, '2027-02-03 10:20:00', 1, 100, 10, 0, 110, "
                     "20, 'S')");
    // This row is the link between the two: SERIEFAC_ and NUMEROFAC_ point to invoice 1/7, and the
    // line below, which names no invoice, hangs from note 3/1/900.
    db.ExecCommitted("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, SERIEFAC_, NUMEROFAC_) "
                     "VALUES (3, 1, 900, 1, 1, 7)");
    db.ExecCommitted(
        "INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, CONCEPTO, CANTIDAD, PRECIO, "
        "IMPORTEIVA, IMPORTEDTO, BASE, COMENTARIO) VALUES (3, 1, 900, 1, 'Desayuno', 2, 5, 1, 0, 10, NULL)");
  });
  // The invoice is inserted without a card, so the masked one is the customer's. In the line, 1,00
  // is the VAT amount, where the older schema's lines carry the rate.
  EXPECT_EQ(Lines(api.Get("GetFacturasCliente/1")),
            Strings{"1--7--1--11111111H--Eva--Sanz--Gil--Sol 1--Toledo--45001------925000000--600000000--2100--1234"
                    "--20012345678--2027-02-03--************4242----0--0--100,00--10,00--0,00--110,00--20,00--S--0"
                    "[1--Desayuno--2--5,00--1,00--0,00--10,00--]"});
  const auto facturas = nlohmann::json::parse(ResultText(api.Get("GetFacturasClienteJSON/1"))).at("FACTURAS");
  ASSERT_EQ(facturas.size(), 1u);
  ASSERT_EQ(facturas[0].size(), 2u);
  // The JSON keeps the opening time, which the text form drops.
  EXPECT_EQ(facturas[0][0].at("FECHA_FACTURA"), "03/02/2027 10:20:00");
  EXPECT_EQ(facturas[0][0].at("TARJETA"), "************4242");
  EXPECT_EQ(facturas[0][1].at("CONCEPTO"), "Desayuno");
  // Payment methods: every one on file, in code order.
  const Strings formas = Lines(api.Get("GetFormasPago"));
  // Stops the test here on an empty list, since front() on an empty vector is undefined.
  ASSERT_FALSE(formas.empty());
  EXPECT_EQ(formas.front().rfind("1--", 0), 0u) << formas.front();
}

// A read that fails answers the error reply naming what it read, never the
// database's message, which goes to the log.
TEST(PaymentReadFailureTest, TheReplyNamesTheReadNotTheDatabase) {
  // The table of invoice headers stays, so the invoice reads fail on the lines alone: the answer
  // must then be the error, not headers without their lines.
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    db.ExecCommitted("DROP TABLE FORMAPAGO");
    db.ExecCommitted("DROP TABLE LINEAFACTURA_CORVANA");
  });
  // Both forms of a read share one reply, so each message is expected twice in the log at the end.
  // Adding a path here changes that count.
  struct Case {
    const char* path;
    const char* reply;
  } cases[] = {{"GetFormasPago", "Error leyendo las formas de pago"},
               {"GetFormasPagoJSON", "Error leyendo las formas de pago"},
               {"GetFacturasCliente/1", "Error leyendo las facturas del cliente 1"},
               {"GetFacturasClienteJSON/1", "Error leyendo las facturas del cliente 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const rest_test::Reply r = api.Get(c.path);
    EXPECT_EQ(r.status, 500);
    // Equality on the whole "error" text, not a search within it, is what proves that nothing from
    // the database was appended.
    EXPECT_EQ(nlohmann::json::parse(r.body).at("error").get<std::string>(), c.reply) << r.body;
  }
  // Each form logged its failure with the database's message.
  for (const char* read : {"Error leyendo las formas de pago: ", "Error leyendo las facturas del cliente 1: "})
    EXPECT_EQ(payment_test::LogLines(api, read, 2).size(), 2u) << read;
}

}  // namespace
