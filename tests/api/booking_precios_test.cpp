// Prices of a booking line for the booking site, called over HTTPS on the real
// server class: the older generation's amounts as texts and JSON (its rules
// night by night are tested with the class, tests/hotel/precio_web_v4_test.cpp),
// the newer one through the rate objects, and the whole-booking JSON pricing;
// the statements a newer-generation price runs when nothing has changed, and
// the stay VAT setting as it changes.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/stringsutils.h"
#include "platform/datetime.h"
#include "platform/formats.h"
#include "sentencias_ejecutadas.h"
#include "support/older_rates.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

// One price question; the seven supplement wishes all carry `wish`.
struct Stay {
  // The case tables below fill these members by position, so their order must not change. It is
  // not the order of the URL, where cantNino comes before ninos. Dates are yyyy-mm-dd texts, and
  // `out` is the departure day, which is not a night of the stay.
  std::string tipo, regimen, in, out, tarifa, reserva;
  int ninos = 0;
  int adultos = 2;
  int cantNino = 0;
  std::string wish = "N";
};

// The values are put into the path as they are, without encoding, so the codes used in a Stay must
// hold no slash, space or other character with a meaning in a URL.
std::string PricePath(const std::string& method, const Stay& s) {
  std::string path = method + "/" + s.tipo + "/" + s.regimen + "/" + s.in + "/" + s.out;
  for (int i = 0; i < 7; ++i) path += "/" + s.wish;
  return path + "/" + std::to_string(s.cantNino) + "/" + std::to_string(s.ninos) + "/" + std::to_string(s.adultos) +
         "/" + s.tarifa + "/" + s.reserva;
}

// A status other than 200 marks the test as failed but does not stop it. The raw body is returned
// then, so the caller's comparison fails too and prints what the server said.
std::string Price(ApiServer& api, const std::string& method, const Stay& s) {
  rest_test::Reply r = api.Get(PricePath(method, s));
  EXPECT_EQ(r.status, 200) << r.body;
  return r.status == 200 ? ResultText(r) : r.body;
}

// Eight amounts, in the order of the JSON fields expected below: PRECIO_ESTANCIA, SUPLETORIO,
// USO_INDIVIDUAL, CUNA, MASCOTA, 3_HUESPED, 4_HUESPED and NINO. This is also the whole answer when
// a stay cannot be sold or its rate is unknown.
const char* const kZeros = "0,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00";

// ---- Older generation --------------------------------------------------------

class OlderPricesTest : public ::testing::Test {
 protected:
  // GoogleTest builds the fixture anew for each test, so every TEST_F starts with its own server,
  // seed and log.
  ApiServer api_{schema::Kind::HotelV4, older_rates::OlderRates};
};

// Rates 10 and 11 must agree on both amounts, base 100 and final 110, which are 10 % apart, as are
// 5,00 and 5,50 for the cot. The wishes S, N and x and the child counts 0 to 3 are spread over the
// cases to show that none of them moves an amount.
TEST_F(OlderPricesTest, BaseAndFinalTakeTheCompanyVatOffOrOnAndTheWishesChangeNothing) {
  struct Case {
    const char* method;
    const char* tarifa;
    const char* wish;
    int cantNino;
    const char* expected;
  } cases[] = {
      {"CalcularPrecioBaseDetalle", "10", "S", 0, "100,00--20,00--30,00--5,00--0,00--0,00--0,00--10,00"},
      {"CalcularPrecioFinalDetalle", "10", "N", 3, "110,00--22,00--33,00--5,50--0,00--0,00--0,00--11,00"},
      {"CalcularPrecioBaseDetalle", "11", "x", 1, "100,00--20,00--30,00--5,00--0,00--0,00--0,00--10,00"},
      {"CalcularPrecioFinalDetalle", "11", "S", 2, "110,00--22,00--33,00--5,50--0,00--0,00--0,00--11,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " rate " + c.tarifa);
    Stay s{"DBL", "SA", "2028-03-06", "2028-03-07", c.tarifa, "2028-01-01"};
    s.wish = c.wish;
    s.cantNino = c.cantNino;
    EXPECT_EQ(Price(api_, c.method, s), c.expected);
  }
  // The JSON twins: the same amounts as numbers.
  Stay s{"DBL", "SA", "2028-03-06", "2028-03-07", "10", "2028-01-01"};
  // As JSON numbers the amounts lose the padding of the texts: 5,50 becomes 5.5 and 22,00 becomes
  // 22. The amounts come as one object inside an array.
  EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalleJSON", s),
            R"({"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":110,"PRECIO_SUPLETORIO":22,"PRECIO_USO_INDIVIDUAL":33,)"
            R"("PRECIO_CUNA":5.5,"PRECIO_MASCOTA":0,"PRECIO_3_HUESPED":0,"PRECIO_4_HUESPED":0,"PRECIO_NINO":11}]})");
  EXPECT_EQ(Price(api_, "CalcularPrecioBaseDetalleJSON", s),
            R"({"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":100,"PRECIO_SUPLETORIO":20,"PRECIO_USO_INDIVIDUAL":30,)"
            R"("PRECIO_CUNA":5,"PRECIO_MASCOTA":0,"PRECIO_3_HUESPED":0,"PRECIO_4_HUESPED":0,"PRECIO_NINO":10}]})");
}

TEST_F(OlderPricesTest, AnUnknownRateGivesZerosRightAfterAnotherAndARateCodeThatIsNoIntegerFails) {
  const Stay known{"DBL", "SA", "2028-03-06", "2028-03-07", "11", "2028-01-01"};
  Stay unknown = known;
  unknown.tarifa = "999";
  // The known rate has to give real amounts first. Otherwise the zeros of the next call would not
  // show that nothing is left over from the rate priced just before.
  ASSERT_NE(Price(api_, "CalcularPrecioFinalDetalle", known), kZeros);
  EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalle", unknown), kZeros);
  EXPECT_EQ(Price(api_, "CalcularPrecioBaseDetalleJSON", unknown),
            R"({"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":0,"PRECIO_SUPLETORIO":0,"PRECIO_USO_INDIVIDUAL":0,)"
            R"("PRECIO_CUNA":0,"PRECIO_MASCOTA":0,"PRECIO_3_HUESPED":0,"PRECIO_4_HUESPED":0,"PRECIO_NINO":0}]})");

  // A code that is an integer but names no rate is answered with zeros; one that cannot be read as
  // an integer is an error, answered with status 500 and a JSON body whose "error" names the bad
  // text.
  Stay wrong = known;
  wrong.tarifa = "abc";
  rest_test::Reply r = api_.Get(PricePath("CalcularPrecioBaseDetalle", wrong));
  // The test stops here on another status, because parsing a body without an "error" field would
  // throw and hide what was really answered.
  ASSERT_EQ(r.status, 500) << r.body;
  const std::string message = nlohmann::json::parse(r.body).at("error").get<std::string>();
  EXPECT_NE(message.find("abc"), std::string::npos) << message;
  bool logged = false;
  // The log must carry the same message the client got, behind a fixed prefix and at level 2.
  for (const auto& [level, text] : api_.Log().Lines())
    logged = logged || (level == 2 && text == "Error del servidor: " + message);
  EXPECT_TRUE(logged);
}

// ---- Newer generation ----------------------------------------------------------

// The seeded rate STD (DOB SA 80 and IND SA 50 a night in 2027, the offer
// 3-for-2 from 2027-01-07 to 03-31) with day prices for the supplements S
// (extra bed, 20) and N (child, 10) in April for DOB and IND, IND having no
// price on 2027-04-06, STD closed for IND on 2027-04-20 and selling DOB
// arrivals on 2027-04-24 for 3 nights at least; the stay VAT code 10 is 10 %. Every article sells at
// 10 (PARKING at 21 % VAT), so a look-up that matched any other row would show.
void NewerRates(TestDb& db) {
  // Asks the Firebird system tables whether the article table already has the TARIFA1 column,
  // since adding a column that exists would fail.
  auto q = db.Query();
  q->SQL.Add("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='ARTICULO' AND "
             "RDB$FIELD_NAME='TARIFA1'");
  q->Open();
  const bool conTarifa1 = q->FieldByName("N").AsInteger() > 0;
  q->Close();
  if (!conTarifa1) {
    db.Exec("ALTER TABLE ARTICULO ADD TARIFA1 DOUBLE PRECISION");
    // Firebird makes a new column usable only once the ALTER is committed, and the first statement
    // of the list below writes to it.
    db.tr.Commit();
  }
  // The order matters: the day prices are selected from SUPLEMENTO, so S and N must be inserted
  // before. The recursive query gives the 30 days of April, which with two room types and two
  // supplements makes 120 rows. No other month gets supplement prices here, so those amounts are
  // zero outside April.
  for (
      const char* sql : {
          "UPDATE ARTICULO SET TARIFA1=10",
          "INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('S', 'Supletoria')",
          "INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('N', 'Nino')",
          "INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO) "
          "WITH RECURSIVE D (DIA) AS (SELECT CAST('2027-04-01' AS DATE) FROM RDB$DATABASE "
          "UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CAST('2027-04-30' AS DATE)) "
          "SELECT 'STD', T.TIPOHABITACION_, 'SA', S.SUPLEMENTO_, D.DIA, CASE S.SUPLEMENTO_ WHEN 'S' THEN 20 ELSE 10 END "
          "FROM D CROSS JOIN TIPOHABITACION T CROSS JOIN SUPLEMENTO S "
          "WHERE T.TIPOHABITACION_ IN ('DOB', 'IND') AND S.SUPLEMENTO_ IN ('S', 'N')",
          "DELETE FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='STD' AND TIPOHABITACION_='IND' AND "
          "DIA='2027-04-06'",
          "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, TARIFA_CERRADA) "
          "VALUES ('STD', 'IND', '2027-04-20', 'C')",
          "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA) "
          "VALUES ('STD', 'DOB', '2027-04-24', 3)",
      })
    db.Exec(sql);
  db.tr.Commit();
}

class NewerPricesTest : public ::testing::Test {
 protected:
  ApiServer api_{schema::Kind::Hotel, NewerRates};
};

// Amounts are day prices added up: three DOB nights give 3 x 80 = 240, the extra bed 3 x 20 = 60
// and the child 3 x 10 = 30, and VAT at 10 % makes them 264, 66 and 33. The child amount stays 33
// with two children wished, so it is not multiplied by the count.
TEST_F(NewerPricesTest, TheLinePricesItselfFromTheRateWithOffersAndFinalAddsTheStayVat) {
  // There are two kinds of zero. A night without a price clears the stay but leaves the
  // supplements, 60 and 30. A stay the rate does not sell, being closed, too short or withdrawn,
  // clears all eight amounts. In February three nights cost two, 2 x 80 = 160. Leaving on 12-31 is
  // accepted, since that closed day is not slept on.
  struct Case {
    const char* what;
    const char* method;
    Stay stay;
    const char* expected;
  } cases[] = {
      {"three April nights",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-04-05", "2027-04-08", "STD", "2027-01-01", 0, 2, 0},
       "240,00--60,00--0,00--0,00--0,00--0,00--0,00--30,00"},
      {"with VAT, two children wished",
       "CalcularPrecioFinalDetalle",
       {"DOB", "SA", "2027-04-05", "2027-04-08", "STD", "2027-01-01", 1, 2, 2},
       "264,00--66,00--0,00--0,00--0,00--0,00--0,00--33,00"},
      {"day prices summing to 200, with VAT",
       "CalcularPrecioFinalDetalle",
       {"IND", "SA", "2027-04-10", "2027-04-14", "STD", "2027-01-01", 0, 1, 1},
       "220,00--88,00--0,00--0,00--0,00--0,00--0,00--44,00"},
      {"a night without price: no stay, the supplements stay",
       "CalcularPrecioBaseDetalle",
       {"IND", "SA", "2027-04-05", "2027-04-08", "STD", "2027-01-01", 0, 1, 1},
       "0,00--60,00--0,00--0,00--0,00--0,00--0,00--30,00"},
      {"three for two in February",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-02-08", "2027-02-11", "STD", "2027-01-01", 0, 2, 0},
       "160,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
      {"withdrawn before the departure",
       "CalcularPrecioFinalDetalle",
       {"DOB", "SA", "2027-09-29", "2027-10-02", "NRF", "2027-01-01", 0, 2, 0},
       kZeros},
      {"a rate code that matches no rate",
       "CalcularPrecioFinalDetalle",
       {"DOB", "SA", "2027-04-05", "2027-04-08", "NOPE", "2027-01-01", 0, 2, 0},
       kZeros},
      // The rate's conditions are the room type's own.
      {"an arrival the rate closes for the type",
       "CalcularPrecioBaseDetalle",
       {"IND", "SA", "2027-04-20", "2027-04-23", "STD", "2027-01-01", 0, 1, 0},
       kZeros},
      {"an arrival the rate closes for another type",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-04-20", "2027-04-23", "STD", "2027-01-01", 0, 2, 0},
       "240,00--60,00--0,00--0,00--0,00--0,00--0,00--30,00"},
      {"shorter than the arrival's minimum stay",
       "CalcularPrecioFinalDetalle",
       {"DOB", "SA", "2027-04-24", "2027-04-26", "STD", "2027-01-01", 0, 2, 0},
       kZeros},
      {"the arrival's minimum stay",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-04-24", "2027-04-27", "STD", "2027-01-01", 0, 2, 0},
       "240,00--60,00--0,00--0,00--0,00--0,00--0,00--30,00"},
      {"a room type that matches no type",
       "CalcularPrecioFinalDetalle",
       {"NOPE", "SA", "2027-04-05", "2027-04-08", "STD", "2027-01-01", 0, 2, 0},
       kZeros},
      // The seed closes STD for DOB on 2027-12-31, and 12-30 has no conditions.
      {"a closed night inside the stay, the arrival without conditions",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-12-30", "2028-01-01", "STD", "2027-01-01", 0, 2, 0},
       kZeros},
      {"arriving on the closed night",
       "CalcularPrecioFinalDetalle",
       {"DOB", "SA", "2027-12-31", "2028-01-01", "STD", "2027-01-01", 0, 2, 0},
       kZeros},
      {"leaving on the closed day",
       "CalcularPrecioBaseDetalle",
       {"DOB", "SA", "2027-12-29", "2027-12-31", "STD", "2027-01-01", 0, 2, 0},
       "160,00--0,00--0,00--0,00--0,00--0,00--0,00--0,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Price(api_, c.method, c.stay), c.expected);
  }
  // Takes the second case by its position, so a case inserted before it would change what is asked
  // here.
  EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalleJSON", cases[1].stay),
            R"({"PRECIOS_DETALLE":[{"PRECIO_ESTANCIA":264,"PRECIO_SUPLETORIO":66,"PRECIO_USO_INDIVIDUAL":0,)"
            R"("PRECIO_CUNA":0,"PRECIO_MASCOTA":0,"PRECIO_3_HUESPED":0,"PRECIO_4_HUESPED":0,"PRECIO_NINO":33}]})");
}

const char* const kPrefijoError = "Error en CalcularPrecioFinalDetalleJSON_V5: ";

// Counts the level-2 lines that start with the prefix; searching from position 0 backwards matches
// only at the very start. The log grows during a test, so callers compare the count before and
// after a call.
int ErrorLines(const ApiServer& api) {
  int n = 0;
  for (const auto& [level, text] : api.Log().Lines())
    if (level == 2 && text.rfind(kPrefijoError, 0) == 0) ++n;
  return n;
}

TEST_F(NewerPricesTest, TheJsonBookingPricesSupplementsAndExtrasWithVatAndAnswersEmptyOnAFailure) {
  // A piece of a JSON object without its braces, completed by each case. One guest count is a text
  // and the other a number, and both must be accepted. NUM_ADULTOS has to stay last, because one
  // of the failing requests is made by cutting this text right before it.
  const std::string stay =
      R"("TARIFA_":"STD","TIPOHAB_":"DOB","REGIMEN_":"SA","FECHAIN":"2027-04-05","FECHAOUT":"2027-04-08",)"
      R"("FECHA_RESERVA":"2027-01-01","NUM_NINOS":"0","NUM_ADULTOS":2)";
  const std::string parking3 = R"("GASTOS":[{"ARTICULO_":"PARKING","CANTIDAD":3}])";
  struct Case {
    const char* what;
    std::string request;
    // When true, the codes asked for are set aside and the answer lists CAMA and CUNA instead.
    // Without the 10 % VAT their 66 and 16.5 are 60 and 15, or 20 and 5 for each of the three
    // nights; the quantity 2 that was asked has no effect.
    bool completo;
    // Tells whether article prices already hold their VAT. PARKING at 10 is then 3 x 10 = 30;
    // otherwise 10 plus 21 % is 12.1, and three make 36.3. The stay is 264 under both settings.
    bool ivaIncPrecios;
    // Unlike a supplement's quantity, which may even be "x", the quantity of an extra does
    // multiply its price. A stay that cannot be sold is answered with the text "[]" in place of
    // each list, and its request may leave out both lists and the guest counts without being an
    // error.
    std::string expected;
  } cases[] = {
      {"completo: the room type's supplements, once each; an extra of 3 x 12.1",
       "{" + stay + R"(,"SUPLEMENTOS":[{"SUPLEMENTO_":"S","CANTIDAD":2},{"SUPLEMENTO_":"N","CANTIDAD":1}],)" +
           parking3 + "}",
       true, false,
       R"({"PRECIOS_DETALLE":{"PRECIO_ESTANCIA":"264","PRECIOS_SUPLEMENTOS":[{"SUPLEMENTO_":"CAMA","PRECIO":"66"},)"
       R"({"SUPLEMENTO_":"CUNA","PRECIO":"16.5"}],"PRECIOS_GASTOS":[{"ARTICULO_":"PARKING","PRECIO":"36.3"}]}})"},
      {"the asked supplements, a quantity that is no integer, a repeated code; prices with VAT",
       "{" + stay + R"(,"SUPLEMENTOS":[{"SUPLEMENTO_":"S","CANTIDAD":"x"},{"SUPLEMENTO_":"S","CANTIDAD":3}],)" +
           parking3 + "}",
       false, true,
       R"({"PRECIOS_DETALLE":{"PRECIO_ESTANCIA":"264","PRECIOS_SUPLEMENTOS":[{"SUPLEMENTO_":"S","PRECIO":"66"},)"
       R"({"SUPLEMENTO_":"S","PRECIO":"66"}],"PRECIOS_GASTOS":[{"ARTICULO_":"PARKING","PRECIO":"30"}]}})"},
      {"no supplements; an unknown article and one holding a quote price 0",
       "{" + stay +
           R"(,"SUPLEMENTOS":[],"GASTOS":[{"ARTICULO_":"NOPE","CANTIDAD":1},)"
           R"({"ARTICULO_":"X' OR '1'='1","CANTIDAD":1}]})",
       false, false,
       R"({"PRECIOS_DETALLE":{"PRECIO_ESTANCIA":"264","PRECIOS_SUPLEMENTOS":[],"PRECIOS_GASTOS":[)"
       R"({"ARTICULO_":"NOPE","PRECIO":"0"},{"ARTICULO_":"X' OR '1'='1","PRECIO":"0"}]}})"},
      {"a rate withdrawn before the departure",
       R"({"TARIFA_":"NRF","TIPOHAB_":"DOB","FECHAIN":"2027-09-29","FECHAOUT":"2027-10-02",)"
       R"("FECHA_RESERVA":"2027-01-01"})",
       false, false, R"({"PRECIOS_DETALLE":{"PRECIO_ESTANCIA":"0","PRECIOS_SUPLEMENTOS":"[]","PRECIOS_GASTOS":"[]"}})"},
      {"a closed night inside the stay, the arrival without conditions",
       R"({"TARIFA_":"STD","TIPOHAB_":"DOB","FECHAIN":"2027-12-30","FECHAOUT":"2028-01-01",)"
       R"("FECHA_RESERVA":"2027-01-01"})",
       false, false, R"({"PRECIOS_DETALLE":{"PRECIO_ESTANCIA":"0","PRECIOS_SUPLEMENTOS":"[]","PRECIOS_GASTOS":"[]"}})"},
  };
  // Sums up the article table in one text: number of rows, lowest and highest price. A row added
  // or removed, or a price moved beyond the common 10, would alter it.
  auto articulos = [this] {
    auto q = api_.Db().Query();
    q->SQL.Add("SELECT COUNT(*) AS N, MIN(TARIFA1) AS MINIMO, MAX(TARIFA1) AS MAXIMO FROM ARTICULO");
    q->Open();
    const std::string resumen = q->FieldByName("N").AsString() + " " + q->FieldByName("MINIMO").AsString() + " " +
                                q->FieldByName("MAXIMO").AsString();
    q->Close();
    // Ends the reading transaction, so that the second summary runs in a new one and sees whatever
    // was committed in between.
    api_.Db().tr.Commit();
    return resumen;
  };
  const std::string antes = articulos();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The setting lives in the running server's configuration and lasts beyond the call, so each
    // case sets it, also when it wants false.
    api_.Config().IvaIncPrecios = c.ivaIncPrecios;
    EXPECT_EQ(ResultText(api_.Get("CalcularPrecioFinalDetalleJSON_V5/" + SegmentoURL(c.request) + "/" +
                                  (c.completo ? "true" : "false"))),
              c.expected);
  }
  // Unknown articles, an unreadable supplement quantity and unsellable stays are ordinary answers
  // and must leave no error line.
  EXPECT_EQ(ErrorLines(api_), 0);

  // The quoted code changed nothing either: the article table is as it was.
  EXPECT_EQ(articulos(), antes);

  // A list left out while the stay does have a price, a guest count in words, a date in
  // day/month/year order, and a text that is not JSON. Each must give an empty object and one
  // error line, not a failed call.
  const std::string failures[] = {
      "{" + stay + R"(,"SUPLEMENTOS":[]})",  // no "GASTOS"
      "{" + stay.substr(0, stay.find("\"NUM_ADULTOS\"")) + R"("NUM_ADULTOS":"dos","SUPLEMENTOS":[],"GASTOS":[]})",
      R"({"TARIFA_":"STD","TIPOHAB_":"DOB","REGIMEN_":"SA","FECHAIN":"05/04/2027","FECHAOUT":"2027-04-08",)"
      R"("FECHA_RESERVA":"2027-01-01","NUM_NINOS":0,"NUM_ADULTOS":2,"SUPLEMENTOS":[],"GASTOS":[]})",
      "hola",
  };
  for (const std::string& request : failures) {
    SCOPED_TRACE(request);
    // Taken again for each request, since the lines of the earlier failures are still in the log.
    const int before = ErrorLines(api_);
    EXPECT_EQ(ResultText(api_.Get("CalcularPrecioFinalDetalleJSON_V5/" + SegmentoURL(request) + "/false")), "{}");
    EXPECT_EQ(ErrorLines(api_), before + 1);
  }
}

// ---- Newer generation, from what is kept ---------------------------------------

// NewerRates, and the rate HOY for the coming month, wherever today is (so
// that what is kept of the database covers it): DOB SA 100 and IND SA 60 a
// night, the extra bed S 20 a night for both, the offer 40 (10 % off DOB
// stays, any day) and a night closed for IND 12 days from today.
void TarifaDesdeHoy(TestDb& db) {
  // The day prices run from today to 30 days ahead, 31 days for two room types, so stays asked at
  // HOY must end within that span. The supplement rows are copied from the stay rows of HOY and
  // must therefore be inserted after them. There are no child prices, so that amount is zero.
  NewerRates(db);
  for (const char* sql : {
           "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB) VALUES ('HOY', 'Desde hoy', 'S')",
           "INSERT INTO PRECIODIA_ESTANCIA (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, DIA, PRECIO) "
           "WITH RECURSIVE D (DIA) AS (SELECT CURRENT_DATE FROM RDB$DATABASE "
           "UNION ALL SELECT DIA + 1 FROM D WHERE DIA < CURRENT_DATE + 30) "
           "SELECT 'HOY', T.TIPOHABITACION_, 'SA', D.DIA, IIF(T.TIPOHABITACION_='DOB', 100, 60) "
           "FROM D CROSS JOIN TIPOHABITACION T WHERE T.TIPOHABITACION_ IN ('DOB', 'IND')",
           "INSERT INTO PRECIODIA_SUPLEMENTO (TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, SUPLEMENTO_, DIA, PRECIO) "
           "SELECT 'HOY', TIPOHABITACION_, REGIMEN_, 'S', DIA, 20 FROM PRECIODIA_ESTANCIA WHERE TARIFAHOTEL_='HOY'",
           "INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, APLICABLE_LUNES, "
           "APLICABLE_MARTES, APLICABLE_MIERCOLES, APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, "
           "APLICABLE_DOMINGO) VALUES (40, 'Dobles', 'S', 10, 'S', 'S', 'S', 'S', 'S', 'S', 'S')",
           "INSERT INTO OFERTAHOTEL_TIPOSHAB (OFERTAHOTEL_, TIPOHABITACION_) VALUES (40, 'DOB')",
           "INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('HOY', 40)",
           "INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, TARIFA_CERRADA) "
           "VALUES ('HOY', 'IND', CURRENT_DATE + 12, 'C')",
       })
    db.Exec(sql);
  db.tr.Commit();
}

// A stay of `noches` nights arriving `desde` days from today at HOY.
Stay EstanciaHoy(const char* tipo, int desde, int noches) {
  // Adding a number to a TDateTime moves it by that many days. With 10 and 3 the nights are days
  // 10, 11 and 12 from today and the departure is day 13. The booking date is today.
  const TDateTime llegada = Date() + desde;
  return {tipo,
          "SA",
          FormatDateTime("yyyy-mm-dd", llegada),
          FormatDateTime("yyyy-mm-dd", llegada + noches),
          "HOY",
          FormatDateTime("yyyy-mm-dd", Date()),
          0,
          2,
          0};
}

// A read of a change counter: the schema's, where a call's transaction
// starts, or that of what is kept of the database.
bool LeeUnContador(const std::string& texto) {
  // Goes by the text of the statement alone: naming either table, in capitals, is enough to count
  // as a counter read.
  return texto.find("CAMBIOS_ESQUEMA") != std::string::npos || texto.find("CALENDARIO_CAMBIOS") != std::string::npos;
}

class KeptPricesTest : public ::testing::Test {
 protected:
  ApiServer api_{schema::Kind::Hotel, TarifaDesdeHoy};
};

// Once a price has been asked, the same price again reads neither the
// settings nor the rate: only the change counters tell that nothing changed.
TEST_F(KeptPricesTest, APriceWithNothingChangedRunsNoStatementButTheChangeCounters) {
  // The stay on a closed night is here because a price of zero has to be remembered like any
  // other. The case leaving out VAT and the JSON ones show that the four methods work alike.
  const struct {
    const char* what;
    const char* method;
    Stay stay;
  } cases[] = {
      {"with VAT and the offer", "CalcularPrecioFinalDetalle", EstanciaHoy("DOB", 10, 3)},
      {"without VAT", "CalcularPrecioBaseDetalle", EstanciaHoy("IND", 5, 2)},
      {"an arrival on a closed night", "CalcularPrecioFinalDetalleJSON", EstanciaHoy("IND", 12, 3)},
      {"JSON without VAT", "CalcularPrecioBaseDetalleJSON", EstanciaHoy("DOB", 1, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first call may read whatever it needs, so the recording starts only after it and covers
    // the repeated call alone.
    const std::string primera = Price(api_, c.method, c.stay);
    SentenciasEjecutadas::Empezar();
    const std::string otra = Price(api_, c.method, c.stay);
    const std::vector<std::string> textos = SentenciasEjecutadas::Terminar();
    EXPECT_EQ(otra, primera);
    // With nothing recorded the loop below would pass without checking a statement, so an empty
    // list counts as a failure.
    EXPECT_FALSE(textos.empty()) << "not even the counters were noted";
    for (const std::string& texto : textos) EXPECT_TRUE(LeeUnContador(texto)) << texto;
  }
}

// The stay VAT setting written by another program or through the service's
// settings store: the next price takes it, and the one after it being undone
// takes the old one again.
TEST_F(KeptPricesTest, AStayVatSettingChangedShowsInTheNextPrice) {
  // Three DOB nights at 100 less the 10 % offer make 270, which is 297 with VAT at 10 % and 326,70
  // at 21 %. The extra bed, 3 x 20 = 60, is outside the offer and gives 66 and 72,60.
  const Stay stay = EstanciaHoy("DOB", 10, 3);
  const std::string con10 = "297,00--66,00--0,00--0,00--0,00--0,00--0,00--0,00";  // code 10: 10 %
  const std::string con21 = "326,70--72,60--0,00--0,00--0,00--0,00--0,00--0,00";  // code 1: 21 %
  TDBSettingsStorage& ajustes = *api_.Config().GetStorageHotel();
  const struct {
    const char* what;
    // Writes the VAT code and commits it, since a price asked in another transaction cannot see
    // the change before that.
    std::function<void(const char*)> poner;
  } cases[] = {
      {"another program",
       [this](const char* codigo) {
         // Works whether or not the row exists: MATCHING updates the one with this section and
         // option, or inserts it. It is the setting the store below addresses as one path, with a
         // backslash between the two names.
         api_.Db().ExecCommitted(std::string("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                                             "VALUES ('Corvana', 'IVAEstancia', '") +
                                 codigo + "') MATCHING (SECTION, OPTIONNAME)");
       }},
      {"the settings store",
       [&ajustes](const char* codigo) {
         ajustes.StartTransaction();
         ajustes.WriteString("Corvana\\IVAEstancia", codigo);
         ajustes.Commit();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Stops the test if the starting price is wrong, since the change would then prove nothing.
    // The second way of writing relies on the first having put code 10 back.
    ASSERT_EQ(Price(api_, "CalcularPrecioFinalDetalle", stay), con10);
    c.poner("1");
    EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalle", stay), con21);
    // Asked twice on purpose: the first call notices the change, and the second must not fall back
    // to the amount kept from before it.
    EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalle", stay), con21);
    c.poner("10");
    EXPECT_EQ(Price(api_, "CalcularPrecioFinalDetalle", stay), con10);
  }
}

}  // namespace
