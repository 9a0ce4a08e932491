// The older generation's pricing of a room line for the booking site, the
// terms of its rates, and the monthly statistics of both generations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotel/estadisticamensual.h"
#include "hotel/v4/estadisticamensualv4.h"
#include "hotel/v4/preciodetallev4.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "support/older_rates.h"
#include "support/testdb.h"

namespace {

TDateTime Dia(int mes, int dia) { return EncodeDate(2028, mes, dia); }

// The shared rates of 2028 (support/older_rates.h): 13 valid 03-01..03-10 at
// 100 with alternative 14 (70, 10 % off any stay); 15 the same with
// alternative 16, which is inactive; and here 17, Mondays only at 40, no
// alternative.
class PrecioDetalleV4Test : public ::testing::Test {
 protected:
  PrecioDetalleV4Test() {
    older_rates::OlderRates(db);
    for (
        const char* sql : {
            "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (17, 'Lunes', 'N', 'A')",
            "INSERT INTO TARIFA_AV_RESTRICCIONES (TARIFA_, LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, "
            "DOMINGO) VALUES (17, 'S', 'N', 'N', 'N', 'N', 'N', 'N')",
            "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (17, 10, 'DBL', 'SA', 40)",
        })
      db.Exec(sql);
    q = db.Query();
  }
  TestDb db{schema::Kind::HotelV4};
  std::unique_ptr<TIBQuery> q;
};

// A night outside the rate takes its alternative, and the rate asked for is
// the one priced again for the next night; nothing carries from one pricing
// to the next.
TEST_F(PrecioDetalleV4Test, ANightOutsideTheRateTakesItsAlternativeAndThenTheRateAgain) {
  struct Caso {
    const char* nombre;
    int32_t tarifa;
    TDateTime llegada, salida;
    double estancia;
  } casos[] = {
      {"two nights at the rate, the third at its alternative less 10 %", 13, Dia(3, 9), Dia(3, 12), 263},
      {"an inactive alternative prices nothing", 15, Dia(3, 9), Dia(3, 12), 200},
      {"a rate without alternative skips the nights it does not cover", 17, Dia(3, 5), Dia(3, 8), 40},  // Mon 6th
      {"the first rate again, as on its own", 13, Dia(3, 9), Dia(3, 12), 263},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TPeticionPrecio p{"DBL", "SA", c.llegada, c.salida, 0, 0, 2, Dia(1, 1)};
    const std::vector<double> importes = TPrecioDetalleV4(*q, p).Calcular(c.tarifa, false);
    ASSERT_EQ(importes.size(), TPrecioDetalleV4::kImportes);
    EXPECT_DOUBLE_EQ(importes[0], c.estancia);
    for (size_t i = 1; i < importes.size(); ++i) EXPECT_EQ(importes[i], 0) << "amount " << i;
    EXPECT_FALSE(q->Active());
  }
}

// The rate's weekdays, stay lengths and room types, and the stay itself,
// decide which nights are priced (the stay amount).
TEST_F(PrecioDetalleV4Test, NightsOutsideTheRatesWeekdaysLengthsOrRoomTypesAddNothing) {
  const TDateTime diez = EncodeTime(10, 0, 0, 0);
  struct Caso {
    const char* nombre;
    const char* tipo;
    const char* regimen;
    TDateTime llegada, salida;
    int32_t tarifa;
    double estancia;
  } casos[] = {
      {"Monday to Wednesday", "DBL", "SA", Dia(3, 6), Dia(3, 8), 12, 200},
      {"Friday to Monday: only Friday", "DBL", "SA", Dia(3, 10), Dia(3, 13), 12, 100},
      {"one night, below the minimum", "DBL", "SA", Dia(3, 6), Dia(3, 7), 12, 0},
      {"six nights, above the maximum", "DBL", "SA", Dia(3, 6), Dia(3, 12), 12, 0},
      {"departure on the arrival", "DBL", "SA", Dia(3, 6), Dia(3, 6), 11, 0},
      {"departure before the arrival", "DBL", "SA", Dia(3, 8), Dia(3, 6), 11, 0},
      {"dbl against the rate's DBL", "dbl", "SA", Dia(3, 6), Dia(3, 8), 12, 0},
      {"dbl without a room-type list", "dbl", "sa", Dia(3, 6), Dia(3, 8), 11, 200},
      {"no period in 2029", "DBL", "SA", EncodeDate(2029, 3, 6), EncodeDate(2029, 3, 8), 11, 0},
      // The night keeps the arrival's time of day; its period is looked up by its date.
      {"arrival at 10:00 on the period's last day", "DBL", "SA", Dia(12, 31) + diez, EncodeDate(2029, 1, 1) + diez, 11,
       100},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TPeticionPrecio p{c.tipo, c.regimen, c.llegada, c.salida, 0, 0, 2, Dia(1, 1)};
    const std::vector<double> importes = TPrecioDetalleV4(*q, p).Calcular(c.tarifa, false);
    ASSERT_EQ(importes.size(), TPrecioDetalleV4::kImportes);
    EXPECT_NEAR(importes[0], c.estancia, 0.005);
  }
}

// The advance discount needs its days before arrival and the period discount
// its nights; both apply, one on the other.
TEST_F(PrecioDetalleV4Test, AdvanceDiscountNeedsItsDaysAndThePeriodDiscountItsNightsBothCompound) {
  struct Caso {
    const char* nombre;
    TDateTime llegada, salida, reserva;
    std::vector<double> importes;
  } casos[] = {
      {"booked 30 days ahead, 4 nights",
       Dia(4, 10),
       Dia(4, 14),
       Dia(3, 11),
       {342, 80, 0, 0, 0, 0, 0, 0}},  // 4 x 100 x 0.9 x 0.95
      {"booked 29 days ahead, 4 nights", Dia(4, 10), Dia(4, 14), Dia(3, 12), {380, 80, 0, 0, 0, 0, 0, 0}},
      {"booked 30 days ahead, 2 nights", Dia(4, 10), Dia(4, 12), Dia(3, 11), {180, 40, 0, 0, 0, 0, 0, 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TPeticionPrecio p{"DBL", "SA", c.llegada, c.salida, 0, 0, 2, c.reserva};
    const std::vector<double> importes = TPrecioDetalleV4(*q, p).Calcular(20, false);
    ASSERT_EQ(importes.size(), c.importes.size());
    for (size_t i = 0; i < importes.size(); ++i) EXPECT_NEAR(importes[i], c.importes[i], 0.005) << "amount " << i;
  }
}

TEST_F(PrecioDetalleV4Test, TheTermsOfARateAndOfAnUnknownOne) {
  const TCondicionesTarifaWeb lunes = CargarTarifaV4(*q, 17);
  EXPECT_EQ(lunes.Nombre, "Lunes");
  EXPECT_TRUE(lunes.Activa);
  EXPECT_EQ(lunes.DiasSemana, std::vector<std::string>{"LU"});
  const TCondicionesTarifaWeb marzo = CargarTarifaV4(*q, 13);
  EXPECT_EQ(marzo.Alternativa, 14);
  EXPECT_EQ(marzo.FechaFin.Val, Dia(3, 10).Val);
  const TCondicionesTarifaWeb ninguna = CargarTarifaV4(*q, 99);
  EXPECT_FALSE(ninguna.Activa);
  EXPECT_EQ(ninguna.Nombre, "");
  EXPECT_TRUE(ninguna.DiasSemana.empty());
}

// A year that is not a whole number raises, in both generations.
TEST(EstadisticaMensual, AYearThatIsNotANumberRaises) {
  struct Caso {
    schema::Kind kind;
    bool antigua;
  } casos[] = {{schema::Kind::HotelV4, true}, {schema::Kind::Hotel, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.antigua ? "older" : "business objects");
    TestDb db(c.kind);
    auto q = db.Query();
    EXPECT_THROW(c.antigua ? OcupacionMensualV4(*q, AniosEstadistica({"20x5"}))
                           : OcupacionMensual(*q, AniosEstadistica({"20x5"})),
                 EConvertError);
    EXPECT_FALSE(q->Active());
  }
}

}  // namespace
