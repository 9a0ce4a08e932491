// The roads of a web booking through the gateway and the billing, end to end
// over HTTPS on the real server class. The bookings are the fixtures' stored
// ones (the web save is not called here).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/datetime.h"
#include "platform/formats.h"
#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using payment_test::IntResult;
using payment_test::One;
using payment_test::Path;
using payment_test::Rows;
using Strings = std::vector<std::string>;

std::string DaysFromToday(int days) { return FormatDateTime("yyyy-mm-dd", TDateTime(Date().Val + days)); }

// Booking 1 with rooms (locator "R202601100000001", customer 1 with card
// 4111111111111111): paid through the gateway, cancelled with a fee, the fee
// invoiced, and the invoice listed with the card masked.
TEST(PaymentRoadV4Test, BookingWithRoomsPaidCancelledAndItsFeeInvoiced) {
  ApiServer api(schema::Kind::HotelV4);
  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"R0000001", "25", "Pago TPV", "true"}))), 1);
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_CORVANA WHERE RESERVA_=1"), "125");

  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"CONH", "1", "7", "30", DaysFromToday(3), DaysFromToday(5),
                                                      ""}))),
            "RESERVA ANULADA--30,00");
  ASSERT_EQ(ResultText(api.Get(Path("FacturarAnulacion", {"1", "CONH", "30", DaysFromToday(0), "1", "2", ""}))),
            "1/0000100");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, GASTO_ANULACION, NUMFAC_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"),
            "S|30|100");

  const auto facturas = nlohmann::json::parse(ResultText(api.Get("GetFacturasClienteJSON/1"))).at("FACTURAS");
  const nlohmann::json* fee = nullptr;
  for (const auto& f : facturas)
    if (f.at(0).at("NUMERO") == 100) fee = &f;
  ASSERT_NE(fee, nullptr);
  ASSERT_EQ(fee->size(), 2u);
  EXPECT_EQ(fee->at(0).at("TARJETA"), "************1111");
  EXPECT_EQ(fee->at(0).at("IMPORTE_TOTAL"), 30);
  EXPECT_EQ(fee->at(1).at("CONCEPTO"), "Gastos de anulación de la reserva 0000001");
  EXPECT_EQ(ResultText(api.Get("GetFacturasClienteJSON/1")).find("4111111111111111"), std::string::npos);
}

// Provisional booking 42 ("P202405020000042"): invoiced with its deposit,
// cancelled, its fee invoiced; the gateway does not take provisional bookings.
TEST(PaymentRoadV4Test, ProvisionalBookingInvoicedCancelledAndNotTakenByTheGateway) {
  ApiServer api(schema::Kind::HotelV4);
  ASSERT_EQ(ResultText(api.Get(Path("Facturar", {"42", "SINH", DaysFromToday(0), "1", "2", "330", "50", ""}))),
            "1/0000100");
  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"SINH", "42", "7", "30", "2024-07-10", "2024-07-13", ""}))),
            "RESERVA ANULADA--30,00");
  ASSERT_EQ(ResultText(api.Get(Path("FacturarAnulacion", {"42", "SINH", "30", DaysFromToday(0), "1", "2", ""}))),
            "1/0000101");
  EXPECT_EQ(Rows(api.Db(), "SELECT FACTURA_, IMPORTETOTAL, ANTICIPO FROM FACTURA_CORVANA WHERE FACTURA_ >= 100 ORDER "
                           "BY FACTURA_"),
            (Strings{"100|330|50", "101|30|<null>"}));
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, GASTO_ANULACION, NUMFAC_ANULACION FROM RESERVA_PROVISIONAL WHERE "
                          "RESERVAPROV_=42"),
            "S|30|101");

  EXPECT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"P0000042", "10", "", "false"}))), 0);
  EXPECT_EQ(Rows(api.Db(), "SELECT * FROM DEPOSITO"), Strings{});
  EXPECT_EQ(Rows(api.Db(), "SELECT * FROM FORMAPAGO WHERE FORMAPAGO='PAGO WEB'"), Strings{});
  EXPECT_EQ(One(api.Db(), "SELECT DEPOSITO FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=42"), "0");
}

// Booking 1001 ("W202701150001001", total 500) paid twice through the
// gateway, then cancelled by the booking site by its locator.
TEST(PaymentRoadV5Test, BookingPaidTwiceThenCancelledByLocator) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202701150001001', TOTAL=500, "
                     "IMPORTEPOSIBLE_ANULACION=0 WHERE RESERVAHOTEL_=1001");
    db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Ventas', "
                     "'ConceptoCobro', '1') MATCHING (SECTION, OPTIONNAME)");
  });
  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"W0001001", "100", "", "false"}))), 1001);
  ASSERT_EQ(IntResult(api.Get(Path("AnadirDepositoReservaWeb", {"W0001001", "60", "", "false"}))), 1001);
  // The seeded deposit of 50 and both of these.
  EXPECT_EQ(One(api.Db(), "SELECT TOTAL_DEPOSITO FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "210");
  EXPECT_EQ(ResultText(api.Get(Path("AnularReserva", {"CONH", "0", "0", "0", "2027-03-05", "2027-03-08",
                                                      "W202701150001001"}))),
            "RESERVA ANULADA--0,00");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "S");
}

}  // namespace
