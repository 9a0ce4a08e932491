// The housekeeping list of a day (lines of bookings not cancelled, one floor
// or all, with the room's notes on the list) and the kitchen list of a period.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hotel/listadogobernanta.h"
#include "platform/db/ibx.h"
#include "platform/formats.h"
#include "rooms_fixture.h"

namespace {

using HousekeepingListsTest = RoomsDbTest;

TEST_F(HousekeepingListsTest, DayLinesByFloorWithTheirListedNotes) {
  AddReserva(960);
  AddLine(960, 0, "DOB", "103", 5, 8);
  AddReserva(961, "S");
  AddLine(961, 0, "DOB", "104", 5, 8);
  // Common head of the note inserts: each call below appends one VALUES row, so the tuples must
  // keep this column order.
  const char* nota =
      "INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, "
      "SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TODAESTANCIA) VALUES ";
  // The first two notes hang on the booking line for the whole stay and differ in
  // LISTADOGOBERNANTA, so only 'S' lets a note through. The third has no booking, just room and
  // date, and is not for the whole stay: it may show on its own day only.
  db.Exec(std::string(nota) + "(971, '2027-01-01', '103', 'Cuna', 'S', 40, 1, 960, 0, 'S')");
  db.Exec(std::string(nota) + "(972, '2027-01-01', '103', 'Fuera de lista', 'N', 40, 1, 960, 0, 'S')");
  db.Exec(std::string(nota) + "(973, '2027-03-06', '103', 'Cristales', 'S', NULL, NULL, NULL, NULL, 'N')");
  // The floor is read from the table, so the test does not depend on the fixture's value, and
  // adding "X" gives a floor that differs from it.
  const std::string planta103 = Scalar("SELECT PLANTA FROM HABITACION WHERE HABITACION_='103'");

  struct Caso {
    const char* nombre;
    int dia;
    std::string planta;
    bool con960;
  };
  // The stay runs from day 5 to day 8. The departure day is still listed and day 9 is not; an
  // empty floor means no floor filter.
  const Caso casos[] = {
      {"every floor, staying", 6, "", true},    {"every floor, departure day", 8, "", true},
      {"the room's floor", 6, planta103, true}, {"another floor", 6, planta103 + "X", false},
      {"after the stay", 9, "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::vector<TLineaGobernanta> lineas = ListadoGobernanta(*q, db.db, db.tr, M(c.dia), c.planta);
    // Points into lineas, so it is good only within this pass of the loop.
    const TLineaGobernanta* l960 = nullptr;
    for (const TLineaGobernanta& l : lineas) {
      EXPECT_NE(l.RESERVAHOTEL_, 961);  // cancelled
      if (l.RESERVAHOTEL_ == 960) l960 = &l;
    }
    // Must come before the dereferences below: a missing line ends the test here, and a case that
    // expects none moves on.
    ASSERT_EQ(l960 != nullptr, c.con960);
    if (!l960) continue;
    EXPECT_EQ(l960->HABITACION_, "103");
    EXPECT_EQ(l960->FECHAIN->Val, M(5).Val);
    // The whole-stay note is dated 2027-01-01 and yet shows on both days, so its own date does not
    // limit it; the single-day note shows on day 6 and is gone by day 8.
    const std::vector<std::string> notas =
        c.dia == 6 ? std::vector<std::string>{"Cuna", "Cristales"} : std::vector<std::string>{"Cuna"};
    // Both sides are sorted because the order of the notes is not part of what is checked.
    std::vector<std::string> vistas = l960->notas;
    std::sort(vistas.begin(), vistas.end());
    std::vector<std::string> esperadas = notas;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(vistas, esperadas);
  }
}

TEST_F(HousekeepingListsTest, KitchenMealsOfThePeriod) {
  AddReserva(962);
  AddLine(962, 0, "DOB", "103", 5, 8);
  AddReserva(963, "S");
  AddLine(963, 0, "DOB", "104", 5, 8);
  const char* comida = "INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, "
                       "DESAYUNO, COMIDA, CENA, OBS_COMIDA) VALUES ";
  // One row for each situation: breakfasts only, all three counts at zero, a single dinner without
  // remarks, and a cancelled booking with every meal.
  db.Exec(std::string(comida) + "(40, 1, 962, 0, '2027-03-06', 2, 0, 0, 'Sin gluten')");
  db.Exec(std::string(comida) + "(40, 1, 962, 0, '2027-03-07', 0, 0, 0, 'Nada')");
  db.Exec(std::string(comida) + "(40, 1, 962, 0, '2027-03-08', 0, 0, 1, NULL)");
  db.Exec(std::string(comida) + "(40, 1, 963, 0, '2027-03-06', 2, 2, 2, 'Anulada')");
  struct Caso {
    const char* nombre;
    int desde, hasta;
    std::vector<std::string> dias;  // the meals of 962 by day
  };
  // Both ends of the period count: from 8 to 8 still gives day 8.
  const Caso casos[] = {
      {"the whole stay: nothing-to-serve and cancelled rows left out", 5, 8, {"06", "08"}},
      {"one day", 8, 8, {"08"}},
      {"before the stay", 1, 4, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> dias;
    for (const TComidaCocina& m : ListadoCocina(*q, M(c.desde), M(c.hasta))) {
      EXPECT_NE(m.RESERVA, "963");
      if (m.RESERVA == "962") dias.push_back(FormatDateTime("dd", *m.FECHA));
    }
    EXPECT_EQ(dias, c.dias);
  }
  // The counts arrive as text, with zero as "0". Room and departure are not columns of the meal
  // row inserted above; they come from the booking line.
  for (const TComidaCocina& m : ListadoCocina(*q, M(6), M(6))) {
    if (m.RESERVA != "962") continue;
    EXPECT_EQ(m.DESAYUNO, "2");
    EXPECT_EQ(m.CENA, "0");
    EXPECT_EQ(m.OBS_COMIDA, "Sin gluten");
    EXPECT_EQ(m.HABITACION_, "103");
    EXPECT_EQ(m.FECHAOUT->Val, M(8).Val);
  }
}

}  // namespace
