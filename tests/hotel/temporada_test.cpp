// Seasons with their days, and the season look-up of a day.
#include "hotel/temporadahotel.h"
#include "platform/formats.h"
#include "rates_fixture.h"

namespace {

using TemporadaTest = RatesDbTest;

// Saves a season with its days, reads it into another object, then empties and deletes. The days
// are held as text in the form DateToStr gives, so they are compared as text too.
TEST_F(TemporadaTest, InsertReadUpdateDeleteWithDays) {
  TTemporadaHotel t;
  t.Limpiar();
  t.SetCodigo("SEMS");
  t.TEMPORADA = "Semana Santa";
  t.COLOR_FONDO_TEMPORADA = 0x00FF00;
  // Added in reverse, the 26th before the 25th, so the order checked after reading cannot be just
  // the order of entry.
  t.Dias.Add(DateToStr(D(2027, 3, 26)));
  t.Dias.Add(DateToStr(D(2027, 3, 25)));
  EXPECT_EQ(t.Insertar(*sql), 1);
  EXPECT_EQ(Count("FROM TEMPORADA_DIA WHERE TEMPORADA_='SEMS'"), 2);

  TTemporadaHotel leida;
  leida.SetCodigo("SEMS");
  ASSERT_EQ(leida.Consultar(*q), 1);
  EXPECT_EQ(leida.TEMPORADA, "Semana Santa");
  EXPECT_EQ(leida.COLOR_FONDO_TEMPORADA, 0x00FF00);
  // Never set by the test: this is the white that Limpiar put there, saved and read back.
  EXPECT_EQ(leida.COLOR_LETRA_TEMPORADA, 0xFFFFFF);
  ASSERT_EQ(leida.Dias.Count(), 2);
  EXPECT_EQ(leida.Dias[0], "25/03/2027");  // in date order
  EXPECT_EQ(leida.Dias[1], "26/03/2027");

  // Saving an empty day list removes every day of the season.
  leida.Dias.Clear();
  leida.TEMPORADA = "SS";
  EXPECT_EQ(leida.Actualizar(*sql), 1);
  EXPECT_EQ(Count("FROM TEMPORADA_DIA WHERE TEMPORADA_='SEMS'"), 0);
  EXPECT_EQ(Scalar("SELECT TEMPORADA FROM TEMPORADA_HOTEL WHERE TEMPORADA_='SEMS'"), "SS");

  // Deleting a season takes its days along.
  TTemporadaHotel alta;
  // Only the code is set; the delete needs no earlier read.
  alta.SetCodigo("ALTA");
  EXPECT_EQ(alta.Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM TEMPORADA_DIA WHERE TEMPORADA_='ALTA'"), 0);
}

// The days are replaced only when the season is found, so a failed read loses nothing already
// held.
TEST_F(TemporadaTest, ConsultarOfMissingCodeKeepsTheDays) {
  TTemporadaHotel t;
  t.SetCodigo("NADA");
  t.Dias.Add("01/01/2027");
  EXPECT_EQ(t.Consultar(*q), 0);
  EXPECT_EQ(t.Dias.Count(), 1);
}

TEST_F(TemporadaTest, BuscarDiaMatchesExactDaysOnly) {
  TTemporadaHotel t;
  // With no days held the answer is -1, the same as for a day that is missing from the list.
  EXPECT_EQ(t.BuscarDia(D(2027, 7, 1)), -1);
  t.Dias.Add(DateToStr(D(2027, 7, 1)));
  t.Dias.Add(DateToStr(D(2027, 7, 2)));
  EXPECT_EQ(t.BuscarDia(D(2027, 7, 2)), 1);
  // Half a day later is noon of a day that is held, and it still does not match; callers must pass
  // the date without its time.
  EXPECT_EQ(t.BuscarDia(D(2027, 7, 2) + 0.5), -1);
  EXPECT_EQ(t.BuscarDia(D(2027, 7, 3)), -1);
}

TEST_F(TemporadaTest, LimpiarGivesBlackOnWhite) {
  TTemporadaHotel t;
  t.COLOR_FONDO_TEMPORADA = 123;
  t.COLOR_LETRA_TEMPORADA = 456;
  t.Dias.Add("01/01/2027");
  t.Limpiar();
  EXPECT_EQ(t.COLOR_FONDO_TEMPORADA, 0);
  EXPECT_EQ(t.COLOR_LETRA_TEMPORADA, 0xFFFFFF);
  EXPECT_EQ(t.Dias.Count(), 0);
  EXPECT_EQ(t.GetNuevo(), 1);
}

TEST_F(TemporadaTest, ListFindsTheFirstSeasonHoldingADay) {
  // A day in two seasons belongs to the one first by code.
  db.Exec("INSERT INTO TEMPORADA_HOTEL (TEMPORADA_, TEMPORADA) VALUES ('AGO', 'Agosto')");
  db.Exec("INSERT INTO TEMPORADA_DIA (DIA_, TEMPORADA_) VALUES ('2027-08-15', 'AGO')");

  TConjuntoTemporadas lista;
  EXPECT_EQ(lista.Cargar(*q), 3);
  // Loading again replaces the seasons and their days, so the count stays at 3.
  EXPECT_EQ(lista.Cargar(*q), 3);
  ASSERT_EQ(lista.GetNumElementos(), 3);
  EXPECT_EQ(lista.GetElemento(0)->GetCodigo(), "AGO");
  EXPECT_EQ(lista.GetElemento(1)->GetCodigo(), "ALTA");
  EXPECT_EQ(lista.GetElemento(1)->Dias.Count(), 62);

  struct Case {
    TDateTime dia;
    // Position in the list, which is sorted by code: AGO 0, ALTA 1, BAJA 2. The search stops at
    // the first season holding the day, so 15 August gives 0 although ALTA holds it as well, and
    // -1 means none does.
    int expected;
  } cases[] = {
      {D(2027, 8, 15), 0},         // in AGO and ALTA
      {D(2027, 8, 16), 1},         // ALTA
      {D(2027, 2, 1), 2},          // BAJA
      {D(2027, 5, 1), -1},         // no season
      {D(2027, 8, 16) + 0.25, -1}  // with a time of day
  };
  for (const Case& c : cases) EXPECT_EQ(lista.BuscarTemporadaDia(c.dia), c.expected) << DateTimeToStr(c.dia);
}

}  // namespace
