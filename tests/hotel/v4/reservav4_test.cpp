// Bookings of the older schema generation: the cancellation fee, the
// cancellation by key, and what the payment gateway does by locator (remarks,
// deposits, deletion, its own cancellation). Each statement changes the one
// booking it names or none.
#include <gtest/gtest.h>

#include <string>

#include "hotel/v4/reservav4.h"
#include "platform/db/ibx.h"
#include "support/seeded_db_test.h"

namespace {

// The result is either the whole charge or 0, so the doubles can be compared exactly. With a
// deadline of 7 days, an arrival 3 days off costs the full 30, while one exactly 7 days off costs
// nothing.
TEST(GastoAnulacionV4Test, FeeFromTheDeadlineAndTheArrival) {
  const TDateTime hoy = EncodeDate(2026, 3, 1);
  struct Case {
    const char* name;
    // A deadline of 0 means the charge applies however far off the arrival is: 10 days ahead still
    // gives 30. A plain "days left >= deadline" test would give 0 there.
    int plazo;
    double importe;
    int diasHastaEntrada;
    double gasto;
  } cases[] = {
      {"inside the deadline", 7, 30, 3, 30},   {"on the deadline", 7, 30, 7, 0},
      {"before the deadline", 7, 30, 10, 0},   {"no deadline", 0, 30, 10, 30},
      {"arrival already past", 7, 30, -2, 30}, {"no charge", 7, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Adding 0.9 puts the arrival at 21:36 of its day, so the rows must hold for an arrival that
    // carries a time and not only for midnight.
    EXPECT_EQ(GastoAnulacionV4(c.plazo, c.importe, hoy, TDateTime(hoy.Val + c.diasHastaEntrada + 0.9)), c.gasto);
  }
}

// Seeded: bookings with rooms 1 ("R202601100000001", deposit 100, two lines)
// and 2 ("R202601120000002", deposit 50, one line); provisional booking 1.
class ReservaV4Test : public SeededDbTest {
 protected:
  ReservaV4Test() : SeededDbTest(schema::Kind::HotelV4) {}
  // The text goes into the SELECT as one expression. Joining columns with || yields null as soon
  // as one of them is null, so callers wrap nullable columns in COALESCE.
  std::string Corvana(const std::string& columnas, int reserva = 1) {
    return Scalar("SELECT " + columnas + " FROM RESERVA_CORVANA WHERE RESERVA_=" + std::to_string(reserva));
  }
};

TEST_F(ReservaV4Test, CancellationByKeyAddressesTheTableOfItsKind) {
  const TDateTime hoy = EncodeDate(2026, 2, 20);
  // Number 1 exists in both tables, so only the kind tells them apart: SINH goes to
  // RESERVA_PROVISIONAL, CONH to RESERVA_CORVANA.
  EXPECT_EQ(TReservaV4::PorCodigo("SINH", 1).Anular(*sql, hoy, 12.5), 1);
  EXPECT_EQ(
      Scalar(
          "SELECT ANULADA || '|' || FECHA_ANULACION || '|' || CAST(GASTO_ANULACION AS NUMERIC(18,2)) FROM RESERVA_PROVISIONAL "
          "WHERE RESERVAPROV_=1"),
      "S|2026-02-20|12.50");
  EXPECT_EQ(Corvana("ANULADA"), "N");  // the booking with rooms of the same number is untouched
  EXPECT_EQ(TReservaV4::PorCodigo("CONH", 1).Anular(*sql, hoy, 0), 1);
  // A fee of 0 is stored as a value; a null would turn the whole joined text null.
  EXPECT_EQ(Corvana("ANULADA || '|' || CAST(GASTO_ANULACION AS NUMERIC(18,2))"), "S|0.00");
  EXPECT_EQ(TReservaV4::PorCodigo("CONH", 99).Anular(*sql, hoy, 0), 0);
}

// In "R202601100000001" the letter and the eight date digits fill characters 1 to 9, which leaves
// "0000001". The number is matched with its leading zeros, so "000001" finds nothing.
TEST_F(ReservaV4Test, TheLocatorNamesItsKindLetterAndItsDigitsFromCharacterTen) {
  struct Case {
    const char* letra;
    const char* numero;
    int filas;
  } cases[] = {{"R", "0000001", 1}, {"P", "0000001", 0}, {"R", "0000099", 0}, {"R", "000001", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.letra) + c.numero);
    EXPECT_EQ(TReservaV4::PorLocalizador(c.letra, c.numero).AnadirObservaciones(*sql, "x"), c.filas);
  }
}

TEST_F(ReservaV4Test, RemarksAndDepositsAppendOnANewLine) {
  const TReservaV4 reserva = TReservaV4::PorLocalizador("R", "0000001");
  const std::string texto = "Pago con tarjeta";
  // The last argument is a pointer so that a deposit can come without a remark: null leaves the
  // remarks as they were.
  ASSERT_EQ(reserva.AnadirDeposito(*sql, 4, "5720000099", 12.5, EncodeDate(2026, 2, 1), &texto), 1);
  ASSERT_EQ(reserva.AnadirDeposito(*sql, 4, "", 7.5, EncodeDate(2026, 2, 2), nullptr), 1);
  ASSERT_EQ(reserva.AnadirObservaciones(*sql, "Segundo intento"), 1);
  // The deposit grows from the seeded 100 by 12.5 and 7.5 to 120. The line break precedes each
  // remark, even the first.
  EXPECT_EQ(Corvana("CAST(DEPOSITO AS NUMERIC(18,2)) || '|' || OBSERVACIONES"),
            "120.00|\r\nPago con tarjeta\r\nSegundo intento");
  // The deposit without an account keeps an empty CTACON. Were it null, its joined entry would be
  // null and LIST would skip it.
  EXPECT_EQ(
      Scalar(
          "SELECT LIST(FORMAPAGO_ || ':' || CAST(IMPORTE AS NUMERIC(18,2)) || ':' || CTACON || ':' || RESERVA_, ' ') FROM "
          "(SELECT * FROM DEPOSITO ORDER BY IMPORTE)"),
      "4:7.50::1 4:12.50:5720000099:1");
  EXPECT_EQ(Corvana("COALESCE(OBSERVACIONES, '<null>')", 2), "<null>");
}

TEST_F(ReservaV4Test, DeletionTakesTheLinesAndTheGatewaysCancellationItsReason) {
  EXPECT_EQ(TReservaV4::PorLocalizador("R", "0000001").AnularConMotivo(*sql, EncodeDate(2026, 2, 3), "Rechazado"), 1);
  EXPECT_EQ(Corvana("ANULADA || '|' || MOTIVO_ANULACION", 1), "S|Rechazado");
  // Booking 2 is cancelled already: it counts as cancelled and keeps its date, without a reason.
  EXPECT_EQ(TReservaV4::PorLocalizador("R", "0000002").AnularConMotivo(*sql, EncodeDate(2026, 2, 3), "Rechazado"), 1);
  EXPECT_EQ(Corvana("ANULADA || '|' || COALESCE(MOTIVO_ANULACION, '-') || '|' || CAST(FECHA_ANULACION AS DATE)", 2),
            "S|-|2026-01-20");
  // The count is of bookings, not lines: booking 1 has two lines and still gives 1. Being
  // cancelled does not prevent deletion.
  EXPECT_EQ(TReservaV4::PorLocalizador("R", "0000001").Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM RESERVA_CORVANA WHERE RESERVA_=1"), 0);
  EXPECT_EQ(Count("FROM DETALLERESERVA_CORVANA WHERE RESERVA_=1"), 0);
  EXPECT_EQ(Count("FROM DETALLERESERVA_CORVANA WHERE RESERVA_=2"), 1);
  EXPECT_EQ(TReservaV4::PorLocalizador("R", "0000001").Eliminar(*sql), 0);
}

TEST_F(ReservaV4Test, TheFeeInvoiceIsRecordedOnTheBooking) {
  EXPECT_EQ(TReservaV4::PorCodigo("SINH", 1).MarcarFacturaAnulacion(*sql, 100), 1);
  EXPECT_EQ(Scalar("SELECT SERIEFAC_ANULACION || '|' || NUMFAC_ANULACION || '|' || LINFAC_ANULACION FROM "
                   "RESERVA_PROVISIONAL WHERE RESERVAPROV_=1"),
            "1|100|0");
}

}  // namespace
