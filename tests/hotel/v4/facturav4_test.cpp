// Invoices of series 1 of the older schema generation: the next number, the
// company's VAT, a provisional booking's invoice line by line and a fee's.
#include <gtest/gtest.h>

#include <string>

#include "hotel/v4/facturav4.h"
#include "support/seeded_db_test.h"

namespace {

// Money read back rounded to cents, so that 110 / 1.1 reads as 100.
const char* const kLineas =
    "SELECT LIST(L, ' / ') FROM (SELECT LINEAF_ || '|' || CONCEPTO || '|' || UNIDADES || '|' || "
    "CAST(PRECIO AS NUMERIC(18,2)) || '|' || CAST(SUBTOTAL AS NUMERIC(18,2)) || '|' || "
    "COALESCE(CAST(NUMDETALLE_ AS VARCHAR(10)), '-') AS L FROM LINEAFACTURA_CORVANA WHERE FACTURA_=";

// Seeded: provisional booking 42 of customer 1 (one line: 3 nights at 110,
// an extra bed at 22 and two children at 11 each), company VAT 10 %,
// CodigoInicialS1 100, invoices 98 and 99.
class FacturaV4Test : public SeededDbTest {
 protected:
  FacturaV4Test() : SeededDbTest(schema::Kind::HotelV4) {}
  TFacturaV4 Factura(bool provisional, int32_t reserva, double total) {
    TFacturaV4 f;
    EXPECT_TRUE(f.LeerReserva(*q, provisional, reserva));
    f.fecha = EncodeDate(2024, 7, 13);
    f.formaPago = 2;
    f.tarifa = 1;
    f.total = total;
    f.iva = TFacturaV4::IvaEstancia(*q);
    return f;
  }
};

TEST_F(FacturaV4Test, NextNumberFromTheFirstNumberOrPastTheHighest) {
  struct Case {
    const char* name;
    const char* first;  // nullptr: no CodigoInicialS1 row
    int highest;        // 0: no invoice of series 1
    int next;
  } cases[] = {{"first number, no invoice", "500", 0, 500},
               {"highest equals the first number", "100", 100, 101},
               {"no first number", nullptr, 7, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Exec("DELETE FROM FACTURA_CORVANA");
    db.Exec("DELETE FROM CONFIG WHERE OPTIONNAME='CodigoInicialS1'");
    if (c.first)
      db.Exec(std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Facturacion', "
                          "'CodigoInicialS1', '") +
              c.first + "')");
    if (c.highest)
      db.Exec("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_) VALUES ('1', " + std::to_string(c.highest) + ")");
    db.Exec("INSERT INTO FACTURA_CORVANA (SERIE_, FACTURA_) VALUES ('2', 9000)");  // another series
    EXPECT_EQ(TFacturaV4::SiguienteNumero(*q), c.next);
  }
}

TEST_F(FacturaV4Test, ABookingsInvoiceHasARoomLineThenItsExtrasAndMarksTheBookingLine) {
  TFacturaV4 f = Factura(true, 42, 462);
  EXPECT_EQ(f.iva, 10);
  ASSERT_TRUE(f.EscribirReserva(*q, *sql, 50));
  ASSERT_EQ(f.numero, 100);
  EXPECT_EQ(Scalar(std::string(kLineas) + "100 ORDER BY LINEAF_)"),
            "0|Habitación Doble en Alojamiento y desayuno desde 10/07/2024 hasta 13/07/2024|3|100.00|300.00|1 / "
            "1|Supletorio|3|20.00|60.00|- / 2|2 niños|3|20.00|60.00|-");
  EXPECT_EQ(
      Scalar(
          "SELECT CAST(BASE AS NUMERIC(18,2)) || '|' || CAST(ANTICIPO AS NUMERIC(18,2)) || '|' || CLIENTE_ FROM FACTURA_CORVANA "
          "WHERE FACTURA_=100"),
      "420.00|50.00|1");
  EXPECT_EQ(Scalar("SELECT SERIEFAC_ || '|' || NUMFAC_ || '|' || LINFAC_ FROM DETALLERESERVA_PROVISIONAL WHERE "
                   "RESERVAPROV_=42"),
            "1|100|0");
}

TEST_F(FacturaV4Test, AFeeInvoiceHasOneLineAndMarksTheBooking) {
  TFacturaV4 ninguna;
  EXPECT_FALSE(ninguna.LeerReserva(*q, true, 4242));
  TFacturaV4 f = Factura(false, 1, 33);
  ASSERT_TRUE(f.EscribirAnulacion(*q, *sql));
  EXPECT_EQ(f.numero, 100);
  EXPECT_EQ(Scalar(std::string(kLineas) + "100)"), "0|Gastos de anulación de la reserva 0000001|1|30.00|30.00|-");
  EXPECT_EQ(Scalar("SELECT NUMFAC_ANULACION FROM RESERVA_CORVANA WHERE RESERVA_=1"), "100");
  EXPECT_EQ(Scalar("SELECT ANTICIPO FROM FACTURA_CORVANA WHERE FACTURA_=100"), "<null>");
}

}  // namespace
