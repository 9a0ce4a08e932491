// A deposit the payment gateway adds to a stored reservation: the look-up by
// the tail of the locator and the advance the reservation takes.
#include <gtest/gtest.h>

#include <string>

#include "erp/documents/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/reservahotel.h"
#include "platform/errors.h"
#include "support/seeded_db_test.h"

namespace {

// Reservation 1001 of the seed carries "W202701150001001"; 1003 "W2027".
class ReservationGatewayDepositTest : public SeededDbTest {
 protected:
  ReservationGatewayDepositTest() {
    db.Exec("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W202701150001001' WHERE RESERVAHOTEL_=1001");
    db.Exec("UPDATE RESERVA_HOTEL SET LOCALIZADOR_='W2027' WHERE RESERVAHOTEL_=1003");
  }
};

TEST_F(ReservationGatewayDepositTest, TheLocatorsTailFindsTheReservation) {
  struct Case {
    const char* letra;
    const char* cola;
    bool larga;
    int numero;  // 0: none
  } cases[] = {
      {"W", "0001001", false, 1001}, {"W", "01150001001", true, 1001}, {"X", "0001001", false, 0},
      {"W", "0009999", false, 0},    {"W", "0001001", true, 0},  // the long tail compares 11 characters
      {"W", "2027", false, 0},                                   // a stored locator shorter than the tail never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letra) + c.cola);
    TReservaHotel r;
    EXPECT_EQ(r.CargarPorColaLocalizador(*q, c.letra, c.cola, c.larga), c.numero != 0);
    if (c.numero) {
      EXPECT_EQ(r.GetNumero(), c.numero);
      EXPECT_EQ(r.GetSerie()->GetSerie(), 1);
      EXPECT_EQ(r.GetTipo(), 40);
    }
  }
}

TEST_F(ReservationGatewayDepositTest, EachDepositJoinsTheOthersInTheTotalAndNeedsAConcept) {
  TReservaHotel r;
  r.AnadirDeposito(50, 1, EncodeDate(2027, 1, 2));
  r.AnadirDeposito(120.5, 1, EncodeDate(2027, 1, 3));
  EXPECT_EQ(r.TOTAL_DEPOSITO, 170.5);
  ASSERT_EQ(r.Depositos.size(), 2u);
  EXPECT_EQ(r.Depositos[1]->Importe, 120.5);
  EXPECT_EQ(r.Depositos[1]->ConceptoCartera, 1);
  EXPECT_EQ(r.Depositos[1]->Reserva, &r);
  EXPECT_THROW(r.AnadirDeposito(10, 0, EncodeDate(2027, 1, 4)), Exception);
  EXPECT_EQ(r.Depositos.size(), 2u);
  EXPECT_EQ(r.TOTAL_DEPOSITO, 170.5);
}

}  // namespace
