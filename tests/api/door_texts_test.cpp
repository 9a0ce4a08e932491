// Texts at the door, over HTTPS on the real server class and both schema
// generations: a text its column cannot hold (too long, not UTF-8, a
// character Windows-1252 lacks, a control character) is refused naming the
// field before any statement, never with the database's message, and
// nothing is stored; a stored character that another set lacks breaks no
// other customer's call; and every JSON text escapes the control characters
// a stored text holds. The seeded web customer 900 (marta@example.com,
// "marta2026") answers the normal call after every refusal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "mobile_test_support.h"
#include "older_bookings_fixture.h"
#include "platform/datetime.h"
#include "platform/formats.h"

namespace {

using api_test::ApiServer;
using api_test::ResultInt;
using api_test::ResultText;

// One schema generation that the suite runs on. The tests choose their cases and expected messages
// by businessObjects rather than by kind, so the two must agree: true goes with Hotel, false with
// HotelV4.
struct Generation {
  const char* name;
  schema::Kind kind;
  bool businessObjects;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in a failure in place of
// the struct's raw bytes.
void PrintTo(const Generation& g, std::ostream* os) { *os << g.name; }

// Dates count from today, so a stay such as Dia(10) to Dia(12) lies ahead on whatever day the
// tests run.
std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }

// The sign-up's customer text, 21 fields each followed by "--", with the
// given fields (numbered from 1) replaced.
std::string TextoCliente(const std::vector<std::pair<int, std::string>>& cambios) {
  // The position is the meaning here. The cases below replace 2 (document), 4 (first name), 10
  // (address), 18 (e-mail) and 20 (card number), so inserting or moving a value shifts what they
  // test.
  std::vector<std::string> v = {"D",          "DOOR1",
                                "2020-01-15", "Luis",
                                "Gil",        "",
                                "M",          "1980-07-01",
                                "724",        "Calle Sol 1",
                                "Sevilla",    "41",
                                "1",          "724",
                                "954000000",  "600000000",
                                "41001",      "luis@example.com",
                                "Visa",       "4000123412341234",
                                "2026-05-31"};
  // Field 4 is v[3], "Luis". The number must lie between 1 and 21, as nothing checks it before the
  // write; if a number is given twice, the later value stays.
  for (const auto& [n, valor] : cambios) v[std::size_t(n - 1)] = valor;
  std::string texto;
  // The last field gets its "--" too, so the text holds 21 separators. A replacement that itself
  // contained "--" would shift the fields after it.
  for (const std::string& c : v) texto += c + "--";
  return texto;
}

// Looks for the text anywhere in a line, at any level, over all that this server has logged so far
// and not just the last call.
bool Registrado(const ApiServer& api, const std::string& texto) {
  for (const auto& [nivel, linea] : api.Log().Lines())
    if (linea.find(texto) != std::string::npos) return true;
  return false;
}

// Well-formed UTF-8 of four bytes, so a refusal of it is about the column's character set and not
// about broken encoding.
const std::string kEmoji = "\xF0\x9F\x98\x80";
// How a refusal begins; the field's name and ": " follow. The accented letter is given as its
// UTF-8 bytes, which keeps the comparison independent of the encoding the source is compiled in.
const std::string kNoValido = "Texto no v\xC3\xA1lido en ";

// Each test gets a server of its own in the generation of its parameter. The tests share one
// pattern: send a text that must be refused, check the answer, the log and the row counts, then
// make a normal call.
class DoorTexts : public ::testing::TestWithParam<Generation> {
 protected:
  void SetUp() override {
    // Called before the server is built and again once it is destroyed, so that neither an earlier
    // test nor this one leaves anything behind for the next log-ins. Every test here logs in as
    // the same customer many times.
    api_test::VaciarLimites();
    api_ = std::make_unique<ApiServer>(GetParam().kind);
  }
  void TearDown() override {
    api_.reset();
    api_test::VaciarLimites();
  }
  void NormalCallAnswers() {
    // A right log-in has to look up the customer, so the answer 900 shows that the refusal before
    // it left the server able to serve a call that uses the database.
    EXPECT_EQ(ResultInt(api_->Get("HacerLogin/" + SegmentoURL("marta@example.com") + "/marta2026")), 900);
  }
  std::string Clientes() { return api_->Db().Valor("SELECT COUNT(*) FROM CLIENTE"); }
  // Held by pointer because the generation is known only in SetUp, and so that TearDown can
  // destroy the server before it clears the limits.
  std::unique_ptr<ApiServer> api_;
};

// These methods pass the refusal on to the caller as an HTTP 500 with a JSON error, unlike the
// writes in the next tests, most of which answer their usual failure value and leave the field's
// name to the log.
TEST_P(DoorTexts, ATextItsColumnCannotHoldIsAnErrorReplyNamingTheFieldNeverTheDatabasesMessage) {
  struct Caso {
    const char* nombre;
    std::string ruta;
    const char* campo;
  };
  // One character over the 100 of the column. The e-mail case adds "@x.es" to it and so sends 106.
  const std::string largo101(101, 'a');
  // The control character's literal is split before the "b" because a hex escape takes in every
  // hex digit that follows: "\x01b" would be the single character 0x1B. The NUL text passes its
  // length, 8, since a string built from the bare literal would end at the "a".
  std::vector<Caso> casos = {
      {"e-mail over 100 characters", "HacerLogin/" + SegmentoURL(largo101 + "@x.es") + "/x", "email"},
      {"password over its column", "HacerLogin/" + SegmentoURL("marta@example.com") + "/" + SegmentoURL(largo101),
       "pass"},
      {"password not UTF-8", "HacerLogin/" + SegmentoURL("marta@example.com") + "/" + SegmentoURL("ma\xFFrta"), "pass"},
      {"a control character",
       "ExisteCliente/" + SegmentoURL(std::string("a\x01"
                                                  "b@x.es")),
       "email"},
      {"NUL", "ExisteCliente/" + SegmentoURL(std::string("a\0b@x.es", 8)), "email"},
      {"a character Windows-1252 lacks", "ExisteCliente/" + SegmentoURL(kEmoji + "@x.es"), "email"},
      {"a line feed in an e-mail", "RecuperarPass/" + SegmentoURL("marta@example.com\n"), "email"},
      {"a document over 20 characters", "ExisteClienteDNI/" + SegmentoURL(std::string(21, '1')), "dni"},
      {"a room type over 8 characters",
       "GetHabitacionesLibresTipo/" + SegmentoURL("DBLDBLDBL") + "/" + Dia(10) + "/" + Dia(12), "TipoHabitacion"},
  };
  casos.push_back({"a board over 8 characters",
                   "CalcularPrecioBaseDetalle/DBL/" + SegmentoURL("MEDIAPENSION") + "/" + Dia(10) + "/" + Dia(12) +
                       "/N/N/N/N/N/N/N/0/0/2/1/" + Dia(0),
                   "Regimen"});
  casos.push_back({"an invoice series over its column",
                   "GetFacturacionMensual/" + SegmentoURL(std::string(12, '1')) + "/2027", "serie"});
  // Only the newer generation is asked for a rate. Its code has nine characters, one over the
  // limit.
  if (GetParam().businessObjects)
    casos.push_back({"a rate over 8 characters", "GetDatosTarifaJSON/ABCDEFGHI", "usTarifa"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The whole reply is kept, as both the status and the error text are checked.
    const rest_test::Reply r = api_->Get(c.ruta);
    EXPECT_EQ(r.status, 500) << r.body;
    const std::string error = nlohmann::json::parse(r.body).at("error").get<std::string>();
    // rfind from position 0 can match only at the very start, so this is a "starts with" test. The
    // ": " after the field closes its name, so a longer name with the same beginning would not
    // pass.
    EXPECT_EQ(error.rfind(kNoValido + c.campo + ": ", 0), 0u) << error;
    // Fragments of what Firebird says when a text does not convert or does not fit. One of them in
    // the error would mean that the text had reached a statement.
    for (const char* db : {"transliterate", "truncation", "overflow", "VARCHAR", "SQL"})
      EXPECT_EQ(error.find(db), std::string::npos) << error;
    NormalCallAnswers();
  }
  // Texts that fit are looked up as ever: the euro sign is a Windows-1252 character.
  EXPECT_EQ(ResultInt(api_->Get("ExisteCliente/" + SegmentoURL("\xE2\x82\xAC@x.es"))), 0);
  // 94 characters and the five of "@x.es" make 99, within the limit. The answer 0, no such
  // customer, shows that the text was looked up and not refused.
  EXPECT_EQ(ResultInt(api_->Get("ExisteCliente/" + SegmentoURL(std::string(94, 'j') + "@x.es"))), 0);
}

// The sign-up answers a plain 0 for a refused text, so the log is where the field is checked. It
// is named by its column, such as NUMERO_TARJETA, though the customer arrives as one text; the
// password, a parameter of its own, is named "pass".
TEST_P(DoorTexts, ASignUpWithATextItsColumnCannotHoldAnswersZeroStoresNothingAndLogsTheField) {
  // Counted once for all the cases: a row stored by any of them makes the comparison fail from
  // that case on.
  const std::string antes = Clientes();
  struct Caso {
    const char* nombre;
    std::string texto, pass;
    const char* campo;
  } casos[] = {
      {"a first name over 60 characters", TextoCliente({{4, std::string(61, 'L')}}), "clave", "NOMBRE"},
      {"a control character in the address", TextoCliente({{10, "Calle\x1BSol"}}), "clave", "DIRECCION"},
      {"a character Windows-1252 lacks in the e-mail", TextoCliente({{18, kEmoji + "@x.es"}}), "clave", "EMAIL"},
      {"a document over 20 characters", TextoCliente({{2, std::string(21, 'D')}}), "clave", "DNI"},
      {"a card number over 30 characters", TextoCliente({{20, std::string(31, '4')}}), "clave", "NUMERO_TARJETA"},
      {"a password over its column", TextoCliente({}), std::string(101, 'p'), "pass"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(ResultInt(api_->Get("AltaCliente/" + SegmentoURL(c.texto) + "/" + SegmentoURL(c.pass))), 0);
    EXPECT_TRUE(Registrado(*api_, kNoValido + c.campo + ": ")) << c.campo;
    EXPECT_EQ(Clientes(), antes);
    NormalCallAnswers();
  }
  // Nothing of the refused texts reached the log.
  for (const auto& [nivel, linea] : api_->Log().Lines())
    EXPECT_EQ(linea.find("4444444444"), std::string::npos) << linea;
  // The same text with nothing replaced is accepted, which shows that the refusals above came from
  // the one field changed in each case.
  EXPECT_GT(ResultInt(api_->Get("AltaCliente/" + SegmentoURL(TextoCliente({})) + "/clave")), 0);
}

// The booking saves, the change of a booking, the password change and the
// cancellation: each text checked against its column (or, for the three
// texts of a save, as a whole before it is cut) answers the method's own
// failure, logs the field and stores nothing.
TEST_P(DoorTexts, ABookingOrAccountWriteWithATextItsColumnCannotHoldAnswersItsFailureAndStoresNothing) {
  // The expected messages, the extra cases and the tables counted below all depend on this flag.
  const bool older = !GetParam().businessObjects;
  const std::string errorGuardar =
      older ? "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA" : "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA";
  const std::string errorModificar = "ERROR. NO SE PUDO MODIFICAR LA RESERVA";
  // Split after \xB1 because the "a" that follows is a hex digit and would be read as part of the
  // escape.
  const std::string errorCambio = "Error modificando contrase\xC3\xB1"
                                  "a del cliente";
  auto cabecera = [](const std::string& titular, const std::string& obs = "sin ruido") {
    return titular + "--600111222--" + Dia(0) + "--0--0--0--" + obs;
  };
  // Starts from the fixture's default line and swaps its board. That line must contain "--AD--":
  // if it did not, find would return npos and replace would throw std::out_of_range. The 6 is the
  // length of "--AD--".
  auto lineas = [](const std::string& tipo, const std::string& regimen = "AD") {
    older_bookings::Linea l;
    l.campo1 = tipo;
    std::string t = l.Texto();
    return t.replace(t.find("--AD--"), 6, "--" + regimen + "--");
  };
  // Each text is encoded as a path segment of its own, so a slash or a control character inside
  // one cannot change how the path is divided. An empty customer still takes up its place between
  // two slashes.
  auto guardar = [](const std::string& metodo, const std::string& cab, const std::string& cliente,
                    const std::string& lin) {
    return metodo + "/" + SegmentoURL(cab) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(lin);
  };
  auto modificar = [](const std::string& loc, const std::string& cab, const std::string& lin) {
    return "ModificarReserva/7/" + SegmentoURL(loc) + "/CONH/" + SegmentoURL(cab) + "/" + SegmentoURL(lin);
  };
  // The JSON of one booking line, cut open at the article code: json + code + jsonFin is a
  // complete array. The code goes in as it is, without escaping, which the control character case
  // below relies on.
  const std::string json = R"([{"TIPOHAB_":"DBL","REGIMEN_":"AD","FECHAIN":")" + Dia(10) + R"(","FECHAOUT":")" +
                           Dia(12) + R"(","SUPLEMENTOS":[],"GASTOS":[{"ARTICULO_":")";
  const std::string jsonFin =
      R"(","CANTIDAD":1,"PRECIO":"1"}],"COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"9"}])";
  struct Caso {
    const char* nombre;
    std::string ruta, respuesta, campo;
  };
  // The field expected depends on when the text is caught. A bad byte or a control character is
  // found in the whole text and named by the parameter: "llega\x07tarde" in the observations gives
  // CabeceraReserva. A length can be judged only once the text is cut, so it is named by the
  // column: 101 letters of holder give TITULAR.
  std::vector<Caso> casos = {
      {"a holder over 100 characters", guardar("GuardarReserva", cabecera(std::string(101, 'T')), "", lineas("DBL")),
       errorGuardar, "TITULAR"},
      {"a customer text not UTF-8",
       guardar("GuardarReserva", cabecera("Ana"), TextoCliente({{4, "Lu\xFFis"}}), lineas("DBL")), errorGuardar,
       "DatosCliente"},
      {"a control character in the observations",
       guardar("GuardarReserva", cabecera("Ana", "llega\x07tarde"), "", lineas("DBL")), errorGuardar,
       "CabeceraReserva"},
      {"a room type over its column", guardar("GuardarReserva", cabecera("Ana"), "", lineas("DBLDBLDBLDB")),
       errorGuardar, "TIPOHAB_"},
      {"a customer's address over its column",
       guardar("GuardarReserva", cabecera("Ana"), TextoCliente({{10, std::string(201, 'C')}}), lineas("DBL")),
       errorGuardar, "DIRECCION"},
      // Over 30 characters on the older table, 40 on the newer.
      {"a change's telephone over its column",
       modificar("LOC1", "Ana--" + std::string(41, '6') + "--" + Dia(0) + "--0--0--0", lineas("DBL")), errorModificar,
       "TELEFONO"},
      {"a change's locator not UTF-8", modificar("LO\xFE", "Ana--600--" + Dia(0) + "--0--0--0", lineas("DBL")),
       errorModificar, "localizador"},
      {"a control character in a change's board",
       modificar("LOC1", "Ana--600--" + Dia(0) + "--0--0--0", lineas("DBL", "A\x01")), errorModificar,
       "DetallesReserva"},
      {"a new password not UTF-8",
       "CambioPass/" + SegmentoURL("marta@example.com") + "/marta2026/" + SegmentoURL("n\xC3ueva"), errorCambio,
       "NuevoPass"},
  };
  // The JSON methods are tried on the newer generation only.
  if (!older) {
    casos.push_back({"a JSON article code over 20 characters",
                     guardar("GuardarReservaJSON", cabecera("Ana"), "", json + std::string(21, 'A') + jsonFin),
                     errorGuardar, "GASTOS.ARTICULO_"});
    // A price request stores nothing and has its own failure answer, an empty object. The article
    // is named without the "GASTOS." that a save puts before it.
    casos.push_back({"a price request's article code over 20 characters",
                     "CalcularPrecioFinalDetalleJSON_V5/" +
                         SegmentoURL(R"({"TARIFA_":"WEB","TIPOHAB_":"DBL","REGIMEN_":"AD","FECHAIN":")" + Dia(10) +
                                     R"(","FECHAOUT":")" + Dia(12) + R"(","FECHA_RESERVA":")" + Dia(0) +
                                     R"(","SUPLEMENTOS":[],"GASTOS":[{"ARTICULO_":")" + std::string(21, 'A') +
                                     R"(","CANTIDAD":1}],"NUM_NINOS":"0","NUM_ADULTOS":"2"})") +
                         "/false",
                     "{}", "ARTICULO_"});
    casos.push_back({"a JSON article code with a control character",
                     guardar("GuardarReservaJSON", cabecera("Ana"), "", json + "PARK\\u0007" + jsonFin), errorGuardar,
                     "GASTOS.ARTICULO_"});
  }
  // The older generation keeps bookings in two tables, whose counts are added up. RDB$DATABASE is
  // Firebird's table of a single row, so the sum comes back as one value.
  const std::string reservas = older ? "SELECT (SELECT COUNT(*) FROM RESERVA_PROVISIONAL) + (SELECT COUNT(*) FROM "
                                       "RESERVA_CORVANA) FROM RDB$DATABASE"
                                     : "SELECT COUNT(*) FROM RESERVA_HOTEL";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Bookings and customers are compared together, because a save that carries a customer text
    // could leave the customer behind even when the booking fails.
    const std::string antes = api_->Db().Valor(reservas) + "/" + Clientes();
    // The caller gets only the method's general failure; which field was wrong is checked in the
    // log on the next line.
    EXPECT_EQ(ResultText(api_->Get(c.ruta)), c.respuesta);
    EXPECT_TRUE(Registrado(*api_, kNoValido + c.campo + ": ")) << c.campo;
    EXPECT_EQ(api_->Db().Valor(reservas) + "/" + Clientes(), antes);
    NormalCallAnswers();
  }
  // The gateway's cancellation answers an error reply naming the field.
  const rest_test::Reply r =
      api_->Get("AnularReserva/CONH/0/0/0/" + Dia(10) + "/" + Dia(12) + "/" + SegmentoURL(std::string(41, 'L')));
  EXPECT_EQ(r.status, 500) << r.body;
  EXPECT_NE(r.body.find("Texto no v\xC3\xA1lido en usLocalizador: "), std::string::npos) << r.body;
  NormalCallAnswers();
  // The gateway's locator methods answer 0 (remarks on the older schema only:
  // on the newer one they fail for the generation they need, whatever the text).
  const std::string loc = "R202405010000060";
  std::vector<Caso> pasarela = {
      {"a reason over 2000 characters", "AnularReservaWeb/" + loc + "/" + SegmentoURL(std::string(2001, 'm')), "0",
       "motivo"},
      {"a deposit's locator not UTF-8", "AnadirDepositoReservaWeb/" + SegmentoURL("R20\xFF") + "/10/nota/true", "0",
       "Localizador"},
  };
  if (older) {
    pasarela.push_back({"a locator over 20 characters",
                        "AnadirObservacionesReservaWeb/" + SegmentoURL(std::string(21, '1')) + "/nota", "0",
                        "Localizador"});
    pasarela.push_back({"a control character in the observations",
                        "AnadirObservacionesReservaWeb/" + loc + "/" + SegmentoURL("pago\x02hecho"), "0",
                        "Observaciones"});
  }
  for (const Caso& c : pasarela) {
    SCOPED_TRACE(c.nombre);
    // The number is turned into text so that these cases can share the Caso struct of the saves
    // above.
    EXPECT_EQ(std::to_string(ResultInt(api_->Get(c.ruta))), c.respuesta);
    EXPECT_TRUE(Registrado(*api_, kNoValido + c.campo + ": ")) << c.campo;
    NormalCallAnswers();
  }
  if (!older) {
    // The same hostile remarks on the newer schema: 0, and a line naming the
    // generation, never the database's text.
    for (const std::string& ruta : {"AnadirObservacionesReservaWeb/" + SegmentoURL(std::string(21, '1')) + "/nota",
                                    "AnadirObservacionesReservaWeb/" + loc + "/" + SegmentoURL("pago\x02hecho")}) {
      SCOPED_TRACE(ruta);
      // Remembers where the log ends before the call, so that the loop below reads only the lines
      // this call adds.
      const size_t lineas = api_->Log().Lines().size();
      EXPECT_EQ(ResultInt(api_->Get(ruta)), 0);
      const auto todas = api_->Log().Lines();
      int generacion = 0;
      for (size_t i = lineas; i < todas.size(); ++i) {
        const std::string& linea = todas[i].second;
        // Adds 1 for each line that is both of level 2 and has the text. The total must come to
        // exactly 1: the reason is logged, and logged once.
        generacion += todas[i].first == 2 && linea.find("AnadirObservacionesReservaWeb solo est\xC3\xA1 disponible en "
                                                        "bases de datos del hotel de la generaci\xC3\xB3n "
                                                        "anterior") != std::string::npos;
        // A line naming the older table would mean that the statement had been tried on a schema
        // that lacks it.
        EXPECT_EQ(linea.find("RESERVA_CORVANA"), std::string::npos) << linea;
      }
      EXPECT_EQ(generacion, 1);
      NormalCallAnswers();
    }
  }
}

TEST_P(DoorTexts, StoredControlCharactersComeBackEscapedInTheCustomersJson) {
  // Written straight into the table, since the door would refuse such a text. ASCII_CHAR builds
  // the characters inside the statement, so the SQL text itself holds no NUL.
  api_->Db().ExecCommitted(
      "INSERT INTO CLIENTE (CLIENTE_, EMAIL, DIRECCION, POBLACION) VALUES (950, 'c@x.es', "
      "'A' || ASCII_CHAR(0) || 'B' || ASCII_CHAR(31), 'tab' || ASCII_CHAR(9) || 'bell' || ASCII_CHAR(7))");
  const std::string texto = ResultText(api_->Get("GetDatosCliente/950"));
  EXPECT_EQ(texto.find('\0'), std::string::npos);
  EXPECT_NE(texto.find(R"("A\u0000B\u001F")"), std::string::npos) << texto;
  // Parsing is a check in itself: nlohmann throws on a raw control character inside a string, so
  // the tab and the bell must have been escaped as well.
  const nlohmann::json c = nlohmann::json::parse(texto).at("DATOS DEL CLIENTE").at(0);
  // The length 4 counts A, NUL, B and 0x1F; without it the expected string would end at the NUL.
  EXPECT_EQ(c.at("DIRECCION"), std::string("A\0B\x1F", 4));
  EXPECT_EQ(c.at("POBLACION"), "tab\tbell\x07");
  NormalCallAnswers();
}

// Runs every test of the class once per generation, with the ending Older or Newer. GoogleTest
// allows only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Generations, DoorTexts,
                         ::testing::Values(Generation{"hotel_v4", schema::Kind::HotelV4, false},
                                           Generation{"hotel", schema::Kind::Hotel, true}),
                         [](const auto& info) { return std::string(info.param.businessObjects ? "Newer" : "Older"); });

// ---- The staff app -------------------------------------------------------------

// Its methods with texts: each refused text answers the method's failure with
// the refusal naming the field (its key in a JSON), stores nothing, and the
// app's next call answers.
TEST(DoorTextsStaffApp, ATextItsColumnCannotHoldFailsTheMethodNamingTheFieldAndStoresNothing) {
  // One server and database serve all the cases, so the counts are taken again before each.
  mobile_test::MobileApi m(schema::Kind::Hotel);
  const std::string dia = Dia(30), salida = Dia(32);
  // A booking with its dates, a holder and no lines. update overwrites a key already there, such
  // as TITULAR, and adds one that is not, such as OBSERVACIONES, so each case departs from it in
  // one key.
  auto reserva = [&](const nlohmann::json& cabecera) {
    nlohmann::json r = {
        {"FECHAIN", dia}, {"FECHAOUT", salida}, {"TITULAR", "Eva"}, {"DETALLES", nlohmann::json::array()}};
    r.update(cabecera);
    return r.dump();
  };
  // The call is stored as a function so that it runs inside the loop, after the rows have been
  // counted. The lambdas refer to m, reserva and the dates by reference, so they must not outlive
  // this test.
  struct Caso {
    const char* nombre;
    std::function<mobile_test::Respuesta()> llamar;
    const char* campo;
  };
  // The last log-in case sends DEL, 0x7F, which is refused as a control character although it lies
  // above the range 0x00 to 0x1F.
  const Caso casos[] = {
      {"a search pattern with a control character",
       [&] { return m.Llamar("getClientesJSON/" + SegmentoURL("an\x01a")); }, "patron"},
      {"a room code not UTF-8", [&] { return m.Llamar("CambiarDisponibilidad/" + SegmentoURL("10\xFF") + "/S"); },
       "habitacion_"},
      {"a room type over 8 characters",
       [&] { return m.Llamar("GetHabitacionesDetalleLibres/" + dia + "/" + salida + "/" + SegmentoURL("DOBLEDOBLE")); },
       "tipoHab"},
      {"a floor over 20 characters",
       [&] { return m.Llamar("GetListadoGobernanta/" + dia + "/" + SegmentoURL(std::string(21, 'p'))); }, "Plantas"},
      {"a log-in name over 30 characters", [&] { return m.Login(std::string(31, 'l'), "admin"); }, "login"},
      {"a password with a control character", [&] { return m.Login("admin", "ad\x7Fmin"); }, "password"},
      {"a customer's first name over 60 characters",
       [&] {
         // The customer is a JSON text inside the JSON body: it is dumped once as the single entry
         // of "_parameters", and then the whole is dumped again. The field expected is the key of
         // the inner JSON.
         return m.Enviar(
             "AltaClienteMobile",
             nlohmann::json{{"_parameters", {nlohmann::json{{"NOMBRE", std::string(61, 'N')}, {"APE1", "Gil"}}.dump()}}}
                 .dump());
       },
       "NOMBRE"},
      {"a booking's holder over 100 characters",
       [&] {
         return m.Enviar("GuardarReservaMobile", reserva({{"TITULAR", std::string(101, 'T')}}));
       },
       "TITULAR"},
      {"a control character in a booking's observations",
       [&] {
         return m.Enviar("GuardarReservaMobile", reserva({{"OBSERVACIONES", "llega\x1Btarde"}}));
       },
       "OBSERVACIONES"},
      {"a line's board over 8 characters",
       [&] {
         // Puts an array of one line in place of the empty DETALLES. The board has 11 characters,
         // and the refusal names the line's key, not DETALLES.
         return m.Enviar("GuardarReservaMobile",
                         reserva({{"DETALLES", {{{"TIPOHAB_", "DOB"}, {"REGIMEN_", "ALOJAMIENTO"}}}}}));
       },
       "REGIMEN_"},
      {"a note over 2000 characters once its line feeds are CR LF",
       [&] {
         std::string nota(1500, 'n');
         nota += std::string(501, '\n');
         return m.Enviar(
             "GuardarNota",
             nlohmann::json{
                 {"_parameters",
                  {nlohmann::json{
                      {"NOTAHABITACION_", -1}, {"FECHA", dia}, {"HABITACION_", "101"}, {"NOTAHABITACION", nota}}
                       .dump()}}}
                 .dump());
       },
       "NOTAHABITACION"},
      {"a block's observations over 500 characters",
       [&] {
         return m.Enviar("GuardarBloqueo", nlohmann::json{{"_parameters",
                                                           {nlohmann::json{{"BLOQUEO_", -1},
                                                                           {"HABITACION_", "101"},
                                                                           {"FECHAINI", dia},
                                                                           {"FECHAFIN", salida},
                                                                           {"OBS", std::string(501, 'o')}}
                                                                .dump()}}}
                                               .dump());
       },
       "OBS"},
  };
  // The counts of the four tables the app's methods could write to, joined as in "3/5/0/0", so
  // that one comparison covers every case. The slashes keep 1 and 12 from reading the same as 11
  // and 2.
  const std::string cuenta =
      "SELECT (SELECT COUNT(*) FROM RESERVA_HOTEL) || '/' || (SELECT COUNT(*) FROM CLIENTE) || '/' || "
      "(SELECT COUNT(*) FROM NOTA_HABITACION) || '/' || (SELECT COUNT(*) FROM BLOQUEO_HABITACION) FROM RDB$DATABASE";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = m.Db().Valor(cuenta);
    const mobile_test::Respuesta r = c.llamar();
    // The refusal is looked for anywhere in the error, so the method may put words of its own
    // before it.
    EXPECT_NE(r.error.find(kNoValido + c.campo + ": "), std::string::npos) << r.error;
    EXPECT_NE(r.valor, true);
    EXPECT_EQ(m.Db().Valor(cuenta), antes);
    // A search has to read the customers, so an empty error shows that the app still gets answers
    // from the database.
    EXPECT_EQ(m.Llamar("getClientesJSON/walsh").error, "");
  }
}

// ---- A stored character that another character set lacks ---------------------

// "ƒ" is Windows-1252 0x83; its upper case "Ƒ" is no Windows-1252 character.
const std::string kF = "\xC6\x92";

// A search by document that upper-cased every stored value in a set without "Ƒ" would fail on the
// row holding "ƒ", whatever document was asked for. So that row is stored first, and then a
// customer with another document is saved.
TEST(DoorCharacters, ADocumentHoldingACharacterWhoseUpperCaseTheSetLacksBreaksNoOtherSave) {
  struct Caso {
    const char* nombre;
    schema::Kind kind;
    std::string alta;                                // the customer text that stores the document
    std::function<std::string(ApiServer&)> guardar;  // a save with another document: its answer
    const char* error;
  };
  const std::string conF = TextoCliente({{2, "X" + kF + "1"}, {18, "f@x.es"}});
  const Caso casos[] = {
      {"newer generation", schema::Kind::Hotel, conF,
       [](ApiServer& api) {
         // No header: only the customer of the text is looked up by its document and stored.
         return ResultText(api.Get("GuardarReserva/" + SegmentoURL("") + "/" +
                                   SegmentoURL(TextoCliente({{2, "NUEVO9"}})) + "/" + SegmentoURL("")));
       },
       "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA"},
      {"older generation", schema::Kind::HotelV4, conF,
       [](ApiServer& api) {
         // Here the save is a complete booking: a header with empty observations, the other
         // customer and one default line.
         return ResultText(api.Get("GuardarReserva/" + SegmentoURL("Eva Sol--600111222--" + Dia(0) + "--0--0--0--") +
                                   "/" + SegmentoURL(TextoCliente({{2, "nuevo9"}})) + "/" +
                                   SegmentoURL(older_bookings::Lineas({older_bookings::Linea{}}))));
       },
       "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // This test has no fixture to do it, and each case starts a new server.
    api_test::VaciarLimites();
    ApiServer api(c.kind);
    // The rest depends on this row: were the sign-up refused, no "ƒ" would be stored and the save
    // would prove nothing.
    EXPECT_GT(ResultInt(api.Get("AltaCliente/" + SegmentoURL(c.alta) + "/clave")), 0);
    const std::string respuesta = c.guardar(api);
    // The answer is only required not to be the failure text, because a successful save answers
    // differently in each generation. The log is then read for a conversion error that the answer
    // might not show.
    EXPECT_NE(respuesta, c.error);
    for (const auto& [nivel, linea] : api.Log().Lines())
      EXPECT_EQ(linea.find("transliterate"), std::string::npos) << linea;
    // The stored document itself is still found.
    EXPECT_EQ(ResultInt(api.Get("ExisteClienteDNI/" + SegmentoURL("X" + kF + "1"))) > 0, true);
  }
}

TEST(DoorCharacters, ANameHoldingACharacterWhoseUpperCaseTheSetLacksBreaksNoSearchOfTheStaffApp) {
  // Row 3 holds the "ƒ" in its first name and row 2 does not, so a search for either also has to
  // get past the other.
  mobile_test::MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted(
        "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (2, 'Sean', 'Walsh', 'Ruiz')");
    db.ExecCommitted("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (3, 'Ana" + kF +
                     "', 'Gil', 'Sanz')");
  });
  struct Caso {
    const char* patron;
    // The patterns are in lower case and the stored surnames are capitalised, so a match needs
    // case folding, the step that "ƒ" could break. "walsh" must find 2 despite row 3, while "gil"
    // and "sanz" must find row 3 itself.
    std::vector<std::string> codigos;
  } casos[] = {{"walsh", {"2"}}, {"gil", {"3"}}, {"sanz", {"3"}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.patron);
    const mobile_test::Respuesta r = m.Llamar(std::string("getClientesJSON/") + c.patron);
    EXPECT_EQ(r.error, "");
    std::vector<std::string> codigos;
    for (const auto& e : r.valor) codigos.push_back(e.at("CLIENTE_").get<std::string>());
    EXPECT_EQ(codigos, c.codigos) << r.valor.dump();
  }
  // The name itself comes back as stored.
  const mobile_test::Respuesta r = m.Llamar("getClientesJSON/ana");
  // An ASSERT, because the next line reads the first element and must not run on an empty result.
  ASSERT_EQ(r.valor.size(), 1u) << r.valor.dump() << r.error;
  // The name was matched by its first three letters and must come back with the two bytes of "ƒ"
  // unchanged, neither dropped nor replaced.
  EXPECT_EQ(r.valor[0].at("NOMBRE"), "Ana" + kF);
}

}  // namespace
