// Fixed lists and geography of the booking site, called over HTTPS on the
// real server class, on a database of each schema generation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "api_test_server.h"

namespace {

using api_test::ApiServer;
using api_test::Lines;
using api_test::ResultText;
using Strings = std::vector<std::string>;

// The order counts, since the answers are compared as whole lists. Both generations open with
// these seven texts.
const char* const kSevenDocuments[] = {
    "NIF - D",
    "CIF",
    "Permiso de conducir - C",
    "Pasaporte - P",
    "Carta o documento de identidad - I",
    "Permiso de residencia espa\xC3\xB1ol - N",
    "Permiso de residencia de un pa\xC3\xADs de la UE - X",
};

// One run of the parameterised suite. `businessObjects` picks the expected answers and the rows
// inserted, so it has to agree with `kind`: true for the schema whose provinces need a country,
// otherwise the insert of province 99 would break that key.
struct Generation {
  const char* name;
  schema::Kind kind;
  bool businessObjects;
};
// Shown in test listings by name instead of as raw bytes.
void PrintTo(const Generation& g, std::ostream* os) { *os << g.name; }

// The geography both generations are given: unsorted inserts, a country name
// with "--", one with "/", a country with two provinces; in the older
// generation also a province without country (the newer one's key needs it).
void SetGeography(TestDb& db, bool businessObjects) {
  // Provinces go first when deleting and last when inserting, because their rows point to
  // countries and regions. Names such as "Espa\xC3\xB1" "a" are split in two literals because a
  // hex escape takes every hex digit that follows: unsplit, the "a" would be read as part of the
  // escape.
  for (const char* sql : {
           "DELETE FROM PROVINCIA",
           "DELETE FROM AUTONOMIA",
           "DELETE FROM PAIS",
           "INSERT INTO PAIS (PAIS_, PAIS) VALUES (724, 'Espa\xC3\xB1"
           "a')",
           "INSERT INTO PAIS (PAIS_, PAIS) VALUES (999, 'Tierra--de nadie')",
           "INSERT INTO PAIS (PAIS_, PAIS) VALUES (70, 'Bosnia/Herzegovina')",
           "INSERT INTO PAIS (PAIS_, PAIS) VALUES (250, 'Francia')",
           "INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA) VALUES (13, 'Comunidad de Madrid')",
           "INSERT INTO AUTONOMIA (AUTONOMIA_, AUTONOMIA) VALUES (1, 'Andaluc\xC3\xAD"
           "a')",
           "INSERT INTO PROVINCIA (PROVINCIA_, PROVINCIA, PAIS_, AUTONOMIA_) VALUES (29, 'M\xC3\xA1laga', 724, 1)",
           "INSERT INTO PROVINCIA (PROVINCIA_, PROVINCIA, PAIS_, AUTONOMIA_) VALUES (8, 'Barcelona', 724, NULL)",
       })
    db.Exec(sql);
  // Code 99 sorts after 8 and 29, so the older generation's expected province lists only gain a
  // last entry.
  if (!businessObjects)
    db.Exec(
        "INSERT INTO PROVINCIA (PROVINCIA_, PROVINCIA, PAIS_, AUTONOMIA_) VALUES (99, 'Sin pa\xC3\xADs', NULL, NULL)");
  // Other transactions don't see these rows until they are committed.
  db.tr.Commit();
}

// Each test gets its own server and database, so one that empties a table, as the regions test
// does, can't disturb another.
class BookingListsTest : public ::testing::TestWithParam<Generation> {
 protected:
  void SetUp() override {
    // Copied to a local and captured by value, so the callback depends on neither the fixture nor
    // this frame.
    const bool bo = GetParam().businessObjects;
    api_ = std::make_unique<ApiServer>(GetParam().kind, [bo](TestDb& db) { SetGeography(db, bo); });
  }
  bool BusinessObjects() const { return GetParam().businessObjects; }

  std::unique_ptr<ApiServer> api_;
};

// The two further types of the newer generation are expected after the seven, not sorted among
// them.
TEST_P(BookingListsTest, DocumentTypesAreSevenInTheOlderGenerationAndNineWithBusinessObjects) {
  Strings expected(std::begin(kSevenDocuments), std::end(kSevenDocuments));
  if (BusinessObjects()) {
    expected.push_back("Otro documento probatorio");
    expected.push_back("No censado");
  }
  EXPECT_EQ(Lines(api_->Get("GetTiposDocumentosIdentidad")), expected);

  // Built by hand and compared as text, so member order and the absence of spaces are checked too.
  // None of these names holds a quote, a backslash or a slash, so they can be joined without
  // escaping.
  std::string json = "{\"TIPOS_DOCUMENTO_IDENTIDAD\":[";
  for (size_t i = 0; i < expected.size(); ++i)
    json += std::string(i ? "," : "") + "{\"TIPO_DOCUMENTO_IDENTIDAD\":\"" + expected[i] + "\"}";
  json += "]}";
  EXPECT_EQ(ResultText(api_->Get("GetTiposDocumentosIdentidadJSON")), json);
}

TEST_P(BookingListsTest, CardTypesAreTheFourFixedOnes) {
  EXPECT_EQ(Lines(api_->Get("GetTiposTarjeta")), (Strings{"4B", "American Express", "Master Card", "Visa"}));
  EXPECT_EQ(ResultText(api_->Get("GetTiposTarjetaJSON")),
            R"({"TIPOS_TARJETA":[{"TIPO_TARJETA":"4B"},{"TIPO_TARJETA":"American Express"},)"
            R"({"TIPO_TARJETA":"Master Card"},{"TIPO_TARJETA":"Visa"}]})");
}

// The rows went in as 724, 999, 70, 250 and must come out as 70, 250, 724, 999. That is numeric
// order: sorted as text, 250 would come before 70. Country 724 has two provinces and the others
// none, so a join with provinces that repeated or dropped countries would show here.
TEST_P(BookingListsTest, CountriesOnceEachInCodeOrderAndTheJsonCutsAtTheFirstSeparator) {
  EXPECT_EQ(Lines(api_->Get("GetPaises")), (Strings{"70--Bosnia/Herzegovina", "250--Francia",
                                                    "724--Espa\xC3\xB1"
                                                    "a",
                                                    "999--Tierra--de nadie"}));
  // "999--Tierra--de nadie" splits into code 999 and name "Tierra--de nadie": only the first "--"
  // separates. The slash of "Bosnia/Herzegovina" is escaped as "\/", while accented letters stay
  // as plain UTF-8 bytes.
  EXPECT_EQ(ResultText(api_->Get("GetPaisesJSON")),
            "{\"PAISES\":[{\"CODIGO_PAIS\":\"70\",\"NOMBRE_PAIS\":\"Bosnia\\/Herzegovina\"},"
            "{\"CODIGO_PAIS\":\"250\",\"NOMBRE_PAIS\":\"Francia\"},"
            "{\"CODIGO_PAIS\":\"724\",\"NOMBRE_PAIS\":\"Espa\xC3\xB1"
            "a\"},"
            "{\"CODIGO_PAIS\":\"999\",\"NOMBRE_PAIS\":\"Tierra--de nadie\"}]}");
}

// Province 29 was inserted before 8, and text order would also put it first, so only a numeric
// sort passes. Barcelona has no region and must still be listed.
TEST_P(BookingListsTest, ProvincesInCodeOrderWithTheirCountryAndAnEmptyOneWhenMissing) {
  Strings lines{"8--Barcelona", "29--M\xC3\xA1laga"};
  std::string json =
      "{\"PROVINCIAS\":[{\"CODIGO_PROVINCIA\":\"8\",\"NOMBRE_PROVINCIA\":\"Barcelona\",\"PAIS_\":\"724\"},"
      "{\"CODIGO_PROVINCIA\":\"29\",\"NOMBRE_PROVINCIA\":\"M\xC3\xA1laga\",\"PAIS_\":\"724\"}";
  // The missing country shows only in the JSON, as an empty string rather than null or an absent
  // member; the text line carries just code and name.
  if (!BusinessObjects()) {
    lines.push_back("99--Sin pa\xC3\xADs");
    json += ",{\"CODIGO_PROVINCIA\":\"99\",\"NOMBRE_PROVINCIA\":\"Sin pa\xC3\xADs\",\"PAIS_\":\"\"}";
  }
  json += "]}";
  EXPECT_EQ(Lines(api_->Get("GetProvincias")), lines);
  EXPECT_EQ(ResultText(api_->Get("GetProvinciasJSON")), json);
}

TEST_P(BookingListsTest, RegionsInCodeOrderAndAnEmptyTableGivesAnEmptyArray) {
  EXPECT_EQ(Lines(api_->Get("GetAutonomias")), (Strings{"1--Andaluc\xC3\xAD"
                                                        "a",
                                                        "13--Comunidad de Madrid"}));
  EXPECT_EQ(ResultText(api_->Get("GetAutonomiasJSON")),
            "{\"AUTONOMIAS\":[{\"CODIGO_AUTONOMIA\":\"1\",\"NOMBRE_AUTONOMIA\":\"Andaluc\xC3\xAD"
            "a\"},"
            "{\"CODIGO_AUTONOMIA\":\"13\",\"NOMBRE_AUTONOMIA\":\"Comunidad de Madrid\"}]}");

  // Nothing is kept between calls: what is committed meanwhile shows at the next one.
  api_->Db().Exec("DELETE FROM AUTONOMIA");
  // Province 29 still names region 1 at this point, so the test relies on the schema accepting the
  // delete.
  api_->Db().tr.Commit();
  EXPECT_EQ(Lines(api_->Get("GetAutonomias")), Strings{});
  EXPECT_EQ(ResultText(api_->Get("GetAutonomiasJSON")), R"({"AUTONOMIAS":[]})");
  // Position 1 is right after the opening brace, and "[{" means the array has at least one
  // element: emptying the regions leaves the countries in place.
  EXPECT_EQ(ResultText(api_->Get("GetPaisesJSON")).find("\"PAISES\":[{"), 1u);
}

// The reference answers are read before any thread starts; then 4 threads make 10 rounds of 2
// calls, 80 answers in all, each compared whole.
TEST_P(BookingListsTest, ConcurrentSessionsEachGetWholeAnswers) {
  const std::string provinces = ResultText(api_->Get("GetProvinciasJSON"));
  const Strings countries = Lines(api_->Get("GetPaises"));
  // Shared by the threads, hence atomic; they only count mismatches, and the one assertion runs on
  // the main thread.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // An exception leaving a thread's function would end the whole test program. Here it counts
      // as one wrong answer and ends that thread's remaining rounds.
      try {
        rest_test::Client client(api_->Server().Port());
        for (int i = 0; i < 10; ++i) {
          if (ResultText(client.Send("GET", "/cloud/service/TCorvanaSvc/GetProvinciasJSON")) != provinces) ++wrong;
          if (Lines(client.Send("GET", "/cloud/service/TCorvanaSvc/GetPaises")) != countries) ++wrong;
        }
      } catch (const std::exception&) {
        ++wrong;
      }
    });
  }
  // Joining comes before the count is read and before the locals the threads hold by reference go
  // away.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The generation's name becomes the suffix of each test's name, so it must be unique and made of
// characters googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Generations, BookingListsTest,
                         ::testing::Values(Generation{"Older", schema::Kind::HotelV4, false},
                                           Generation{"BusinessObjects", schema::Kind::Hotel, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Transport: envelope, errors, sessions ---------------------------------

TEST(BookingListsRest, AStringListTravelsInTheMarshalledEnvelope) {
  ApiServer api(schema::Kind::Hotel);
  rest_test::Reply r = api.Get("GetTiposTarjeta");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.content_type, "application/json");
  // The ids number the objects in the order they are written: the list is 1 and its items are 2 to
  // 5. The whole body is compared, so a changed member order fails as well.
  EXPECT_EQ(r.body,
            R"({"result":[{"type":"DBXJSONReflect.TSerStringList","id":1,"fields":{"FSerStringItemList":[)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":2,"fields":{"FString":"4B","FObject":null}},)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":3,"fields":{"FString":"American Express","FObject":null}},)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":4,"fields":{"FString":"Master Card","FObject":null}},)"
            R"({"type":"DBXJSONReflect.TSerStringItem","id":5,"fields":{"FString":"Visa","FObject":null}}],)"
            R"("FSorted":false,"FDuplicates":"dupIgnore","FCaseSensitive":false}}]})");
  // A JSON method's text travels as a JSON string.
  EXPECT_EQ(api.Get("GetTiposTarjetaJSON").body,
            R"({"result":["{\"TIPOS_TARJETA\":[{\"TIPO_TARJETA\":\"4B\"},{\"TIPO_TARJETA\":\"American Express\"},)"
            R"({\"TIPO_TARJETA\":\"Master Card\"},{\"TIPO_TARJETA\":\"Visa\"}]}"]})");
}

TEST(BookingListsRest, UnknownMethodsAre404) {
  ApiServer api(schema::Kind::Hotel);
  // An unknown name, a known one in the wrong case and an empty one: method names are matched
  // case-sensitively.
  for (const char* path : {"GetPaisesXML", "getpaises", ""}) {
    SCOPED_TRACE(path);
    rest_test::Reply r = api.Get(path);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(nlohmann::json::parse(r.body).at("error").is_string()) << r.body;
  }
}

// A read that fails answers a 500 naming what could not be read, never the
// database's message, which stays in the method's log line.
TEST(BookingListsRest, ADatabaseErrorIs500NamingTheListAndTheCauseIsLogged) {
  // PROVINCIA is dropped in every case, so the status tells whether a method reads that table. The
  // empty message of the 200 case is never compared.
  struct Case {
    schema::Kind kind;
    const char* path;
    int status;
    const char* message;
  } cases[] = {
      {schema::Kind::HotelV4, "GetProvincias", 500, "Error leyendo las provincias"},
      {schema::Kind::HotelV4, "GetProvinciasJSON", 500, "Error leyendo las provincias"},
      {schema::Kind::HotelV4, "GetPaises", 200, ""},  // the older generation reads PAIS alone
      {schema::Kind::Hotel, "GetProvincias", 500, "Error leyendo las provincias"},
      {schema::Kind::Hotel, "GetPaises", 500,
       "Error leyendo los pa\xC3\xADses"},  // countries come with their provinces
      {schema::Kind::Hotel, "GetPaisesJSON", 500, "Error leyendo los pa\xC3\xADses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.kind == schema::Kind::Hotel ? " (business objects)" : " (older)"));
    ApiServer api(c.kind, [](TestDb& db) {
      db.Exec("DROP TABLE PROVINCIA");
      db.tr.Commit();
    });
    rest_test::Reply r = api.Get(c.path);
    // A wrong status ends the whole test here, before the body is parsed for an "error" member it
    // may not have.
    ASSERT_EQ(r.status, c.status) << r.body;
    if (c.status == 500) {
      const std::string message = nlohmann::json::parse(r.body).at("error").get<std::string>();
      EXPECT_EQ(message, c.message);
      bool cause = false;
      bool transport = false;
      // Two separate level 2 lines are looked for: one starting with the answer's message and
      // going on to mention the table, and one that is exactly the server's prefix plus that
      // message, with no database text.
      for (const auto& [level, text] : api.Log().Lines()) {
        cause =
            cause || (level == 2 && text.rfind(message + ": ", 0) == 0 && text.find("PROVINCIA") != std::string::npos);
        transport = transport || (level == 2 && text == "Error del servidor: " + message);
      }
      EXPECT_TRUE(cause) << message;
      EXPECT_TRUE(transport) << message;
    }
    // The failed call leaves nothing behind: the next one works.
    EXPECT_EQ(api.Get("GetAutonomias").status, 200);
  }
}

TEST(BookingListsRest, ASessionStartsWithoutPragmaAndContinuesWithIt) {
  ApiServer api(schema::Kind::HotelV4);
  rest_test::Reply first = api.Get("GetTiposTarjeta");
  const std::string id = rest_test::SessionOf(first.pragma);
  // Stops here if there is no id, since the comparisons below would mean nothing with an empty
  // one.
  ASSERT_FALSE(id.empty()) << first.pragma;
  EXPECT_NE(first.pragma.find("dssessionexpires=2400000"), std::string::npos) << first.pragma;

  rest_test::Reply again = api.Get("GetPaises");  // sends the session's Pragma
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(rest_test::SessionOf(again.pragma), id);

  rest_test::Reply fresh = api.GetWith("GetPaises", {});
  EXPECT_EQ(fresh.status, 200);
  const std::string other = rest_test::SessionOf(fresh.pragma);
  EXPECT_FALSE(other.empty());
  EXPECT_NE(other, id);

  // An id the server doesn't know is no error: the call is answered, but the session reported back
  // doesn't take the client's id.
  rest_test::Reply unknown = api.GetWith("GetPaises", {rest_test::SessionHeader("no-such-session")});
  EXPECT_EQ(unknown.status, 200);
  EXPECT_NE(rest_test::SessionOf(unknown.pragma), "no-such-session");
}

}  // namespace
