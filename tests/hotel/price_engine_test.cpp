// The stay pricing of a reservation line: day prices from the rate, nights the
// rate does not price, the rate choice, fixed prices, and the offers (X for Y,
// percentage and amount, validity, weekdays, order, the night's own rate),
// and the line totals (discounts, offers, VAT, exemption, surcharge, charges).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/errors.h"
#include "rates_fixture.h"
#include "support/fake_svc_context.h"

namespace {

// An offer row; weekdays are Monday..Sunday as 'S'/'N'.
struct Oferta {
  // Ids must be 900 or above: Ofertas clears that range before each new set, and a lower id would
  // stay behind for the next case.
  int id;
  double pct = 0, importe = 0;
  // x is the size of a group of nights, and each full group frees one night. 3x2 on 7 nights frees
  // two and leaves the seventh out; 4x2 on 4 nights still frees only one.
  int x = 0, y = 0;
  // 0 sets no upper limit: the 3x2 cases leave it at 0 and the offer still applies to 7 nights.
  int maxima = 0;
  const char* ini = nullptr;  // 'yyyy-mm-dd' or none
  const char* fin = nullptr;
  // Needs seven characters, because Ofertas reads positions 0 to 6 without checking the length.
  const char* dias = "SSSSSSS";
  // False together with a listed supplement makes an offer that touches supplement days only.
  bool estancia = true;
  const char* suplemento = nullptr;  // listed supplement, if any
  const char* tipo = nullptr;        // listed room type, if any
  int minima = 0;
  // Days required between booking and arrival. Equality is enough: a booking of 23 April for 3 May
  // meets 10 but not 11.
  int antelacion = 0;
};

// Session for a line without reservation: it knows the standard rate PT and answers any other
// setting with an empty string.
class SesionTarifa : public ISesionDatos {
 public:
  std::string GetAjusteSesion(const std::string& nombre) const override {
    return nombre == "TarifaEstandar" ? "PT" : "";
  }
};

// Rate PT prices DOB with SA at 100 every night of May 2027 but the 20th,
// and the CAMA supplement at 10; rate OT prices the same nights at 100 and
// lists no offer. 1 May 2027 is a Saturday.
class PriceEngineTest : public RatesDbTest {
 protected:
  PriceEngineTest() {
    db.Exec("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL) VALUES ('PT', 'Pruebas')");
    db.Exec("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL) VALUES ('OT', 'Otra')");
    // The recursive query yields one row per day from 1 to 31 May. Leaving out the 20th gives the
    // tests a night that the rate does not price.
    for (const char* t : {"PT", "OT"})
      db.Exec(std::string("INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO) "
                          "WITH RECURSIVE D (DIA) AS (SELECT CAST('2027-05-01' AS DATE) FROM RDB$DATABASE "
                          "UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-05-31' AS DATE)) "
                          "SELECT '") +
              t + "', 'DOB', 'SA', DIA, 100 FROM D WHERE DIA <> '2027-05-20'");
    // Supplement prices cover the 20th as well, and exist for PT only.
    db.Exec("INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO) "
            "WITH RECURSIVE D (DIA) AS (SELECT CAST('2027-05-01' AS DATE) FROM RDB$DATABASE "
            "UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-05-31' AS DATE)) "
            "SELECT 'PT', 'DOB', 'SA', 'CAMA', DIA, 10 FROM D");
    reserva.Tarifa->SetCodigo("PT");
    reserva.SetFecha(D(2027, 4, 23));  // booked 10 days before 3 May
    // The line holds a pointer, so what a test later changes in the reservation counts in the next
    // calculation.
    linea.Reserva = &reserva;
    linea.TipoHabitacion->SetCodigo("DOB");
    linea.Regimen->SetCodigo("SA");
  }

  // A missing date becomes NULL, which leaves that end of the validity open.
  static std::string Fecha(const char* f) { return f ? std::string("'") + f + "'" : "NULL"; }
  static std::string SN(bool v) { return v ? "'S'" : "'N'"; }

  // Replaces the offers that PT lists by these.
  void Ofertas(const std::vector<Oferta>& ofertas) {
    db.Exec("DELETE FROM OFERTA_HOTEL WHERE OFERTAHOTEL_>=900");
    for (const Oferta& o : ofertas) {
      std::string dias;
      // Each entry brings its own comma because the text is appended straight after the advance
      // days. The order must match the weekday columns, so "NNNNNNS" sets only Sunday.
      for (int i = 0; i < 7; ++i) dias += std::string(", '") + o.dias[i] + "'";
      db.Exec("INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, FECHAVIGENCIA_INI, FECHAVIGENCIA_FIN, "
              "APLICABLE_ESTANCIA, DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, DTO_XY_Y, ESTANCIA_MINIMA, ESTANCIA_MAXIMA, "
              "ANTELACION_RESERVA, APLICABLE_LUNES, APLICABLE_MARTES, APLICABLE_MIERCOLES, APLICABLE_JUEVES, "
              "APLICABLE_VIERNES, APLICABLE_SABADO, APLICABLE_DOMINGO) VALUES (" +
              std::to_string(o.id) + ", 'o', " + Fecha(o.ini) + ", " + Fecha(o.fin) + ", " + SN(o.estancia) + ", " +
              std::to_string(o.pct) + ", " + std::to_string(o.importe) + ", " + std::to_string(o.x) + ", " +
              std::to_string(o.y) + ", " + std::to_string(o.minima) + ", " + std::to_string(o.maxima) + ", " +
              std::to_string(o.antelacion) + dias + ")");
      if (o.suplemento)
        db.Exec("INSERT INTO OFERTAHOTEL_SUPLEMENTOS (OFERTAHOTEL_, SUPLEMENTO_) VALUES (" + std::to_string(o.id) +
                ", '" + o.suplemento + "')");
      if (o.tipo)
        db.Exec("INSERT INTO OFERTAHOTEL_TIPOSHAB (OFERTAHOTEL_, TIPOHABITACION_) VALUES (" + std::to_string(o.id) +
                ", '" + o.tipo + "')");
      db.Exec("INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('PT', " + std::to_string(o.id) +
              ")");
    }
    // The rate is read again after the inserts so that the next calculation works with this list
    // of offers and not with the one loaded for an earlier case.
    reserva.Tarifa->Consultar(*q);
  }

  // Both arguments are days of May 2027, and the departure may equal or precede the arrival.
  // CalcularDias comes last because it needs both dates in place.
  void Estancia(int llegada, int salida) {
    linea.SetFechaIn(D(2027, 5, llegada));
    linea.SetFechaOut(D(2027, 5, salida));
    linea.CalcularDias();
  }

  void ConCama() {
    // Adds without looking for an existing entry, so a test that calls it repeatedly has to empty
    // the list in between.
    linea.Suplementos.push_back(std::make_unique<TSuplemento>());
    linea.Suplementos.back()->SetCodigo("CAMA");
    linea.Suplementos.back()->SetCantidad(1);
  }

  // "day:price" per entry, with "*offer" when one was applied.
  template <class Lista>
  static std::string Dias(const Lista& lista) {
    std::string s;
    for (const auto& e : lista) {
      char precio[32];
      // %g writes 100 without decimals and keeps the sign, so the expected texts can read 100 or
      // -50.
      std::snprintf(precio, sizeof precio, "%g", e->PRECIO);
      s.append(s.empty() ? "" : " ").append(std::to_string(DecodeDate(e->DIA).day) + ":" + precio);
      // Offer code 0 means none. The price shown is the one after the offer: 100 with 10 % off
      // reads "90*901".
      if (e->OfertaAplicada().OFERTAHOTEL_) s += "*" + std::to_string(e->OfertaAplicada().OFERTAHOTEL_);
    }
    return s;
  }

  // Declared before the line that points to it, so that it is destroyed after the line.
  TReservaHotel reserva;
  TDetalleReservaHotel linea;
};

// Each case sets offers, dates and an optional supplement on the same line, prices it and compares
// both day lists as text. The paid nights of an X for Y group carry the offer's code too: they are
// used up, and a later offer cannot take them.
TEST_F(PriceEngineTest, DayPricesAndOffers) {
  struct Case {
    const char* name;
    std::vector<Oferta> ofertas;
    int llegada, salida;
    const char* estancia;
    const char* suplementos = "";
    bool cama = false;
    const char* tarifaDada = nullptr;  // the rate handed in, its day prices loaded; none: the engine's own
  };
  // 3x2 from the 3rd to the 10th has 7 nights: groups 3-5 and 6-8 free the 5th and the 8th, and
  // the 9th stays open, so a later 10 % offer makes it 90. Supplement days work differently: 6
  // days hold two groups, and the two free days are the first ones, the 3rd and 4th. When two
  // percentage offers fit, the smaller maximum stay goes first, so 902 takes both nights at 80
  // although 901 has the lower id.
  const Case cases[] = {
      {"departure before arrival: nothing", {}, 8, 5, ""},
      {"departure on the arrival day: nothing", {}, 5, 5, ""},
      {"a night the rate does not price gets no entry", {}, 19, 22, "19:100 21:100"},
      {"3x2 on 7 nights: nights 3 and 6 free, night 7 open",
       {{.id = 901, .x = 3, .y = 2}},
       3,
       10,
       "3:100*901 4:100*901 5:0*901 6:100*901 7:100*901 8:0*901 9:100"},
      {"the night left by 3x2 takes a later offer",
       {{.id = 901, .x = 3, .y = 2}, {.id = 902, .pct = 10}},
       3,
       10,
       "3:100*901 4:100*901 5:0*901 6:100*901 7:100*901 8:0*901 9:90*902"},
      {"4x2 on 4 nights: one free night per group",
       {{.id = 901, .x = 4, .y = 2}},
       3,
       7,
       "3:100*901 4:100*901 5:100*901 6:0*901"},
      {"3x2 on 6 supplement days: the first two free",
       {{.id = 901, .x = 3, .y = 2, .estancia = false, .suplemento = "CAMA"}},
       3,
       9,
       "3:100 4:100 5:100 6:100 7:100 8:100",
       "3:0*901 4:0*901 5:10*901 6:10*901 7:10*901 8:10*901",
       true},
      {"percentage wins over the amount", {{.id = 901, .pct = 10, .importe = 5}}, 3, 4, "3:90*901"},
      // Kept on purpose: an amount above the price gives a negative night.
      {"an amount above the price leaves it negative", {{.id = 901, .importe = 150}}, 3, 4, "3:-50*901"},
      {"validity end only: up to and including that day",
       {{.id = 901, .pct = 10, .fin = "2027-05-04"}},
       3,
       6,
       "3:90*901 4:90*901 5:100"},
      {"validity start only: from that day", {{.id = 901, .pct = 10, .ini = "2027-05-04"}}, 3, 5, "3:100 4:90*901"},
      {"no weekday: never", {{.id = 901, .pct = 10, .dias = "NNNNNNN"}}, 1, 3, "1:100 2:100"},
      {"Sunday only", {{.id = 901, .pct = 10, .dias = "NNNNNNS"}}, 1, 4, "1:100 2:90*901 3:100"},
      {"the smaller maximum stay goes first and takes the nights",
       {{.id = 901, .pct = 10, .maxima = 10}, {.id = 902, .pct = 20, .maxima = 5}},
       3,
       5,
       "3:80*902 4:80*902"},
      {"an offer for another room type never applies, one for the line's does",
       {{.id = 901, .pct = 5, .tipo = "SUI"}, {.id = 902, .pct = 10, .tipo = "DOB"}},
       3,
       5,
       "3:90*902 4:90*902"},
      {"an offer for another room type takes no supplement day either",
       {{.id = 901, .x = 3, .y = 2, .estancia = false, .suplemento = "CAMA", .tipo = "SUI"}},
       3,
       6,
       "3:100 4:100 5:100",
       "3:10 4:10 5:10",
       true},
      {"minimum stay above the nights: never", {{.id = 901, .pct = 10, .minima = 3}}, 3, 5, "3:100 4:100"},
      {"minimum stay reached", {{.id = 901, .pct = 10, .minima = 2}}, 3, 5, "3:90*901 4:90*901"},
      {"booked exactly the advance before arrival", {{.id = 901, .pct = 10, .antelacion = 10}}, 3, 4, "3:90*901"},
      {"booked closer than the advance: never", {{.id = 901, .pct = 10, .antelacion = 11}}, 3, 4, "3:100"},
      {"an offer the night's own rate does not list never applies",
       {{.id = 901, .pct = 10}},
       3,
       5,
       "3:100 4:100",
       "",
       false,
       "OT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ofertas(c.ofertas);
    // The line is shared by all cases, and entries left in these lists would reach the next
    // calculation as days it already has.
    linea.Suplementos.clear();
    linea.PreciosDiaEstancia.clear();
    linea.PreciosDiaSuplemento.clear();
    if (c.cama) ConCama();
    Estancia(c.llegada, c.salida);
    // Declared outside the condition because the calculation below still uses a pointer to it.
    TTarifaCorvana dada;
    if (c.tarifaDada) {
      dada.SetCodigo(c.tarifaDada);
      dada.Consultar(*q);
      dada.CargarPreciosDia(*q, linea.FECHAIN_DETALLE, linea.FECHAOUT_DETALLE, nullptr, true);
    }
    // With null the engine takes the reservation's rate PT. OT costs the same 100 per night, so in
    // that case a missing offer code can only come from OT not listing the offer.
    linea.CalcularPreciosDia(*q, c.tarifaDada ? &dada : nullptr);
    EXPECT_EQ(Dias(linea.PreciosDiaEstancia), c.estancia);
    EXPECT_EQ(Dias(linea.PreciosDiaSuplemento), c.suplementos);
  }
}

TEST_F(PriceEngineTest, ShorterStayDropsTheDaysOutsideIt) {
  Ofertas({});
  ConCama();
  Estancia(3, 7);
  linea.CalcularPreciosDia(*q, nullptr);
  // Asserted before going on, so that the empty list at the end shows a removal and not a stay
  // that was never priced.
  ASSERT_EQ(Dias(linea.PreciosDiaEstancia), "3:100 4:100 5:100 6:100");
  // Arrival and departure on the same day leave no nights, so all four earlier nights and the
  // supplement days fall outside the stay.
  Estancia(4, 4);
  linea.CalcularPreciosDia(*q, nullptr);
  EXPECT_EQ(Dias(linea.PreciosDiaEstancia), "");
  EXPECT_EQ(Dias(linea.PreciosDiaSuplemento), "");
}

// The first pass prices both nights at 100, the table then drops to 70, and the second pass shows
// which nights were read again. Fixed prices protect nights marked as read from storage and nights
// taken by an X for Y offer; others priced in the session still change.
TEST_F(PriceEngineTest, FixedPricesKeepStoredNightsAndFreePricesReread) {
  struct Case {
    const char* name;
    bool fijados;
    const char* estancia;
    bool guardadas = true;  // the first pass's nights as read back from storage
    std::vector<Oferta> ofertas = {};
  };
  // 2x1 on two nights gives 100 and 0. With fixed prices that pair stays; without them the night
  // is read at 70 and the offer is applied anew, giving 70 and 0.
  const Case cases[] = {
      {"fixed: stored nights keep their price", true, "3:100 4:100"},
      {"not fixed: every night read again", false, "3:70 4:70"},
      {"fixed: nights priced in this session are read again", true, "3:70 4:70", false},
      {"fixed: nights that took an X for Y offer keep it",
       true,
       "3:100*901 4:0*901",
       false,
       {{.id = 901, .x = 2, .y = 1}}},
      {"not fixed: nights that took an X for Y offer are read and take it again",
       false,
       "3:70*901 4:0*901",
       false,
       {{.id = 901, .x = 2, .y = 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ofertas(c.ofertas);
    // The previous case left 70 in the table.
    db.Exec("UPDATE PRECIODIA_ESTANCIA SET PRECIO=100 WHERE TARIFAHOTEL_='PT'");
    linea.PreciosDiaEstancia.clear();
    // Already set for the first pass, but the list is empty then, so both nights are priced in
    // either mode.
    linea.PRECIOS_FIJADOS = c.fijados;
    Estancia(3, 5);
    linea.CalcularPreciosDia(*q, nullptr);
    // As read back from storage.
    if (c.guardadas)
      for (auto& e : linea.PreciosDiaEstancia) e->MarcarLeido();
    // Only the table changes here; the line's entries still hold 100 until the next calculation.
    db.Exec("UPDATE PRECIODIA_ESTANCIA SET PRECIO=70 WHERE TARIFAHOTEL_='PT'");
    linea.CalcularPreciosDia(*q, nullptr);
    EXPECT_EQ(Dias(linea.PreciosDiaEstancia), c.estancia);
  }
}

// The last night is the 7th, yet a withdrawal on the 8th is refused: the departure day counts as
// part of the interval.
TEST_F(PriceEngineTest, RateWithdrawnOnTheDepartureRaisesAndLeavesTheLine) {
  Ofertas({});
  Estancia(3, 5);
  linea.CalcularPreciosDia(*q, nullptr);
  db.Exec("UPDATE TARIFA_HOTEL SET FECHA_BAJA='2027-05-08' WHERE TARIFAHOTEL_='PT'");
  // The rate in memory was loaded before the update, so it is given the date as well.
  reserva.Tarifa->SetFechaBaja(D(2027, 5, 8));
  reserva.FECHAOUT = D(2027, 5, 8);
  Estancia(3, 8);
  try {
    linea.CalcularPreciosDia(*q, nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "¡La tarifa no es aplicable a todo el intervalo. Su fecha de baja es 08/05/2027!");
  }
  // The two earlier nights survive and none of the 5th to 7th is added, so the refusal leaves no
  // half-priced stay behind.
  EXPECT_EQ(Dias(linea.PreciosDiaEstancia), "3:100 4:100");
}

// PT does list a 10 % offer here, so nights at 100 show that offers need a reservation, not that
// the list was empty.
TEST_F(PriceEngineTest, LineWithoutReservationTakesTheSessionRateAndNoOffers) {
  Ofertas({{.id = 901, .pct = 10}});
  linea.Reserva = nullptr;
  Estancia(3, 5);
  // No session to take the standard rate from: a clear error, nothing priced.
  EXPECT_THROW(linea.CalcularPreciosDia(*q, nullptr), Exception);
  EXPECT_EQ(Dias(linea.PreciosDiaEstancia), "");

  SesionTarifa sesion;
  linea.DatosSesion = &sesion;
  linea.CalcularPreciosDia(*q, nullptr);
  EXPECT_EQ(Dias(linea.PreciosDiaEstancia), "3:100 4:100");
}

// Day prices set by hand: 2 nights at 100 with 5 of offer each, 2 supplement
// days of 2 units at 10; 10 % off the stay and 50 % off the supplements, so
// the base is 200 + 40 - 20 - 20 - 10 = 190.
class LineTotalsTest : public PriceEngineTest {
 protected:
  LineTotalsTest() {
    for (int d : {3, 4}) {
      linea.PreciosDiaEstancia.push_back(std::make_unique<TPrecioDiaEstanciaDetalle>());
      linea.PreciosDiaEstancia.back()->DIA = D(2027, 5, d);
      linea.PreciosDiaEstancia.back()->PRECIO = 100;
      linea.PreciosDiaEstancia.back()->TOTAL_OFERTA = 5;
      linea.PreciosDiaSuplemento.push_back(std::make_unique<TPrecioDiaSuplementoDetalle>());
      linea.PreciosDiaSuplemento.back()->DIA = D(2027, 5, d);
      linea.PreciosDiaSuplemento.back()->PRECIO = 10;
      linea.PreciosDiaSuplemento.back()->CANTIDAD_DIA = 2;
    }
    // The percentages apply to the full prices, before offers: 10 % of 200 is 20 and 50 % of 40 is
    // 20. Taking the 10 of offers off first would give 19 and a base of 191.
    linea.DTO_ESTANCIA = 10;
    linea.DTO_SUPLEMENTOS = 50;
    // The reservation refers to this customer, so flags that a test sets later count in the
    // calculation.
    reserva.SetCliente(&cliente);
  }
  TCliente cliente;
};

TEST_F(LineTotalsTest, VatExemptionAndSurcharge) {
  // Without a settings store the stay VAT code is 10: 10 % VAT, 1.4 % surcharge.
  struct Case {
    const char* name;
    int32_t codigo;
    bool exento, recargoCliente, recargoSerie, facturada, sinReserva;
    double poriva, porrec;
  };
  // The surcharge needs a reservation and comes from either the series or the customer. Exemption
  // also needs a customer code other than 0. An invoiced line disregards the exemption and keeps
  // 21 and 5.2, so its total is 190 + 39.90 + 9.88 = 239.78.
  const Case cases[] = {
      {"customer without flags: VAT, no surcharge", 5, false, false, false, false, false, 10, 0},
      {"exempt customer", 5, true, false, false, false, false, 0, 0},
      {"a customer with code 0 is never exempt", 0, true, false, false, false, false, 10, 0},
      {"series with surcharge, customer without", 0, false, false, true, false, false, 10, 1.4},
      {"customer with surcharge", 5, false, true, false, false, false, 10, 1.4},
      {"invoiced line keeps its stored percentages", 5, true, false, false, true, false, 21, 5.2},
      {"no reservation: neither exempt nor surcharge", 5, true, true, true, false, true, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cliente.CLIENTE_ = c.codigo;
    cliente.EXENTOIVA = c.exento;
    cliente.CONRECARGO = c.recargoCliente;
    reserva.GetSerie()->SetConRecargo(c.recargoSerie);
    linea.Reserva = c.sinReserva ? nullptr : &reserva;
    linea.FACTURADA = c.facturada;
    // Set anew for each case because the calculation overwrites them. They differ from 10 and 1.4,
    // so a kept percentage can be told from a computed one.
    linea.PORIVA_ESTANCIA = 21;
    linea.PORREC_ESTANCIA = 5.2;
    linea.CalcularTotales(*q);
    EXPECT_DOUBLE_EQ(linea.IMPDTO_ESTANCIA, 40);
    EXPECT_DOUBLE_EQ(linea.TOTAL_OFERTAS, 10);
    EXPECT_DOUBLE_EQ(linea.BASE_ESTANCIA, 190);
    EXPECT_DOUBLE_EQ(linea.PORIVA_ESTANCIA, c.poriva);
    EXPECT_DOUBLE_EQ(linea.PORREC_ESTANCIA, c.porrec);
    EXPECT_NEAR(linea.IMPIVA_ESTANCIA, 190 * c.poriva / 100, 1e-9);
    EXPECT_NEAR(linea.IMPREC_ESTANCIA, 190 * c.porrec / 100, 1e-9);
    EXPECT_NEAR(linea.TOTAL, 190 * (1 + (c.poriva + c.porrec) / 100), 1e-9);
  }
}

// The setting names code 77, which has no VAT row; the outcome is zero rates, not an error.
TEST_F(LineTotalsTest, StayVatCodeWithoutRowGivesZeroRates) {
  TempDir dir;
  // Storage, configuration and context are declared in the order in which each uses the one
  // before, so they are destroyed in reverse.
  TDBSettingsStorage storage(db.tr);
  TConfigAlmacen config(dir.File("QEWA.ini"), nullptr, &storage);
  FakeSvcContext contexto;
  contexto.config = &config;
  SetSvcContext(&contexto);  // until contexto ends
  // Works whether or not the setting already has a row, and comes before the calculation that
  // reads it.
  db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'IVAEstancia', '77') "
          "MATCHING (SECTION, OPTIONNAME)");
  cliente.CLIENTE_ = 5;
  // With a surcharge customer, a surcharge of 0 can only come from the missing VAT row.
  cliente.CONRECARGO = true;
  linea.CalcularTotales(*q);
  EXPECT_EQ(linea.PORIVA_ESTANCIA, 0);
  EXPECT_EQ(linea.PORREC_ESTANCIA, 0);
  EXPECT_DOUBLE_EQ(linea.TOTAL, 190);
}

// A charge's own discount of 0 counts as none given, so the line's 15 % replaces it; any other
// value stays. Charges from the point of sale keep their 0.
TEST_F(LineTotalsTest, ChargesTakeTheLineDiscountAndAddUp) {
  struct Cargo {
    char facturable;
    bool tpv;
    double dto;
    double dtoTras;
  };
  const Cargo cargos[] = {
      {'S', false, 0, 15},  // takes the line's discount
      {'S', false, 3, 3},   // keeps its own
      {'A', true, 0, 0},    // from the point of sale: never
      {'N', false, 0, 0},   // not billable: skipped entirely
  };
  linea.DTO_GASTOS = 15;
  for (const Cargo& c : cargos) {
    linea.Gastos.push_back(std::make_unique<TGastoReserva>());
    linea.Gastos.back()->facturable = c.facturable;
    linea.Gastos.back()->TPV = c.tpv;
    linea.Gastos.back()->dto = c.dto;
    linea.Gastos.back()->precio = 100;
  }
  linea.CalcularTotales(*q);
  // Charges were added in the order of the table, so one index serves both lists.
  for (size_t i = 0; i < std::size(cargos); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(linea.Gastos[i]->dto, cargos[i].dtoTras);
  }
  // 85 + 97 + 100; the charge that is not billable is neither computed nor counted.
  EXPECT_DOUBLE_EQ(linea.BASE_GASTOS, 282);
  // 15 from the first charge and 3 from the second.
  EXPECT_DOUBLE_EQ(linea.IMPDTO_GASTOS, 18);
  EXPECT_EQ(linea.Gastos[3]->base, 0);
  EXPECT_DOUBLE_EQ(linea.BASE_TOTAL, 190 + 282);
  // The line discounts of 40 and the charge discounts of 18 make 58. The 10 taken off by offers is
  // kept apart in TOTAL_OFERTAS and is not part of this sum.
  EXPECT_DOUBLE_EQ(linea.TOTALDTO, 40 + 18);
}

}  // namespace
