// Day prices applied to a reservation line: reading stored rows, reset, and
// the rows' life with their line.
#include "hotel/preciodiadetalle.h"
#include "hotel/ofertahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "platform/notifier.h"
#include "rates_fixture.h"

namespace {

using TarifaPrecioAplicadoTest = RatesDbTest;

// Booking 1001 line 0 of the seed: DOB, 2027-03-05 .. 2027-03-08.
const char* kLinea = "40, 1, 1001, 0";

// Two nights go into the same line, the first with NULL rate and offer, the second with both set.
// Reading them through one query covers both the empty and the filled columns.
TEST_F(TarifaPrecioAplicadoTest, ReadsStoredNightsWithAndWithoutRateAndOffer) {
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, TARIFA_APLICADA_, PRECIO, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", '2027-03-05', NULL, 80, NULL, 0)");
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, TARIFA_APLICADA_, PRECIO, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", '2027-03-06', 'STD', 81, 1, 9)");
  // The offer's name is not a column of the price row, so the join supplies it. It has to be an
  // outer join: an inner one would drop the night whose offer is NULL.
  q->SQL.Add(
      "SELECT D.*, O.OFERTAHOTEL FROM DETALLERESERVA_PRECIODIAEST D LEFT OUTER JOIN OFERTA_HOTEL O ON O.OFERTAHOTEL_=D.OFERTA_APLICADA_");
  // The checks rely on this order: the 5th, without rate, is the current row after Open, and the
  // 6th follows after Next.
  q->SQL.Add("ORDER BY D.DIA");
  q->Open();

  // The object starts with an old rate and offer, so the empty codes after the load prove that
  // NULL columns clear what was there. A fresh object would pass even if the load skipped them.
  TPrecioDiaEstanciaDetalle sinTarifa;
  sinTarifa.TarifaAplicada().SetCodigo("VIEJA");
  sinTarifa.OfertaAplicada().SetCodigo(5);
  // This makes the row both new and modified before the load, and the checks below expect both
  // marks untouched.
  sinTarifa.MarcarPorInsertar();
  ASSERT_TRUE(sinTarifa.CargarDeDataSet(*q));
  EXPECT_EQ(sinTarifa.DIA, D(2027, 3, 5));
  EXPECT_EQ(sinTarifa.PRECIO, 80);
  EXPECT_EQ(sinTarifa.TarifaAplicada().GetCodigo(), "");
  EXPECT_EQ(sinTarifa.OfertaAplicada().OFERTAHOTEL_, 0);
  // Reading leaves the row state.
  EXPECT_TRUE(sinTarifa.GetNuevo());
  EXPECT_TRUE(sinTarifa.GetModificado());

  q->Next();
  TPrecioDiaEstanciaDetalle conTarifa;
  ASSERT_TRUE(conTarifa.CargarDeDataSet(*q));
  EXPECT_EQ(conTarifa.TarifaAplicada().GetCodigo(), "STD");
  EXPECT_EQ(conTarifa.TarifaAplicada().TARIFAHOTEL, "");  // only the code is read
  EXPECT_EQ(conTarifa.OfertaAplicada().OFERTAHOTEL_, 1);
  EXPECT_EQ(conTarifa.OfertaAplicada().OFERTAHOTEL, "Reserva anticipada");
  EXPECT_EQ(conTarifa.PRECIO, 81);
  EXPECT_EQ(conTarifa.TOTAL_OFERTA, 9);
}

// The supplement's code comes from the row itself, while the offer's name again needs the join;
// offer 2 is "3x2" in the seed.
TEST_F(TarifaPrecioAplicadoTest, ReadsStoredSupplementDays) {
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIASUPL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, SUPLEMENTO_, DIA, TARIFA_APLICADA_, PRECIO, CANTIDAD_DIA, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", 'CAMA', '2027-03-05', 'STD', 20, 2, 2, 20)");
  q->SQL.Add(
      "SELECT D.*, O.OFERTAHOTEL FROM DETALLERESERVA_PRECIODIASUPL D LEFT OUTER JOIN OFERTA_HOTEL O ON O.OFERTAHOTEL_=D.OFERTA_APLICADA_");
  q->Open();
  TPrecioDiaSuplementoDetalle s;
  ASSERT_TRUE(s.CargarDeDataSet(*q));
  EXPECT_EQ(s.Suplemento().GetCodigo(), "CAMA");
  EXPECT_EQ(s.Suplemento().SUPLEMENTO, "");  // only the code is read
  EXPECT_EQ(s.DIA, D(2027, 3, 5));
  EXPECT_EQ(s.CANTIDAD_DIA, 2);
  EXPECT_EQ(s.OfertaAplicada().OFERTAHOTEL, "3x2");
  EXPECT_EQ(s.TOTAL_OFERTA, 20);
}

// The SELECT leaves out TOTAL_OFERTA although the row stores 35 there. The load reports one error
// through the notifier and returns false instead of raising. The date, rate, offer and price are
// filled all the same, so a false result does not mean an unchanged object.
TEST_F(TarifaPrecioAplicadoTest, ARowWithoutTotalOfertaIsReportedAndGivesFalse) {
  // The notifier is declared before the scope that installs it, so the scope ends first.
  CapturingNotifier avisos;
  ScopedNotifier scope(avisos);
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, TARIFA_APLICADA_, PRECIO, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", '2027-03-07', 'STD', 70, 2, 35)");
  q->SQL.Add(
      "SELECT D.DIA, D.TARIFA_APLICADA_, D.OFERTA_APLICADA_, D.PRECIO, O.OFERTAHOTEL FROM DETALLERESERVA_PRECIODIAEST D");
  q->SQL.Add("LEFT OUTER JOIN OFERTA_HOTEL O ON O.OFERTAHOTEL_=D.OFERTA_APLICADA_");
  q->Open();
  TPrecioDiaEstanciaDetalle p;
  EXPECT_FALSE(p.CargarDeDataSet(*q));
  EXPECT_EQ(p.DIA, D(2027, 3, 7));
  EXPECT_EQ(p.TarifaAplicada().GetCodigo(), "STD");
  EXPECT_EQ(p.OfertaAplicada().OFERTAHOTEL, "3x2");
  EXPECT_EQ(p.PRECIO, 70);
  ASSERT_EQ(avisos.Messages().size(), 1u);
  EXPECT_EQ(avisos.Messages()[0].kind, MsgKind::Error);
  // rfind from position 0 matches only at the beginning, so this pins the fixed prefix and leaves
  // the rest of the error text open.
  EXPECT_EQ(avisos.Messages()[0].text.rfind("Se ha producido una excepción:\r", 0), 0u) << avisos.Messages()[0].text;
}

// A new supplement day has quantity 0 and date 0, whereas Limpiar gives it quantity 1 and today's
// date. Price, offer total and codes go back to empty, but the new and modified marks survive the
// reset.
TEST(TarifaPrecioAplicado, ConstructionAndReset) {
  TPrecioDiaSuplementoDetalle s;
  EXPECT_EQ(s.CANTIDAD_DIA, 0);
  EXPECT_EQ(s.DIA, 0.0);
  s.MarcarModificado();
  s.SetPrecio(12);
  s.Suplemento().SetCodigo("CUNA");
  s.TarifaAplicada().SetCodigo("STD");
  s.OfertaAplicada().SetCodigo(3);
  s.Limpiar();
  EXPECT_EQ(s.CANTIDAD_DIA, 1);
  EXPECT_EQ(s.DIA, Date());
  EXPECT_EQ(s.PRECIO, 0);
  EXPECT_EQ(s.Suplemento().GetCodigo(), "");
  EXPECT_EQ(s.TarifaAplicada().GetCodigo(), "");
  EXPECT_EQ(s.OfertaAplicada().OFERTAHOTEL_, 0);
  EXPECT_TRUE(s.GetModificado());

  TPrecioDiaEstanciaDetalle e;
  e.MarcarPorInsertar();
  e.TOTAL_OFERTA = 4;
  e.Limpiar();
  EXPECT_EQ(e.DIA, Date());
  EXPECT_EQ(e.TOTAL_OFERTA, 0);
  EXPECT_TRUE(e.GetNuevo());
  EXPECT_TRUE(e.GetModificado());
}

// Both deletes are plain SQL, so the database alone decides what stays. The applied rate code
// outlives its rate, while night and supplement rows disappear with the line.
TEST_F(TarifaPrecioAplicadoTest, AppliedPricesGoWithTheirLine) {
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, TARIFA_APLICADA_, PRECIO, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", '2027-03-05', 'STD', 90, NULL, 0)");
  db.Exec(
      std::string(
          "INSERT INTO DETALLERESERVA_PRECIODIASUPL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, SUPLEMENTO_, DIA, TARIFA_APLICADA_, PRECIO, CANTIDAD_DIA, OFERTA_APLICADA_, TOTAL_OFERTA) VALUES (") +
      kLinea + ", 'CUNA', '2027-03-05', 'STD', 5, 1, NULL, 0)");
  // A night keeps its applied rate code even when the rate goes.
  db.Exec("DELETE FROM TARIFA_HOTEL WHERE TARIFAHOTEL_='STD'");
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIAEST WHERE TARIFA_APLICADA_='STD'"), 1);
  // The four columns identify the line in the same order as kLinea. The counts below cover the
  // whole tables, so they also need the seed to hold no such rows for other lines.
  db.Exec("DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIAEST"), 0);
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIASUPL"), 0);
}

}  // namespace
