// Cancellation by the booking site over HTTPS on the real server class: the
// fee of the older schema, the table each kind addresses, unknown bookings,
// and the business-object schema's own terms.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/formats.h"
#include "payment_test_support.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using payment_test::One;
using payment_test::Path;

std::string DaysFromToday(int days) { return FormatDateTime("yyyy-mm-dd", TDateTime(Date().Val + days)); }

class CancelV4Test : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::HotelV4};

  std::string Cancel(const std::string& kind, const std::string& booking, int deadline, const std::string& charge,
                     const std::string& arrival) {
    return ResultText(api.Get(Path("AnularReserva", {kind, booking, std::to_string(deadline), charge, arrival,
                                                     arrival, ""})));
  }
};

TEST_F(CancelV4Test, FeeFromTheDeadlineAndTheArrival) {
  struct Case {
    const char* name;
    int deadline;
    const char* charge;
    int arrivalInDays;
    const char* answer;
    const char* stored;
  };
  const Case cases[] = {
      {"inside the deadline", 7, "30", 3, "RESERVA ANULADA--30,00", "30"},
      {"before the deadline", 7, "30", 10, "RESERVA ANULADA--0,00", "0"},
      {"no deadline", 0, "30", 10, "RESERVA ANULADA--30,00", "30"},
      {"arrival already past", 7, "30", -2, "RESERVA ANULADA--30,00", "30"},
      {"no charge", 7, "0", 3, "RESERVA ANULADA--0,00", "0"},
      {"cents", 7, "12.345", 1, "RESERVA ANULADA--12,35", "12.345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    api.Db().ExecCommitted("UPDATE RESERVA_CORVANA SET ANULADA='N', FECHA_ANULACION=NULL, GASTO_ANULACION=NULL");
    EXPECT_EQ(Cancel("CONH", "1", c.deadline, c.charge, DaysFromToday(c.arrivalInDays)), c.answer);
    EXPECT_EQ(One(api.Db(), "SELECT ANULADA, FECHA_ANULACION, GASTO_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"),
              "S|" + FormatDateTime("dd/mm/yyyy", Date()) + "|" + c.stored);
  }
}

TEST_F(CancelV4Test, ProvisionalTagAddressesTheProvisionalBookingsAndAnUnknownOneIsAnError) {
  EXPECT_EQ(Cancel("SINH", "42", 7, "30", DaysFromToday(3)), "RESERVA ANULADA--30,00");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, GASTO_ANULACION FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=42"), "S|30");
  // Booking 42 has no row among the bookings with rooms, nor 4242 among the provisional ones.
  EXPECT_EQ(Cancel("CONH", "42", 7, "30", DaysFromToday(3)), "ERROR. NO SE PUDO ANULAR LA RESERVA");
  EXPECT_EQ(Cancel("SINH", "4242", 7, "30", DaysFromToday(3)), "ERROR. NO SE PUDO ANULAR LA RESERVA");
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM RESERVA_CORVANA WHERE GASTO_ANULACION IS NOT NULL"), "0");
}

// Booking 1001 carries the locator "W202701150001001" and no possible charge;
// 1003 ("W202702010001003") a charge of 40 due whatever the date.
TEST(CancelV5Test, TheBookingAppliesItsOwnTerms) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202701150001001', IMPORTEPOSIBLE_ANULACION=0 "
                     "WHERE RESERVAHOTEL_=1001");
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202702010001003', PLAZO_ANULACION=0, "
                     "IMPORTEPOSIBLE_ANULACION=40 WHERE RESERVAHOTEL_=1003");
  });
  auto cancel = [&](const std::string& locator) {
    return api.Get(Path("AnularReserva", {"CONH", "0", "0", "0", "2027-03-05", "2027-03-08", locator}));
  };
  EXPECT_EQ(ResultText(cancel("W202701150001001")), "RESERVA ANULADA--0,00");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "S");
  EXPECT_EQ(ResultText(cancel("W202701150009999")), "ERROR. NO SE PUDO ANULAR LA RESERVA");
  // A cancellation with charges is refused by the booking: the error reply, nothing changed.
  const rest_test::Reply refused = cancel("W202702010001003");
  EXPECT_EQ(refused.status, 500);
  EXPECT_NE(refused.body.find("gastos de anulaci"), std::string::npos) << refused.body;
  EXPECT_EQ(One(api.Db(), "SELECT COALESCE(ANULADA, 'N') FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1003"), "N");
}

}  // namespace
