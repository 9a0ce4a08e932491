// Cancellation by the booking site over HTTPS on the real server class: the
// fee of the older schema, the table each kind addresses, unknown bookings,
// and the business-object schema's own terms.
#include <gtest/gtest.h>

#include "payment_test_support.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using payment_test::One;
using payment_test::Path;

std::string DaysFromToday(int days) { return FormatDateTime("yyyy-mm-dd", TDateTime(Date().Val + days)); }

class CancelV4Test : public ::testing::Test {
 protected:
  ApiServer api{schema::Kind::HotelV4};

  // Booking 1 with rooms carries "R202601100000001", provisional booking 42 "P202405020000042".
  std::string Cancel(const std::string& kind, const std::string& booking, int deadline, const std::string& charge,
                     const std::string& arrival, const std::string& locator) {
    return ResultText(
        api.Get(Path("AnularReserva", {kind, booking, std::to_string(deadline), charge, arrival, arrival, locator})));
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
    EXPECT_EQ(Cancel("CONH", "1", c.deadline, c.charge, DaysFromToday(c.arrivalInDays), "R202601100000001"), c.answer);
    EXPECT_EQ(One(api.Db(), "SELECT ANULADA, FECHA_ANULACION, GASTO_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"),
              "S|" + FormatDateTime("dd/mm/yyyy", Date()) + "|" + c.stored);
  }
}

// A charge that is not finite or that DOUBLE PRECISION cannot hold to the cent
// is the error reply, and the booking stays as it was.
TEST_F(CancelV4Test, AChargeBeyondWhatTheColumnHoldsToTheCentIsRefused) {
  for (const char* charge : {"1e300", "-99999999999999999999"}) {
    SCOPED_TRACE(charge);
    const rest_test::Reply r = api.Get(
        Path("AnularReserva", {"CONH", "1", "0", charge, DaysFromToday(3), DaysFromToday(3), "R202601100000001"}));
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find("ImporteAnulacion: importe no v\xC3\xA1lido"), std::string::npos) << r.body;
    EXPECT_EQ(One(api.Db(), "SELECT COALESCE(ANULADA, 'N') FROM RESERVA_CORVANA WHERE RESERVA_=1"), "N");
  }
  EXPECT_EQ(Cancel("CONH", "1", 0, "30", DaysFromToday(3), "R202601100000001"), "RESERVA ANULADA--30,00");
}

TEST_F(CancelV4Test, ProvisionalTagAddressesTheProvisionalBookingsAndAnUnknownOneIsAnError) {
  EXPECT_EQ(Cancel("SINH", "42", 7, "30", DaysFromToday(3), "P202405020000042"), "RESERVA ANULADA--30,00");
  EXPECT_EQ(One(api.Db(), "SELECT ANULADA, GASTO_ANULACION FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_=42"), "S|30");
  // Booking 42 has no row among the bookings with rooms, nor 4242 among the provisional ones.
  EXPECT_EQ(Cancel("CONH", "42", 7, "30", DaysFromToday(3), "P202405020000042"), "ERROR. NO SE PUDO ANULAR LA RESERVA");
  EXPECT_EQ(Cancel("SINH", "4242", 7, "30", DaysFromToday(3), "P202405020000042"),
            "ERROR. NO SE PUDO ANULAR LA RESERVA");
  EXPECT_EQ(One(api.Db(), "SELECT COUNT(*) FROM RESERVA_CORVANA WHERE GASTO_ANULACION IS NOT NULL"), "0");
}

// The booking is the one of the kind and number that carries the locator; a
// cancelled one keeps the fee it was cancelled with. One server, the cases in
// order: each sees what the ones before left.
TEST_F(CancelV4Test, TheKindNumberAndLocatorTogetherNameTheBookingAndACancelledOneStaysAsItIs) {
  // Provisional booking 1 "P202602050000001", 42 "P202405020000042"; booking
  // with rooms 1 "R202601100000001", 2 "R202601120000002" cancelled on 20/01/2026 without a fee.
  const std::string hoy = FormatDateTime("dd/mm/yyyy", Date());
  auto state = [&] {
    return payment_test::Rows(
        api.Db(), "SELECT 'P' || RESERVAPROV_, COALESCE(ANULADA, '-'), FECHA_ANULACION, GASTO_ANULACION FROM "
                  "RESERVA_PROVISIONAL UNION ALL SELECT 'R' || RESERVA_, COALESCE(ANULADA, '-'), FECHA_ANULACION, "
                  "GASTO_ANULACION FROM RESERVA_CORVANA ORDER BY 1");
  };
  const std::vector<std::string> seed = state();
  auto with = [&](const std::string& key, const std::string& row) {
    std::vector<std::string> rows = state();
    for (std::string& r : rows)
      if (r.rfind(key + "|", 0) == 0) r = key + "|" + row;
    return rows;
  };
  struct Case {
    const char* name;
    const char* kind;
    const char* number;
    const char* charge;
    const char* locator;
    const char* answer;
    const char* key;  // the row that changes ("" for none)
    std::string row;
  };
  const char* const error = "ERROR. NO SE PUDO ANULAR LA RESERVA";
  const Case cases[] = {
      {"another booking's locator", "SINH", "1", "999", "P202405020000042", error, "", ""},
      {"the locator of the booking with rooms of that number", "SINH", "1", "999", "R202601100000001", error, "", ""},
      {"no locator", "SINH", "1", "999", "", error, "", ""},
      {"a locator that differs in case", "CONH", "1", "999", "r202601100000001", error, "", ""},
      {"the right one", "SINH", "1", "77", "P202602050000001", "RESERVA ANULADA--77,00", "P1", "S|" + hoy + "|77"},
      {"twice, with another charge", "SINH", "1", "999", "P202602050000001", "RESERVA ANULADA--77,00", "", ""},
      {"cancelled before, without a fee", "CONH", "2", "999", "R202601120000002", "RESERVA ANULADA--0,00", "", ""},
      {"a booking with rooms, the right one", "CONH", "1", "30", "R202601100000001", "RESERVA ANULADA--30,00", "R1",
       "S|" + hoy + "|30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = *c.key ? with(c.key, c.row) : state();
    EXPECT_EQ(ResultText(api.Get(Path(
                  "AnularReserva", {c.kind, c.number, "0", c.charge, DaysFromToday(3), DaysFromToday(5), c.locator}))),
              c.answer);
    EXPECT_EQ(state(), expected);
  }
  EXPECT_NE(state(), seed);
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

// A cancelled booking asked again keeps its date and amount; another
// booking's locator or none cancels nothing.
TEST(CancelV5Test, TheLocatorNamesTheBookingAndACancelledOneStaysAsItIs) {
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202701150001001', IMPORTEPOSIBLE_ANULACION=0 "
                     "WHERE RESERVAHOTEL_=1001");
    db.ExecCommitted("UPDATE RESERVA_HOTEL SET ANULADA='S', FECHA_ANULACION='2026-01-20', "
                     "IMPORTEFINAL_ANULACION=15, LOCALIZADOR_='W202701150001002' WHERE RESERVAHOTEL_=1002");
  });
  const std::string hoy = FormatDateTime("dd/mm/yyyy", Date());
  auto state = [&] {
    return payment_test::Rows(api.Db(), "SELECT RESERVAHOTEL_, COALESCE(ANULADA, 'N'), FECHA_ANULACION, "
                                        "IMPORTEFINAL_ANULACION FROM RESERVA_HOTEL ORDER BY 1");
  };
  struct Case {
    const char* name;
    const char* locator;
    const char* answer;
    const char* key;  // the booking that changes ("" for none)
    std::string row;  // its row afterwards
  };
  const Case cases[] = {
      {"a locator no booking carries", "W202701150009999", "ERROR. NO SE PUDO ANULAR LA RESERVA", "", ""},
      {"no locator", "", "ERROR. NO SE PUDO ANULAR LA RESERVA", "", ""},
      {"cancelled before, with its amount", "W202701150001002", "RESERVA ANULADA--15,00", "", ""},
      {"the right one", "W202701150001001", "RESERVA ANULADA--0,00", "1001", "S|" + hoy + "|0"},
      {"twice", "W202701150001001", "RESERVA ANULADA--0,00", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected = state();
    for (std::string& r : expected)
      if (*c.key && r.rfind(std::string(c.key) + "|", 0) == 0) r = c.key + ("|" + c.row);
    EXPECT_EQ(
        ResultText(api.Get(Path("AnularReserva", {"CONH", "1", "0", "999", "2027-03-05", "2027-03-08", c.locator}))),
        c.answer);
    EXPECT_EQ(state(), expected);
  }
}

}  // namespace
