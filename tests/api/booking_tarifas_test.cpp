// Boards, web rates and extras of the booking site: the published lists over
// HTTPS on the real server class, on a database of each schema generation;
// the extras and the article price (which other methods call) on the
// functions themselves, on a call made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/booking_frame.h"
#include "api/booking_tarifas.h"
#include "api/jsontext.h"
#include "api_test_server.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using Strings = std::vector<std::string>;

// Returns the date as a quoted SQL literal, ready to splice into a statement: 1 gives tomorrow, -1
// yesterday. Counting from today keeps the withdrawal rules testable on whatever day the tests
// run.
std::string DiaSQL(int desdeHoy) { return '\'' + FormatDateTime("yyyy-mm-dd", Date() + desdeHoy) + '\''; }

// Runs the statements in the given order and commits once at the end, so a leading DELETE clears
// the table before the inserts and other transactions see only the final rows.
void ExecAll(TestDb& db, std::initializer_list<std::string> sqls) {
  for (const std::string& sql : sqls) db.Exec(sql);
  db.tr.Commit();
}

// ---- boards ----------------------------------------------------------------------

// Inserted out of code order: a board with a lower-case and a NULL meal, one
// whose name holds "--".
void SetBoards(TestDb& db) {
  // The DELETE makes the expected lists complete, whatever the table held before. The rows go in
  // as PC, AD, MP and are listed as AD, MP, PC, so insertion order cannot pass for code order.
  ExecAll(db, {"DELETE FROM REGIMEN",
               "INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) "
               "VALUES ('PC', 'Pensi\xC3\xB3n--completa', 'S', 'S', 'S')",
               "INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) "
               "VALUES ('AD', 'Alojamiento y desayuno', 'S', 'N', 'N')",
               "INSERT INTO REGIMEN (REGIMEN_, REGIMEN, DESAYUNO, COMIDA, CENA) "
               "VALUES ('MP', 'Media pensi\xC3\xB3n', 'S', 's', NULL)"});
}

// Both generations read the same three rows and differ in MP: the older one lists the stored 's'
// and an empty field for NULL, the other turns both into N, as only a capital S counts as a meal.
TEST(BookingBoards, MealsAsStoredInTheOlderGenerationAndAsFlagsWithBusinessObjects) {
  struct Case {
    const char* name;
    schema::Kind kind;
    Strings lines;
    const char* mp;  // the JSON object of the board with a lower-case and a NULL meal
  } cases[] = {
      {"older",
       schema::Kind::HotelV4,
       {"AD--Alojamiento y desayuno--S--N--N", "MP--Media pensi\xC3\xB3n--S--s--",
        "PC--Pensi\xC3\xB3n--completa--S--S--S"},
       R"({"REGIMEN_":"MP","NOMBRE_REGIMEN":"Media pensi)"
       "\xC3\xB3"
       R"(n","DESAYUNO":"S","COMIDA":"s","CENA":""})"},
      {"business objects",
       schema::Kind::Hotel,
       {"AD--Alojamiento y desayuno--S--N--N", "MP--Media pensi\xC3\xB3n--S--N--N",
        "PC--Pensi\xC3\xB3n--completa--S--S--S"},
       R"({"REGIMEN_":"MP","NOMBRE_REGIMEN":"Media pensi)"
       "\xC3\xB3"
       R"(n","DESAYUNO":"S","COMIDA":"N","CENA":"N"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ApiServer api(c.kind, SetBoards);
    // The line of PC has six pieces for five keys. In the JSON below, DESAYUNO therefore gets
    // "completa" and the last key, CENA, takes the rest, "S--S".
    EXPECT_EQ(Lines(api.Get("GetRegimenes")), c.lines);
    // The twin cuts at the first four separators: the name with "--" shifts the meals.
    EXPECT_EQ(ResultText(api.Get("GetRegimenesJSON")),
              std::string(R"({"REGIMENES":[{"REGIMEN_":"AD","NOMBRE_REGIMEN":"Alojamiento y desayuno",)"
                          R"("DESAYUNO":"S","COMIDA":"N","CENA":"N"},)") +
                  c.mp +
                  R"(,{"REGIMEN_":"PC","NOMBRE_REGIMEN":"Pensi)"
                  "\xC3\xB3"
                  R"(n","DESAYUNO":"completa",)"
                  R"("COMIDA":"S","CENA":"S--S"}]})");

    // Empties the table under the running server, after both calls have read it: the next calls
    // must show the deletion and not an earlier answer.
    api.Db().Exec("DELETE FROM REGIMEN");
    api.Db().tr.Commit();
    EXPECT_EQ(Lines(api.Get("GetRegimenes")), Strings{});
    EXPECT_EQ(ResultText(api.Get("GetRegimenesJSON")), R"({"REGIMENES":[]})");
  }
}

// ---- web rates -------------------------------------------------------------------

TEST(BookingWebRates, OnlyRatesOfferedOnTheWebAndNotWithdrawnByToday) {
  // Withdrawn today or earlier: gone; tomorrow: still offered; not visible: never.
  ApiServer api(schema::Kind::Hotel, [](TestDb& db) {
    // Each excluded rate fails one condition only: BAR is not visible, HOY and AYER have a
    // withdrawal date that is not later than today. MAN passes because its date is still ahead, WE
    // and STD because they have none.
    ExecAll(db, {"DELETE FROM TARIFA_HOTEL",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('WE', 'Fin de semana--oferta', 'S', NULL)",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('BAR', 'Mostrador', 'N', NULL)",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('HOY', 'Retirada hoy', 'S', " +
                     DiaSQL(0) + ")",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('AYER', 'Retirada ayer', 'S', " +
                     DiaSQL(-1) + ")",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('MAN', 'Se retira ma\xC3\xB1"
                 "ana', 'S', " +
                     DiaSQL(1) + ")",
                 "INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL, VISIBLE_WEB, FECHA_BAJA) "
                 "VALUES ('STD', 'Est\xC3\xA1ndar', 'S', NULL)"});
  });
  // The literal is split after \xB1 because a hex escape takes in the hex digits that follow it;
  // the first a of "ana" would otherwise become part of the escape.
  EXPECT_EQ(Lines(api.Get("GetTarifasWeb")), (Strings{"MAN--Se retira ma\xC3\xB1"
                                                      "ana",
                                                      "STD--Est\xC3\xA1ndar", "WE--Fin de semana--oferta"}));
  // The name keeps its "--": only the first separator cuts.
  EXPECT_EQ(ResultText(api.Get("GetTarifasWebJSON")),
            "{\"TARIFAS\":[{\"TARIFA_\":\"MAN\",\"NOMBRE_TARIFA\":\"Se retira ma\xC3\xB1"
            "ana\"},"
            "{\"TARIFA_\":\"STD\",\"NOMBRE_TARIFA\":\"Est\xC3\xA1ndar\"},"
            "{\"TARIFA_\":\"WE\",\"NOMBRE_TARIFA\":\"Fin de semana--oferta\"}]}");
}

// Rate 1 lacks AVANZADA and rate 2 lacks VISIBLE_WEB, so only 3 and 4 remain.
TEST(BookingWebRates, OlderRatesMustBeBothAdvancedAndVisibleOnTheWeb) {
  ApiServer api(schema::Kind::HotelV4, [](TestDb& db) {
    ExecAll(db,
            {"DELETE FROM TARIFA_CORVANA",
             "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, AVANZADA, VISIBLE_WEB) "
             "VALUES (3, 'Web--avanzada', 'S', 'S')",
             "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, AVANZADA, VISIBLE_WEB) VALUES (1, 'Sencilla', 'N', 'S')",
             "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, AVANZADA, VISIBLE_WEB) VALUES (2, 'Mostrador', 'S', 'N')",
             "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, AVANZADA, VISIBLE_WEB) "
             "VALUES (4, 'Est\xC3\xA1ndar', 'S', 'S')"});
  });
  EXPECT_EQ(Lines(api.Get("GetTarifasWeb")), (Strings{"3--Web--avanzada", "4--Est\xC3\xA1ndar"}));
  EXPECT_EQ(ResultText(api.Get("GetTarifasWebJSON")),
            "{\"TARIFAS\":[{\"TARIFA_\":\"3\",\"NOMBRE_TARIFA\":\"Web--avanzada\"},"
            "{\"TARIFA_\":\"4\",\"NOMBRE_TARIFA\":\"Est\xC3\xA1ndar\"}]}");

  api.Db().Exec("DELETE FROM TARIFA_CORVANA");
  api.Db().tr.Commit();
  EXPECT_EQ(Lines(api.Get("GetTarifasWeb")), Strings{});
  EXPECT_EQ(ResultText(api.Get("GetTarifasWebJSON")), R"({"TARIFAS":[]})");
}

// ---- extras and article prices ---------------------------------------------------

// Articles inserted out of code order; VAT 1 is 21 %, 98 has no row.
void SetArticles(TestDb& db) {
  // Only the code and the name are quoted here; the other arguments go into the statement as SQL
  // text. Callers must bring the quotes themselves, as in "'S'", and pass a bare NULL where there
  // is no value.
  auto art = [](const std::string& codigo, const std::string& iva, const char* tarifa, const char* gasto,
                const char* web, const std::string& baja) {
    return "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, TARIFA1, ART_GASTOHOTEL, ARTWEB, FECHABAJA) "
           "VALUES ('" +
           codigo +
           "', 'Art\xC3\xAD"
           "culo " +
           codigo + "', " + iva + ", " + tarifa + ", " + gasto + ", " + web + ", " + baja + ")";
  };
  // Of these seven articles BICI, CUNA and ZUMO are listed as extras. LAVA is left out because its
  // NULL hotel charge mark is not 'S'. The NULL VAT code of BICI and the 98 of CUNA both give a
  // rate of 0.
  ExecAll(db, {"DELETE FROM ARTICULO", art("ZUMO", "1", "10", "'S'", "1", "NULL"),
               art("CUNA", "98", "7.456", "'S'", "1", "NULL"),   // no VAT row
               art("BICI", "NULL", "5", "'S'", "1", DiaSQL(1)),  // withdrawn tomorrow
               art("TAXI", "1", "30", "'S'", "1", DiaSQL(0)),    // withdrawn today
               art("BAR", "1", "3", "'S'", "0", "NULL"),         // not sold on the web
               art("SPA", "1", "40", "'N'", "1", "NULL"),        // not a hotel charge
               art("LAVA", "1", "8", "NULL", "1", "NULL")});
}

// Calls the functions directly, without a server: they run on a FixtureContext over the test
// database, whose callback collects the log lines in log_, so a test can check both the result and
// what was logged.
class BookingExtras : public ::testing::Test {
 protected:
  BookingExtras() : db_(schema::Kind::Hotel) {
    SetArticles(db_);
    context_ = std::make_unique<api_test::FixtureContext>(
        db_, [this](int nivel, const std::string& texto) { log_.emplace_back(nivel, texto); });
  }
  void SetVatIncluded(bool included) { context_->GetConfigAlmacen()->IvaIncPrecios = included; }
  std::string Extras() {
    auto con = api::CallContext(*context_, nullptr, "").AbrirConexion();
    booking::JsonText j;
    booking::GetGastosJSON_V5(*context_, *con, j);
    return j.Text();
  }
  // The temporary call context and connection last until the full expression ends, so both are
  // still there while the price is read.
  double Price(const std::string& code) {
    return booking::GetPrecioArticulo(*context_, *api::CallContext(*context_, nullptr, "").AbrirConexion(), code);
  }

  // Members are destroyed in reverse order, so context_ goes first, while db_ and the log_ that
  // its callback writes to still exist. Keep context_ last.
  TestDb db_;
  std::vector<std::pair<int, std::string>> log_;  // the methods' log lines
  std::unique_ptr<api_test::FixtureContext> context_;
};

// With VAT added ZUMO costs 10 x 1.21 = 12.1; when prices include it the price stays 10, while the
// rate is still reported as 21. CUNA goes from 7.456 to 7.46 in both cases, so the rounding does
// not depend on the setting.
TEST_F(BookingExtras, HotelChargesSoldOnTheWebInCodeOrderWithVatAddedUnlessPricesIncludeIt) {
  struct Case {
    bool vatIncluded;
    const char* json;
  } cases[] = {
      {false, "[{\"ARTICULO_\":\"BICI\",\"IVA\":0,\"NOMBRE\":\"Art\xC3\xAD"
              "culo BICI\",\"TARIFA1\":5},"
              "{\"ARTICULO_\":\"CUNA\",\"IVA\":0,\"NOMBRE\":\"Art\xC3\xAD"
              "culo CUNA\",\"TARIFA1\":7.46},"
              "{\"ARTICULO_\":\"ZUMO\",\"IVA\":21,\"NOMBRE\":\"Art\xC3\xAD"
              "culo ZUMO\",\"TARIFA1\":12.1}]"},
      {true, "[{\"ARTICULO_\":\"BICI\",\"IVA\":0,\"NOMBRE\":\"Art\xC3\xAD"
             "culo BICI\",\"TARIFA1\":5},"
             "{\"ARTICULO_\":\"CUNA\",\"IVA\":0,\"NOMBRE\":\"Art\xC3\xAD"
             "culo CUNA\",\"TARIFA1\":7.46},"
             "{\"ARTICULO_\":\"ZUMO\",\"IVA\":21,\"NOMBRE\":\"Art\xC3\xAD"
             "culo ZUMO\",\"TARIFA1\":10}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vatIncluded ? "prices include VAT" : "prices without VAT");
    SetVatIncluded(c.vatIncluded);
    EXPECT_EQ(Extras(), c.json);
  }
  EXPECT_TRUE(log_.empty());
}

// Without the IVA table the read fails inside the function, which must not throw: it logs one line
// and leaves valid JSON.
TEST_F(BookingExtras, AFailureIsLoggedAndLeavesAClosedArray) {
  db_.Exec("DROP TABLE IVA");
  db_.tr.Commit();
  EXPECT_EQ(Extras(), "[]");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, 2);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  // The prefix does not contain IVA, so the next check needs the database's own message.
  EXPECT_EQ(log_[0].second.rfind("Error en GetGastosJSON_V5: ", 0), 0u) << log_[0].second;
  EXPECT_NE(log_[0].second.find("IVA"), std::string::npos) << log_[0].second;
}

// An article need not be a web extra to be priced: SPA gives 40 x 1.21 = 48.4. An unknown or empty
// code gives 0 without a log line, and the code with quotes in it, bound as a value, matches no
// article.
TEST_F(BookingExtras, ArticlePriceOfAnyArticleByItsBoundCode) {
  struct Case {
    const char* code;
    bool vatIncluded;
    double price;
  } cases[] = {
      {"ZUMO", false, 12.1},  {"ZUMO", true, 10},
      {"CUNA", false, 7.456},                                 // no VAT row: as stored, not rounded
      {"SPA", false, 48.4},                                   // not a web extra, still priced
      {"NADA", false, 0},     {"ZUMO' OR '1'='1", false, 0},  // a code, never SQL
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.vatIncluded ? " (VAT included)" : ""));
    SetVatIncluded(c.vatIncluded);
    EXPECT_DOUBLE_EQ(Price(c.code), c.price);
  }
  EXPECT_TRUE(log_.empty());
}

// The 0 is the same as for an unknown article; only the log line, which names the code, tells a
// failure from a missing article.
TEST_F(BookingExtras, ArticlePriceFailureIsLoggedWithTheCodeAndGivesZero) {
  db_.Exec("DROP TABLE IVA");
  db_.tr.Commit();
  EXPECT_DOUBLE_EQ(Price("ZUMO"), 0);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, 2);
  EXPECT_EQ(log_[0].second.rfind("Error en GetPrecioArticulo del art\xC3\xAD"
                                 "culo ZUMO: ",
                                 0),
            0u)
      << log_[0].second;
}

}  // namespace
