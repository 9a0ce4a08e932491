// Invoices of series 1 over HTTPS on the real server class: numbering, the
// lines of a provisional booking's invoice, the fee invoice, refusals and
// failures that write nothing, parallel calls, and the business-object schema.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using payment_test::One;
using payment_test::Path;
using payment_test::Rows;
using Strings = std::vector<std::string>;

// Money read back rounded to cents, so that 110 / 1.1 reads as 100.
const char* const kLineas =
    "SELECT LINEAF_, CONCEPTO, UNIDADES, CAST(PRECIO AS NUMERIC(18,2)), IVA, DTO_LIN, CAST(SUBTOTAL AS "
    "NUMERIC(18,2)), CC, RESERVAPROV_, NUMDETALLE_ FROM LINEAFACTURA_CORVANA WHERE FACTURA_=";

// Seeded: provisional booking 42 of customer 1 (one line: 3 nights at 110 in
// a double with breakfast, an extra bed at 22 and two children at 11 each,
// 462 with VAT), company VAT 10 %, CodigoInicialS1 100, invoices 98 and 99.
class InvoiceV4Test : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::HotelV4};

  rest_test::Reply FacturarReply(const std::string& booking, const std::string& total) {
    return api.Get(Path("Facturar", {booking, "SINH", "2024-07-13", "1", "2", total, "50", ""}));
  }
  std::string Facturar(const std::string& booking = "42", const std::string& kind = "SINH",
                       const std::string& rate = "1", const std::string& total = "462") {
    return ResultText(api.Get(Path("Facturar", {booking, kind, "2024-07-13", rate, "2", total, "50", ""})));
  }
  std::string FacturarAnulacion(const std::string& booking, const std::string& kind, const std::string& fee) {
    return ResultText(api.Get(Path("FacturarAnulacion", {booking, kind, fee, "2024-07-01", "1", "1", ""})));
  }
  std::string Invoices() { return One(api.Db(), "SELECT COUNT(*) FROM FACTURA_CORVANA"); }
  std::string Lines() { return One(api.Db(), "SELECT COUNT(*) FROM LINEAFACTURA_CORVANA"); }
};

TEST_F(InvoiceV4Test, NextNumberFromTheFirstNumberOrPastTheHighest) {
  struct Case {
    const char* name;
    const char* first;  // nullptr: no CodigoInicialS1 row
    int highest;        // 0: no invoice of series 1
    const char* answer;
  };
  const Case cases[] = {
      {"first number, no invoice", "500", 0, "1/0000500"},
      {"highest equals the first number", "100", 100, "1/0000101"},
      {"first number 0, no invoice", "0", 0, "1/0000001"},
      {"no first number", nullptr, 7, "1/0000008"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.Db().ExecCommitted("DELETE FROM FACTURA_CORVANA");
    api.Db().ExecCommitted("DELETE FROM CONFIG WHERE OPTIONNAME='CodigoInicialS1'");
    if (c.first)
      api.Db().ExecCommitted(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Facturacion', "
                                         "'CodigoInicialS1', '") +
                             c.first + "')");
    if (c.highest)
      api.Db().ExecCommitted("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_) VALUES ('1', " +
                             std::to_string(c.highest) + ")");
    // An invoice of another series does not count.
    api.Db().ExecCommitted("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_) VALUES ('2', 9000)");
    EXPECT_EQ(Facturar(), c.answer);
  }
}

TEST_F(InvoiceV4Test, RoomLineThenExtrasAndEachBookingLineMarkedWithItsRoomLine) {
  api.Db().ExecCommitted("INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, REGIMEN_, FECHAIN, "
                         "FECHAOUT, NDIAS, SUPLETORIO, NINO, PRECIO) VALUES (42, 2, 'IND', 'SA', '2024-07-10', "
                         "'2024-07-12', 2, 'N', 'N', 55)");
  // 462 for the first booking line, 2 nights at 55 for the second.
  ASSERT_EQ(Facturar("42", "SINH", "1", "572"), "1/0000100");
  EXPECT_EQ(
      Rows(api.Db(), std::string(kLineas) + "100 ORDER BY LINEAF_"),
      (Strings{"0|Habitación Doble en Alojamiento y desayuno desde 10/07/2024 hasta 13/07/2024|3|100|10|0|"
               "300|7000000000|42|1",
               "1|Supletorio|3|20|10|0|60|7000000000|<null>|<null>", "2|2 niños|3|20|10|0|60|7000000000|<null>|<null>",
               "3|Habitación Individual en Solo alojamiento desde 10/07/2024 hasta 12/07/2024|2|50|10|0|"
               "100|7000000000|42|2"}));
  EXPECT_EQ(Rows(api.Db(), "SELECT NUMERO_, SERIEFAC_, NUMFAC_, LINFAC_ FROM DETALLERESERVA_PROVISIONAL WHERE "
                           "RESERVAPROV_=42 ORDER BY NUMERO_"),
            (Strings{"1|1|100|0", "2|1|100|3"}));
  // The header takes its amounts from the lines, its customer, stay and card from the booking.
  EXPECT_EQ(One(api.Db(), "SELECT TIPO, FECHA, CLIENTE_, FECHAIN, FECHAOUT, NTARJETA, FORMAPAGO_, TARIFA_, "
                          "BASE, IVA, DTO, IMPORTETOTAL, ANTICIPO, "
                          "PAGADO, VALIDADO, RECTIFICADA, SERRECTIFICADA, NPERSONAS, CRITERIOCAJA FROM "
                          "FACTURA_CORVANA WHERE FACTURA_=100"),
            "R|13/07/2024|1|10/07/2024|13/07/2024|4111111111111111|2|1|520|52|0|572|50|N|N|N|1|0|N");
}

// The header is the sum of the lines; a caller's total that differs from it
// by more than a cent is refused with a reply that says so, and nothing is
// written.
TEST_F(InvoiceV4Test, TheHeaderIsTheSumOfTheLinesAndATotalThatDisagreesIsRefused) {
  struct Case {
    const char* total;
    bool invoiced;
  };
  const Case cases[] = {{"330", false},   {"461.98", false}, {"462.02", false},
                        {"461.99", true}, {"462", true},     {"462.01", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    api.Db().ExecCommitted("DELETE FROM LINEAFACTURA_CORVANA WHERE FACTURA_ >= 100");
    api.Db().ExecCommitted("DELETE FROM FACTURA_CORVANA WHERE FACTURA_ >= 100");
    api.Db().ExecCommitted("UPDATE DETALLERESERVA_PROVISIONAL SET SERIEFAC_=NULL, NUMFAC_=NULL, LINFAC_=NULL");
    const rest_test::Reply r = FacturarReply("42", c.total);
    if (c.invoiced) {
      EXPECT_EQ(ResultText(r), "1/0000100");
      EXPECT_EQ(One(api.Db(), "SELECT BASE, IVA, IMPORTETOTAL FROM FACTURA_CORVANA WHERE FACTURA_=100"), "420|42|462");
      EXPECT_EQ(
          One(api.Db(), "SELECT CAST(SUM(SUBTOTAL) AS NUMERIC(18,2)) FROM LINEAFACTURA_CORVANA WHERE FACTURA_=100"),
          "420");
    } else {
      EXPECT_EQ(r.status, 500);
      EXPECT_NE(r.body.find("no coincide con la suma de sus l"), std::string::npos) << r.body;
      EXPECT_EQ(Invoices(), "2");
      EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL WHERE NUMFAC_ IS NOT NULL"), "0");
    }
  }
}

// A booking invoiced already, or a cancellation whose fee is, is answered with
// its invoice, and nothing more is written: no second invoice, no mark moved.
TEST_F(InvoiceV4Test, AnInvoicedBookingOrFeeIsAnsweredWithItsInvoiceAndNotInvoicedAgain) {
  struct Case {
    const char* name;
    std::function<std::string()> call;
    const char* mark;
  };
  const Case cases[] = {
      {"booking", [&] { return Facturar(); },
       "SELECT SERIEFAC_ || '/' || NUMFAC_ || '/' || LINFAC_ FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=42"},
      {"cancellation fee", [&] { return FacturarAnulacion("1", "CONH", "33"); },
       "SELECT SERIEFAC_ANULACION || '/' || NUMFAC_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = c.call();
    ASSERT_EQ(first.substr(0, 2), "1/") << first;
    const std::string invoices = Invoices(), lines = Lines(), mark = One(api.Db(), c.mark);
    EXPECT_EQ(c.call(), first);
    EXPECT_EQ(Invoices(), invoices);
    EXPECT_EQ(Lines(), lines);
    EXPECT_EQ(One(api.Db(), c.mark), mark);
  }
  // An invoice that is gone (the desk deleted it) no longer holds the booking.
  api.Db().ExecCommitted("DELETE FROM LINEAFACTURA_CORVANA WHERE FACTURA_=100");
  api.Db().ExecCommitted("DELETE FROM FACTURA_CORVANA WHERE FACTURA_=100");
  EXPECT_EQ(Facturar(), "1/0000102");
}

TEST_F(InvoiceV4Test, RefusalsAndFailuresWriteNothing) {
  const std::string invoices = Invoices(), lines = Lines();
  EXPECT_EQ(Facturar("42", "CONH"), "ERROR. ESTA RESERVA NO SE PUEDE FACTURAR POR ESTE MEDIO");
  // No such booking: no invoice for customer 0.
  EXPECT_EQ(Facturar("4242"), "ERROR. NO SE PUDO FACTURAR LA RESERVA");
  EXPECT_EQ(FacturarAnulacion("4242", "SINH", "10"), "ERROR. NO SE PUDO FACTURAR LA ANULACIÓN DE LA RESERVA");
  // A booking without lines has nothing to invoice: the error reply says so.
  api.Db().ExecCommitted("INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, CLIENTE_) VALUES (45, 1)");
  const rest_test::Reply vacia = FacturarReply("45", "0");
  EXPECT_EQ(vacia.status, 500);
  EXPECT_NE(vacia.body.find("no tiene l"), std::string::npos) << vacia.body;
  // A rate that is no number is the error reply, before anything is written.
  EXPECT_EQ(api.Get(Path("Facturar", {"42", "SINH", "2024-07-13", "uno", "2", "330", "50", ""})).status, 500);
  EXPECT_EQ(Invoices(), invoices);
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL WHERE NUMFAC_ IS NOT NULL"), "0");
}

// An amount that is not finite or that DOUBLE PRECISION cannot hold to the
// cent is the error reply, before anything is written.
TEST_F(InvoiceV4Test, AmountsBeyondWhatTheColumnHoldsToTheCentAreRefusedBeforeAnythingIsWritten) {
  const std::string invoices = Invoices(), lines = Lines();
  const struct {
    const char* name;
    std::string path, reason;
  } cases[] = {
      {"a total of 1e300", Path("Facturar", {"42", "SINH", "2024-07-13", "1", "2", "1e300", "50", ""}), "ImporteTotal"},
      {"a deposit of -1e20",
       Path("Facturar", {"42", "SINH", "2024-07-13", "1", "2", "462", "-99999999999999999999", ""}), "deposito"},
      {"a fee of 1e300", Path("FacturarAnulacion", {"42", "SINH", "1e300", "2024-07-01", "1", "1", ""}), "Importe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const rest_test::Reply r = api.Get(c.path);
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find(c.reason + ": importe no v\xC3\xA1lido"), std::string::npos) << r.body;
    EXPECT_EQ(Invoices(), invoices);
    EXPECT_EQ(Lines(), lines);
  }
  EXPECT_NE(Facturar(), "ERROR. NO SE PUDO FACTURAR LA RESERVA");
  EXPECT_NE(Invoices(), invoices);
}

// Six calls at once, two for each of three provisional bookings: one
// invoice per booking, under distinct numbers, both calls of a booking
// answered with its invoice; the same for the bookings' fee invoices.
TEST_F(InvoiceV4Test, ParallelCallsEndWithOneInvoicePerBookingUnderDistinctNumbers) {
  const std::string lineColumns =
      "NUMERO_, TIPOHAB_, REGIMEN_, FECHAIN, FECHAOUT, NDIAS, SUPLETORIO, USOINDIVIDUAL, CUNA, MASCOTA, "
      "TERCERHUESPED, CUARTOHUESPED, NINO, CANT_SUP_NINO, PRECIO, PR_SUPLETORIO, PR_USOIND, PR_CUNA, PR_MASCOTA, "
      "PR_3H, PR_4H, PR_NINO";
  for (const char* copy : {"43", "44"}) {
    api.Db().ExecCommitted(std::string("INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, CLIENTE_, FECHAIN, FECHAOUT) "
                                       "SELECT ") +
                           copy +
                           ", CLIENTE_, FECHAIN, FECHAOUT FROM RESERVA_PROVISIONAL "
                           "WHERE RESERVAPROV_=42");
    api.Db().ExecCommitted("INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, " + lineColumns + ") SELECT " + copy +
                           ", " + lineColumns + " FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=42");
  }
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> path;  // of one booking
    const char* mark;                                     // the invoice number the booking records, before its code
    int lines;                                            // a booking's invoice lines
  } cases[] = {
      {"booking invoices",
       [](const std::string& b) {
         return Path("Facturar", {b, "SINH", "2024-07-13", "1", "2", "462", "50", ""});
       },
       "SELECT MAX(NUMFAC_) FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=", 3},
      {"fee invoices",
       [](const std::string& b) {
         return Path("FacturarAnulacion", {b, "SINH", "55", "2024-07-01", "1", "1", ""});
       },
       "SELECT NUMFAC_ANULACION FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=", 1},
  };
  const std::string bookings[] = {"42", "43", "44", "42", "43", "44"};
  constexpr int kCalls = 6;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int invoices = std::stoi(Invoices()), lines = std::stoi(Lines());
    std::vector<std::string> answers(kCalls);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i)
      threads.emplace_back([&, i] {
        try {
          rest_test::Client client(api.Server().Port());
          answers[i] = ResultText(client.Send("GET", "/cloud/service/TCorvanaSvc/" + c.path(bookings[i])));
        } catch (const std::exception& e) {
          answers[i] = e.what();
        }
      });
    for (auto& t : threads) t.join();
    std::set<std::string> numbers;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(bookings[i]);
      EXPECT_EQ(answers[i], answers[i + 3]);
      EXPECT_EQ(answers[i], "1/0000" + One(api.Db(), c.mark + bookings[i]));
      numbers.insert(answers[i]);
    }
    EXPECT_EQ(numbers.size(), 3u);
    EXPECT_EQ(Invoices(), std::to_string(invoices + 3));
    EXPECT_EQ(Lines(), std::to_string(lines + 3 * c.lines));
  }
  EXPECT_EQ(One(api.Db(), "SELECT MIN(FACTURA_) || '-' || MAX(FACTURA_) FROM FACTURA_CORVANA WHERE FACTURA_ >= 100"),
            "100-105");
}

// Another program holds invoice 100 uncommitted: the number it took is not
// written twice; after the retries the call reports the failure and leaves
// nothing behind. Once that program is gone the number is free again.
TEST_F(InvoiceV4Test, ANumberAnotherProgramHoldsIsReportedNotWrittenTwice) {
  const std::string lines = Lines();
  api.Db().Exec("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_) VALUES ('1', 100)");
  EXPECT_EQ(Facturar(), "ERROR. NO SE PUDO FACTURAR LA RESERVA");
  EXPECT_EQ(payment_test::LogLines(api, "Error al facturar la reserva SINH 42: ", 2).size(), 1u);
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL WHERE NUMFAC_ IS NOT NULL"), "0");
  api.Db().tr.Rollback();
  EXPECT_EQ(Facturar(), "1/0000100");
}

TEST_F(InvoiceV4Test, FeeInvoiceSplitsTheVatAndMarksTheCancelledBooking) {
  ASSERT_EQ(FacturarAnulacion("42", "SINH", "55"), "1/0000100");
  EXPECT_EQ(One(api.Db(), "SELECT CAST(BASE AS NUMERIC(18,2)), CAST(IVA AS NUMERIC(18,2)), IMPORTETOTAL, ANTICIPO, "
                          "CLIENTE_, FECHA FROM FACTURA_CORVANA WHERE FACTURA_=100"),
            "50|5|55|<null>|1|01/07/2024");
  EXPECT_EQ(Rows(api.Db(), std::string(kLineas) + "100"),
            Strings{"0|Gastos de anulación de la reserva provisional 0000042|1|50|10|0|50|7000000000|<null>|"
                    "<null>"});
  EXPECT_EQ(One(api.Db(), "SELECT SERIEFAC_ANULACION, NUMFAC_ANULACION, LINFAC_ANULACION FROM RESERVA_PROVISIONAL "
                          "WHERE RESERVAPROV_=42"),
            "1|100|0");

  // Any other tag: a booking with rooms.
  ASSERT_EQ(FacturarAnulacion("1", "CONH", "33"), "1/0000101");
  EXPECT_EQ(One(api.Db(), "SELECT CONCEPTO FROM LINEAFACTURA_CORVANA WHERE FACTURA_=101"),
            "Gastos de anulación de la reserva 0000001");
  EXPECT_EQ(One(api.Db(), "SELECT SERIEFAC_ANULACION, NUMFAC_ANULACION, LINFAC_ANULACION FROM RESERVA_CORVANA "
                          "WHERE RESERVA_=1"),
            "1|101|0");
}

TEST(InvoiceV5Test, NoInvoiceOnTheBusinessObjectSchema) {
  ApiServer api(schema::Kind::Hotel);
  const std::string invoices = One(api.Db(), "SELECT COUNT(*) FROM FACTURA");
  EXPECT_EQ(ResultText(api.Get(Path("Facturar", {"42", "SINH", "2024-07-13", "1", "2", "330", "50", "W0001001"}))), "");
  EXPECT_EQ(ResultText(api.Get(Path("FacturarAnulacion", {"42", "SINH", "55", "2024-07-13", "1", "1", "W0001001"}))),
            "");
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM FACTURA"), invoices);
}

}  // namespace
